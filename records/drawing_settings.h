// DrawingSettings: the settings record a drawing carries for the drawing commands - the layer
// of each object state, three scale factors and the unit factor, the grouping flag, and the
// names of the description blocks with their attribute tags.
//
// The record lives in the drawing: the named-objects dictionary holds the dictionary
// "S_Znaki", that holds the object "Przeznaczenie", and the object's extended data of the
// application "Wendu" holds the 31 values by position, without keys. A drawing without the
// record reads the defaults. Commands read it afresh at the start of every drawing step.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/drawing_services.h"

namespace wendu {

inline constexpr char kSettingsDictionary[] = "S_Znaki";
inline constexpr char kSettingsEntry[] = "Przeznaczenie";
// The number of values of the record after its application name.
inline constexpr int kSettingsPositions = 31;

struct DrawingSettings {
    // Positions 1 to 11.
    std::string designedLayer = "0";
    std::string temporaryLayer = "0";
    std::string deletedLayer = "0";
    std::string existingLayer = "0";
    double mountingFactor = 1.0;    // in the scale of mounting (post) blocks
    std::string spareText = "0";    // kept as read; nothing uses it
    double descriptionScale = 1.0;  // scale of description blocks
    bool groupElements = true;      // stored as text: "False" (any case) turns it off
    double unitFactor = 0.001;      // in every symbol scale; decides the dialogs' scale class
    double signFactor = 1.0;        // in the scale of sign blocks
    std::int16_t spareNumber = 2;   // kept as read; nothing uses it

    // Positions 12 to 14: the description blocks.
    std::string verticalDescriptionBlock;    // signs and plates
    std::string horizontalDescriptionBlock;  // line and arrow markings
    std::string signalDescriptionBlock;      // traffic signals

    // Positions 15 to 18: tags of the vertical description.
    std::string verticalSymbolTag;
    std::string verticalStateTag;
    std::string verticalSizeTag;
    std::string verticalIrradiationTag;

    // Positions 19 to 24: tags of the horizontal description.
    std::string horizontalAdditionalTag;
    std::string horizontalSymbolTag;
    std::string horizontalLengthTag;
    std::string horizontalAreaTag;
    std::string horizontalStateTag;
    std::string horizontalAreaPerMetreTag;

    // Positions 25 to 31: tags of the traffic-signal description.
    std::string signalTag;
    std::string signalStateTag;
    std::string signalGroupTag;
    std::string signalAttendedGroupTag;
    std::string signalLightTypeTag;
    std::string signalLensDiameterTag;
    std::string signalLightSourceTag;

    bool operator==(const DrawingSettings&) const = default;
};

// The defaults: layers "0", factors 1.0, unit factor 0.001, grouping on, spare values "0" and
// 2, and the block names and tags of the string table.
DrawingSettings DefaultDrawingSettings();

// The record of the current drawing. Starts from the defaults; the dictionary "S_Znaki" is
// stored empty in the drawing when it is missing. Without the object or its extended data the
// defaults hold; a shorter list fills the positions it has. An item of the wrong kind (a real
// where a text belongs, say) or a value that cannot be read leaves its field at the default.
DrawingSettings ReadDrawingSettings();

// The record as extended data: the application name "Wendu", then positions 1 to 31 - texts as
// strings (1000), the grouping flag as the text "True" or "False", reals as reals (1040), the
// spare number as a 16-bit integer (1070).
XDataList DrawingSettingsXData(const DrawingSettings& settings);

// Stores the record in the current drawing: the dictionary "S_Znaki" and its object
// "Przeznaczenie" (an extended-data carrier of its own) are made when missing, and the object's
// "Wendu" data is replaced. False when the drawing cannot take it.
bool WriteDrawingSettings(const DrawingSettings& settings);

}  // namespace wendu
