#include "schedule/schedule_table.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/block_library.h"
#include "drawing/drawing_services.h"
#include "signs/information_plate.h"

namespace wendu {

namespace {

// Rows are twice the text height, the texts stand half a height from the cell's sides.
constexpr double kRowHeights = 2.0;
constexpr double kMargins = 0.5;
// What a character takes on average, in text heights, where the host measures nothing.
constexpr double kEstimatedCharacterWidth = 0.75;

// Horizontal alignment of TEXT entities (group 72) and the middle vertical alignment (73).
constexpr int kLeft = 0, kCentre = 1, kRight = 2;
constexpr int kMiddle = 2;

std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::unique_ptr<Text> roadText(const std::string& contents, double height) {
    auto text = std::make_unique<Text>();
    text->text = contents;
    text->height = height;
    text->style = kRoadTextStyle;
    text->layer = "0";
    return text;
}

// How a cell's text stands: the header centred, numbers and Lp. to the right, the rest left.
int alignmentOf(const ScheduleLine& line, int column) {
    if (line.kind == LineKind::Header) return kCentre;
    if (line.kind == LineKind::Section) return kLeft;
    return column == 0 || column >= kFirstQuantityColumn ? kRight : kLeft;
}

void addLine(ObjectId block, double x1, double y1, double x2, double y2) {
    auto line = std::make_unique<Line>();
    line->start = {x1, y1, 0};
    line->end = {x2, y2, 0};
    line->layer = "0";
    AppendToBlock(std::move(line), block);
}

void addText(ObjectId block, const std::string& contents, double height, int alignment, double x,
             double y) {
    if (contents.empty()) return;
    auto text = roadText(contents, height);
    text->halign = alignment;
    text->valign = kMiddle;
    text->position = {x, y, 0};
    text->alignPoint = {x, y, 0};
    text->hasAlignPoint = true;
    AppendToBlock(std::move(text), block);
}

}  // namespace

double RoadTextWidth(const std::string& text, double height) {
    if (text.empty()) return 0;
    auto probe = roadText(text, height);
    if (std::optional<Extents> box = currentHost().extents(*probe)) {
        const double w = box->max.x - box->min.x;
        if (std::isfinite(w) && w >= 0) return w;
    }
    return kEstimatedCharacterWidth * height * static_cast<double>(characters(text));
}

TableLayout LayoutScheduleTable(const std::vector<ScheduleLine>& lines, double height,
                                const TextWidth& width) {
    TableLayout layout;
    layout.rowHeight = kRowHeights * height;
    layout.margin = kMargins * height;
    std::vector<double> widths(kScheduleColumns, 0.0);
    double widestTitle = 0;
    for (const ScheduleLine& line : lines) {
        if (line.kind == LineKind::Section) {
            widestTitle = std::max(widestTitle, width(line.cells[0]));
            continue;
        }
        for (int c = 0; c < kScheduleColumns; ++c)
            widths[c] = std::max(widths[c], width(line.cells[c]));
    }
    for (double& w : widths) w += 2 * layout.margin;
    // A section title wider than the table widens the description column.
    double total = 0;
    for (double w : widths) total += w;
    if (widestTitle + 2 * layout.margin > total)
        widths[2] += widestTitle + 2 * layout.margin - total;
    layout.columnX.push_back(0);
    for (double w : widths) layout.columnX.push_back(layout.columnX.back() + w);
    return layout;
}

ObjectId DrawScheduleTable(const Schedule& schedule, const Point3& at, double height) {
    if (!std::isfinite(height) || height <= 0) return 0;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return 0;
    EnsureTextStyle(kRoadTextStyle);
    const std::vector<ScheduleLine> lines = ScheduleLines(schedule);
    const TableLayout layout = LayoutScheduleTable(
        lines, height, [&](const std::string& text) { return RoadTextWidth(text, height); });
    const double w = layout.width(), h = layout.rowHeight;
    if (!std::isfinite(w) || w <= 0) return 0;

    ObjectId block = 0;
    std::string name;
    {
        Opened<BlockRecord> made = CreateAnonymousBlock();
        if (!made) return 0;
        block = made.id();
        name = made->name;
    }
    const double bottom = -h * static_cast<double>(lines.size());
    // Rules under every row, the frame, and the column rules through each run of lines that
    // are not section titles.
    for (std::size_t i = 0; i <= lines.size(); ++i) addLine(block, 0, -h * i, w, -h * i);
    addLine(block, 0, 0, 0, bottom);
    addLine(block, w, 0, w, bottom);
    for (std::size_t first = 0; first < lines.size();) {
        if (lines[first].kind == LineKind::Section) {
            ++first;
            continue;
        }
        std::size_t end = first;
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
        for (int c = 1; c < kScheduleColumns; ++c)
            addLine(block, layout.columnX[c], -h * first, layout.columnX[c], -h * end);
        first = end;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ScheduleLine& line = lines[i];
        const double y = -h * (static_cast<double>(i) + 0.5);
        const int columns = line.kind == LineKind::Section ? 1 : kScheduleColumns;
        for (int c = 0; c < columns; ++c) {
            const int alignment = alignmentOf(line, c);
            const double left = layout.columnX[c] + layout.margin;
            const double right =
                (line.kind == LineKind::Section ? w : layout.columnX[c + 1]) - layout.margin;
            const double x = alignment == kLeft ? left
                             : alignment == kRight
                                 ? right
                                 : (layout.columnX[c] + layout.columnX[c + 1]) / 2;
            addText(block, line.cells[c], height, alignment, x, y);
        }
    }
    return InsertBlockReference(name, at, Vec3{1, 1, 1}, 0);
}

}  // namespace wendu
