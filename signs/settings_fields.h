// The 31 values of the drawing settings record as the settings command and the settings
// dialog ask for them: label, kind and field, in the order of the record, and the rules a
// typed value must follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/drawing_settings.h"

namespace wendu {

enum class SettingsKind {
    Name,  // a layer or block name: no more than 255 characters, none of < > / \ " : ; ? * | , = `
    Tag,   // an attribute tag: a name without spaces
    FreeText,  // any text of up to 255 characters
    Factor,    // a number greater than 0
    Flag,      // yes or no
    Short,     // a whole number from -32768 to 32767
};

struct SettingsField {
    std::string label;
    SettingsKind kind;
    std::string DrawingSettings::*text = nullptr;  // Name, Tag, FreeText
    double DrawingSettings::*real = nullptr;       // Factor
};

// The fields in the order of the record (the flag and the short number have no member).
const std::vector<SettingsField>& SettingsFields();

// The value of a field as text ("Yes"/"No" for the flag, the shortest text of a number).
std::string SettingsValueText(const DrawingSettings& settings, const SettingsField& field);

// Stores a typed value in the field: trimmed; an empty text keeps the value. None when it
// was taken, else the reason it was refused.
std::optional<std::string> SetSettingsValue(DrawingSettings& settings, const SettingsField& field,
                                            const std::string& typed);

// The text without blanks and line ends around it.
std::string TrimmedSettingsText(const std::string& text);

// The shortest text that reads back as the number.
std::string ShortestNumberText(double value);

// Makes the state layers the drawing lacks (saying so) and stores the record, then says
// whether it was written.
void StoreDrawingSettings(const DrawingSettings& settings);

}  // namespace wendu
