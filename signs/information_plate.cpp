#include "signs/information_plate.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/input.h"
#include "drawing/block_library.h"
#include "geometry/toolkit.h"
#include "records/dialog_memory.h"
#include "records/object_states.h"
#include "signs/plate_panels.h"
#include "signs/sign_catalogue.h"

namespace wendu {

namespace {

constexpr std::uint32_t kGreen = 0x009926;  // red 0, green 153, blue 38
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x0000FF;

const PlateType kPlateTypes[] = {
    {PlateKind::E4, "E-4", "E-4", true, true, false, kGreen, kWhite, true},
    {PlateKind::E5, "E-5", "E-5", true, false, false, kWhite, kBlue, true},
    {PlateKind::E17a, "E-17a", "E-17a", false, true, false, kGreen, kWhite, true},
    {PlateKind::E18a, "E-18a", "E-18a", false, true, true, kGreen, kWhite, false},
    {PlateKind::E21, "E-21", "E-21", false, false, false, kWhite, kBlue, false},
};

constexpr char kForbiddenInNames[] = "<>/\\\":;?*|=`,";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kAlternativeMark[] = "$~";

// Rounded plates.
constexpr double kCornerRadius = 30;
constexpr double kRingBorder = 5, kRingGap = 20;  // with the outer ring
constexpr double kPlainGap = 25;                  // without it
constexpr double kRectangularTextY = 265;
constexpr int kAttachBottomCenter = 8;
// Arrow plates.
constexpr double kArrowRing = 5;

// Sign insertion.
constexpr int kFirstAxisPointText = 64026;   // "\nPick first point parallel to road axis:"
constexpr int kSecondAxisPointText = 64027;  // "\nPick second point parallel to road axis:"
constexpr int kInsertionPointText = 64023;   // "\nPick insertion point"
constexpr double kSignScale = 5;
constexpr double kMountingScale = 20;
constexpr double kDescriptionScale = 1000;

// Crossing out.
constexpr int kRedIndex = 1;
constexpr double kCrossWidth = 0.5;

// The length of the UTF-8 sequence starting at s[i] and its code point; 0 when it is not a
// valid sequence (bad lead byte, missing continuation, overlong form, surrogate, beyond
// U+10FFFF).
std::size_t utf8Sequence(const std::string& s, std::size_t i, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Control characters, and the line and paragraph separators.
bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

bool isForbiddenAscii(char32_t code) {
    return code == static_cast<unsigned char>(kNameEscape) ||
           (code < 0x80 && code != 0 && std::strchr(kForbiddenInNames, static_cast<int>(code)));
}

// Calls keep(begin, length) for the pieces that stand as they are and escape(byte) for the
// bytes that are escaped, in order. Returns whether nothing was escaped.
template <class Keep, class Escape>
bool walkNameText(const std::string& text, Keep keep, Escape escape) {
    bool plain = true;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text, i, code);
        if (length == 0) {
            escape(static_cast<unsigned char>(text[i]));
            plain = false;
            ++i;
            continue;
        }
        const bool last = i + length == text.size();
        if (isControl(code) || isForbiddenAscii(code) || (last && code == ' ')) {
            for (std::size_t k = 0; k < length; ++k)
                escape(static_cast<unsigned char>(text[i + k]));
            plain = false;
        } else {
            keep(i, length);
        }
        i += length;
    }
    return plain;
}

int hexValue(char c) {
    const char* at = std::strchr(kHexDigits, c);
    return c != 0 && at ? static_cast<int>(at - kHexDigits) : -1;
}

const PlateType& plateTypeOfCode(const std::string& code) {
    for (const PlateType& type : kPlateTypes)
        if (code == type.code) return type;
    return kPlateTypes[0];
}

Color rgb(std::uint32_t value) {
    return Color::ofRgb(value);
}

void setTextProperties(ObjectId text, int attachment, const Color& colour) {
    if (auto mtext = currentHost().open<MText>(text, OpenMode::Write)) {
        mtext->style = kRoadTextStyle;
        mtext->attachment = attachment;
    }
    SetEntityColour(text, colour);
}

// Puts the entity on the layer by name; a layer the drawing does not have leaves it where it is.
void PutOnLayer(ObjectId entity, const std::string& layer) {
    Host& host = currentHost();
    if (layer.empty() || !host.findRecord("LAYER", layer)) return;
    if (auto opened = host.open<Entity>(entity, OpenMode::Write)) opened->layer = layer;
}

// One selectable anonymous group of the entities.
void groupEntities(const std::vector<ObjectId>& entities) {
    Opened<Group> group = CreateGroup("*");
    if (!group) return;
    const ObjectId id = group.id();
    group.close();
    for (ObjectId entity : entities) currentHost().addToGroup(id, entity);
}

// The text on one line, for an attribute: control characters become spaces.
std::string singleLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

ObjectId buildRectangularPlate(const InformationPlate& plate, const PlateType& type,
                               ObjectId block) {
    const std::string contents = MTextContentsOf(plate.text);
    const double d = MeasureText(contents, kRectangularTextHeight, kRoadTextStyle).width;
    const double width = RectangularPlateWidth(d);
    const double border = type.outerRing ? kRingBorder : 0;
    const double gap = type.outerRing ? kRingGap : kPlainGap;
    const RectangularPanel panel =
        DrawRectangularPanel(block, -width / 2, 0, width / 2, kRectangularPlateHeight,
                             kCornerRadius, border, gap, plate.panelColour, plate.letteringColour);
    const ObjectId text =
        CreateMText(contents, {0, kRectangularTextY, 0}, kRectangularTextHeight, block);
    setTextProperties(text,
                      type.kind == PlateKind::E17a ? kAttachBottomCenter : kAttachMiddleCenter,
                      plate.letteringColour);
    if (type.band) DrawDiagonalBand(block, width, kRectangularPlateHeight, panel);
    return block;
}

ObjectId buildArrowPlate(const InformationPlate& plate, const PlateType& type, ObjectId block) {
    const std::string contents = MTextContentsOf(plate.text);
    const double d = MeasureText(contents, plate.textHeight, kRoadTextStyle).width;
    ArrowDimensions dims{plate.ringWidth, plate.textHeight, plate.plateHeight, plate.margin};
    const double length = ArrowPlateLength(dims, d);
    DrawArrowPanel(block, length, plate.plateHeight, type.outerRing ? kArrowRing : 0,
                   plate.ringWidth, plate.pointsLeft ? -1 : 1, plate.panelColour,
                   plate.letteringColour);
    const ObjectId text = CreateMText(contents, {plate.margin, 0, 0}, plate.textHeight, block);
    setTextProperties(text, kAttachMiddleLeft, plate.letteringColour);
    if (plate.pointsLeft)
        if (auto mtext = currentHost().open<MText>(text, OpenMode::Write))
            mtext->location = {-(d + plate.margin), 0, 0};
    return block;
}

std::optional<Extents> extentsOf(ObjectId entity) {
    Host& host = currentHost();
    auto opened = host.open<Entity>(entity);
    if (!opened) return std::nullopt;
    auto box = host.extents(*opened);
    if (!box || !std::isfinite(box->min.x) || !std::isfinite(box->min.y) ||
        !std::isfinite(box->max.x) || !std::isfinite(box->max.y))
        return std::nullopt;
    return box;
}

// The last point of the leader and the direction of its last segment.
std::optional<std::pair<Point3, double>> leaderEnd(ObjectId leader) {
    auto opened = currentHost().open<Leader>(leader);
    if (!opened || opened->vertices.size() < 2) return std::nullopt;
    const auto& v = opened->vertices;
    return std::pair<Point3, double>{v.back(), angleOf(v[v.size() - 2], v.back())};
}

// Turns a reference put at the origin by `rho` about the origin and takes it to `end`.
void placeAtEnd(ObjectId reference, double rho, const Point3& end) {
    RotateReference(reference, rho, Point3{0, 0, 0});
    MoveEntity(reference, end);
}

void describe(ObjectId description, const InformationPlate& plate,
              const DrawingSettings& settings) {
    const bool sized = plate.sizeLetter != kNoSizeLetter;
    SetAttributeByTag(description, settings.verticalSymbolTag, plate.code);
    SetAttributeByTag(description, settings.verticalStateTag, plate.stateText.substr(0, 4));
    SetAttributeByTag(description, settings.verticalSizeTag,
                      sized ? std::string(1, plate.sizeLetter) : std::string());
    SetAttributeByTag(description, settings.verticalIrradiationTag, plate.irradiationText);
    SetAttributeByTag(description, settings.horizontalAdditionalTag, singleLine(plate.text));
}

}  // namespace

const PlateType& PlateTypeOf(PlateKind kind) {
    for (const PlateType& type : kPlateTypes)
        if (type.kind == kind) return type;
    return kPlateTypes[0];
}

char SizeLetterOfIndex(int index) {
    switch (index) {
        case 0:
            return 'W';
        case 1:
            return 'D';
        case 3:
            return 'M';
        default:
            return 'S';
    }
}

ArrowDimensions ArrowDimensionsOf(char sizeLetter) {
    switch (std::toupper(static_cast<unsigned char>(sizeLetter))) {
        case 'W':
            return {30, 282, 650, 120};
        case 'D':
            return {25, 210, 450, 100};
        default:
            return {25, 132, 300, 100};
    }
}

InformationPlate MakeInformationPlate(PlateKind kind, const std::string& text, int sizeIndex,
                                      bool pointsLeft, bool insertAsSign, bool addDescription,
                                      const std::string& stateText,
                                      const std::string& irradiationText) {
    const PlateType& type = PlateTypeOf(kind);
    InformationPlate plate;
    plate.pointsLeft = type.arrow && pointsLeft;
    plate.addDescription = addDescription;
    plate.insertAsSign = insertAsSign;
    plate.sizeLetter = type.arrow ? SizeLetterOfIndex(sizeIndex) : kNoSizeLetter;
    if (type.arrow) {
        const ArrowDimensions dims = ArrowDimensionsOf(plate.sizeLetter);
        plate.ringWidth = dims.ringWidth;
        plate.textHeight = dims.textHeight;
        plate.plateHeight = dims.plateHeight;
        plate.margin = dims.margin;
    }
    plate.stateText = stateText;
    plate.irradiationText = irradiationText;
    plate.code = type.code;
    plate.text = text;
    plate.blockName = PlateBlockName(plate.code, text, plate.sizeLetter, plate.pointsLeft);
    plate.panelColour = rgb(type.panelRgb);
    plate.letteringColour = rgb(type.letteringRgb);
    return plate;
}

// ---- block names ------------------------------------------------------------------------------

bool IsPlainNameText(const std::string& text) {
    return walkNameText(
        text, [](std::size_t, std::size_t) {}, [](unsigned char) {});
}

std::string NameTextOf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    walkNameText(
        text, [&](std::size_t begin, std::size_t length) { out.append(text, begin, length); },
        [&](unsigned char byte) {
            out += kNameEscape;
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        });
    return out;
}

std::optional<std::string> TextOfNameText(const std::string& nameText) {
    std::string text;
    for (std::size_t i = 0; i < nameText.size(); ++i) {
        if (nameText[i] != kNameEscape) {
            text += nameText[i];
            continue;
        }
        if (i + 2 >= nameText.size()) return std::nullopt;
        const int high = hexValue(nameText[i + 1]), low = hexValue(nameText[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Only the one spelling NameTextOf gives stands for a text.
    if (NameTextOf(text) != nameText) return std::nullopt;
    return text;
}

std::string PlateBlockName(const std::string& code, const std::string& text, char sizeLetter,
                           bool pointsLeft) {
    std::string name = code + "_" + NameTextOf(text);
    if (sizeLetter != kNoSizeLetter) name += std::string("_") + sizeLetter;
    if (pointsLeft) name += "_";
    return ShortenedPlateBlockName(name);
}

std::string ShortenedPlateBlockName(const std::string& name) {
    if (name.size() <= kLongestPlateBlockName) return name;
    // FNV-1a, 64 bits, of the whole name: two texts that share their beginning differ here.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (unsigned char c : name) hash = (hash ^ c) * 0x100000001B3ULL;
    std::string tail = kShortenedMark;
    for (int shift = 60; shift >= 0; shift -= 4) tail += kHexDigits[(hash >> shift) & 0x0F];
    // The beginning, cut neither inside a UTF-8 character nor inside an escape ("$" and two
    // digits).
    std::size_t keep = kLongestPlateBlockName - tail.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    for (std::size_t back = 1; back <= 2 && back <= keep; ++back)
        if (name[keep - back] == kNameEscape) {
            keep -= back;
            break;
        }
    return name.substr(0, keep) + tail;
}

std::string AlternativePlateBlockName(const std::string& name, int n) {
    return name + kAlternativeMark + std::to_string(n);
}

// ---- geometry ---------------------------------------------------------------------------------

double RectangularPlateWidth(double textWidth) {
    if (!std::isfinite(textWidth) || textWidth <= 800) return 1000;
    return textWidth + 200;
}

double ArrowPlateLength(const ArrowDimensions& dims, double textWidth) {
    const double d = std::isfinite(textWidth) && textWidth > 0 ? textWidth : 0;
    return dims.margin + dims.plateHeight / 2 + d + dims.margin;
}

std::string MTextContentsOf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\\P";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
            if (c != 0x7F) out += c;
        }
    }
    return out;
}

TextSize MeasureText(const std::string& contents, double height, const std::string& style) {
    const ObjectId text = CreatePlacedMText(contents, {0, 0, 0}, height, kAttachMiddleCenter);
    if (!text) return {};
    if (auto mtext = currentHost().open<MText>(text, OpenMode::Write)) mtext->style = style;
    TextSize size;
    if (auto box = extentsOf(text)) {
        size.width = std::max(0.0, box->max.x - box->min.x);
        size.height = std::max(0.0, box->max.y - box->min.y);
    }
    currentHost().erase(text);
    return size;
}

// ---- drawing ----------------------------------------------------------------------------------

ObjectId EnsurePlateBlock(InformationPlate& plate) {
    constexpr int kMaxAlternatives = 1000;
    const std::string wanted = plate.blockName;
    std::string name = wanted;
    for (int n = 1;; ++n) {
        Opened<BlockRecord> found = FindBlock(name);
        if (!found) break;
        // The drawing compares names without regard to case: a block whose name differs from
        // ours in case only was made for another text.
        if (found->name == name) {
            plate.blockName = name;
            return plate.block = found.id();
        }
        if (n > kMaxAlternatives) return 0;
        name = AlternativePlateBlockName(wanted, n);
    }
    EnsureTextStyle(kRoadTextStyle);
    const ObjectId block = GetOrCreateBlock(name);
    if (!block) return 0;
    plate.blockName = name;
    plate.block = block;
    const PlateType& type = plateTypeOfCode(plate.code);
    return type.arrow ? buildArrowPlate(plate, type, block)
                      : buildRectangularPlate(plate, type, block);
}

PlateInsertion InsertPlate(const InformationPlate& plate, int stateIndex,
                           const DrawingSettings& settings) {
    PlateInsertion result;
    const PointAnswer first = GetPointWcs(kFirstAxisPointText);
    if (first.status != kNormal) return result;
    if (!plate.insertAsSign) {
        result.plate = InsertBlockReference(plate.blockName, first.point, Vec3{1, 1, 1}, 0);
        if (result.plate) result.recorded.push_back(result.plate);
        return result;
    }
    const PointAnswer second = GetPointWcs(kSecondAxisPointText, &first.point);
    if (second.status != kNormal) return result;
    const PointAnswer insertion = GetPointWcs(kInsertionPointText);
    if (insertion.status != kNormal) return result;
    const double a = angleOf(first.point, second.point);
    const double quarterTurn = std::numbers::pi / 2;
    const std::string layer = StateLayerAt(settings, stateIndex);

    // The mounting; a mounting that can be neither found nor read is left out.
    const std::string mounting = LastMounting();
    if (ImportBlockFromFile(mounting, MountingFolder()) == kDbOk) {
        const double s = kMountingScale * settings.mountingFactor * settings.unitFactor;
        const ObjectId post =
            InsertBlockReference(mounting, insertion.point, Vec3{s, s, s}, a - quarterTurn);
        if (post) {
            PutOnLayer(post, layer);
            result.recorded.push_back(post);
        }
    }

    // The leader; without one the plate stands at the insertion point, turned as the mounting.
    Point3 end = insertion.point;
    double rho = a - quarterTurn;
    if (const ObjectId leader = DrawLeaderByPicks(insertion.point, false)) {
        PutOnLayer(leader, layer);
        result.recorded.push_back(leader);
        if (auto last = leaderEnd(leader)) {
            end = last->first;
            rho = last->second - quarterTurn;
        }
    }

    const double s = kSignScale * settings.signFactor * settings.unitFactor;
    const ObjectId reference =
        InsertBlockReference(plate.blockName, Point3{0, 0, 0}, Vec3{s, s, s}, 0);
    if (!reference) return result;
    double width = 0, height = 0;
    if (auto box = extentsOf(reference)) {
        width = box->max.x - box->min.x;
        height = box->max.y - box->min.y;
    }
    if (plate.pointsLeft) MoveEntity(reference, Vector{width, 0, 0});
    if (plate.sizeLetter != kNoSizeLetter) MoveEntity(reference, Vector{-width / 2, height / 2, 0});
    placeAtEnd(reference, rho, end);
    PutOnLayer(reference, layer);
    result.plate = reference;
    result.recorded.push_back(reference);

    if (!plate.addDescription) return result;
    const std::string descriptionName = settings.verticalDescriptionBlock;
    if (ImportBlockFromFile(descriptionName, DescriptionFolder()) != kDbOk) return result;
    const double ds = settings.descriptionScale * kDescriptionScale * settings.unitFactor;
    const ObjectId description =
        InsertBlockReference(descriptionName, Point3{0, 0, 0}, Vec3{ds, ds, ds}, 0);
    if (!description) return result;
    MoveEntity(description, Vector{width / 2 + height / 2, height / 2, 0});
    placeAtEnd(description, rho, end);
    PutOnLayer(description, layer);
    result.recorded.push_back(description);
    describe(description, plate, settings);
    return result;
}

std::vector<ObjectId> CrossOutReference(ObjectId reference) {
    std::vector<ObjectId> lines;
    const auto box = extentsOf(reference);
    if (!box) return lines;
    const Point2 corners[2][2] = {{{box->min.x, box->min.y}, {box->max.x, box->max.y}},
                                  {{box->min.x, box->max.y}, {box->max.x, box->min.y}}};
    for (const auto& pair : corners) {
        const ObjectId line = CreatePolyline({pair[0], pair[1]});
        if (!line) continue;
        if (auto polyline = currentHost().open<LwPolyline>(line, OpenMode::Write)) {
            polyline->constantWidth = kCrossWidth;
            polyline->hasConstantWidth = true;
            polyline->color = kRedIndex;
        }
        lines.push_back(line);
    }
    return lines;
}

PlateInsertion DrawInformationPlate(InformationPlate& plate, int stateIndex) {
    const DrawingSettings settings = ReadDrawingSettings();
    if (!EnsurePlateBlock(plate)) return {};
    PlateInsertion inserted = InsertPlate(plate, stateIndex, settings);
    if (stateIndex == kStateDeleted && inserted.plate) CrossOutReference(inserted.plate);
    if (settings.groupElements && !inserted.recorded.empty()) groupEntities(inserted.recorded);
    RegenDrawing();
    return inserted;
}

}  // namespace wendu
