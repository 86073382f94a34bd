#include "signs/settings_command.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/host.h"
#include "drawing/drawing_services.h"
#include "records/drawing_settings.h"
#include "records/object_states.h"

namespace wendu {

namespace {

// The longest text an extended-data string holds, in characters.
constexpr std::size_t kMaxTextLength = 255;
// Characters no layer, block or tag name may contain.
constexpr std::string_view kForbiddenInNames = "<>/\\\":;?*|,=`";

constexpr char kBadNameText[] =
    "\nA name must not be longer than 255 characters nor contain any of < > / \\ \" : ; ? * | , "
    "= `.";
constexpr char kTooLongText[] = "\nA text must not be longer than 255 characters.";
constexpr char kBadFactorText[] = "\nThe value must be a number greater than 0.";
constexpr char kBadShortText[] = "\nThe value must be a whole number from -32768 to 32767.";
constexpr char kWrittenText[] = "\nDrawing settings written.";
constexpr char kNotWrittenText[] = "\nThe drawing settings cannot be written to this drawing.";

enum class TextRule { Name, FreeText };

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string shortestText(double value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string prompt(const std::string& label, const std::string& shownDefault) {
    return "\n" + label + " <" + shownDefault + ">: ";
}

// A text field. Enter keeps the value; a refused answer is explained and asked again. False
// when the question was cancelled.
bool askText(const std::string& label, std::string& value, TextRule rule, bool spacesAllowed) {
    for (;;) {
        TextAnswer answer = currentHost().getString(prompt(label, value), spacesAllowed);
        if (answer.status != kNormal) return false;
        std::string text = trimmed(answer.text);
        if (text.empty()) return true;
        const bool tooLong = characterCount(text) > kMaxTextLength;
        if (rule == TextRule::Name &&
            (tooLong || text.find_first_of(kForbiddenInNames) != std::string::npos)) {
            currentHost().print(kBadNameText);
            continue;
        }
        if (tooLong) {
            currentHost().print(kTooLongText);
            continue;
        }
        value = text;
        return true;
    }
}

bool askName(const std::string& label, std::string& value) {
    return askText(label, value, TextRule::Name, true);
}

// Attribute tags have no spaces: the answer ends at the first one.
bool askTag(const std::string& label, std::string& value) {
    return askText(label, value, TextRule::Name, false);
}

// A factor: a finite number greater than 0.
bool askFactor(const std::string& label, double& value) {
    for (;;) {
        RealAnswer answer = currentHost().getDistance(prompt(label, shortestText(value)), nullptr);
        if (answer.status == kNone) return true;
        if (answer.status != kNormal) return false;
        if (std::isfinite(answer.value) && answer.value > 0) {
            value = answer.value;
            return true;
        }
        currentHost().print(kBadFactorText);
    }
}

bool askFlag(const std::string& label, bool& value) {
    const std::string shown = value ? "Yes" : "No";
    currentHost().initKeywords(0, "Yes No");
    TextAnswer answer = currentHost().getKeyword("\n" + label + " [Yes/No] <" + shown + ">: ");
    if (answer.status == kNone) return true;
    if (answer.status != kNormal) return false;
    value = answer.text == "Yes";
    return true;
}

bool askShort(const std::string& label, std::int16_t& value) {
    for (;;) {
        TextAnswer answer = currentHost().getString(prompt(label, std::to_string(value)), false);
        if (answer.status != kNormal) return false;
        std::string text = trimmed(answer.text);
        if (text.empty()) return true;
        std::string_view digits = text;
        if (digits.front() == '+') digits.remove_prefix(1);
        int number = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
            number >= std::numeric_limits<std::int16_t>::min() &&
            number <= std::numeric_limits<std::int16_t>::max()) {
            value = static_cast<std::int16_t>(number);
            return true;
        }
        currentHost().print(kBadShortText);
    }
}

std::string layerLabel(int state) {
    return "Layer of the state " + StateText(state);
}

// All 31 values, in the order of the record. False when a question was cancelled.
bool askAll(DrawingSettings& s) {
    return askName(layerLabel(kStateDesigned), s.designedLayer) &&
           askName(layerLabel(kStateTemporary), s.temporaryLayer) &&
           askName(layerLabel(kStateDeleted), s.deletedLayer) &&
           askName(layerLabel(kStateExisting), s.existingLayer) &&
           askFactor("Scale factor of mountings", s.mountingFactor) &&
           askText("Spare text", s.spareText, TextRule::FreeText, true) &&
           askFactor("Scale of description blocks", s.descriptionScale) &&
           askFlag("Group the elements of each drawing step", s.groupElements) &&
           askFactor("Unit factor", s.unitFactor) &&
           askFactor("Scale factor of signs", s.signFactor) &&
           askShort("Spare number", s.spareNumber) &&
           askName("Description block of vertical signs", s.verticalDescriptionBlock) &&
           askName("Description block of horizontal markings", s.horizontalDescriptionBlock) &&
           askName("Description block of traffic signals", s.signalDescriptionBlock) &&
           askTag("Vertical description: tag of the symbol", s.verticalSymbolTag) &&
           askTag("Vertical description: tag of the state", s.verticalStateTag) &&
           askTag("Vertical description: tag of the size", s.verticalSizeTag) &&
           askTag("Vertical description: tag of the irradiation", s.verticalIrradiationTag) &&
           askTag("Horizontal description: tag of the additional text",
                  s.horizontalAdditionalTag) &&
           askTag("Horizontal description: tag of the symbol", s.horizontalSymbolTag) &&
           askTag("Horizontal description: tag of the length", s.horizontalLengthTag) &&
           askTag("Horizontal description: tag of the area", s.horizontalAreaTag) &&
           askTag("Horizontal description: tag of the state", s.horizontalStateTag) &&
           askTag("Horizontal description: tag of the area per metre",
                  s.horizontalAreaPerMetreTag) &&
           askTag("Signal description: tag of the signal", s.signalTag) &&
           askTag("Signal description: tag of the state", s.signalStateTag) &&
           askTag("Signal description: tag of the signalisation group", s.signalGroupTag) &&
           askTag("Signal description: tag of the attended group", s.signalAttendedGroupTag) &&
           askTag("Signal description: tag of the light type", s.signalLightTypeTag) &&
           askTag("Signal description: tag of the lens diameter", s.signalLensDiameterTag) &&
           askTag("Signal description: tag of the light source", s.signalLightSourceTag);
}

// Makes a state layer the drawing lacks, with the usual properties, and says so.
void ensureLayer(const std::string& name) {
    ObjectId layer = 0;
    if (FindLayer(name, layer) == kDbOk) return;
    auto record = std::make_unique<Layer>();
    record->name = name;
    if (currentHost().addRecord("LAYER", std::move(record)))
        currentHost().print("\nLayer \"" + name + "\" made.");
}

}  // namespace

void SettingsCommand() {
    DrawingSettings settings = ReadDrawingSettings();
    if (!askAll(settings)) return;
    for (const std::string* layer : {&settings.designedLayer, &settings.temporaryLayer,
                                     &settings.deletedLayer, &settings.existingLayer})
        ensureLayer(*layer);
    currentHost().print(WriteDrawingSettings(settings) ? kWrittenText : kNotWrittenText);
}

}  // namespace wendu
