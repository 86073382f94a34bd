#include "records/drawing_settings.h"

#include <array>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "resources/string_table.h"
#include "records/text_compare.h"

namespace wendu {

namespace {

constexpr int kStringCode = 1000;
constexpr int kShortCode = 1070;
constexpr char kGroupingOff[] = "False";
constexpr char kGroupingOn[] = "True";

enum class FieldKind { Text, Real, Flag, Short };

// One position of the record: its kind and, for texts and reals, the field it fills.
struct Field {
    FieldKind kind;
    std::string DrawingSettings::*text = nullptr;
    double DrawingSettings::*real = nullptr;
};

constexpr Field text(std::string DrawingSettings::*member) {
    return {FieldKind::Text, member, nullptr};
}
constexpr Field real(double DrawingSettings::*member) {
    return {FieldKind::Real, nullptr, member};
}

using S = DrawingSettings;

// Positions 1 to 31, in the order of the record.
constexpr std::array<Field, kSettingsPositions> kLayout{{
    text(&S::designedLayer),
    text(&S::temporaryLayer),
    text(&S::deletedLayer),
    text(&S::existingLayer),
    real(&S::mountingFactor),
    text(&S::spareText),
    real(&S::descriptionScale),
    {FieldKind::Flag},
    real(&S::unitFactor),
    real(&S::signFactor),
    {FieldKind::Short},
    text(&S::verticalDescriptionBlock),
    text(&S::horizontalDescriptionBlock),
    text(&S::signalDescriptionBlock),
    text(&S::verticalSymbolTag),
    text(&S::verticalStateTag),
    text(&S::verticalSizeTag),
    text(&S::verticalIrradiationTag),
    text(&S::horizontalAdditionalTag),
    text(&S::horizontalSymbolTag),
    text(&S::horizontalLengthTag),
    text(&S::horizontalAreaTag),
    text(&S::horizontalStateTag),
    text(&S::horizontalAreaPerMetreTag),
    text(&S::signalTag),
    text(&S::signalStateTag),
    text(&S::signalGroupTag),
    text(&S::signalAttendedGroupTag),
    text(&S::signalLightTypeTag),
    text(&S::signalLensDiameterTag),
    text(&S::signalLightSourceTag),
}};

// The string-table texts that are the defaults of positions 12 to 31.
struct NameDefault {
    std::string DrawingSettings::*field;
    int textId;
};
constexpr NameDefault kNameDefaults[] = {
    {&S::verticalDescriptionBlock, 64120},
    {&S::horizontalDescriptionBlock, 64121},
    {&S::signalDescriptionBlock, 64122},
    {&S::verticalSymbolTag, 64051},
    {&S::verticalStateTag, 64053},
    {&S::verticalSizeTag, 64052},
    {&S::verticalIrradiationTag, 64054},
    {&S::horizontalAdditionalTag, 64113},
    {&S::horizontalSymbolTag, 64051},
    {&S::horizontalLengthTag, 64056},
    {&S::horizontalAreaTag, 64055},
    {&S::horizontalStateTag, 64053},
    {&S::horizontalAreaPerMetreTag, 64057},
    {&S::signalTag, 64114},
    {&S::signalStateTag, 64053},
    {&S::signalGroupTag, 64115},
    {&S::signalAttendedGroupTag, 64116},
    {&S::signalLightTypeTag, 64117},
    {&S::signalLensDiameterTag, 64118},
    {&S::signalLightSourceTag, 64119},
};

std::optional<std::int16_t> shortValue(const Tag& item) {
    if (item.code != kShortCode) return std::nullopt;
    const char* first = item.value.data();
    const char* last = first + item.value.size();
    while (first < last && *first == ' ') ++first;
    if (first < last && *first == '+') ++first;
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) return std::nullopt;
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// Fills the field of one position from its item; an item that does not fit is passed over.
void assign(DrawingSettings& settings, const Field& field, const Tag& item) {
    switch (field.kind) {
        case FieldKind::Text:
            if (item.code == kStringCode) settings.*field.text = item.value;
            break;
        case FieldKind::Real:
            if (auto value = XDataRealValue(item)) settings.*field.real = *value;
            break;
        case FieldKind::Flag:
            if (item.code == kStringCode)
                settings.groupElements = !SameTextIgnoringCase(item.value, kGroupingOff);
            break;
        case FieldKind::Short:
            if (auto value = shortValue(item)) settings.spareNumber = *value;
            break;
    }
}

Tag itemOf(const DrawingSettings& settings, const Field& field) {
    switch (field.kind) {
        case FieldKind::Text:
            return XDataString(settings.*field.text);
        case FieldKind::Real:
            return XDataReal(settings.*field.real);
        case FieldKind::Flag:
            return XDataString(settings.groupElements ? kGroupingOn : kGroupingOff);
        case FieldKind::Short:
            break;
    }
    return {kShortCode, std::to_string(settings.spareNumber)};
}

// The object "Przeznaczenie" of the settings dictionary, made when it is missing.
ObjectId getOrCreateSettingsObject(ObjectId dictionary) {
    ObjectId entry = 0;
    const int status = currentHost().dictionaryEntry(dictionary, kSettingsEntry, entry);
    if (status == kDbOk) return entry;
    if (status != kKeyNotFound) return 0;
    const ObjectId made = currentHost().addObject(dictionary, std::make_unique<XRecord>());
    if (!made) return 0;
    if (currentHost().setDictionaryEntry(dictionary, kSettingsEntry, made) != kDbOk) {
        currentHost().erase(made);
        return 0;
    }
    return made;
}

}  // namespace

DrawingSettings DefaultDrawingSettings() {
    DrawingSettings settings;
    for (const NameDefault& name : kNameDefaults) settings.*name.field = LoadText(name.textId);
    return settings;
}

DrawingSettings ReadDrawingSettings() {
    DrawingSettings settings = DefaultDrawingSettings();
    const ObjectId dictionary = GetOrCreateDictionary(kSettingsDictionary);
    if (!dictionary) return settings;
    ObjectId entry = 0;
    {
        Opened<Object> object = GetDictionaryEntry(dictionary, kSettingsEntry);
        if (!object) return settings;
        entry = object.id();
    }
    std::optional<XDataList> data = GetXData(entry, kWenduApplication);
    if (!data) return settings;
    // The first node is the application name; the values follow by position.
    for (std::size_t position = 0; position < kLayout.size() && position + 1 < data->size();
         ++position)
        assign(settings, kLayout[position], (*data)[position + 1]);
    return settings;
}

XDataList DrawingSettingsXData(const DrawingSettings& settings) {
    XDataList list{XDataApplication(kWenduApplication)};
    for (const Field& field : kLayout) list.push_back(itemOf(settings, field));
    return list;
}

bool WriteDrawingSettings(const DrawingSettings& settings) {
    const ObjectId dictionary = GetOrCreateDictionary(kSettingsDictionary);
    if (!dictionary) return false;
    const ObjectId entry = getOrCreateSettingsObject(dictionary);
    if (!entry) return false;
    return SetXData(entry, DrawingSettingsXData(settings));
}

}  // namespace wendu
