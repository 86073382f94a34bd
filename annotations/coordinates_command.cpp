#include "annotations/coordinates_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/input.h"
#include "drawing/drawing_services.h"

namespace wendu {

namespace {

constexpr double kLabelHeight = 1.0;

// The leader's first and last vertex, or false when it has fewer than two.
bool leaderEnds(ObjectId leader, Point3& start, Point3& end) {
    auto opened = currentHost().open<Leader>(leader);
    if (!opened || opened->vertices.size() < 2) return false;
    start = opened->vertices.front();
    end = opened->vertices.back();
    return true;
}

}  // namespace

std::string CoordinateLabelText(const Point3& ucsPoint) {
    // Two lines; the line break is the multi-line text's own paragraph code, which is what a
    // drawing file keeps of it (a bare line break cannot be stored in a text value).
    const char* format = "X=%.4f\\PY=%.4f";
    const int length = std::snprintf(nullptr, 0, format, ucsPoint.x, ucsPoint.y);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format, ucsPoint.x, ucsPoint.y);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

void W_Wspolrzedne() {
    const ObjectId leader = DrawLeaderByPicks(std::nullopt, false);
    if (!leader) return;
    Point3 start, end;
    if (!leaderEnds(leader, start, end)) return;

    const ObjectId label = CreateMText(CoordinateLabelText(WcsToUcs(start)), end, kLabelHeight, 0);
    if (!label) return;

    // The text becomes the leader's annotation, as the host attaches one: the leader points to
    // the text and the text knows the leader among its reactors.
    Host& host = currentHost();
    if (auto opened = host.open<Leader>(leader, OpenMode::Write)) {
        opened->annotation = label;
        opened->creation = 0;  // made with a text annotation
        opened->textHeight = kLabelHeight;
    }
    if (auto text = host.open<MText>(label, OpenMode::Write)) text->reactors.push_back(leader);
}

}  // namespace wendu
