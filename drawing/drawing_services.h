// The drawing services: the common steps every command takes on the current drawing.
// Creating entities (lines, lightweight polylines, multi-line texts, leaders, solid hatches),
// changing them (moving, rotating, copying properties, writing attribute values), looking
// things up (layers, block definitions, the group of an entity, colours) and keeping the
// drawing's tables in order (text style, line types, blocks, named dictionaries, groups,
// extended data).
//
// Entities are handed around by identity (ObjectId, 0 = none); a caller that wants to change
// one opens it again. The services close whatever they open, except the few that say they
// return an object open for writing: those return an Opened<T> handle, which closes the
// object when the caller lets go of it.
//
// Points are world coordinates, angles radians counter-clockwise. Nothing that is not a finite
// number is written into the drawing: a service given such a value does nothing and answers
// none (or false).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "geometry/point.h"

namespace wendu {

// ---- values ---------------------------------------------------------------------------------

// Attribute tags with their values, filled pair by pair. A tag is looked up without regard to
// case and the first matching row wins.
class TagValueTable {
  public:
    void add(std::string tag, std::string value);
    // The value of the first row whose tag matches; none when no row does.
    std::optional<std::string> value(const std::string& tag) const;
    bool empty() const { return tags_.empty(); }
    std::size_t size() const { return tags_.size(); }
    const std::vector<std::string>& tags() const { return tags_; }
    const std::vector<std::string>& values() const { return values_; }

  private:
    std::vector<std::string> tags_;
    std::vector<std::string> values_;
};

// A colour: an index of the host's palette (1 to 255) or an RGB triple, one of the two.
struct Color {
    static Color ofIndex(int index) { return {index, std::nullopt}; }
    static Color ofRgb(std::uint32_t rgb) { return {0, rgb}; }
    bool isIndex() const { return !rgb.has_value(); }

    int index = 0;                     // the palette index of an index colour
    std::optional<std::uint32_t> rgb;  // 0xRRGGBB of an RGB colour
};

// Attachment points of a multi-line text (1 top left ... 9 bottom right); the ones the
// commands use.
inline constexpr int kAttachMiddleLeft = 4;
inline constexpr int kAttachMiddleCenter = 5;

// ---- creation -------------------------------------------------------------------------------
// Each returns the new entity's identity, or none when it cannot be made.

// Appends the entity to the block definition, or to model space when `block` is none. The
// entity stays open in the sense of the host: the caller reopens it by the returned identity.
// Returns the identity (none on failure; the entity is then discarded).
ObjectId AppendToBlock(std::unique_ptr<Entity> entity, ObjectId block = 0);

// A line in model space.
ObjectId CreateLine(const Point3& start, const Point3& end);

// A multi-line text with that contents, location and height on layer "0", appended to the
// block definition or to model space.
ObjectId CreateMText(const std::string& contents, const Point3& position, double height,
                     ObjectId block = 0);

// A multi-line text with the attachment point, made at the origin (with the height only when
// it is greater than 0, else the default height) and then moved to `position` with
// MoveEntity, so on a locked layer it stays at the origin.
ObjectId CreatePlacedMText(const std::string& contents, const Point3& position, double height,
                           int attachment);

// A lightweight polyline through the points, in order, bulges 0 and default widths, appended
// to the block definition or to model space. None for an empty list.
ObjectId CreatePolyline(const std::vector<Point2>& points, ObjectId block = 0);

// A description line picked point by point: a first point, then next points until Enter.
// Nothing is drawn and none is returned unless at least two points were picked.
ObjectId DrawPolylineByPicks();

// A leader picked point by point from `start` (asked for when none is given). With `arrowHead`
// set the leader gets an arrow head at its start, without it none. Nothing is drawn and none
// is returned unless a second point was picked.
ObjectId DrawLeaderByPicks(const std::optional<Point3>& start, bool arrowHead);

// A solid, associative hatch with the drawing's default properties: the outer boundaries as
// external loops, the inner ones (if any) as derived loops. The host builds the loops from
// boundary entities in the drawing, so the hatch is appended here, to the block definition
// that holds the first outer boundary (model space or the block being built); the caller does
// not append it. None, and nothing appended, when there is no outer boundary or a boundary is
// not a closed curve.
ObjectId CreateSolidHatch(const std::vector<ObjectId>& outer, const std::vector<ObjectId>& inner);

// ---- editing --------------------------------------------------------------------------------

// Moves the entity by the vector. Nothing happens for none, for a vector of length 0.00001 or
// less, or for an entity whose layer is missing or locked. A multi-line text gets its location
// moved; other entities are transformed, and a failed transformation prints its status.
void MoveEntity(ObjectId entity, const Vector& vector);

// Rotates a block reference about the Z axis through `centre`, or through its insertion point
// when no centre is given. Returns the status of opening it for writing (kDbOk, or kDbFailed
// when it is not a block reference or cannot be written).
int RotateReference(ObjectId reference, double angle, const std::optional<Point3>& centre);

// Moves a block reference so that its insertion point is (x, y, z).
void MoveReferenceTo(ObjectId reference, double x, double y, double z);

// Copies layer, colour, line type, line-type scale and line weight from one entity to another.
// False when either cannot be opened (the target on a locked layer, for one).
bool CopyEntityProperties(ObjectId source, ObjectId target);

// Makes the first intersection of the line with the other entity (both bounded) its start
// point and the second its end point. With fewer than two intersections the line is left as
// it is and false is returned.
bool TrimLineToIntersections(ObjectId line, ObjectId other);

// Writes the value into every attribute of the reference whose tag matches without regard to
// case and which is not constant.
void SetAttributeByTag(ObjectId reference, const std::string& tag, const std::string& value);

// Writes every non-constant attribute of the reference from the table: the table's value for
// its tag, or the empty text when the tag is not in the table.
void SetAttributesFromTable(ObjectId reference, const TagValueTable& table);

// Asks for the value of every non-constant attribute (string 64165 followed by its tag; no
// spaces). The typed string becomes the attribute's text; a cancelled question ends the
// prompting and leaves that attribute and the ones after it as they were.
void PromptAttributeValues(ObjectId reference);

// Regenerates the drawing through the host command "_REGEN".
void RegenDrawing();

// ---- queries --------------------------------------------------------------------------------

// The height of the block reference's extents as if it were not rotated. The reference is
// rotated back to 0 and forth to its rotation while this measures. 0 when it has no extents.
double ReferenceHeight(ObjectId reference);

// The name of the block definition the reference uses; empty when it cannot be opened.
std::string BlockNameOf(ObjectId reference);

// The group the entity belongs to (the first group among its reactors and owner), or none.
ObjectId FindOwningGroup(ObjectId entity);

// The layer record of that name: kDbOk with `layer` set, or kKeyNotFound (`layer` none).
int FindLayer(const std::string& name, ObjectId& layer);

// The palette index (1 to 255, never 7, which readers draw black on white paper and white on
// black) nearest to the RGB colour (0xRRGGBB) by the sum of the channel differences; the
// lowest index on ties. White gets 255.
Color NearestColorIndex(std::uint32_t rgb);

// The host's colour dialog; the chosen palette index, or `current` when it is cancelled.
int ChooseColor(int current);

// ---- tables, blocks, dictionaries and groups ------------------------------------------------

// The text style of that name, created with the font file "Drogowa.ttf" and fixed height 1.0
// when the drawing has none. Returns its identity (none when it cannot be added).
ObjectId EnsureTextStyle(const std::string& name);

// Loads the line type from the installation's line-type file ("\Wendu.lin") when the drawing
// has no line type of that name. A failed load is not reported.
void EnsureLinetype(const std::string& name);

// The block definition of that name opened in `mode`, or an empty handle.
Opened<BlockRecord> FindBlock(const std::string& name, OpenMode mode = OpenMode::Read);

// The block definition of that name, added empty with base point (0, 0, 0) when missing.
// Returns its identity, or none when it cannot be added.
ObjectId GetOrCreateBlock(const std::string& name);

// A new anonymous block definition (the host names it "*U<n>") with base point (0, 0, 0),
// returned open (for writing unless asked otherwise); the caller appends to it.
Opened<BlockRecord> CreateAnonymousBlock(OpenMode mode = OpenMode::Write);

// The dictionary stored under `name` in the named-objects dictionary, stored there new and
// empty when the key is missing. None when the lookup fails otherwise or the entry is not a
// dictionary.
ObjectId GetOrCreateDictionary(const std::string& name);

// The dictionary's entry under `key` opened for writing, or an empty handle.
Opened<Object> GetDictionaryEntry(ObjectId dictionary, const std::string& key);

// A new selectable group described by its name, stored in the group dictionary under the name
// ("*" makes an anonymous group), returned open for writing; the caller adds the entities
// (Host::addToGroup). An empty handle when the name is taken.
Opened<Group> CreateGroup(const std::string& name);

// ---- extended data --------------------------------------------------------------------------

// The application name of the plug-in's extended data.
inline constexpr char kWenduApplication[] = "Wendu";

// Extended data as a list of nodes: a 1001 node names an application and the 1000 (string)
// and 1040 (real) nodes after it are its data; several applications may follow each other.
using XDataList = Tags;

Tag XDataApplication(const std::string& name);
Tag XDataString(const std::string& text);
// A real node; a value that is not finite is stored as 0.
Tag XDataReal(double value);
// The value of a real node; none for another node or a text that is not a number.
std::optional<double> XDataRealValue(const Tag& node);

// Replaces the object's extended data of every application named in the list with the nodes
// that follow its name (an application with no nodes loses its data). The applications are
// registered in the drawing first. False when the object cannot be opened for writing or the
// list names no application.
bool SetXData(ObjectId object, const XDataList& list);

// The object's extended data of that application, starting with its 1001 node; none when it
// has none.
std::optional<XDataList> GetXData(ObjectId object, const std::string& application);

}  // namespace wendu
