#include "swept/swept_dialog.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "records/text_compare.h"

namespace wendu::swept {

namespace {

constexpr char kTitle[] = "Trajektoria";
constexpr char kForward[] = "Forward";
constexpr char kReverse[] = "Reverse";

std::string metres(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", d);
    return text;
}

Control& place(Control& c, int x, int y, int width, int height) {
    c.x = x, c.y = y, c.width = width, c.height = height;
    return c;
}

}  // namespace

SweptChoice& RememberedSweptChoice() {
    static SweptChoice choice;
    return choice;
}

Trajektoria_dlg::Trajektoria_dlg(std::vector<VehicleEntry> library, SweptChoice start)
    : Dialog(kTitle, kTemplateId), library_(std::move(library)), choice_(std::move(start)) {
    Control& list = addControl(makeControl(kVehicleList, ControlKind::List, "", "Vehicle"));
    for (const VehicleEntry& e : library_) {
        double width = 0;
        for (const Unit& u : e.vehicle.units) width = std::max(width, u.width);
        list.items.push_back({e.vehicle.name, metres(e.vehicle.overallLength()) + " m",
                              metres(width) + " m", std::to_string(e.vehicle.units.size())});
    }
    place(list, 7, 7, 200, 110);
    place(addControl(makeControl(kDimensions, ControlKind::Label, "")), 7, 120, 300, 20);
    place(addControl(makeControl(kOwnFile, ControlKind::Edit, "", "Own vehicle file")), 215, 7, 120,
          12);
    Control& direction = addControl(makeControl(kDirection, ControlKind::Combo, "", "Direction"));
    direction.items = {{kForward}, {kReverse}};
    place(direction, 215, 24, 120, 40);
    place(addControl(makeControl(kClearance, ControlKind::Edit, "", "Clearance [m]")), 275, 41, 60,
          12);
    place(addControl(makeControl(kStations, ControlKind::Edit, "", "Outline every [m]")), 275, 56,
          60, 12);
    place(addControl(makeControl(kStopAtLock, ControlKind::Check, "Stop at full lock")), 215, 72,
          120, 10);
    place(addControl(makeControl(kDrawButton, ControlKind::Button, "Draw")), 215, 100, 55, 14);
    place(addControl(makeControl(kCloseButton, ControlKind::Button, "Close")), 280, 100, 55, 14);
}

void Trajektoria_dlg::onInit() {
    Control* list = control(kVehicleList);
    list->selected = list->items.empty() ? -1 : 0;
    for (std::size_t i = 0; i < library_.size(); ++i)
        if (SameTextIgnoringCase(library_[i].vehicle.name, choice_.vehicle))
            list->selected = static_cast<int>(i);
    if (list->selected >= 0) list->value = list->items[static_cast<std::size_t>(list->selected)][0];
    control(kOwnFile)->value = choice_.file;
    Control* direction = control(kDirection);
    direction->selected = choice_.settings.reverse ? 1 : 0;
    direction->value = direction->items[static_cast<std::size_t>(direction->selected)][0];
    control(kClearance)->value = metres(choice_.settings.clearance);
    control(kStations)->value = metres(choice_.settings.stationSpacing);
    control(kStopAtLock)->value = choice_.settings.stopAtLock ? "1" : "0";
    showDimensions();
}

void Trajektoria_dlg::showDimensions() {
    const Control* list = control(kVehicleList);
    Control* label = control(kDimensions);
    if (list->selected < 0 || list->selected >= static_cast<int>(library_.size())) {
        label->caption = library_.empty() ? "No vehicles in the library." : "";
        return;
    }
    const Vehicle& v = library_[static_cast<std::size_t>(list->selected)].vehicle;
    label->caption = v.name + ": " + VehicleDimensionsText(v);
}

bool Trajektoria_dlg::onChange(int controlId) {
    if (controlId == kVehicleList) showDimensions();
    return true;
}

std::optional<double> Trajektoria_dlg::numberOf(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    if (first == last) return std::nullopt;
    std::string s = text.substr(first, last - first);
    for (char& c : s)
        if (c == ',') c = '.';  // a decimal comma as typed in Polish
    double value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void Trajektoria_dlg::refuse(const std::string& why) {
    currentHost().messageBox(why, title(), kMbOk | kMbIconError);
}

void Trajektoria_dlg::onOk() {
    SweptChoice next = choice_;
    const auto clearance = numberOf(control(kClearance)->value);
    const auto stations = numberOf(control(kStations)->value);
    if (!clearance || !stations) {
        refuse("Enter the clearance and the outline spacing in metres.");
        return;
    }
    next.settings.clearance = *clearance;
    next.settings.stationSpacing = *stations;
    next.settings.reverse = control(kDirection)->selected == 1;
    next.settings.stopAtLock = control(kStopAtLock)->value == "1";
    if (std::string problem = settingsProblem(next.settings); !problem.empty()) {
        refuse("The settings cannot be used: " + problem + ".");
        return;
    }
    next.file = control(kOwnFile)->value;
    std::optional<Vehicle> chosen;
    if (!next.file.empty()) {
        std::string why;
        chosen = LoadVehicleFile(next.file, why);
        if (!chosen) {
            refuse("The vehicle file cannot be used: " + why + ".");
            return;
        }
    } else {
        const int selected = control(kVehicleList)->selected;
        if (selected < 0 || selected >= static_cast<int>(library_.size())) {
            refuse("Choose a vehicle.");
            return;
        }
        chosen = library_[static_cast<std::size_t>(selected)].vehicle;
        next.vehicle = chosen->name;
    }
    choice_ = next;
    vehicle_ = *chosen;
    endDialog(kIdOk);
}

}  // namespace wendu::swept
