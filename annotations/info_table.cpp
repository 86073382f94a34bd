#include "annotations/info_table.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "drawing/block_library.h"
#include "records/drawing_settings.h"
#include "signs/information_plate.h"
#include "signs/plate_panels.h"

namespace wendu {

namespace {

constexpr double kMargin = 50;  // between the text and the panel's sides
constexpr double kSignScale = 5;

}  // namespace

int ParseTextHeight(const std::string& typed) {
    std::size_t i = 0;
    while (i < typed.size() && std::isspace(static_cast<unsigned char>(typed[i]))) ++i;
    bool negative = false;
    if (i < typed.size() && (typed[i] == '+' || typed[i] == '-')) negative = typed[i++] == '-';
    long long value = 0;
    for (; i < typed.size() && std::isdigit(static_cast<unsigned char>(typed[i])); ++i)
        if (value <= INT_MAX) value = value * 10 + (typed[i] - '0');
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

InfoTableLayout InfoTableLayoutFor(double w, double h) {
    if (!std::isfinite(w) || w < 0) w = 0;
    if (!std::isfinite(h) || h < 0) h = 0;
    InfoTableLayout layout;
    layout.x1 = -w / 2 - kMargin;
    layout.y1 = 0;
    layout.x2 = w / 2 + kMargin;
    layout.y2 = h + 2 * kMargin;
    layout.textLocation = {0, h / 2 + kMargin, 0};
    return layout;
}

std::string BuildInfoTableBlock(const InfoTableInput& input) {
    ObjectId block = 0;
    std::string name;
    {
        Opened<BlockRecord> made = CreateAnonymousBlock();
        if (!made) return {};
        block = made.id();
        name = made->name;
    }
    EnsureTextStyle(kRoadTextStyle);
    const std::string contents = MTextContentsOf(input.text);
    const double height = input.textHeight;
    const TextSize size = MeasureText(contents, height, kRoadTextStyle);
    const InfoTableLayout layout = InfoTableLayoutFor(size.width, size.height);
    DrawRectangularPanel(block, layout.x1, layout.y1, layout.x2, layout.y2, kInfoTableCornerRadius,
                         kInfoTableBorder, kInfoTableGap, input.tableColour, input.textColour);
    const ObjectId text = CreateMText(contents, {0, 0, 0}, height, block);
    if (auto mtext = currentHost().open<MText>(text, OpenMode::Write)) {
        mtext->style = kRoadTextStyle;
        mtext->attachment = kAttachMiddleCenter;
        mtext->location = layout.textLocation;
    }
    SetEntityColour(text, input.textColour);
    return name;
}

ObjectId InsertInfoTable(const std::string& blockName, const Point3& at) {
    const DrawingSettings settings = ReadDrawingSettings();
    const double s = settings.signFactor * kSignScale * settings.unitFactor;
    return InsertBlockReference(blockName, at, Vec3{s, s, s}, 0);
}

}  // namespace wendu
