// Extended data services: writing and reading an object's data of named applications.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "drawing/drawing_services.h"
#include "drawing/drawing_services_internal.h"

namespace wendu {

using drawing_detail::sameText;

namespace {

constexpr int kApplicationCode = 1001;
constexpr int kStringCode = 1000;
constexpr int kRealCode = 1040;

}  // namespace

Tag XDataApplication(const std::string& name) {
    return {kApplicationCode, name};
}

Tag XDataString(const std::string& text) {
    return {kStringCode, text};
}

Tag XDataReal(double value) {
    if (!std::isfinite(value)) value = 0;
    char text[32];
    // The shortest text that reads back as the same value.
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return {kRealCode, "0"};
    return {kRealCode, std::string(text, end)};
}

std::optional<double> XDataRealValue(const Tag& node) {
    if (node.code != kRealCode) return std::nullopt;
    const char* first = node.value.data();
    const char* last = first + node.value.size();
    while (first < last && *first == ' ') ++first;
    if (first < last && *first == '+') ++first;
    double value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool SetXData(ObjectId object, const XDataList& list) {
    // The list as applications with their nodes; nodes before the first name belong to none.
    std::vector<XDataApp> applications;
    for (const Tag& node : list) {
        if (node.code == kApplicationCode) {
            if (node.value.empty()) return false;
            applications.push_back({node.value, {}});
        } else if (!applications.empty()) {
            applications.back().tags.push_back(node);
        }
    }
    if (applications.empty()) return false;

    Opened<Object> target = currentHost().open<Object>(object, OpenMode::Write);
    if (!target) return false;
    for (const XDataApp& application : applications)
        currentHost().registerApplication(application.app);
    for (XDataApp& application : applications) {
        std::vector<XDataApp>& data = target->editXData().vec();
        auto same = [&](const XDataApp& a) { return sameText(a.app, application.app); };
        auto existing = std::find_if(data.begin(), data.end(), same);
        if (application.tags.empty()) {
            std::erase_if(data, same);
        } else if (existing != data.end()) {
            existing->tags = std::move(application.tags);
        } else {
            data.push_back(std::move(application));
        }
    }
    return true;
}

std::optional<XDataList> GetXData(ObjectId object, const std::string& application) {
    Opened<Object> source = currentHost().open<Object>(object);
    if (!source) return std::nullopt;
    for (const XDataApp& data : source->xdata()) {
        if (!sameText(data.app, application)) continue;
        XDataList list{XDataApplication(data.app)};
        list.insert(list.end(), data.tags.begin(), data.tags.end());
        return list;
    }
    return std::nullopt;
}

}  // namespace wendu
