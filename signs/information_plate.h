// Information plates E-4, E-5, E-17a, E-18a and E-21: a coloured panel with the user's text,
// built once as a block of the drawing (named after the plate, its text and its size) and
// inserted freely at a pick or as a sign on a mounting with a leader and a description.
//
// Plate geometry is in block units (millimetres of the real plate); a plate inserted as a sign
// is scaled like every sign block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "drawing/drawing_services.h"
#include "records/drawing_settings.h"

namespace wendu {

enum class PlateKind { E4, E5, E17a, E18a, E21 };

// What tells the five plates apart.
struct PlateType {
    PlateKind kind;
    const char* title;  // of the dialog
    const char* code;   // the plate code, first part of the block name
    bool arrow;         // E-4 and E-5: an arrow that points right or left, in four sizes
    bool outerRing;     // E-4, E-17a, E-18a: a thin outer ring in the panel colour
    bool band;          // E-18a: the red diagonal band
    std::uint32_t panelRgb;
    std::uint32_t letteringRgb;
    bool fillsSizeList;  // the size list is filled (shown only for the arrows)
};

const PlateType& PlateTypeOf(PlateKind kind);

// The size letter of a plate that has no size (carriage return).
inline constexpr char kNoSizeLetter = 13;

// The size letter of the size list's index: 0 "W", 1 "D", 3 "M", anything else "S".
char SizeLetterOfIndex(int index);

struct ArrowDimensions {
    double ringWidth = 0, textHeight = 0, plateHeight = 0, margin = 0;
};
// The dimensions by size letter, compared without regard to case; "S" for any other letter.
ArrowDimensions ArrowDimensionsOf(char sizeLetter);

// The record of one Draw press.
struct InformationPlate {
    bool pointsLeft = false;
    bool addDescription = false;
    bool insertAsSign = false;
    char sizeLetter = kNoSizeLetter;
    double ringWidth = 0, textHeight = 0, plateHeight = 0, margin = 0;
    std::string stateText;
    std::string irradiationText;
    std::string blockName;
    std::string code;
    std::string text;
    Color panelColour = Color::ofRgb(0);
    Color letteringColour = Color::ofRgb(0);
    ObjectId block = 0;
};

// The record of a plate type with the dialog's choices; the dimensions follow the size letter
// of an arrow plate, the block name everything.
InformationPlate MakeInformationPlate(PlateKind kind, const std::string& text, int sizeIndex,
                                      bool pointsLeft, bool insertAsSign, bool addDescription,
                                      const std::string& stateText,
                                      const std::string& irradiationText);

// ---- block names ------------------------------------------------------------------------------

// The escape character of block names made from user texts.
inline constexpr char kNameEscape = '$';

// Whether the text goes into a block name as it stands: it holds none of < > / \ " : ; ? * | =
// ` , nor a control character (C0, DEL, C1), nor the escape character, is valid UTF-8 and does
// not end with a space (readers strip blanks at the end of a name).
bool IsPlainNameText(const std::string& text);

// The text as it goes into a block name: a plain text unchanged; in any other, every byte that
// may not stand (the characters above, the escape character itself, the bytes of a control
// character or of invalid UTF-8, a final space) becomes the escape character and two
// upper-case hexadecimal digits.
std::string NameTextOf(const std::string& text);

// The text back from NameTextOf; none for a name text that NameTextOf cannot give.
std::optional<std::string> TextOfNameText(const std::string& nameText);

// The plate block name: code, "_", the name text; "_" and the size letter unless it is
// kNoSizeLetter; one more "_" when pointing left; shortened when that is too long.
std::string PlateBlockName(const std::string& code, const std::string& text, char sizeLetter,
                           bool pointsLeft);

// CAD programs take block names of at most 255 characters. Plate names stay within 249 bytes,
// leaving room for the stand-in mark of a case clash ("$~" and up to four digits).
inline constexpr std::size_t kLongestPlateBlockName = 249;
// Marks a shortened name; no name text holds it (an escape is followed by two hex digits).
inline constexpr char kShortenedMark[] = "$#";

// A name of at most kLongestPlateBlockName bytes: the name itself when it fits, else its
// beginning, kShortenedMark and 16 hexadecimal digits of a hash of the whole name, so that
// names that share their beginning stay apart and the same name gives the same short name.
std::string ShortenedPlateBlockName(const std::string& name);

// The n-th stand-in name (n >= 1) for a plate whose name the drawing already holds in another
// case: the name, the escape character, "~" and n. No name of PlateBlockName contains "$~".
std::string AlternativePlateBlockName(const std::string& name, int n);

// ---- geometry ---------------------------------------------------------------------------------

// The width of a rounded plate for a text d wide: 1000 up to 800, else d + 200.
double RectangularPlateWidth(double textWidth);
inline constexpr double kRectangularPlateHeight = 530;
inline constexpr double kRectangularTextHeight = 162;

// The length of an arrow plate: margin + H/2 + d + margin.
double ArrowPlateLength(const ArrowDimensions& dims, double textWidth);

// Text for a multi-line text: line breaks (CR LF, CR, LF) become paragraph codes and other
// control characters are dropped; everything else stays as typed.
std::string MTextContentsOf(const std::string& text);

// The width and height of the extents of a multi-line text as the host measures it: made at the
// origin with middle-centre attachment in the text style, measured and erased. (0, 0) when it
// cannot be made or measured.
struct TextSize {
    double width = 0, height = 0;
};
TextSize MeasureText(const std::string& contents, double height, const std::string& style);

// ---- drawing ----------------------------------------------------------------------------------

inline constexpr char kRoadTextStyle[] = "Drogowy";

// The plate block of the record: the drawing's block of that name when it was made for this
// plate, else built. Sets plate.block (and plate.blockName when a stand-in name was needed).
// None when it cannot be made.
ObjectId EnsurePlateBlock(InformationPlate& plate);

// What one insertion made, in the order it was made: the recorded entities.
struct PlateInsertion {
    std::vector<ObjectId> recorded;
    ObjectId plate = 0;  // the plate reference among them
};

// Asks for the picks and inserts the plate (freely, or as a sign with mounting, leader and
// description). Nothing when the first pick is cancelled.
PlateInsertion InsertPlate(const InformationPlate& plate, int stateIndex,
                           const DrawingSettings& settings);

// The two crossing lines over the reference's extents (red, width 0.5, model space); their ids.
std::vector<ObjectId> CrossOutReference(ObjectId reference);

// One Draw: the block, the insertion, the crossing-out of a deleted plate, the group and the
// regeneration. Returns what was recorded.
PlateInsertion DrawInformationPlate(InformationPlate& plate, int stateIndex);

}  // namespace wendu
