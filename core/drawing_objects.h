// The objects of a drawing: entities, table records and non-graphical objects, as the host
// interface hands them to the plug-in.
//
// Every object keeps the tags we do not model in `extra()`, so that a drawing read and written
// again loses nothing. Tags in `extra` are grouped by the subclass they were read under: a
// 100-tag inside `extra` names the subclass the tags after it belong to (tags before any 100
// belong to the object's main subclass).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/compact_vector.h"
#include "core/copied_ptr.h"
#include "core/handle_list.h"
#include "core/interned_name.h"

namespace wendu {

// The identity of a drawing object: its handle. 0 is none.
using ObjectId = std::uint64_t;
using Handle = ObjectId;

// One group code with its value as text: the unit of extended data and of every drawing file.
// Values keep the text form so that what the database does not model is written back exactly.
struct Tag {
    int code = 0;
    std::string value;
    bool operator==(const Tag&) const = default;
};
using Tags = std::vector<Tag>;
// Tags an object keeps beside its modelled members: usually none.
using KeptTags = CompactVector<Tag>;

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
inline constexpr Vec3 kNormalZ{0, 0, 1};

// Equal to the last bit, so that a value read as -0 is kept as -0 and written back so.
inline bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline bool sameBits(const Vec3& a, const Vec3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Extended data of one application: the tags after its 1001 name, codes 1000 to 1071.
struct XDataApp {
    std::string app;
    Tags tags;
    bool operator==(const XDataApp&) const = default;
};

enum class Kind : std::uint8_t {
    // entities
    Line,
    Arc,
    Circle,
    Ellipse,
    LwPolyline,
    Polyline,
    Vertex,
    SeqEnd,
    Spline,
    Ray,
    XLine,
    Point,
    Text,
    MText,
    Hatch,
    Leader,
    Insert,
    Attrib,
    AttDef,
    OtherEntity,
    // objects
    Dictionary,
    Group,
    XRecord,
    OtherObject,
    // table records
    Layer,
    Linetype,
    TextStyle,
    AppId,
    BlockRecord,
    OtherRecord,
};

inline bool isEntityKind(Kind kind) {
    return kind <= Kind::OtherEntity;
}
inline bool isRecordKind(Kind kind) {
    return kind >= Kind::Layer;
}

// What an object rarely carries, in one block made when first needed: most entities of a large
// drawing have no extension dictionary, no application groups, no unmodelled tags and no
// extended data, and a line, circle, arc or point has no thickness and faces up. Each member
// here would otherwise cost every object its own word.
struct RareMembers {
    Handle xdictionary = 0;         // {ACAD_XDICTIONARY
    KeptTags appGroups;             // other 102 groups, kept as read, braces included
    KeptTags extra;                 // unmodelled tags (see above)
    CompactVector<XDataApp> xdata;  // extended data, in file order
    KeptTags entityExtra;           // an entity's unmodelled tags of the common subclass
    double thickness = 0;           // of a line, circle, arc or point (39)
    Vec3 normal = kNormalZ;         // their extrusion direction (210)

    static const RareMembers& none() {
        static const RareMembers empty;
        return empty;
    }
};

// The members are ordered so that nothing pads them: a drawing holds millions of these. The
// reactors hold one handle without an allocation (core/handle_list.h), what objects rarely
// fill is one pointer (RareMembers) and the names they share one pointer to a stored text
// (core/interned_name.h).
//
// The rare members are read through const accessors that never make the block, and changed
// through edit...() / set...() that make it when first needed; setting a default value where
// there is no block makes none.
struct Object {
    explicit Object(Kind k, InternedName t) : type(t), kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual std::unique_ptr<Object> clone() const = 0;

    Handle xdictionary() const { return rare().xdictionary; }
    void setXDictionary(Handle h) {
        if (h != 0 || rare_) rare_.make().xdictionary = h;
    }
    const KeptTags& appGroups() const { return rare().appGroups; }
    KeptTags& editAppGroups() { return rare_.make().appGroups; }
    const KeptTags& extra() const { return rare().extra; }
    KeptTags& editExtra() { return rare_.make().extra; }
    const CompactVector<XDataApp>& xdata() const { return rare().xdata; }
    CompactVector<XDataApp>& editXData() { return rare_.make().xdata; }

    InternedName type;  // the DXF type name ("LINE", "LAYER", "ACDBPLACEHOLDER", ...)
    Handle handle = 0;
    Handle owner = 0;
    HandleList reactors;  // {ACAD_REACTORS
  protected:
    const RareMembers& rare() const { return rare_ ? *rare_ : RareMembers::none(); }
    CopiedPtr<RareMembers> rare_;

  public:
    Kind kind;  // last: a derived object's first small members share its padding
};

template <class Derived, class Base>
struct Cloneable : Base {
    using Base::Base;
    std::unique_ptr<Object> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// ---- entities ----------------------------------------------------------------------------

struct Entity : Object {
    using Object::Object;
    bool invisible = false;       // 60
    bool paperSpace = false;      // 67
    int color = 256;              // 62: 0 by block, 1..255 palette, 256 by layer (negative: off)
    std::int32_t trueColor = -1;  // 420: 0xRRGGBB, -1 none
    int lineweight = -1;          // 370: -1 by layer, -2 by block, -3 default, else 1/100 mm
    double linetypeScale = 1.0;   // 48
    InternedName layer;           // empty until appended: then the current layer ("0" in a file)
    InternedName linetype;        // empty: by layer (no 6-tag)

    // unmodelled tags of the common entity subclass
    const KeptTags& entityExtra() const { return rare().entityExtra; }
    KeptTags& editEntityExtra() { return rare_.make().entityExtra; }
};

// An entity with a thickness and an extrusion direction: a line, a circle, an arc, a point.
// Both live in the rare block: such an entity almost never has either, and a drawing may hold
// millions of them.
struct ExtrudedEntity : Entity {
    using Entity::Entity;
    double thickness() const { return rare().thickness; }  // 39
    void setThickness(double t) {
        if (!sameBits(t, 0.0) || rare_) rare_.make().thickness = t;
    }
    const Vec3& normal() const { return rare().normal; }  // 210
    void setNormal(const Vec3& n) {
        if (!sameBits(n, kNormalZ) || rare_) rare_.make().normal = n;
    }
};

struct Line : Cloneable<Line, ExtrudedEntity> {
    Line() : Cloneable(Kind::Line, "LINE") {}
    Vec3 start, end;
};

struct Circle : Cloneable<Circle, ExtrudedEntity> {
    Circle() : Cloneable(Kind::Circle, "CIRCLE") {}
    Vec3 center;  // in the object coordinate system of `normal()`
    double radius = 0;
};

struct Arc : Cloneable<Arc, ExtrudedEntity> {
    Arc() : Cloneable(Kind::Arc, "ARC") {}
    Vec3 center;
    double radius = 0;
    double startAngle = 0, endAngle = 0;  // degrees, as stored
};

struct Ellipse : Cloneable<Ellipse, Entity> {
    Ellipse() : Cloneable(Kind::Ellipse, "ELLIPSE") {}
    Vec3 center;
    Vec3 majorAxis{1, 0, 0};  // end of the major axis relative to the centre
    double ratio = 1;         // minor / major
    double startParam = 0, endParam = 6.283185307179586;
    Vec3 normal = kNormalZ;
};

struct PointEntity : Cloneable<PointEntity, ExtrudedEntity> {
    PointEntity() : Cloneable(Kind::Point, "POINT") {}
    Vec3 position;
    double angle = 0;  // 50
};

struct Ray : Cloneable<Ray, Entity> {
    Ray() : Cloneable(Kind::Ray, "RAY") {}
    Vec3 start;
    Vec3 direction{1, 0, 0};
};

struct XLine : Cloneable<XLine, Entity> {
    XLine() : Cloneable(Kind::XLine, "XLINE") {}
    Vec3 start;
    Vec3 direction{1, 0, 0};
};

struct LwVertex {
    double x = 0, y = 0;
    double startWidth = 0, endWidth = 0;
    double bulge = 0;
    bool operator==(const LwVertex&) const = default;
};

struct LwPolyline : Cloneable<LwPolyline, Entity> {
    LwPolyline() : Cloneable(Kind::LwPolyline, "LWPOLYLINE") {}
    std::vector<LwVertex> vertices;
    bool closed = false;            // flag 1
    bool plinegen = false;          // flag 128: line type generated over the whole polyline
    double constantWidth = 0;       // 43
    bool hasConstantWidth = false;  // whether 43 is written
    double elevation = 0;           // 38
    double thickness = 0;
    Vec3 normal = kNormalZ;
};

// A 2D (or 3D, mesh) polyline: the POLYLINE entity; its vertices are VERTEX entities owned
// by it and ended by a SEQEND.
struct Polyline : Cloneable<Polyline, Entity> {
    Polyline() : Cloneable(Kind::Polyline, "POLYLINE") {}
    int flags = 0;         // 70: 1 closed, 8 3D polyline, 16 mesh, 64 face mesh, 128 plinegen
    double elevation = 0;  // z of the 10-point
    double defaultStartWidth = 0, defaultEndWidth = 0;
    double thickness = 0;
    int curveType = 0;  // 75
    Vec3 normal = kNormalZ;
    std::vector<Handle> vertices;
    Handle seqend = 0;
};

struct Vertex : Cloneable<Vertex, Entity> {
    Vertex() : Cloneable(Kind::Vertex, "VERTEX") {}
    Vec3 position;
    double startWidth = 0, endWidth = 0;
    double bulge = 0;
    int flags = 0;       // 70
    double tangent = 0;  // 50
    bool hasTangent = false;
    std::string subclass;  // the subclass after AcDbVertex; empty: from the owner's kind
};

struct SeqEnd : Cloneable<SeqEnd, Entity> {
    SeqEnd() : Cloneable(Kind::SeqEnd, "SEQEND") {}
};

struct Spline : Cloneable<Spline, Entity> {
    Spline() : Cloneable(Kind::Spline, "SPLINE") {}
    int flags = 0;  // 70
    int degree = 3;
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<Vec3> controlPoints;
    std::vector<Vec3> fitPoints;
    double knotTolerance = 1e-10, controlTolerance = 1e-10, fitTolerance = 1e-10;
    Vec3 startTangent, endTangent;
    bool hasStartTangent = false, hasEndTangent = false;
    Vec3 normal = kNormalZ;
    bool hasNormal = false;
};

// Text alignment codes as stored (72 horizontal, 73 or 74 vertical).
struct Text : Cloneable<Text, Entity> {
    Text() : Cloneable(Kind::Text, "TEXT") {}
    Text(Kind k, InternedName t) : Cloneable(k, t) {}
    std::string text;                 // 1
    Vec3 position;                    // 10
    Vec3 alignPoint;                  // 11
    double height = 1;                // 40
    double rotation = 0;              // 50, degrees
    double widthFactor = 1;           // 41
    double oblique = 0;               // 51
    InternedName style = "Standard";  // 7
    int generation = 0;               // 71
    int halign = 0;                   // 72
    int valign = 0;  // 73 (TEXT, ATTDEF vertical), 74 for ATTRIB/ATTDEF in their subclass
    bool hasAlignPoint = false;
    double thickness = 0;
    Vec3 normal = kNormalZ;
};

struct AttDef : Cloneable<AttDef, Text> {
    AttDef() : Cloneable(Kind::AttDef, "ATTDEF") {}
    std::string tag;      // 2
    std::string prompt;   // 3
    int flags = 0;        // 70: 1 invisible, 2 constant, 4 verify, 8 preset
    int fieldLength = 0;  // 73
};

struct Attrib : Cloneable<Attrib, Text> {
    Attrib() : Cloneable(Kind::Attrib, "ATTRIB") {}
    std::string tag;
    int flags = 0;
    int fieldLength = 0;
};

struct MText : Cloneable<MText, Entity> {
    MText() : Cloneable(Kind::MText, "MTEXT") {}
    std::string contents;  // 3-groups followed by the 1-group, joined
    Vec3 location;         // 10
    double height = 1;     // 40
    double width = 0;      // 41 reference rectangle width
    bool hasWidth = false;
    int attachment = 1;        // 71: 1 top left ... 9 bottom right
    int drawingDirection = 1;  // 72
    InternedName style = "Standard";
    Vec3 direction{1, 0, 0};  // 11 x axis direction
    bool hasDirection = false;
    double rotation = 0;  // 50, degrees: CAD programs read it so, whatever some references say
    bool hasRotation = false;
    double lineSpacingFactor = 1;  // 44
    int lineSpacingStyle = 1;      // 73
    bool hasLineSpacing = false;
    Vec3 normal = kNormalZ;
};

// A boundary path of a hatch: either a polyline path or a list of edges.
struct HatchEdge {
    int type = 1;  // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
    // line: a -> b; arc: centre a, radius r, angles s..e (degrees), ccw;
    // ellipse: centre a, major axis end b (relative), ratio r, angles s..e, ccw
    double ax = 0, ay = 0, bx = 0, by = 0, r = 0, s = 0, e = 0;
    bool ccw = true;
    Tags splineTags;  // a spline edge kept as its tags (degree, knots, control points, ...)
    bool operator==(const HatchEdge&) const = default;
};

struct HatchPath {
    int flags = 0;  // 92: 1 external, 2 polyline, 4 derived, 16 outermost ...
    bool isPolyline() const { return (flags & 2) != 0; }
    // polyline path
    bool hasBulge = false;
    bool closed = true;
    std::vector<LwVertex> vertices;  // widths unused
    // edge path
    std::vector<HatchEdge> edges;
    std::vector<Handle> sources;  // 330 boundary objects of an associative hatch
    bool operator==(const HatchPath&) const = default;
};

struct HatchPatternLine {
    double angle = 0, baseX = 0, baseY = 0, offsetX = 0, offsetY = 0;
    std::vector<double> dashes;
    bool operator==(const HatchPatternLine&) const = default;
};

struct Hatch : Cloneable<Hatch, Entity> {
    Hatch() : Cloneable(Kind::Hatch, "HATCH") {}
    double elevation = 0;
    Vec3 normal = kNormalZ;
    InternedName pattern = "SOLID";  // 2
    bool solid = true;               // 70
    bool associative = false;        // 71
    std::vector<HatchPath> paths;
    int style = 0;                              // 75
    int patternType = 1;                        // 76: 0 user, 1 predefined, 2 custom
    double patternAngle = 0, patternScale = 1;  // 52, 41
    bool patternDouble = false;                 // 77
    std::vector<HatchPatternLine> patternLines;
    bool hasPatternData = false;  // a solid fill may carry a pattern definition too
    double pixelSize = 0;         // 47
    bool hasPixelSize = false;
    std::vector<Vec3> seeds;  // 98 + 10/20
    Tags tail;                // pixel size, gradient data and anything after the seeds, as read
};

struct Leader : Cloneable<Leader, Entity> {
    Leader() : Cloneable(Kind::Leader, "LEADER") {}
    InternedName dimstyle = "Standard";    // 3
    bool arrowHead = true;                 // 71
    int pathType = 0;                      // 72: 0 straight, 1 spline
    int creation = 3;                      // 73: 0 with text, 1 tolerance, 2 block, 3 none
    int hooklineDirection = 1;             // 74
    bool hookline = false;                 // 75
    double textHeight = 0, textWidth = 0;  // 40, 41
    std::vector<Vec3> vertices;            // 10
    Handle annotation = 0;                 // 340
    Vec3 normal = kNormalZ;                // 210
    Vec3 horizontalDirection{1, 0, 0};     // 211
    bool hasHorizontalDirection = false;
};

struct Insert : Cloneable<Insert, Entity> {
    Insert() : Cloneable(Kind::Insert, "INSERT") {}
    InternedName block;  // 2
    Vec3 position;
    Vec3 scale{1, 1, 1};
    double rotation = 0;  // degrees
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    Vec3 normal = kNormalZ;
    std::vector<Handle> attribs;  // ATTRIB entities owned by the insert
    Handle seqend = 0;
};

// An entity whose kind the database does not model: its tags after the common ones.
struct OtherEntity : Cloneable<OtherEntity, Entity> {
    explicit OtherEntity(InternedName t) : Cloneable(Kind::OtherEntity, t) {}
};

// ---- objects -----------------------------------------------------------------------------

struct DictionaryEntry {
    std::string name;
    Handle value = 0;
    int code = 350;  // 350 soft owner, 360 hard owner
    bool operator==(const DictionaryEntry&) const = default;
};

struct Dictionary : Cloneable<Dictionary, Object> {
    Dictionary() : Cloneable(Kind::Dictionary, "DICTIONARY") {}
    std::vector<DictionaryEntry> entries;
    bool hardOwner = false;  // 280
    int cloning = 1;         // 281
    const DictionaryEntry* find(const std::string& name) const {
        for (const auto& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
};

struct Group : Cloneable<Group, Object> {
    Group() : Cloneable(Kind::Group, "GROUP") {}
    std::string description;       // 300
    bool unnamed = false;          // 70
    bool selectable = true;        // 71
    std::vector<Handle> entities;  // 340
};

struct XRecord : Cloneable<XRecord, Object> {
    XRecord() : Cloneable(Kind::XRecord, "XRECORD") {}
    int cloning = 1;  // 280
    Tags data;
};

struct OtherObject : Cloneable<OtherObject, Object> {
    explicit OtherObject(InternedName t) : Cloneable(Kind::OtherObject, t) {}
};

// ---- table records -----------------------------------------------------------------------

struct Record : Object {
    using Object::Object;
    std::string name;  // 2
    int flags = 0;     // 70
};

struct Layer : Cloneable<Layer, Record> {
    Layer() : Cloneable(Kind::Layer, "LAYER") {}
    static constexpr int kFrozen = 1, kLocked = 4;
    int color = 7;  // 62, negative when the layer is off
    std::int32_t trueColor = -1;
    std::string linetype = "Continuous";
    int lineweight = -3;
    bool plot = true;  // 290
    bool frozen() const { return (flags & kFrozen) != 0; }
    bool locked() const { return (flags & kLocked) != 0; }
    bool off() const { return color < 0; }
};

struct LinetypeElement {
    double length = 0;                // 49: dash > 0, gap < 0, dot 0
    int type = 0;                     // 74: 0 none, 2 text, 4 shape; bit 1 rotation absolute
    int shape = 0;                    // 75
    Handle style = 0;                 // 340
    double scale = 1;                 // 46
    double rotation = 0;              // 50
    double offsetX = 0, offsetY = 0;  // 44, 45
    std::string text;                 // 9
    bool operator==(const LinetypeElement&) const = default;
};

struct Linetype : Cloneable<Linetype, Record> {
    Linetype() : Cloneable(Kind::Linetype, "LTYPE") {}
    std::string description;   // 3
    double patternLength = 0;  // 40
    std::vector<LinetypeElement> elements;
};

struct TextStyle : Cloneable<TextStyle, Record> {
    TextStyle() : Cloneable(Kind::TextStyle, "STYLE") {}
    double fixedHeight = 0;    // 40
    double widthFactor = 1;    // 41
    double oblique = 0;        // 50
    int generation = 0;        // 71
    double lastHeight = 2.5;   // 42
    std::string font = "txt";  // 3: font file
    std::string bigFont;       // 4
};

struct AppId : Cloneable<AppId, Record> {
    AppId() : Cloneable(Kind::AppId, "APPID") {}
};

// A block: its table record, its BLOCK and ENDBLK entities and the entities it holds.
struct BlockRecord : Cloneable<BlockRecord, Record> {
    BlockRecord() : Cloneable(Kind::BlockRecord, "BLOCK_RECORD") {}
    // record
    Handle layout = 0;       // 340
    int insertUnits = 0;     // 70 of the record
    bool explodable = true;  // 280
    bool scalable = true;    // 281
    // BLOCK entity
    Handle blockHandle = 0;
    std::string blockLayer = "0";
    int blockFlags = 0;  // 70 of BLOCK: 1 anonymous, 2 has attributes, 4 xref ...
    Vec3 base;
    std::string xrefPath;     // 1
    std::string description;  // 4
    Tags blockExtra, blockEntityExtra;
    std::vector<XDataApp> blockXData;
    // ENDBLK entity
    Handle endHandle = 0;
    std::string endLayer = "0";
    Tags endExtra, endEntityExtra;
    // contents, in drawing order
    std::vector<Handle> entities;
};

struct OtherRecord : Cloneable<OtherRecord, Record> {
    explicit OtherRecord(InternedName t) : Cloneable(Kind::OtherRecord, t) {}
};

}  // namespace wendu
