// A drawing built through the database, with every kind of object it models, must come back
// from a save and a load with every field unchanged, save to the same text a second time, and
// read the same in an independent reader (ezdxf, through tests/tools/check_drawing_values.py).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

// ---- field by field description of objects ----------------------------------------------

// The fields of one object as name -> value text, so that two objects compare field by field
// and a difference names the field.
class Fields {
  public:
    void set(const std::string& name, const std::string& v) { map_[name] = "\"" + v + "\""; }
    void set(const std::string& name, const char* v) { set(name, std::string(v)); }
    void set(const std::string& name, bool v) { map_[name] = v ? "true" : "false"; }
    void set(const std::string& name, int v) { map_[name] = std::to_string(v); }
    void set(const std::string& name, Handle v) { map_[name] = "#" + formatHandle(v); }
    void set(const std::string& name, double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        map_[name] = text;
    }
    void set(const std::string& name, const Vec3& p) {
        set(name + ".x", p.x);
        set(name + ".y", p.y);
        set(name + ".z", p.z);
    }
    void set(const std::string& name, const Tag& t) {
        map_[name] = std::to_string(t.code) + ":" + t.value;
    }
    void set(const std::string& name, const LwVertex& v) {
        set(name + ".x", v.x);
        set(name + ".y", v.y);
        set(name + ".startWidth", v.startWidth);
        set(name + ".endWidth", v.endWidth);
        set(name + ".bulge", v.bulge);
    }
    void set(const std::string& name, const XDataApp& x) {
        set(name + ".app", x.app);
        list(name + ".tags", x.tags);
    }
    template <class List>
    void list(const std::string& name, const List& items) {
        set(name + ".size", static_cast<int>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i)
            set(name + "[" + std::to_string(i) + "]", items[i]);
    }
    const std::map<std::string, std::string>& map() const { return map_; }

  private:
    std::map<std::string, std::string> map_;
};

void describeObject(const Object& o, Fields& f) {
    f.set("kind", static_cast<int>(o.kind));
    f.set("type", o.type);
    f.set("handle", o.handle);
    f.set("owner", o.owner);
    f.list("reactors", o.reactors);
    f.set("xdictionary", o.xdictionary());
    f.list("appGroups", o.appGroups());
    f.list("extra", o.extra());
    f.list("xdata", o.xdata());
}

void describeEntity(const Entity& e, Fields& f) {
    f.set("layer", e.layer);
    f.set("linetype", e.linetype);
    f.set("color", e.color);
    f.set("trueColor", e.trueColor);
    f.set("linetypeScale", e.linetypeScale);
    f.set("lineweight", e.lineweight);
    f.set("invisible", e.invisible);
    f.set("paperSpace", e.paperSpace);
    f.list("entityExtra", e.entityExtra());
}

void describeText(const Text& e, Fields& f) {
    f.set("text", e.text);
    f.set("position", e.position);
    f.set("alignPoint", e.alignPoint);
    f.set("hasAlignPoint", e.hasAlignPoint);
    f.set("height", e.height);
    f.set("rotation", e.rotation);
    f.set("widthFactor", e.widthFactor);
    f.set("oblique", e.oblique);
    f.set("style", e.style);
    f.set("generation", e.generation);
    f.set("halign", e.halign);
    f.set("valign", e.valign);
    f.set("thickness", e.thickness);
    f.set("normal", e.normal);
}

void describeHatch(const Hatch& e, Fields& f) {
    f.set("elevation", e.elevation);
    f.set("normal", e.normal);
    f.set("pattern", e.pattern);
    f.set("solid", e.solid);
    f.set("associative", e.associative);
    f.set("paths.size", static_cast<int>(e.paths.size()));
    for (std::size_t i = 0; i < e.paths.size(); ++i) {
        const HatchPath& p = e.paths[i];
        const std::string n = "paths[" + std::to_string(i) + "]";
        f.set(n + ".flags", p.flags);
        f.set(n + ".hasBulge", p.hasBulge);
        f.set(n + ".closed", p.closed);
        f.list(n + ".vertices", p.vertices);
        f.list(n + ".sources", p.sources);
        f.set(n + ".edges.size", static_cast<int>(p.edges.size()));
        for (std::size_t k = 0; k < p.edges.size(); ++k) {
            const HatchEdge& edge = p.edges[k];
            const std::string m = n + ".edges[" + std::to_string(k) + "]";
            f.set(m + ".type", edge.type);
            f.set(m + ".a", Vec3{edge.ax, edge.ay, 0});
            f.set(m + ".b", Vec3{edge.bx, edge.by, 0});
            f.set(m + ".r", edge.r);
            f.set(m + ".s", edge.s);
            f.set(m + ".e", edge.e);
            f.set(m + ".ccw", edge.ccw);
            f.list(m + ".splineTags", edge.splineTags);
        }
    }
    f.set("style", e.style);
    f.set("patternType", e.patternType);
    f.set("patternAngle", e.patternAngle);
    f.set("patternScale", e.patternScale);
    f.set("patternDouble", e.patternDouble);
    f.set("patternLines.size", static_cast<int>(e.patternLines.size()));
    for (std::size_t i = 0; i < e.patternLines.size(); ++i) {
        const HatchPatternLine& l = e.patternLines[i];
        const std::string n = "patternLines[" + std::to_string(i) + "]";
        f.set(n + ".angle", l.angle);
        f.set(n + ".base", Vec3{l.baseX, l.baseY, 0});
        f.set(n + ".offset", Vec3{l.offsetX, l.offsetY, 0});
        f.list(n + ".dashes", l.dashes);
    }
    // A pattern fill always writes its pattern data; the flag only tells for a solid one.
    f.set("hasPatternData", e.hasPatternData || !e.solid);
    f.set("pixelSize", e.pixelSize);
    f.set("hasPixelSize", e.hasPixelSize);
    f.list("seeds", e.seeds);
    f.list("tail", e.tail);
}

void describeBlock(const BlockRecord& r, Fields& f) {
    f.set("layout", r.layout);
    f.set("insertUnits", r.insertUnits);
    f.set("explodable", r.explodable);
    f.set("scalable", r.scalable);
    f.set("blockHandle", r.blockHandle);
    f.set("blockLayer", r.blockLayer);
    f.set("blockFlags", r.blockFlags);
    f.set("base", r.base);
    f.set("xrefPath", r.xrefPath);
    f.set("description", r.description);
    f.list("blockExtra", r.blockExtra);
    f.list("blockEntityExtra", r.blockEntityExtra);
    f.list("blockXData", r.blockXData);
    f.set("endHandle", r.endHandle);
    f.set("endLayer", r.endLayer);
    f.list("endExtra", r.endExtra);
    f.list("endEntityExtra", r.endEntityExtra);
    f.list("entities", r.entities);
}

Fields describe(const Object& o) {
    Fields f;
    describeObject(o, f);
    if (auto* e = dynamic_cast<const Entity*>(&o)) describeEntity(*e, f);
    if (auto* r = dynamic_cast<const Record*>(&o)) {
        f.set("name", r->name);
        f.set("flags", r->flags);
    }
    if (auto* e = dynamic_cast<const Text*>(&o)) describeText(*e, f);
    switch (o.kind) {
        case Kind::Line: {
            auto& e = static_cast<const Line&>(o);
            f.set("start", e.start);
            f.set("end", e.end);
            f.set("thickness", e.thickness());
            f.set("normal", e.normal());
            break;
        }
        case Kind::Circle: {
            auto& e = static_cast<const Circle&>(o);
            f.set("center", e.center);
            f.set("radius", e.radius);
            f.set("thickness", e.thickness());
            f.set("normal", e.normal());
            break;
        }
        case Kind::Arc: {
            auto& e = static_cast<const Arc&>(o);
            f.set("center", e.center);
            f.set("radius", e.radius);
            f.set("startAngle", e.startAngle);
            f.set("endAngle", e.endAngle);
            f.set("thickness", e.thickness());
            f.set("normal", e.normal());
            break;
        }
        case Kind::Ellipse: {
            auto& e = static_cast<const Ellipse&>(o);
            f.set("center", e.center);
            f.set("majorAxis", e.majorAxis);
            f.set("ratio", e.ratio);
            f.set("startParam", e.startParam);
            f.set("endParam", e.endParam);
            f.set("normal", e.normal);
            break;
        }
        case Kind::Point: {
            auto& e = static_cast<const PointEntity&>(o);
            f.set("position", e.position);
            f.set("thickness", e.thickness());
            f.set("angle", e.angle);
            f.set("normal", e.normal());
            break;
        }
        case Kind::Ray: {
            auto& e = static_cast<const Ray&>(o);
            f.set("start", e.start);
            f.set("direction", e.direction);
            break;
        }
        case Kind::XLine: {
            auto& e = static_cast<const XLine&>(o);
            f.set("start", e.start);
            f.set("direction", e.direction);
            break;
        }
        case Kind::LwPolyline: {
            auto& e = static_cast<const LwPolyline&>(o);
            f.list("vertices", e.vertices);
            f.set("closed", e.closed);
            f.set("plinegen", e.plinegen);
            f.set("constantWidth", e.constantWidth);
            f.set("hasConstantWidth", e.hasConstantWidth);
            f.set("elevation", e.elevation);
            f.set("thickness", e.thickness);
            f.set("normal", e.normal);
            break;
        }
        case Kind::Polyline: {
            auto& e = static_cast<const Polyline&>(o);
            f.set("flags", e.flags);
            f.set("elevation", e.elevation);
            f.set("defaultStartWidth", e.defaultStartWidth);
            f.set("defaultEndWidth", e.defaultEndWidth);
            f.set("thickness", e.thickness);
            f.set("curveType", e.curveType);
            f.set("normal", e.normal);
            f.list("vertices", e.vertices);
            f.set("seqend", e.seqend);
            break;
        }
        case Kind::Vertex: {
            auto& e = static_cast<const Vertex&>(o);
            f.set("position", e.position);
            f.set("startWidth", e.startWidth);
            f.set("endWidth", e.endWidth);
            f.set("bulge", e.bulge);
            f.set("flags", e.flags);
            f.set("tangent", e.tangent);
            f.set("hasTangent", e.hasTangent);
            // Empty means "from the owner": a vertex of a 2D polyline is written (and read
            // back) as AcDb2dVertex.
            bool plain2d = (e.flags & (32 | 64 | 128)) == 0;
            f.set("subclass",
                  e.subclass.empty() && plain2d ? std::string("AcDb2dVertex") : e.subclass);
            break;
        }
        case Kind::Spline: {
            auto& e = static_cast<const Spline&>(o);
            f.set("flags", e.flags);
            f.set("degree", e.degree);
            f.list("knots", e.knots);
            f.list("weights", e.weights);
            f.list("controlPoints", e.controlPoints);
            f.list("fitPoints", e.fitPoints);
            f.set("knotTolerance", e.knotTolerance);
            f.set("controlTolerance", e.controlTolerance);
            f.set("fitTolerance", e.fitTolerance);
            f.set("startTangent", e.startTangent);
            f.set("endTangent", e.endTangent);
            f.set("hasStartTangent", e.hasStartTangent);
            f.set("hasEndTangent", e.hasEndTangent);
            f.set("normal", e.normal);
            f.set("hasNormal", e.hasNormal);
            break;
        }
        case Kind::AttDef: {
            auto& e = static_cast<const AttDef&>(o);
            f.set("tag", e.tag);
            f.set("prompt", e.prompt);
            f.set("attributeFlags", e.flags);
            f.set("fieldLength", e.fieldLength);
            break;
        }
        case Kind::Attrib: {
            auto& e = static_cast<const Attrib&>(o);
            f.set("tag", e.tag);
            f.set("attributeFlags", e.flags);
            f.set("fieldLength", e.fieldLength);
            break;
        }
        case Kind::MText: {
            auto& e = static_cast<const MText&>(o);
            f.set("contents", e.contents);
            f.set("location", e.location);
            f.set("height", e.height);
            f.set("width", e.width);
            f.set("hasWidth", e.hasWidth);
            f.set("attachment", e.attachment);
            f.set("drawingDirection", e.drawingDirection);
            f.set("style", e.style);
            f.set("direction", e.direction);
            f.set("hasDirection", e.hasDirection);
            f.set("rotation", e.rotation);
            f.set("hasRotation", e.hasRotation);
            f.set("lineSpacingFactor", e.lineSpacingFactor);
            f.set("lineSpacingStyle", e.lineSpacingStyle);
            f.set("hasLineSpacing", e.hasLineSpacing);
            f.set("normal", e.normal);
            break;
        }
        case Kind::Hatch:
            describeHatch(static_cast<const Hatch&>(o), f);
            break;
        case Kind::Leader: {
            auto& e = static_cast<const Leader&>(o);
            f.set("dimstyle", e.dimstyle);
            f.set("arrowHead", e.arrowHead);
            f.set("pathType", e.pathType);
            f.set("creation", e.creation);
            f.set("hooklineDirection", e.hooklineDirection);
            f.set("hookline", e.hookline);
            f.set("textHeight", e.textHeight);
            f.set("textWidth", e.textWidth);
            f.list("vertices", e.vertices);
            f.set("annotation", e.annotation);
            f.set("normal", e.normal);
            f.set("horizontalDirection", e.horizontalDirection);
            f.set("hasHorizontalDirection", e.hasHorizontalDirection);
            break;
        }
        case Kind::Insert: {
            auto& e = static_cast<const Insert&>(o);
            f.set("block", e.block);
            f.set("position", e.position);
            f.set("scale", e.scale);
            f.set("rotation", e.rotation);
            f.set("columns", e.columns);
            f.set("rows", e.rows);
            f.set("columnSpacing", e.columnSpacing);
            f.set("rowSpacing", e.rowSpacing);
            f.set("normal", e.normal);
            f.list("attribs", e.attribs);
            f.set("seqend", e.seqend);
            break;
        }
        case Kind::Dictionary: {
            auto& d = static_cast<const Dictionary&>(o);
            f.set("entries.size", static_cast<int>(d.entries.size()));
            for (std::size_t i = 0; i < d.entries.size(); ++i) {
                const std::string n = "entries[" + std::to_string(i) + "]";
                f.set(n + ".name", d.entries[i].name);
                f.set(n + ".value", d.entries[i].value);
                f.set(n + ".code", d.entries[i].code);
            }
            f.set("hardOwner", d.hardOwner);
            f.set("cloning", d.cloning);
            break;
        }
        case Kind::Group: {
            auto& g = static_cast<const Group&>(o);
            f.set("description", g.description);
            f.set("unnamed", g.unnamed);
            f.set("selectable", g.selectable);
            f.list("entities", g.entities);
            break;
        }
        case Kind::XRecord: {
            auto& x = static_cast<const XRecord&>(o);
            f.set("cloning", x.cloning);
            f.list("data", x.data);
            break;
        }
        case Kind::Layer: {
            auto& r = static_cast<const Layer&>(o);
            f.set("color", r.color);
            f.set("trueColor", r.trueColor);
            f.set("linetype", r.linetype);
            f.set("lineweight", r.lineweight);
            f.set("plot", r.plot);
            break;
        }
        case Kind::Linetype: {
            auto& r = static_cast<const Linetype&>(o);
            f.set("description", r.description);
            f.set("patternLength", r.patternLength);
            f.set("elements.size", static_cast<int>(r.elements.size()));
            for (std::size_t i = 0; i < r.elements.size(); ++i) {
                const LinetypeElement& el = r.elements[i];
                const std::string n = "elements[" + std::to_string(i) + "]";
                f.set(n + ".length", el.length);
                f.set(n + ".type", el.type);
                f.set(n + ".shape", el.shape);
                f.set(n + ".style", el.style);
                f.set(n + ".scale", el.scale);
                f.set(n + ".rotation", el.rotation);
                f.set(n + ".offset", Vec3{el.offsetX, el.offsetY, 0});
                f.set(n + ".text", el.text);
            }
            break;
        }
        case Kind::TextStyle: {
            auto& r = static_cast<const TextStyle&>(o);
            f.set("fixedHeight", r.fixedHeight);
            f.set("widthFactor", r.widthFactor);
            f.set("oblique", r.oblique);
            f.set("generation", r.generation);
            f.set("lastHeight", r.lastHeight);
            f.set("font", r.font);
            f.set("bigFont", r.bigFont);
            break;
        }
        case Kind::BlockRecord:
            describeBlock(static_cast<const BlockRecord&>(o), f);
            break;
        default:
            break;  // SEQEND and what is kept as tags: the common fields say it all
    }
    return f;
}

void expectSameFields(const Fields& want, const Fields& got, const std::string& what) {
    std::set<std::string> names;
    for (const auto& [name, value] : want.map()) names.insert(name);
    for (const auto& [name, value] : got.map()) names.insert(name);
    for (const std::string& name : names) {
        auto a = want.map().find(name), b = got.map().find(name);
        std::string built = a == want.map().end() ? "(none)" : a->second;
        std::string read = b == got.map().end() ? "(none)" : b->second;
        if (built != read)
            ADD_FAILURE() << what << ": " << name << " was " << built << ", read back " << read;
    }
}

std::vector<Handle> sortedHandles(const Database& db) {
    std::vector<Handle> handles;
    for (const auto& [h, o] : db.objects()) handles.push_back(h);
    std::sort(handles.begin(), handles.end());
    return handles;
}

// Everything the database holds, object by object and field by field.
void expectSameDrawing(const Database& built, const Database& read) {
    EXPECT_EQ(read.version, built.version);
    EXPECT_EQ(read.nextHandle(), built.nextHandle());
    EXPECT_EQ(read.rootDictionary(), built.rootDictionary());
    EXPECT_EQ(read.objectOrder(), built.objectOrder());
    EXPECT_EQ(read.classes, built.classes);
    EXPECT_EQ(read.comments, built.comments);
    ASSERT_EQ(read.header.size(), built.header.size());
    for (std::size_t i = 0; i < built.header.size(); ++i) {
        EXPECT_EQ(read.header[i].name, built.header[i].name);
        // The seed is the next free handle at the time of the save.
        if (built.header[i].name == "$HANDSEED") {
            EXPECT_EQ(read.header[i].tags, (Tags{tagHandle(5, built.nextHandle())}));
        } else {
            EXPECT_EQ(read.header[i].tags, built.header[i].tags) << built.header[i].name;
        }
    }
    for (int i = 0; i < static_cast<int>(TableId::Count); ++i) {
        const Table& a = built.table(static_cast<TableId>(i));
        const Table& b = read.table(static_cast<TableId>(i));
        const char* name = tableName(static_cast<TableId>(i));
        EXPECT_EQ(b.handle, a.handle) << name;
        EXPECT_EQ(b.extra, a.extra) << name;
        EXPECT_EQ(b.xdata, a.xdata) << name;
        EXPECT_EQ(b.records, a.records) << name;
        EXPECT_EQ(b.present, a.present) << name;
    }
    EXPECT_EQ(read.otherTables.size(), built.otherTables.size());
    EXPECT_EQ(read.otherSections.size(), built.otherSections.size());

    EXPECT_EQ(sortedHandles(read), sortedHandles(built));
    for (Handle h : sortedHandles(built)) {
        const Object* a = built.get(h);
        const Object* b = read.get(h);
        if (!b) continue;  // reported by the handle lists above
        expectSameFields(describe(*a), describe(*b), a->type + " " + formatHandle(h));
    }
}

// ---- the drawing -----------------------------------------------------------------------

// More than 250 bytes, so that it is written in pieces, with a Polish letter (two bytes in
// UTF-8) across the 250th byte, so that the first piece must end before it.
std::string longPolishText() {
    std::string text = "Uwaga: ";
    for (int i = 1; text.size() < 600; ++i)
        text += "Słupek ąćęłńóśźż nr " + std::to_string(i) + " ĄĆĘŁŃÓŚŹŻ\\P";
    return text + "koniec";
}

class DatabaseRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override { build(); }

    template <class T>
    T& addEntity(Handle block, Handle& handle) {
        handle = db_.appendEntity(block, std::make_unique<T>());
        return *db_.getAs<T>(handle);
    }
    template <class T>
    T& addToModel(Handle& handle) {
        return addEntity<T>(db_.modelSpace(), handle);
    }

    void build() {
        // Tables: a line type with a dash pattern, a text style with a font file, layers.
        auto linetype = std::make_unique<Linetype>();
        linetype->name = "Kreski";
        linetype->description = "Kreski __ . __";
        linetype->patternLength = 1.25;
        for (double length : {0.75, -0.25, 0.0, -0.25}) {
            LinetypeElement el;
            el.length = length;
            linetype->elements.push_back(el);
        }
        db_.addRecord(TableId::Linetype, std::move(linetype));

        auto style = std::make_unique<TextStyle>();
        style->name = "Drogowa";
        style->font = "Drogowa.ttf";
        style->widthFactor = 0.9;
        style->oblique = 12.5;
        style->lastHeight = 3.5;
        db_.addRecord(TableId::Style, std::move(style));

        struct LayerCase {
            const char* name;
            int color;
            std::int32_t trueColor;
            const char* linetype;
            int flags;
            int lineweight;
            bool plot;
        };
        const LayerCase layers[] = {
            {"Krawedzie", 1, -1, "Kreski", Layer::kLocked, 35, true},
            {"Zamrozona", 3, -1, "Continuous", Layer::kFrozen, -3, true},
            {"Wylaczona", -5, 0x808000, "Continuous", 0, 50, false},
            {"Słupki", 6, -1, "Continuous", Layer::kLocked | Layer::kFrozen, 18, true},
            {"Znaki", 2, 0x12AB34, "Continuous", 0, -3, true},
        };
        for (const LayerCase& c : layers) {
            auto layer = std::make_unique<Layer>();
            layer->name = c.name;
            layer->color = c.color;
            layer->trueColor = c.trueColor;
            layer->linetype = c.linetype;
            layer->flags = c.flags;
            layer->lineweight = c.lineweight;
            layer->plot = c.plot;
            db_.addRecord(TableId::Layer, std::move(layer));
        }
        app_ = db_.ensureAppId("WENDU_DROGI");

        // Model space: every kind of entity.
        auto& line = addToModel<Line>(line_);
        line.start = {1.5, -2.25, 0};
        line.end = {105.125, 48.0625, 3.5};
        line.layer = "Krawedzie";
        line.color = 5;
        line.trueColor = 0x3366CC;
        line.linetype = "Kreski";
        line.linetypeScale = 2.5;
        line.lineweight = 50;
        line.editXData().push_back(
            XDataApp{"WENDU_DROGI",
                     {tagOf(1000, "Krawędź jezdni"), tagOf(1040, 3.25), tagOf(1070, 7),
                      tagOf(1010, 12.5), tagOf(1020, -4.75), tagOf(1030, 0.125),
                      tagOf(1040, -0.001), tagOf(1070, -32000), tagOf(1000, "")}});

        auto& arc = addToModel<Arc>(arc_);
        arc.center = {10, 20, 0};
        arc.radius = 7.5;
        arc.startAngle = 30;
        arc.endAngle = 247.5;
        arc.setThickness(0.2);
        arc.layer = "Słupki";
        arc.color = 0;  // by block

        auto& circle = addToModel<Circle>(circle_);
        circle.center = {-3, 4, 1};
        circle.radius = 2.5;
        circle.setNormal({0, 0.6, 0.8});
        circle.linetype = "ByBlock";
        circle.lineweight = -2;  // by block
        circle.color = 200;

        auto& ellipse = addToModel<Ellipse>(ellipse_);
        ellipse.center = {50, 50, 0};
        ellipse.majorAxis = {4, 1, 0};
        ellipse.ratio = 0.35;
        ellipse.startParam = 0.5;
        ellipse.endParam = 4;
        ellipse.trueColor = 0xFF8000;
        ellipse.linetypeScale = 0.5;

        auto& lw = addToModel<LwPolyline>(lwClosed_);
        lw.vertices = {{0, 0, 0.5, 1.0, 0.25},
                       {20, 0, 1.0, 0.0, 0},
                       {20, 10, 0, 0, -0.5},
                       {0, 10, 0.25, 0.25, 0}};
        lw.closed = true;
        lw.plinegen = true;
        lw.elevation = 1.5;
        lw.layer = "Znaki";

        auto& lwWide = addToModel<LwPolyline>(lwConstant_);
        lwWide.vertices = {{100, 0, 0, 0, 0}, {110, 5, 0, 0, 1}, {120, 0, 0, 0, 0}};
        lwWide.constantWidth = 0.3;
        lwWide.hasConstantWidth = true;

        auto& polyline = addToModel<Polyline>(polyline_);
        polyline.flags = 1 | 128;  // closed, line type over the whole polyline
        polyline.elevation = 2;
        polyline.defaultStartWidth = 0.1;
        polyline.defaultEndWidth = 0.2;
        polyline.layer = "Znaki";
        struct VertexCase {
            Vec3 position;
            double startWidth, endWidth, bulge;
            int flags;
            std::optional<double> tangent;
        };
        const VertexCase vertices[] = {
            {{0, 0, 2}, 0.1, 0.2, 0, 0, std::nullopt},
            {{30, 0, 2}, 0.5, 0.5, 0.41421356237309503, 0, std::nullopt},
            {{30, 30, 2}, 0, 0, -1, 2, 135.0},
        };
        for (const VertexCase& c : vertices) {
            auto vertex = std::make_unique<Vertex>();
            vertex->position = c.position;
            vertex->startWidth = c.startWidth;
            vertex->endWidth = c.endWidth;
            vertex->bulge = c.bulge;
            vertex->flags = c.flags;
            vertex->hasTangent = c.tangent.has_value();
            vertex->tangent = c.tangent.value_or(0);
            vertex->layer = "Znaki";
            vertices_.push_back(db_.appendVertex(polyline_, std::move(vertex)));
        }

        auto& spline = addToModel<Spline>(spline_);
        spline.flags = 8 | 4;  // planar, rational
        spline.degree = 3;
        spline.controlPoints = {{0, 0, 0}, {10, 5, 0}, {20, -5, 0}, {30, 5, 0}, {40, 0, 0}};
        spline.knots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
        spline.weights = {1, 0.8, 1.25, 1, 1};
        spline.fitPoints = {{0, 0, 0}, {20, 1.5, 0}, {40, 0, 0}};
        spline.fitTolerance = 1e-9;
        spline.startTangent = {1, 1, 0};
        spline.hasStartTangent = true;
        spline.endTangent = {1, -1, 0};
        spline.hasEndTangent = true;
        spline.hasNormal = true;

        auto& ray = addToModel<Ray>(ray_);
        ray.start = {5, 5, 0};
        ray.direction = {0.6, 0.8, 0};
        auto& xline = addToModel<XLine>(xline_);
        xline.start = {-5, 2, 0};
        xline.direction = {0, 1, 0};
        auto& point = addToModel<PointEntity>(point_);
        point.position = {7, 8, 9};
        point.setThickness(0.5);
        point.invisible = true;

        auto& text = addToModel<Text>(text_);
        text.text = "Przejście dla pieszych – " + std::string("ąćęłńóśźż");
        text.position = {10, 10, 0};
        text.alignPoint = {15, 11, 0};
        text.hasAlignPoint = true;
        text.halign = 1;  // centre
        text.valign = 2;  // middle
        text.height = 2.5;
        text.rotation = 30;
        text.widthFactor = 0.8;
        text.oblique = 15;
        text.style = "Drogowa";

        auto& mtext = addToModel<MText>(mtext_);
        mtext.contents = longPolishText();
        mtext.location = {40, 60, 0};
        mtext.height = 1.8;
        mtext.width = 40;
        mtext.hasWidth = true;
        mtext.attachment = 5;  // middle centre
        mtext.style = "Drogowa";
        mtext.rotation = 0.25;
        mtext.hasRotation = true;
        mtext.lineSpacingStyle = 2;
        mtext.lineSpacingFactor = 1.5;
        mtext.hasLineSpacing = true;

        // A solid hatch with a bulged outline and a hole, associative to the closed polyline.
        auto& solid = addToModel<Hatch>(solidHatch_);
        solid.pattern = "SOLID";
        solid.solid = true;
        solid.associative = true;
        HatchPath outer;
        outer.flags = 1 | 2;  // external, polyline
        outer.hasBulge = true;
        outer.vertices = {
            {0, 0, 0, 0, 0.25}, {20, 0, 0, 0, 0}, {20, 10, 0, 0, -0.5}, {0, 10, 0, 0, 0}};
        outer.sources = {lwClosed_};
        HatchPath hole;
        hole.flags = 2 | 16;  // polyline, outermost
        hole.vertices = {{5, 3, 0, 0, 0}, {8, 3, 0, 0, 0}, {8, 6, 0, 0, 0}, {5, 6, 0, 0, 0}};
        solid.paths = {outer, hole};
        solid.seeds = {{1, 1, 0}};
        solid.color = 3;
        db_.getAs<LwPolyline>(lwClosed_)->reactors.push_back(solidHatch_);

        // A pattern hatch bounded by line, arc and ellipse edges, with its pattern lines.
        auto& pattern = addToModel<Hatch>(patternHatch_);
        pattern.pattern = "WENDU_KRATKA";
        pattern.solid = false;
        pattern.patternType = 2;  // custom
        pattern.patternAngle = 45;
        pattern.patternScale = 2;
        pattern.patternDouble = true;
        pattern.style = 1;
        pattern.elevation = 0.5;
        HatchPath edges;
        edges.flags = 1;  // external
        HatchEdge bottom, right, top, left;
        bottom.type = 1, bottom.ax = 0, bottom.ay = 0, bottom.bx = 10, bottom.by = 0;
        right.type = 2, right.ax = 10, right.ay = 5, right.r = 5, right.s = 270, right.e = 450;
        top.type = 1, top.ax = 10, top.ay = 10, top.bx = 0, top.by = 10;
        left.type = 3, left.ax = 0, left.ay = 5, left.bx = 0, left.by = 5, left.r = 0.4;
        left.s = 0, left.e = 180;
        edges.edges = {bottom, right, top, left};
        pattern.paths = {edges};
        pattern.patternLines = {
            {45, 0, 0, -2.2627416997969525, 2.2627416997969525, {1.5, -0.5}},
            {135, 0.5, 0.25, -2.2627416997969525, -2.2627416997969525, {}},
        };
        pattern.seeds = {{5, 5, 0}, {6, 5, 0}};

        auto& leader = addToModel<Leader>(leader_);
        leader.vertices = {{20, 20, 0}, {25, 25, 0}, {38, 25, 0}};
        leader.arrowHead = true;
        leader.creation = 0;  // with text
        leader.hookline = true;
        leader.textHeight = 1.8;
        leader.textWidth = 40;
        leader.annotation = mtext_;
        leader.horizontalDirection = {0.8, 0.6, 0};
        leader.hasHorizontalDirection = true;
        db_.getAs<MText>(mtext_)->reactors.push_back(leader_);

        // A block with attribute definitions and an insert of it with attributes.
        block_ = db_.addBlock("ZNAK_A1", {1, 2, 0}, 2);
        db_.getAs<BlockRecord>(block_)->description = "Znak ostrzegawczy";
        Handle frame = 0;
        auto& blockCircle = addEntity<Circle>(block_, frame);
        blockCircle.radius = 4;
        blockCircle.color = 0;
        struct AttDefCase {
            const char* tag;
            const char* text;
            const char* prompt;
            int flags;
            int fieldLength;
            Vec3 position;
            double height;
        };
        const AttDefCase attdefs[] = {
            {"NUMER", "A-1", "Numer znaku", 0, 10, {0, -6, 0}, 1.5},
            {"OPIS", "Niebezpieczny zakręt", "Opis (ąę)", 1, 0, {0, -8, 0}, 0.75},
            {"KATALOG", "2024", "Rok katalogu", 2, 4, {0, -10, 0}, 0.5},
        };
        for (const AttDefCase& c : attdefs) {
            Handle h = 0;
            auto& a = addEntity<AttDef>(block_, h);
            a.tag = c.tag;
            a.text = c.text;
            a.prompt = c.prompt;
            a.flags = c.flags;
            a.fieldLength = c.fieldLength;
            a.position = c.position;
            a.height = c.height;
            attdefs_.push_back(h);
        }
        auto* first = db_.getAs<AttDef>(attdefs_[0]);
        first->halign = 4;  // middle
        first->alignPoint = {0, -5, 0};
        first->hasAlignPoint = true;
        first->style = "Drogowa";
        auto* second = db_.getAs<AttDef>(attdefs_[1]);
        second->halign = 2;  // right
        second->valign = 1;  // bottom
        second->alignPoint = {3, -8, 0};
        second->hasAlignPoint = true;

        auto& insert = addToModel<Insert>(insert_);
        insert.block = "ZNAK_A1";
        insert.position = {50, 10, 0};
        insert.scale = {2, 2, 1};
        insert.rotation = 15;
        insert.layer = "Znaki";
        struct AttribCase {
            const char* tag;
            const char* text;
            int flags;
            Vec3 position;
        };
        const AttribCase attribs[] = {
            {"NUMER", "A-1a", 0, {50, -2, 0}},
            {"OPIS", "Zakręt w prawo – uwaga, ślisko", 1, {50, -6, 0}},
        };
        for (const AttribCase& c : attribs) {
            auto attrib = std::make_unique<Attrib>();
            attrib->tag = c.tag;
            attrib->text = c.text;
            attrib->flags = c.flags;
            attrib->position = c.position;
            attrib->height = 3;
            attrib->rotation = 15;
            attrib->layer = "Znaki";
            attribs_.push_back(db_.appendAttrib(insert_, std::move(attrib)));
        }
        auto* numer = db_.getAs<Attrib>(attribs_[0]);
        numer->fieldLength = 10;
        numer->halign = 1;  // centre
        numer->valign = 3;  // top
        numer->alignPoint = {51, -2, 0};
        numer->hasAlignPoint = true;

        // Paper space holds one entity, written with its paper-space flag.
        auto& sheet = addEntity<Circle>(db_.paperSpace(), paperCircle_);
        sheet.center = {100, 100, 0};
        sheet.radius = 10;

        // A named group and an unnamed one.
        group_ = db_.addGroup("Słupki_przy_drodze", {line_, arc_, circle_}, "Słupki – grupa");
        anonymousGroup_ = db_.addGroup("", {text_, mtext_}, "", false);

        // A dictionary of our own in the named-objects dictionary, with an XRECORD that has
        // extended data.
        auto dictionary = std::make_unique<Dictionary>();
        dictionary->hardOwner = true;
        dictionary_ = db_.addObject(std::move(dictionary), db_.rootDictionary());
        db_.setDictionaryEntry(db_.rootDictionary(), "WENDU_USTAWIENIA", dictionary_);
        auto record = std::make_unique<XRecord>();
        record->data = {tagOf(1, "Droga powiatowa ąę"),
                        tagOf(40, 3.5),
                        tagOf(70, 2),
                        tagOf(10, 1.25),
                        tagOf(20, -2.5),
                        tagOf(30, 0.0),
                        tagOf(90, 123456),
                        tagOf(300, "")};
        record->editXData().push_back(
            XDataApp{"WENDU_DROGI", {tagOf(1000, "ustawienia"), tagOf(1070, 3), tagOf(1040, 0.5)}});
        xrecord_ = db_.addObject(std::move(record), dictionary_);
        db_.setDictionaryEntry(dictionary_, "PARAMETRY", xrecord_, true);
    }

    std::string saved() const { return writeDxf(db_); }

    Database db_ = Database::makeNew();
    Handle app_ = 0, line_ = 0, arc_ = 0, circle_ = 0, ellipse_ = 0, lwClosed_ = 0, lwConstant_ = 0,
           polyline_ = 0, spline_ = 0, ray_ = 0, xline_ = 0, point_ = 0, text_ = 0, mtext_ = 0,
           solidHatch_ = 0, patternHatch_ = 0, leader_ = 0, block_ = 0, insert_ = 0,
           paperCircle_ = 0, group_ = 0, anonymousGroup_ = 0, dictionary_ = 0, xrecord_ = 0;
    std::vector<Handle> vertices_, attdefs_, attribs_;
};

TEST_F(DatabaseRoundTrip, TheDrawingHoldsEveryModelledKind) {
    // Guards the fixture: a kind missing here would go untested below.
    std::set<Kind> kinds;
    for (const auto& [h, o] : db_.objects()) kinds.insert(o->kind);
    for (int k = 0; k <= static_cast<int>(Kind::OtherRecord); ++k) {
        Kind kind = static_cast<Kind>(k);
        if (kind == Kind::OtherEntity) continue;  // nothing makes one through the database
        EXPECT_TRUE(kinds.count(kind)) << "kind " << k;
    }
}

TEST_F(DatabaseRoundTrip, SaveAndLoadKeepEveryField) {
    const std::string text = saved();
    Database read;
    ReadResult result = readDxf(text, read);
    ASSERT_TRUE(result.ok) << result.error;
    for (const std::string& note : result.repairs) ADD_FAILURE() << "repair: " << note;
    expectSameDrawing(db_, read);

    // What refers to what still resolves after the load.
    auto* leader = read.getAs<Leader>(leader_);
    ASSERT_TRUE(leader);
    auto* annotation = read.getAs<MText>(leader->annotation);
    ASSERT_TRUE(annotation);
    EXPECT_EQ(annotation->contents, longPolishText());
    auto* group =
        read.getAs<Group>(read.dictionaryEntry(read.groupDictionary(), "Słupki_przy_drodze"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->entities, (std::vector<Handle>{line_, arc_, circle_}));
    for (Handle member : group->entities)
        EXPECT_EQ(read.get(member)->reactors, std::vector<Handle>{group_});
    Handle dictionary = read.dictionaryEntry(read.rootDictionary(), "WENDU_USTAWIENIA");
    auto* record = read.getAs<XRecord>(read.dictionaryEntry(dictionary, "PARAMETRY"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->owner, dictionary);
    ASSERT_EQ(record->xdata().size(), 1u);
    EXPECT_EQ(record->xdata()[0].app, "WENDU_DROGI");
    EXPECT_EQ(read.findRecord(TableId::AppId, "WENDU_DROGI"), app_);
    auto* insert = read.getAs<Insert>(insert_);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->attribs, attribs_);
    auto* seqend = read.get(insert->seqend);
    ASSERT_TRUE(seqend);
    EXPECT_EQ(seqend->owner, insert_);
}

TEST_F(DatabaseRoundTrip, SecondSaveWritesTheSameText) {
    const std::string first = saved();
    Database once, twice;
    ASSERT_TRUE(readDxf(first, once).ok);
    const std::string second = writeDxf(once);
    ASSERT_TRUE(readDxf(second, twice).ok);
    const std::string third = writeDxf(twice);
    EXPECT_TRUE(first == second) << "the save of the loaded drawing differs from the first";
    EXPECT_TRUE(second == third) << "the output is not stable over loads";
    if (first != second) {
        std::size_t i = 0;
        while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
        std::size_t from = i > 200 ? i - 200 : 0;
        ADD_FAILURE() << "first difference at byte " << i << ":\n--- first\n"
                      << first.substr(from, 400) << "\n--- second\n"
                      << second.substr(from, 400);
    }
}

// A line break that a command put into a multi-line text is a paragraph break of the file, not
// a break that splits the tag (which would lose the rest of the line, or the whole file).
TEST(MTextLineBreaks, AreWrittenAsParagraphBreaks) {
    Database db = Database::makeNew();
    auto text = std::make_unique<MText>();
    text->contents = "X=1.5000\nY=2.2500\r\nZ\r";
    Handle h = db.appendToModelSpace(std::move(text));
    Database read;
    ASSERT_TRUE(readDxf(writeDxf(db), read).ok);
    auto* back = read.getAs<MText>(h);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->contents, "X=1.5000\\PY=2.2500\\PZ\\P");
}

// ---- the independent reader ------------------------------------------------------------

// The checker prints one JSON object whose values are scalars; this reads exactly that, to
// key -> value text (strings unescaped, numbers and literals as written).
std::optional<std::map<std::string, std::string>> parseFlatJson(std::string_view s) {
    std::size_t i = 0;
    auto blank = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    };
    auto utf8 = [](std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    auto hex4 = [&](unsigned& code) {
        if (i + 4 > s.size()) return false;
        code = 0;
        for (std::size_t k = i; k < i + 4; ++k) {
            unsigned char c = static_cast<unsigned char>(s[k]);
            if (!std::isxdigit(c)) return false;
            code = code * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        i += 4;
        return true;
    };
    auto string = [&](std::string& out) {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] != '\\') {
                out += s[i++];
                continue;
            }
            if (++i >= s.size()) return false;
            char c = s[i++];
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned code = 0, low = 0;
                    if (!hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00 && s.substr(i, 2) == "\\u") {
                        i += 2;
                        if (!hex4(low)) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    utf8(out, code);
                    break;
                }
                default:
                    out += c;  // \" \\ \/
            }
        }
        if (i >= s.size()) return false;
        ++i;
        return true;
    };
    std::map<std::string, std::string> values;
    blank();
    if (i >= s.size() || s[i++] != '{') return std::nullopt;
    for (;;) {
        blank();
        if (i < s.size() && s[i] == '}') break;
        std::string key, value;
        if (!string(key)) return std::nullopt;
        blank();
        if (i >= s.size() || s[i++] != ':') return std::nullopt;
        blank();
        if (i < s.size() && s[i] == '"') {
            if (!string(value)) return std::nullopt;
        } else {
            while (i < s.size() && s[i] != ',' && s[i] != '}' &&
                   !std::isspace(static_cast<unsigned char>(s[i])))
                value += s[i++];
        }
        values[key] = value;
        blank();
        if (i < s.size() && s[i] == ',') {
            ++i;
            continue;
        }
        if (i < s.size() && s[i] == '}') break;
        return std::nullopt;
    }
    return values;
}

struct CheckerRun {
    int status = -1;  // exit status of the checker, -1 if it did not run
    std::string output;
};

CheckerRun runChecker(const std::string& drawing) {
    CheckerRun run;
    const std::string script =
        std::string(WENDU_SOURCE_DIR) + "/tests/tools/check_drawing_values.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + drawing + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A folder of its own under the temporary folder, removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "wendu-roundtrip-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        if (path_.empty()) return;
        ::chmod(path_.c_str(), 0700);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(path_))
            list.push_back(entry.path().filename().string());
        std::sort(list.begin(), list.end());
        return list;
    }

  private:
    fs::path path_;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One value the independent reader must see: text as it prints it, or a number.
struct Expected {
    std::string key;
    std::variant<std::string, double> value;
};

std::string key(Handle h, const std::string& field) {
    return "entity/" + formatHandle(h) + "/" + field;
}
std::string integer(long long v) {
    return std::to_string(v);
}
std::string boolean(bool v) {
    return v ? "true" : "false";
}

TEST_F(DatabaseRoundTrip, IndependentReaderSeesTheBuiltValues) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is missing";
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = (dir.path() / "droga.dxf").string();
    WriteResult written = writeDxfFile(db_, path);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(readFile(path), saved());

    CheckerRun run = runChecker(path);
    if (run.status == 77) GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    ASSERT_EQ(run.status, 0) << "the checker failed:\n" << run.output;
    auto parsed = parseFlatJson(run.output);
    ASSERT_TRUE(parsed) << "the checker printed no JSON object:\n" << run.output;
    const std::map<std::string, std::string>& seen = *parsed;

    // The audit finds nothing to complain about and nothing to mend.
    ASSERT_TRUE(seen.count("audit/errors"));
    EXPECT_EQ(seen.at("audit/errors"), "0");
    EXPECT_EQ(seen.count("audit/fixes") ? seen.at("audit/fixes") : "(none)", "0");
    for (const auto& [k, v] : seen)
        if (k.rfind("audit/error/", 0) == 0 || k.rfind("audit/fix/", 0) == 0)
            ADD_FAILURE() << k << ": " << v;

    // Entities by type in every block, both ways.
    std::map<std::string, int> counts;
    for (Handle h : db_.table(TableId::BlockRecord).records) {
        auto* block = db_.getAs<BlockRecord>(h);
        for (Handle e : block->entities) ++counts["count/" + block->name + "/" + db_.get(e)->type];
    }
    for (const auto& [k, n] : counts) {
        auto it = seen.find(k);
        EXPECT_EQ(it == seen.end() ? "(none)" : it->second, integer(n)) << k;
    }
    for (const auto& [k, v] : seen) {
        if (k.rfind("count/", 0) == 0) {
            EXPECT_TRUE(counts.count(k)) << k << " = " << v;
        }
    }

    std::vector<Expected> expected;
    auto text = [&](std::string k, std::string v) { expected.push_back({std::move(k), v}); };
    auto number = [&](std::string k, double v) { expected.push_back({std::move(k), v}); };
    auto point = [&](const std::string& k, const Vec3& p, bool with3d = true) {
        number(k + "/0", p.x);
        number(k + "/1", p.y);
        if (with3d) number(k + "/2", p.z);
    };

    // Layers: colour (negative when off), true colour, line type, flags, line weight, plot.
    for (Handle h : db_.table(TableId::Layer).records) {
        auto* layer = db_.getAs<Layer>(h);
        const std::string k = "layer/" + layer->name + "/";
        text(k + "color", integer(layer->color));
        text(k + "true_color", layer->trueColor >= 0 ? integer(layer->trueColor) : "null");
        text(k + "linetype", layer->linetype);
        text(k + "lineweight", integer(layer->lineweight));
        text(k + "plot", integer(layer->plot ? 1 : 0));
        text(k + "locked", boolean(layer->locked()));
        text(k + "frozen", boolean(layer->frozen()));
        text(k + "off", boolean(layer->off()));
    }
    auto* linetype = db_.record<Linetype>(TableId::Linetype, "Kreski");
    text("ltype/Kreski/description", linetype->description);
    number("ltype/Kreski/length", linetype->patternLength);
    text("ltype/Kreski/dashes/size", integer(static_cast<long long>(linetype->elements.size())));
    for (std::size_t i = 0; i < linetype->elements.size(); ++i)
        number("ltype/Kreski/dashes/" + std::to_string(i), linetype->elements[i].length);
    text("style/Drogowa/font", "Drogowa.ttf");
    number("style/Drogowa/width", 0.9);
    number("style/Drogowa/oblique", 12.5);
    text("appid/WENDU_DROGI", "1");

    // Common properties: true colour, palette colour, by block, line type, scale, weight.
    auto& line = *db_.getAs<Line>(line_);
    text(key(line_, "layer"), "Krawedzie");
    text(key(line_, "color"), "5");
    text(key(line_, "true_color"), integer(0x3366CC));
    text(key(line_, "linetype"), "Kreski");
    number(key(line_, "ltscale"), 2.5);
    text(key(line_, "lineweight"), "50");
    point(key(line_, "start"), line.start);
    point(key(line_, "end"), line.end);
    text(key(arc_, "color"), "0");
    text(key(arc_, "layer"), "Słupki");
    point(key(arc_, "center"), {10, 20, 0});
    number(key(arc_, "radius"), 7.5);
    number(key(arc_, "start_angle"), 30);
    number(key(arc_, "end_angle"), 247.5);
    number(key(arc_, "thickness"), 0.2);
    text(key(circle_, "color"), "200");
    text(key(circle_, "linetype"), "ByBlock");
    text(key(circle_, "lineweight"), "-2");
    point(key(circle_, "center"), {-3, 4, 1});
    number(key(circle_, "radius"), 2.5);
    point(key(circle_, "extrusion"), {0, 0.6, 0.8});
    text(key(ellipse_, "true_color"), integer(0xFF8000));
    number(key(ellipse_, "ltscale"), 0.5);
    point(key(ellipse_, "center"), {50, 50, 0});
    point(key(ellipse_, "major_axis"), {4, 1, 0});
    number(key(ellipse_, "ratio"), 0.35);
    number(key(ellipse_, "start_param"), 0.5);
    number(key(ellipse_, "end_param"), 4);
    text(key(paperCircle_, "paperspace"), "1");
    point(key(ray_, "start"), {5, 5, 0});
    point(key(ray_, "unit_vector"), {0.6, 0.8, 0});
    point(key(xline_, "start"), {-5, 2, 0});
    point(key(xline_, "unit_vector"), {0, 1, 0});
    point(key(point_, "location"), {7, 8, 9});
    number(key(point_, "thickness"), 0.5);
    text(key(point_, "invisible"), "1");

    // Extended data: strings, reals, 16-bit integers and a point, in order.
    const std::string xd = key(line_, "xdata/WENDU_DROGI/");
    text(xd + "size", "7");
    text(xd + "0/value", "Krawędź jezdni");
    number(xd + "1/value", 3.25);
    text(xd + "2/value", "7");
    text(xd + "3/code", "1010");
    point(xd + "3/value", {12.5, -4.75, 0.125});
    number(xd + "4/value", -0.001);
    text(xd + "5/value", "-32000");
    text(xd + "6/value", "");

    // Polylines.
    const std::string lw = key(lwClosed_, "");
    text(lw + "closed", "true");
    text(lw + "flags", integer(1 | 128));
    number(lw + "elevation", 1.5);
    text(lw + "points/size", "4");
    const auto& lwVertices = db_.getAs<LwPolyline>(lwClosed_)->vertices;
    for (std::size_t i = 0; i < lwVertices.size(); ++i) {
        const std::string k = lw + "points/" + std::to_string(i) + "/";
        number(k + "0", lwVertices[i].x);
        number(k + "1", lwVertices[i].y);
        number(k + "2", lwVertices[i].startWidth);
        number(k + "3", lwVertices[i].endWidth);
        number(k + "4", lwVertices[i].bulge);
    }
    number(key(lwConstant_, "const_width"), 0.3);
    text(key(lwConstant_, "closed"), "false");
    text(key(polyline_, "flags"), integer(1 | 128));
    number(key(polyline_, "default_start_width"), 0.1);
    number(key(polyline_, "default_end_width"), 0.2);
    number(key(polyline_, "elevation/2"), 2);
    text(key(polyline_, "vertices/size"), "3");
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        auto& v = *db_.getAs<Vertex>(vertices_[i]);
        text(key(polyline_, "vertices/" + std::to_string(i)), formatHandle(vertices_[i]));
        point(key(vertices_[i], "location"), v.position);
        number(key(vertices_[i], "bulge"), v.bulge);
        number(key(vertices_[i], "start_width"), v.startWidth);
        number(key(vertices_[i], "end_width"), v.endWidth);
        text(key(vertices_[i], "flags"), integer(v.flags));
    }
    number(key(vertices_[2], "tangent"), 135);

    // Spline.
    auto& spline = *db_.getAs<Spline>(spline_);
    text(key(spline_, "degree"), "3");
    text(key(spline_, "flags"), "12");
    text(key(spline_, "control_points/size"), "5");
    point(key(spline_, "control_points/2"), spline.controlPoints[2]);
    text(key(spline_, "knots/size"), "9");
    number(key(spline_, "knots/4"), 0.4);
    text(key(spline_, "weights/size"), "5");
    number(key(spline_, "weights/2"), 1.25);
    text(key(spline_, "fit_points/size"), "3");
    point(key(spline_, "fit_points/1"), spline.fitPoints[1]);
    point(key(spline_, "start_tangent"), {1, 1, 0});
    point(key(spline_, "end_tangent"), {1, -1, 0});
    number(key(spline_, "fit_tolerance"), 1e-9);

    // Text: alignment, rotation, style, Polish letters.
    auto& t = *db_.getAs<Text>(text_);
    text(key(text_, "text"), t.text);
    text(key(text_, "style"), "Drogowa");
    text(key(text_, "halign"), "1");
    text(key(text_, "valign"), "2");
    number(key(text_, "rotation"), 30);
    number(key(text_, "width"), 0.8);
    number(key(text_, "oblique"), 15);
    point(key(text_, "insert"), t.position);
    point(key(text_, "align_point"), t.alignPoint);
    number(key(text_, "height"), 2.5);
    text(key(mtext_, "text"), longPolishText());
    text(key(mtext_, "style"), "Drogowa");
    text(key(mtext_, "attachment_point"), "5");
    number(key(mtext_, "char_height"), 1.8);
    number(key(mtext_, "width"), 40);
    number(key(mtext_, "rotation"), 0.25);
    text(key(mtext_, "line_spacing_style"), "2");
    number(key(mtext_, "line_spacing_factor"), 1.5);
    point(key(mtext_, "insert"), {40, 60, 0});

    // Hatches.
    const std::string sh = key(solidHatch_, "");
    text(sh + "solid_fill", "1");
    text(sh + "associative", "1");
    text(sh + "pattern_name", "SOLID");
    text(sh + "paths/size", "2");
    text(sh + "paths/0/kind", "polyline");
    text(sh + "paths/0/flags", "3");
    text(sh + "paths/0/closed", "true");
    text(sh + "paths/0/sources/size", "1");
    text(sh + "paths/0/sources/0", formatHandle(lwClosed_));
    text(sh + "paths/0/vertices/size", "4");
    number(sh + "paths/0/vertices/0/2", 0.25);
    number(sh + "paths/0/vertices/2/2", -0.5);
    number(sh + "paths/0/vertices/2/0", 20);
    text(sh + "paths/1/flags", "18");
    text(sh + "paths/1/vertices/size", "4");
    number(sh + "paths/1/vertices/1/0", 8);
    const std::string ph = key(patternHatch_, "");
    text(ph + "solid_fill", "0");
    text(ph + "pattern_name", "WENDU_KRATKA");
    text(ph + "pattern_type", "2");
    number(ph + "pattern_angle", 45);
    number(ph + "pattern_scale", 2);
    text(ph + "pattern_double", "1");
    text(ph + "hatch_style", "1");
    text(ph + "paths/0/kind", "edges");
    text(ph + "paths/0/edges/size", "4");
    text(ph + "paths/0/edges/0/type", "LINE");
    point(ph + "paths/0/edges/0/end", {10, 0, 0}, false);
    text(ph + "paths/0/edges/1/type", "ARC");
    point(ph + "paths/0/edges/1/center", {10, 5, 0}, false);
    number(ph + "paths/0/edges/1/radius", 5);
    text(ph + "paths/0/edges/2/type", "LINE");
    text(ph + "paths/0/edges/3/type", "ELLIPSE");
    point(ph + "paths/0/edges/3/major_axis", {0, 5, 0}, false);
    number(ph + "paths/0/edges/3/ratio", 0.4);
    text(ph + "pattern_lines/size", "2");
    number(ph + "pattern_lines/0/angle", 45);
    text(ph + "pattern_lines/0/dashes/size", "2");
    number(ph + "pattern_lines/0/dashes/1", -0.5);
    point(ph + "pattern_lines/1/base_point", {0.5, 0.25, 0}, false);
    text(ph + "pattern_lines/1/dashes/size", "0");
    text(ph + "seeds/size", "2");
    point(ph + "seeds/1", {6, 5, 0}, false);

    // Leader pointing at the multi-line text.
    text(key(leader_, "annotation_handle"), formatHandle(mtext_));
    text(key(leader_, "has_arrowhead"), "1");
    text(key(leader_, "annotation_type"), "0");
    text(key(leader_, "dimstyle"), "Standard");
    text(key(leader_, "has_hookline"), "1");
    point(key(leader_, "horizontal_direction"), {0.8, 0.6, 0});
    number(key(leader_, "text_height"), 1.8);
    number(key(leader_, "text_width"), 40);
    text(key(leader_, "vertices/size"), "3");
    point(key(leader_, "vertices/2"), {38, 25, 0});

    // Attribute definitions and attributes: tags, texts, flags.
    for (Handle h : attdefs_) {
        auto& a = *db_.getAs<AttDef>(h);
        text(key(h, "type"), "ATTDEF");
        text(key(h, "owner"), formatHandle(block_));
        text(key(h, "tag"), a.tag);
        text(key(h, "text"), a.text);
        text(key(h, "prompt"), a.prompt);
        text(key(h, "flags"), integer(a.flags));
        text(key(h, "invisible_flag"), boolean(a.flags & 1));
        text(key(h, "const_flag"), boolean(a.flags & 2));
        if (a.fieldLength) text(key(h, "field_length"), integer(a.fieldLength));
        point(key(h, "insert"), a.position);
        number(key(h, "height"), a.height);
    }
    text(key(attdefs_[0], "halign"), "4");
    text(key(attdefs_[1], "halign"), "2");
    text(key(attdefs_[1], "valign"), "1");
    text(key(attribs_[0], "halign"), "1");
    text(key(attribs_[0], "valign"), "3");
    point(key(attribs_[0], "align_point"), {51, -2, 0});
    text(key(attdefs_[0], "style"), "Drogowa");
    point(key(attdefs_[0], "align_point"), {0, -5, 0});
    text(key(insert_, "name"), "ZNAK_A1");
    point(key(insert_, "insert"), {50, 10, 0});
    number(key(insert_, "rotation"), 15);
    number(key(insert_, "xscale"), 2);
    number(key(insert_, "yscale"), 2);
    number(key(insert_, "zscale"), 1);
    text(key(insert_, "attribs/size"), "2");
    for (std::size_t i = 0; i < attribs_.size(); ++i) {
        Handle h = attribs_[i];
        auto& a = *db_.getAs<Attrib>(h);
        text(key(insert_, "attribs/" + std::to_string(i)), formatHandle(h));
        text(key(h, "tag"), a.tag);
        text(key(h, "text"), a.text);
        text(key(h, "flags"), integer(a.flags));
        text(key(h, "invisible_flag"), boolean(a.flags & 1));
        number(key(h, "height"), 3);
        number(key(h, "rotation"), 15);
        point(key(h, "insert"), a.position);
    }
    text(key(attribs_[0], "field_length"), "10");

    // Groups (the checker sorts the members: ezdxf does not keep their order) and our
    // dictionary with its record.
    text("group/Słupki_przy_drodze/description", "Słupki – grupa");
    text("group/Słupki_przy_drodze/members/size", "3");
    text("group/Słupki_przy_drodze/members/0", formatHandle(line_));
    text("group/Słupki_przy_drodze/members/1", formatHandle(arc_));
    text("group/Słupki_przy_drodze/members/2", formatHandle(circle_));
    text("group/*A1/members/size", "2");
    text("group/*A1/members/1", formatHandle(mtext_));
    text("rootdict/WENDU_USTAWIENIA", formatHandle(dictionary_));
    const std::string xr = "dict/WENDU_USTAWIENIA/PARAMETRY/";
    text(xr + "type", "XRECORD");
    text(xr + "handle", formatHandle(xrecord_));
    text(xr + "owner", formatHandle(dictionary_));
    text(xr + "tags/size", "6");
    text(xr + "tags/0/value", "Droga powiatowa ąę");
    number(xr + "tags/1/value", 3.5);
    text(xr + "tags/2/value", "2");
    text(xr + "tags/3/code", "10");
    point(xr + "tags/3/value", {1.25, -2.5, 0});
    text(xr + "tags/4/value", "123456");
    text(xr + "tags/5/code", "300");
    text(xr + "tags/5/value", "");
    text(xr + "xdata/WENDU_DROGI/size", "3");
    text(xr + "xdata/WENDU_DROGI/0/value", "ustawienia");
    text(xr + "xdata/WENDU_DROGI/1/value", "3");
    number(xr + "xdata/WENDU_DROGI/2/value", 0.5);

    for (const Expected& e : expected) {
        auto it = seen.find(e.key);
        if (it == seen.end()) {
            ADD_FAILURE() << e.key << " is not in what the reader saw";
            continue;
        }
        if (auto* wantText = std::get_if<std::string>(&e.value)) {
            EXPECT_EQ(it->second, *wantText) << e.key;
        } else {
            double want = std::get<double>(e.value);
            char* end = nullptr;
            double got = std::strtod(it->second.c_str(), &end);
            EXPECT_TRUE(end && *end == '\0' && !it->second.empty()) << e.key << " = " << it->second;
            EXPECT_DOUBLE_EQ(got, want) << e.key;
        }
    }
}

// ---- damaged input and failed saves ------------------------------------------------------

TEST_F(DatabaseRoundTrip, DamagedInputIsRefusedOrRepaired) {
    const std::string text = saved();
    struct Case {
        std::string name;
        std::string data;
        bool mustRefuse;
    };
    std::vector<Case> cases = {
        {"empty", "", true},
        {"garbage", "garbage", true},
        {"garbage lines", "garbage\nmore garbage\n\n", true},
        {"a lone group code", "  0\n", true},
    };
    // Truncated copies: in the header, in a table, in the middle of an entity's tags, inside a
    // value, just before EOF.
    for (double fraction : {0.002, 0.1, 0.33, 0.5, 0.71, 0.9, 0.999}) {
        std::size_t cut = static_cast<std::size_t>(fraction * static_cast<double>(text.size()));
        cases.push_back({"cut at " + std::to_string(cut), text.substr(0, cut), false});
    }
    std::size_t mtext = text.find("Słupek");
    ASSERT_NE(mtext, std::string::npos);
    cases.push_back({"cut in a two-byte letter", text.substr(0, mtext + 2), false});
    std::size_t entities = text.find("ENTITIES");
    ASSERT_NE(entities, std::string::npos);
    cases.push_back({"cut after a section name", text.substr(0, entities + 9), false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database read;
        ReadResult result = readDxf(c.data, read);
        if (c.mustRefuse) {
            EXPECT_FALSE(result.ok);
        }
        if (!result.ok) {
            EXPECT_FALSE(result.error.empty());
            // Refused: a new drawing stands in its place.
            EXPECT_NE(read.modelSpace(), 0u);
            EXPECT_TRUE(read.getAs<BlockRecord>(read.modelSpace())->entities.empty());
            continue;
        }
        EXPECT_FALSE(result.repairs.empty()) << "a truncated file read without a note";
        // What was repaired saves and reads back cleanly.
        const std::string again = writeDxf(read);
        Database reread;
        ReadResult second = readDxf(again, reread);
        EXPECT_TRUE(second.ok) << second.error;
        EXPECT_TRUE(writeDxf(reread) == again) << "the repaired drawing does not save stably";
    }
}

TEST_F(DatabaseRoundTrip, SaveIntoAMissingFolderFailsAndCreatesNothing) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path missing = dir.path() / "brak";
    WriteResult result = writeDxfFile(db_, (missing / "droga.dxf").string());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(DatabaseRoundTrip, FailedSaveOverAnExistingFileKeepsIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, which writes into any folder";
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path path = dir.path() / "droga.dxf";
    const std::string old = "the old drawing\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << old;
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
    WriteResult result = writeDxfFile(db_, path.string());
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"droga.dxf"});
}

}  // namespace
}  // namespace wendu::host
