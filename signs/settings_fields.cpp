#include "signs/settings_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include "core/host.h"
#include "drawing/drawing_services.h"
#include "records/object_states.h"

namespace wendu {

namespace {

// The longest text an extended-data string holds, in characters.
constexpr std::size_t kMaxTextLength = 255;
// Characters no layer, block or tag name may contain.
constexpr std::string_view kForbiddenInNames = "<>/\\\":;?*|,=`";

constexpr char kBadNameText[] =
    "A name must not be longer than 255 characters nor contain any of < > / \\ \" : ; ? * | , "
    "= `.";
constexpr char kSpaceInTagText[] = "An attribute tag must not contain spaces.";
constexpr char kTooLongText[] = "A text must not be longer than 255 characters.";
constexpr char kBadFactorText[] = "The value must be a number greater than 0.";
constexpr char kBadShortText[] = "The value must be a whole number from -32768 to 32767.";
constexpr char kBadFlagText[] = "The value must be Yes or No.";
constexpr char kWrittenText[] = "\nDrawing settings written.";
constexpr char kNotWrittenText[] = "\nThe drawing settings cannot be written to this drawing.";

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string layerLabel(int state) {
    return "Layer of the state " + StateText(state);
}

SettingsField text(std::string label, SettingsKind kind, std::string DrawingSettings::*member) {
    return {std::move(label), kind, member, nullptr};
}
SettingsField factor(std::string label, double DrawingSettings::*member) {
    return {std::move(label), SettingsKind::Factor, nullptr, member};
}

// A number as typed: "." or "," as the decimal point, nothing after it.
std::optional<double> number(const std::string& typed) {
    std::string t = typed;
    for (char& c : t)
        if (c == ',') c = '.';
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    double value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

}  // namespace

const std::vector<SettingsField>& SettingsFields() {
    using S = DrawingSettings;
    using K = SettingsKind;
    static const std::vector<SettingsField> fields{
        text(layerLabel(kStateDesigned), K::Name, &S::designedLayer),
        text(layerLabel(kStateTemporary), K::Name, &S::temporaryLayer),
        text(layerLabel(kStateDeleted), K::Name, &S::deletedLayer),
        text(layerLabel(kStateExisting), K::Name, &S::existingLayer),
        factor("Scale factor of mountings", &S::mountingFactor),
        text("Spare text", K::FreeText, &S::spareText),
        factor("Scale of description blocks", &S::descriptionScale),
        {"Group the elements of each drawing step", K::Flag},
        factor("Unit factor", &S::unitFactor),
        factor("Scale factor of signs", &S::signFactor),
        {"Spare number", K::Short},
        text("Description block of vertical signs", K::Name, &S::verticalDescriptionBlock),
        text("Description block of horizontal markings", K::Name, &S::horizontalDescriptionBlock),
        text("Description block of traffic signals", K::Name, &S::signalDescriptionBlock),
        text("Vertical description: tag of the symbol", K::Tag, &S::verticalSymbolTag),
        text("Vertical description: tag of the state", K::Tag, &S::verticalStateTag),
        text("Vertical description: tag of the size", K::Tag, &S::verticalSizeTag),
        text("Vertical description: tag of the irradiation", K::Tag, &S::verticalIrradiationTag),
        text("Horizontal description: tag of the additional text", K::Tag,
             &S::horizontalAdditionalTag),
        text("Horizontal description: tag of the symbol", K::Tag, &S::horizontalSymbolTag),
        text("Horizontal description: tag of the length", K::Tag, &S::horizontalLengthTag),
        text("Horizontal description: tag of the area", K::Tag, &S::horizontalAreaTag),
        text("Horizontal description: tag of the state", K::Tag, &S::horizontalStateTag),
        text("Horizontal description: tag of the area per metre", K::Tag,
             &S::horizontalAreaPerMetreTag),
        text("Signal description: tag of the signal", K::Tag, &S::signalTag),
        text("Signal description: tag of the state", K::Tag, &S::signalStateTag),
        text("Signal description: tag of the signalisation group", K::Tag, &S::signalGroupTag),
        text("Signal description: tag of the attended group", K::Tag, &S::signalAttendedGroupTag),
        text("Signal description: tag of the light type", K::Tag, &S::signalLightTypeTag),
        text("Signal description: tag of the lens diameter", K::Tag, &S::signalLensDiameterTag),
        text("Signal description: tag of the light source", K::Tag, &S::signalLightSourceTag),
    };
    return fields;
}

std::string SettingsValueText(const DrawingSettings& settings, const SettingsField& field) {
    switch (field.kind) {
        case SettingsKind::Factor:
            return ShortestNumberText(settings.*field.real);
        case SettingsKind::Flag:
            return settings.groupElements ? "Yes" : "No";
        case SettingsKind::Short:
            return std::to_string(settings.spareNumber);
        default:
            return settings.*field.text;
    }
}

std::optional<std::string> SetSettingsValue(DrawingSettings& settings, const SettingsField& field,
                                            const std::string& typed) {
    const std::string t = TrimmedSettingsText(typed);
    if (t.empty()) return std::nullopt;
    switch (field.kind) {
        case SettingsKind::Name:
        case SettingsKind::Tag:
            if (characterCount(t) > kMaxTextLength ||
                t.find_first_of(kForbiddenInNames) != std::string::npos)
                return kBadNameText;
            if (field.kind == SettingsKind::Tag && t.find_first_of(" \t") != std::string::npos)
                return kSpaceInTagText;
            settings.*field.text = t;
            return std::nullopt;
        case SettingsKind::FreeText:
            if (characterCount(t) > kMaxTextLength) return kTooLongText;
            settings.*field.text = t;
            return std::nullopt;
        case SettingsKind::Factor: {
            const std::optional<double> value = number(t);
            if (!value || !std::isfinite(*value) || *value <= 0) return kBadFactorText;
            settings.*field.real = *value;
            return std::nullopt;
        }
        case SettingsKind::Flag: {
            const bool yes = t == "Yes" || t == "yes" || t == "1";
            const bool no = t == "No" || t == "no" || t == "0";
            if (!yes && !no) return kBadFlagText;
            settings.groupElements = yes;
            return std::nullopt;
        }
        case SettingsKind::Short: {
            std::string_view digits = t;
            if (digits.front() == '+') digits.remove_prefix(1);
            int value = 0;
            auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
                value < std::numeric_limits<std::int16_t>::min() ||
                value > std::numeric_limits<std::int16_t>::max())
                return kBadShortText;
            settings.spareNumber = static_cast<std::int16_t>(value);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string TrimmedSettingsText(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string ShortestNumberText(double value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

void StoreDrawingSettings(const DrawingSettings& settings) {
    for (const std::string* name : {&settings.designedLayer, &settings.temporaryLayer,
                                    &settings.deletedLayer, &settings.existingLayer}) {
        ObjectId layer = 0;
        if (FindLayer(*name, layer) == kDbOk) continue;
        auto record = std::make_unique<Layer>();
        record->name = *name;
        if (currentHost().addRecord("LAYER", std::move(record)))
            currentHost().print("\nLayer \"" + *name + "\" made.");
    }
    currentHost().print(WriteDrawingSettings(settings) ? kWrittenText : kNotWrittenText);
}

}  // namespace wendu
