#include "annotations/slope.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

#include "annotations/slope_dialog.h"
#include "core/input.h"
#include "core/install_paths.h"
#include "drawing/block_library.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kFirstPointText = 64017;     // "\nPick first point:"
constexpr int kSecondPointText = 64020;    // "\nPick second point:"
constexpr int kNoDirectionText = 64151;    // "\nSlope direction not set"
constexpr char kSymbolBlock[] = "Spadek";  // block name and drawing title
constexpr char kSymbolTag[] = "Spadek";
constexpr char kSymbolFolder[] = "Slope\\";
constexpr char kBlanks[] = " \t\r\n";
// Differences below this give no direction.
constexpr double kDirectionTolerance = 0.0000001;

constexpr char kVerticalPicksMessage[] =
    "\nThe second point is straight above or below the first: the slope has no horizontal "
    "direction";
constexpr char kZeroDivisorMessage[] = "\nSlope \"%s\": the second number is 0";
constexpr char kNotFiniteMessage[] = "\nSlope \"%s\" is too steep to draw";
constexpr char kZeroDistanceMessage[] = "\nHorizontal distance 0: nothing to draw";
constexpr char kCannotDrawMessage[] = "\nThe slope line cannot be drawn";
constexpr char kZeroSymbolMessage[] = "\nSymbol size 0: nothing to draw";

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The decimal number at the start of the text: digits with at most one decimal point ("." or
// ","), a sign in front when `signed_` is set. Sets `length` to the characters read (0 when
// there is no number: the value is then 0). The value may be infinite for an enormous text.
double leadingNumber(const std::string& text, bool signed_, std::size_t* length = nullptr) {
    std::size_t i = 0;
    bool negative = false;
    if (signed_ && i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    bool point = false, anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            anyDigit = true;
        } else if ((c == '.' || c == ',') && !point) {
            digits += '.';
            point = true;
        } else {
            break;
        }
    }
    if (length) *length = anyDigit ? i : 0;
    if (!anyDigit) return 0;
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) value = HUGE_VAL;
    (void)end;
    return negative ? -value : value;
}

std::vector<std::string> ratioPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        std::string piece = trimmed(
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return pieces;
}

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void printWithText(const char* format, const std::string& text) {
    char message[512];
    std::snprintf(message, sizeof message, format, text.substr(0, 400).c_str());
    PromptText(message);
}

}  // namespace

std::optional<double> ParseFieldNumber(const std::string& text) {
    const std::string number = trimmed(text);
    if (number.empty()) return std::nullopt;
    std::size_t length = 0;
    const double value = leadingNumber(number, true, &length);
    if (length != number.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FieldText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

SlopeMemory& RememberedSlope() {
    static SlopeMemory* memory = new SlopeMemory();  // kept to the end of the process
    return *memory;
}

std::optional<SlopeValue> ParseSlopeText(const std::string& text, SlopeRefusal* refusal) {
    if (refusal) *refusal = SlopeRefusal::None;
    auto refuse = [&](SlopeRefusal why) -> std::optional<SlopeValue> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    SlopeValue result;
    if (text.empty()) return result;
    const std::vector<std::string> pieces = ratioPieces(text);
    if (pieces.size() == 2) {
        const double rise = leadingNumber(pieces[0], true);
        const double run = leadingNumber(pieces[1], true);
        if (run == 0) return refuse(SlopeRefusal::ZeroDivisor);
        result.slope = rise / run;
        result.label = text;
    } else {
        const char first = text.front();
        const bool number = (first >= '0' && first <= '9') || first == '.' || first == ',';
        result.slope = number ? leadingNumber(text, false) * 0.01 : 0;
        result.label = text.find('%') == std::string::npos ? text + "%" : text;
    }
    if (!std::isfinite(result.slope)) return refuse(SlopeRefusal::NotFinite);
    return result;
}

std::optional<MeasuredSlope> MeasureSlope(const Point3& first, const Point3& second) {
    const double dx = second.x - first.x, dy = second.y - first.y;
    if (!(std::fabs(dx) >= kDirectionTolerance) || !(std::fabs(dy) >= kDirectionTolerance))
        return std::nullopt;
    const double percent = std::trunc(std::fabs(dy / dx) * 100);
    const double distance = std::fabs(4 * std::ceil(dx / 4));
    if (!std::isfinite(percent) || !std::isfinite(distance)) return std::nullopt;
    char text[400];
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    return MeasuredSlope{text, distance};
}

std::optional<SlopeLine> SlopeLineOf(const Point3& first, const Point3& second,
                                     double horizontalDistance, double slope) {
    const double dx = second.x - first.x, dy = second.y - first.y;
    if (!(std::fabs(dx) >= kDirectionTolerance) || !(std::fabs(dy) >= kDirectionTolerance))
        return std::nullopt;
    if (!(horizontalDistance > 0) || !std::isfinite(horizontalDistance) || !std::isfinite(slope))
        return std::nullopt;
    const double run = signOf(dx) * horizontalDistance;
    SlopeLine line;
    line.start = first;
    line.end = {first.x + run, first.y + signOf(dy) * horizontalDistance * slope, first.z};
    line.middle = {(first.x + line.end.x) / 2, (first.y + line.end.y) / 2, first.z};
    if (!finite(line.start) || !finite(line.end) || !finite(line.middle)) return std::nullopt;
    const Point3& right = line.start.x > line.end.x ? line.start : line.end;
    line.symbolRotation = angleOf(line.middle, right);
    return line;
}

void RunSlope() {
    const PointAnswer first = GetPointWcs(kFirstPointText);
    if (first.status != kNormal || !finite(first.point)) return;
    const PointAnswer second = GetPointWcs(kSecondPointText, &first.point);
    if (second.status != kNormal || !finite(second.point)) return;
    if (!(std::fabs(second.point.y - first.point.y) >= kDirectionTolerance)) {
        PromptText(LoadText(kNoDirectionText));
        return;
    }
    const std::optional<MeasuredSlope> measured = MeasureSlope(first.point, second.point);
    if (!measured) {
        PromptText(kVerticalPicksMessage);
        return;
    }
    SlopeMemory& memory = RememberedSlope();
    memory.slopeText = measured->slopeText;
    memory.horizontalDistance = measured->horizontalDistance;

    W_Spadek_dlg dialog(memory);
    if (dialog.doModal() != Dialog::kIdOk) return;

    SlopeRefusal refusal = SlopeRefusal::None;
    const std::optional<SlopeValue> value = ParseSlopeText(memory.slopeText, &refusal);
    if (!value) {
        printWithText(
            refusal == SlopeRefusal::ZeroDivisor ? kZeroDivisorMessage : kNotFiniteMessage,
            memory.slopeText);
        return;
    }
    if (!(memory.symbolSize != 0) || !std::isfinite(memory.symbolSize)) {
        PromptText(kZeroSymbolMessage);
        return;
    }
    const std::optional<SlopeLine> line =
        SlopeLineOf(first.point, second.point, memory.horizontalDistance, value->slope);
    if (!line) {
        PromptText(memory.horizontalDistance > 0 ? kCannotDrawMessage : kZeroDistanceMessage);
        return;
    }

    // The symbol's block first, so that a failed import leaves no line without its label.
    const BlockDefinitionRef symbol(kSymbolBlock,
                                    GetInstallPaths().templatesFolder() + kSymbolFolder);
    if (!symbol.definition()) return;
    if (!CreateLine(line->start, line->end)) return;
    const double size = memory.symbolSize;
    const ObjectId reference =
        InsertBlockReference(kSymbolBlock, line->middle, {size, size, size}, line->symbolRotation);
    if (!reference) return;
    TagValueTable attributes;
    attributes.add(kSymbolTag, value->label);
    SetAttributesFromTable(reference, attributes);
}

}  // namespace wendu
