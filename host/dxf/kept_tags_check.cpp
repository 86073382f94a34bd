#include "host/dxf/kept_tags_check.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/database/dxf_tag.h"
#include "host/database/parallel.h"
#include "host/database/text_checks.h"

namespace wendu::host {

namespace {

bool isBinaryCode(int code) {
    return valueTypeOf(code) == ValueType::Binary;
}

// The subclass markers records of these kinds have in every file since R13, in order. A kept
// record of such a kind without them is a damaged one.
const std::unordered_map<std::string, std::vector<std::string>>& requiredMarkers() {
    static const std::unordered_map<std::string, std::vector<std::string>> markers = {
        {"VISUALSTYLE", {"AcDbVisualStyle"}},
        {"MATERIAL", {"AcDbMaterial"}},
        {"MLINESTYLE", {"AcDbMlineStyle"}},
        {"SCALE", {"AcDbScale"}},
        {"TABLESTYLE", {"AcDbTableStyle"}},
        {"MLEADERSTYLE", {"AcDbMLeaderStyle"}},
        {"DICTIONARYVAR", {"DictionaryVariables"}},
        {"LAYOUT", {"AcDbPlotSettings", "AcDbLayout"}},
        {"PLOTSETTINGS", {"AcDbPlotSettings"}},
        {"ACDBDICTIONARYWDFLT", {"AcDbDictionary", "AcDbDictionaryWithDefault"}},
        {"SUN", {"AcDbSun"}},
        {"IMAGEDEF", {"AcDbRasterImageDef"}},
        {"IMAGEDEF_REACTOR", {"AcDbRasterImageDefReactor"}},
        {"RASTERVARIABLES", {"AcDbRasterVariables"}},
        {"WIPEOUTVARIABLES", {"AcDbWipeoutVariables"}},
        {"GEODATA", {"AcDbGeoData"}},
        {"SORTENTSTABLE", {"AcDbSortentsTable"}},
        {"DIMASSOC", {"AcDbDimAssoc"}},
        {"SPATIAL_FILTER", {"AcDbFilter", "AcDbSpatialFilter"}},
        {"VPORT", {"AcDbSymbolTableRecord", "AcDbViewportTableRecord"}},
        {"VIEW", {"AcDbSymbolTableRecord", "AcDbViewTableRecord"}},
        {"UCS", {"AcDbSymbolTableRecord", "AcDbUCSTableRecord"}},
        {"DIMSTYLE", {"AcDbSymbolTableRecord", "AcDbDimStyleTableRecord"}},
        {"IMAGE", {"AcDbRasterImage"}},
        {"WIPEOUT", {"AcDbRasterImage", "AcDbWipeout"}},
        {"VIEWPORT", {"AcDbViewport"}},
        {"SOLID", {"AcDbTrace"}},
        {"TRACE", {"AcDbTrace"}},
        {"3DFACE", {"AcDbFace"}},
        {"MLINE", {"AcDbMline"}},
        {"SHAPE", {"AcDbShape"}},
        {"TOLERANCE", {"AcDbFcf"}},
    };
    return markers;
}

// The first required marker `o` lacks, or empty. Only records that hold markers at all are
// judged (or, in the objects section, every one: objects exist only in files with markers).
std::string missingMarker(const Object& o, bool anObject) {
    auto it = requiredMarkers().find(o.type);
    if (it == requiredMarkers().end()) return {};
    bool any = false;
    for (const Tag& t : o.extra()) any |= t.code == 100;
    if (!any && !anObject) return {};
    if (o.kind == Kind::OtherObject || o.kind == Kind::OtherEntity) {
        // Objects and entities have exactly these markers (the entity's own is taken with
        // its common fields), in this order: another one is the marker of a
        // record the damaged one was read together with.
        std::vector<std::string_view> present;
        for (const Tag& t : o.extra())
            if (t.code == 100) present.push_back(t.value);
        bool exact = present.size() == it->second.size() &&
                     std::equal(present.begin(), present.end(), it->second.begin());
        if (!exact) {
            for (const std::string& marker : it->second)
                if (std::find(present.begin(), present.end(), marker) == present.end())
                    return marker;
            return it->second.front() + " alone";  // with markers of another record
        }
    }
    for (const std::string& marker : it->second) {
        bool present = false;
        for (const Tag& t : o.extra()) present |= t.code == 100 && t.value == marker;
        if (!present) return marker;
    }
    return {};
}

// Kinds whose body has a fixed shape that readers insist on: a visual style holds its
// flags (291); a sort table lists pairs of an entity (331) and its sort handle (5).
bool bodyIsWhole(const Object& o) {
    auto holds = [&](int code) {
        return std::any_of(o.extra().begin(), o.extra().end(),
                           [code](const Tag& t) { return t.code == code; });
    };
    // A mesh lists its vertices, faces, edges and creases after their counts; an image has
    // its size in pixels.
    if (o.type == "MESH") return holds(92) && holds(93) && holds(94) && holds(95);
    if (o.type == "IMAGE" || o.type == "WIPEOUT") return holds(13);
    if (o.type == "VISUALSTYLE")
        return std::any_of(o.extra().begin(), o.extra().end(),
                           [](const Tag& t) { return t.code == 291; });
    if (o.type == "SORTENTSTABLE") {
        std::vector<int> codes;
        bool inTable = false;
        for (const Tag& t : o.extra()) {
            if (t.code == 100) {
                inTable = t.value == "AcDbSortentsTable";
                continue;
            }
            if (inTable && t.code != 330) codes.push_back(t.code);
        }
        if (codes.size() % 2 != 0) return false;
        for (std::size_t i = 0; i < codes.size(); i += 2)
            if (codes[i] != 331 || codes[i + 1] != 5) return false;
    }
    return true;
}

// Subclass markers are names of letters, digits and underscores.
bool isMarkerName(std::string_view value) {
    if (value.empty()) return false;
    for (char c : value)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

// Kinds that exist only in the objects, tables or classes sections; read among entities (a
// section's head was damaged), they are no entities.
bool isObjectKind(const std::string& type) {
    static const std::unordered_set<std::string> kinds = {
        "DICTIONARY", "ACDBDICTIONARYWDFLT", "XRECORD", "GROUP", "LAYOUT", "PLOTSETTINGS",
        "MLINESTYLE", "MLEADERSTYLE", "TABLESTYLE", "VISUALSTYLE", "MATERIAL", "SCALE",
        "DICTIONARYVAR", "ACDBPLACEHOLDER", "SUN", "IMAGEDEF", "IMAGEDEF_REACTOR",
        "RASTERVARIABLES", "WIPEOUTVARIABLES", "GEODATA", "SORTENTSTABLE", "DIMASSOC",
        "SPATIAL_FILTER", "LAYER_FILTER", "LAYER_INDEX", "SPATIAL_INDEX", "FIELD", "FIELDLIST",
        "CELLSTYLEMAP", "DBCOLOR", "IDBUFFER", "PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION",
        // the tables' and classes' parts
        "TABLE", "ENDTAB", "CLASS", "VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID",
        "DIMSTYLE", "BLOCK_RECORD"};
    return kinds.count(type) > 0;
}

// A subclass marker twice in one kept record: the group code 0 of the record after it was
// damaged and the two were read as one.
std::string repeatedMarker(const Object& o) {
    std::vector<std::string_view> seen;
    for (const Tag& t : o.extra()) {
        if (t.code != 100) continue;
        if (std::find(seen.begin(), seen.end(), t.value) != seen.end()) return t.value;
        seen.push_back(t.value);
    }
    return {};
}

// The mesh of a GEODATA object: as many source as target points (13 and 14 in version 2,
// 12 and 13 in version 1), faces of three indices.
bool meshIsWhole(const Tags& extra) {
    int version = 2;
    for (const Tag& t : extra)
        if (t.code == 90) {
            version = static_cast<int>(parseInt(t.value).value_or(2));
            break;
        }
    const int source = version == 1 ? 12 : 13, target = source + 1;
    std::size_t sources = 0, targets = 0, inFace = 0;
    bool afterCount = false;
    for (const Tag& t : extra) {
        if (t.code == 93) afterCount = true;
        if (!afterCount) continue;
        sources += t.code == source;
        targets += t.code == target;
        if (t.code == 97) {
            if (inFace != 0 && inFace != 3) return false;
            inFace = 0;
        }
        if (t.code >= 97 && t.code <= 99) ++inFace;
    }
    return sources == targets && (inFace == 0 || inFace == 3);
}

// A multi-line style lists its lines after their count (71): an offset (49) each.
bool hasLineElements(const Tags& extra) {
    auto count =
        std::find_if(extra.begin(), extra.end(), [](const Tag& t) { return t.code == 71; });
    if (count == extra.end()) return false;
    long long n = parseInt(count->value).value_or(0);
    long long offsets =
        std::count_if(count, extra.end(), [](const Tag& t) { return t.code == 49; });
    return n > 0 && offsets == n;
}

// A layout is known by its name (group code 1 of AcDbLayout); a second one is a damaged
// group code, and readers would take the wrong one.
// The kind of a multi-line text's columns: none, static or dynamic (0 to 2), in the file's
// own group code (75), the embedded object (71) or the extended data (the pair 75, value).
void mendColumnType(Object& o, const KeptTagsNote& note, const std::string& what) {
    auto mend = [&](Tag& t) {
        auto v = parseInt(t.value);
        if (v && *v >= 0 && *v <= 2) return;
        note("kept tags",
             "the column kind \"" + printableText(t.value) + "\" of " + what +
                 ", which is none of none, static or dynamic, was read as none",
             false);
        t.value = "0";
    };
    bool embedded = false;
    if (!o.extra().empty())
        for (Tag& t : o.editExtra()) {
            if (t.code == 101) embedded = true;
            if ((!embedded && t.code == 75) || (embedded && t.code == 71)) mend(t);
        }
    if (!o.xdata().empty())
        for (XDataApp& app : o.editXData())
            for (std::size_t i = 0; i + 1 < app.tags.size(); ++i)
                if (app.tags[i].code == 1070 && app.tags[i].value == "75" &&
                    app.tags[i + 1].code == 1070)
                    mend(app.tags[++i]);
}

// Whether the layout has a name (the first is kept).
bool keepFirstName(Tags& extra, const KeptTagsNote& note, const std::string& what) {
    std::string subclass;
    bool named = false;
    std::size_t before = extra.size();
    std::erase_if(extra, [&](const Tag& t) {
        if (t.code == 100) subclass = t.value;
        if (subclass != "AcDbLayout" || t.code != 1) return false;
        if (!named) return named = true, false;
        return true;
    });
    if (extra.size() != before)
        note("kept tags", "a second name of " + what + " was left out", false);
    return named;
}

bool isHeaderVarName(std::string_view name) {
    if (name.size() < 2 || name.front() != '$') return false;
    for (char c : name.substr(1))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

}  // namespace

bool isHexData(std::string_view value) {
    if (value.size() % 2 != 0) return false;
    for (char c : value)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isPointYCode(int code) {
    return (code >= 20 && code <= 28) || (code >= 120 && code <= 122) ||
           (code >= 220 && code <= 223) || (code >= 1020 && code <= 1023);
}

bool isPointXCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) ||
           (code >= 210 && code <= 213) || (code >= 1010 && code <= 1013);
}

std::string mendTags(Tags& tags) {
    std::string fault;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (isBinaryCode(t.code) && !isHexData(t.value)) {
            if (fault.empty())
                fault = "binary data of group code " + std::to_string(t.code) +
                        " that is not whole bytes of hex digits";
            continue;
        }
        if (isPointXCode(t.code) && (i + 1 >= tags.size() || tags[i + 1].code != t.code + 10)) {
            if (fault.empty())
                fault = "a point of group code " + std::to_string(t.code) + " without its Y";
            continue;
        }
        if (isPointYCode(t.code)) {
            // A Y whose X is not before it (those are taken with their X below).
            if (fault.empty())
                fault =
                    "the Y (group code " + std::to_string(t.code) + ") of a point without its X";
            continue;
        }
        const bool point = isPointXCode(t.code);
        if (kept != i) tags[kept] = std::move(tags[i]);
        ++kept;
        if (point) {
            // Its Y follows as it is.
            ++i;
            if (kept != i) tags[kept] = std::move(tags[i]);
            ++kept;
        }
    }
    tags.resize(kept);
    return fault;
}

std::string headerVarFault(const HeaderVar& var) {
    if (!isHeaderVarName(var.name))
        return "a header variable named \"" + printableText(var.name) + "\"";
    const Tags& t = var.tags;
    if (t.empty()) return "header variable " + var.name + " without a value";
    bool onePoint = isPointXCode(t[0].code) && t.size() >= 2 && t[1].code == t[0].code + 10 &&
                    (t.size() == 2 || (t.size() == 3 && t[2].code == t[0].code + 20));
    bool oneValue = t.size() == 1 && !isPointXCode(t[0].code);
    if (!onePoint && !oneValue)
        return "header variable " + var.name + " whose value is not one value or one point";
    if (oneValue && isBinaryCode(t[0].code) && !isHexData(t[0].value))
        return "header variable " + var.name + " with binary data that is not hex digits";
    if (oneValue && (t[0].code == 0 || t[0].code == 9 || t[0].code == 999))
        return "header variable " + var.name + " without a value";
    return {};
}

namespace {

// Mends a list of kept tags, telling `note` what was left out. `where` names the place for
// the note: text, or what makes it (most tags are sound, and the names of a drawing's every
// object would cost more than the check).
template <class List, class Where>
void mendTagsIn(List& tags, const Where& where, const KeptTagsNote& note) {
    if (tags.empty()) return;
    std::string fault = mendTags(vectorOf(tags));
    if (fault.empty()) return;
    if constexpr (std::is_invocable_v<Where>)
        note("kept tags", fault + " in " + where() + " was left out", false);
    else
        note("kept tags", fault + " in " + where + " was left out", false);
}

// Mends the tags `o` keeps, giving each repair to `note`; false when `o` is damaged beyond
// mending and is to be dropped. It reads nothing but `o` and the drawing's version, so
// objects can be mended side by side.
bool mendObject(Object& o, Handle handle, const std::string& version, const KeptTagsNote& note) {
    auto mend = [&](auto& tags, const auto& where) { mendTagsIn(tags, where, note); };
    auto named = [&] { return o.type + " " + formatHandle(handle); };
    // Each list is changed only when it holds tags: a block would otherwise be made for it.
    if (!o.extra().empty()) mend(o.editExtra(), named);
    if (o.type == "LAYOUT" && !keepFirstName(o.editExtra().vec(), note, named())) {
        note("", "the " + named() + " without a name was dropped", true);
        return false;
    }
    if (o.type == "MTEXT") mendColumnType(o, note, named());
    // (Kinds are those of the types: a kind test is a cast that costs nothing.)
    if (o.kind == Kind::Hatch) {
        auto* hatch = static_cast<Hatch*>(&o);
        mend(hatch->tail, named);
        for (HatchPath& path : hatch->paths)
            for (HatchEdge& edge : path.edges) mend(edge.splineTags, named);
        // Edges are lines, arcs, elliptic arcs or splines (1 to 4).
        std::size_t before = 0, after = 0;
        for (HatchPath& path : hatch->paths) {
            before += path.edges.size();
            std::erase_if(path.edges, [](const HatchEdge& e) { return e.type < 1 || e.type > 4; });
            after += path.edges.size();
        }
        std::erase_if(hatch->paths,
                      [](const HatchPath& p) { return !p.isPolyline() && p.edges.empty(); });
        if (before != after)
            note("kept tags", "boundary edges of no known kind in " + named() + " were left out",
                 false);
    }
    if (!o.appGroups().empty()) mend(o.editAppGroups(), named);
    if (!o.xdata().empty())
        for (XDataApp& app : o.editXData())
            mend(app.tags, [&] { return "the extended data of " + named(); });
    if (isEntityKind(o.kind) && !static_cast<Entity&>(o).entityExtra().empty())
        mend(static_cast<Entity&>(o).editEntityExtra(), named);
    if (o.kind == Kind::XRecord) mend(static_cast<XRecord&>(o).data, named);
    if (o.kind == Kind::BlockRecord) {
        auto* b = static_cast<BlockRecord*>(&o);
        for (Tags* tags : {&b->blockExtra, &b->blockEntityExtra, &b->endExtra, &b->endEntityExtra})
            mend(*tags, "block " + b->name);
        for (XDataApp& app : b->blockXData) mend(app.tags, "block " + b->name);
    }
    if (o.kind == Kind::OtherEntity && isObjectKind(o.type)) {
        note(
            "object among entities",
            "the " + named() + ", a record of another section read among the entities, was dropped",
            true);
        return false;
    }
    if (o.kind == Kind::OtherObject || o.kind == Kind::OtherEntity || o.kind == Kind::OtherRecord) {
        // Files since R13 have the markers on entities and table entries too.
        std::string marker = missingMarker(o, o.kind == Kind::OtherObject || version >= "AC1012");
        if (std::string twice = repeatedMarker(o); !twice.empty() && o.kind != Kind::OtherEntity) {
            note("merged records",
                 "the " + named() + ", read as one with the record after it (its subclass " +
                     twice + " comes twice), was dropped",
                 true);
            return false;
        }
        bool markersWhole = std::all_of(o.extra().begin(), o.extra().end(), [](const Tag& t) {
            return t.code != 100 || isMarkerName(t.value);
        });
        if (marker.empty() && (!bodyIsWhole(o) || !markersWhole)) {
            note("", "the " + named() + ", whose body is damaged, was dropped", true);
            return false;
        }
        if (!marker.empty()) {
            note("lost subclass",
                 marker.ends_with(" alone")
                     ? "the " + named() +
                           ", whose subclass markers are not those of its kind, was dropped"
                     : "the " + named() + " without its subclass marker " + marker + " was dropped",
                 true);
            return false;
        }
    }
    if (o.kind == Kind::OtherRecord && std::none_of(o.extra().begin(), o.extra().end(),
                                                    [](const Tag& t) { return t.code == 2; })) {
        note("nameless entry", "the " + named() + " without a name was dropped", true);
        return false;
    }
    if (o.type == "MLINESTYLE" && !hasLineElements(o.extra())) {
        note("",
             "the MLINESTYLE " + formatHandle(handle) +
                 ", which has lost its line elements, was dropped",
             true);
        return false;
    }
    if (o.type == "GEODATA" && !meshIsWhole(o.extra())) {
        note("",
             "the GEODATA " + formatHandle(handle) + ", whose mesh has lost points, was dropped",
             true);
        return false;
    }
    return true;
}

}  // namespace

void mendKeptTags(Database& db, const KeptTagsNote& note, const ObjectLook& alsoLook) {
    std::vector<HeaderVar> header;
    for (HeaderVar& v : db.header) {
        if (v.name == "$HANDSEED" || v.name == "$ACADVER") {
            header.push_back(std::move(v));  // written from the drawing itself
            continue;
        }
        std::string fault = headerVarFault(v);
        if (!fault.empty()) {
            note("header variable", fault + " was left out", false);
            continue;
        }
        header.push_back(std::move(v));
    }
    db.header = std::move(header);

    auto mend = [&](auto& tags, const auto& where) { mendTagsIn(tags, where, note); };
    mend(db.classes, "the classes");
    // A section is named with letters, digits and underscores; another name is a damaged one
    // (and could read back as the name of a section of another kind).
    std::erase_if(db.otherSections, [&](const RawSection& section) {
        if (isMarkerName(section.name)) return false;
        note("",
             "a section named \"" + printableText(section.name) +
                 "\", no section's name, was left out",
             true);
        return true;
    });
    for (RawSection& s : db.otherSections) mend(s.tags, "section " + s.name);
    for (RawSection& t : db.otherTables) mend(t.tags, "table " + t.name);
    for (int i = 0; i < static_cast<int>(TableId::Count); ++i) {
        Table& t = db.table(static_cast<TableId>(i));
        mend(t.extra, std::string("table ") + tableName(static_cast<TableId>(i)));
        for (XDataApp& app : t.xdata) mend(app.tags, "extended data");
    }

    // The objects are mended on all cores, by buckets of the object map; what each repair
    // said is kept with its object and told afterwards in the map's order, as one pass over
    // the map would tell it.
    struct Noted {
        std::string kind, text;
        bool dropped;
    };
    struct Finding {
        Handle handle;
        std::vector<Noted> notes;
        bool damaged = false;
    };
    const auto& objects = db.objects();
    constexpr std::size_t kBuckets = 1u << 13;
    std::vector<std::vector<Finding>> found(workersFor(objects.bucket_count(), kBuckets));
    const std::string& version = db.version;
    parallelChunks(objects.bucket_count(), kBuckets,
                   [&](std::size_t from, std::size_t to, unsigned chunk) {
                       std::vector<Noted> notes;
                       KeptTagsNote keep = [&](const std::string& kind, const std::string& text,
                                               bool dropped) {
                           notes.push_back(Noted{kind, text, dropped});
                       };
                       for (std::size_t b = from; b < to; ++b)
                           for (auto it = objects.begin(b); it != objects.end(b); ++it) {
                               bool sound = mendObject(*it->second, it->first, version, keep);
                               if (sound && alsoLook) alsoLook(*it->second);
                               if (sound && notes.empty()) continue;
                               found[chunk].push_back(Finding{it->first, std::move(notes), !sound});
                               notes.clear();
                           }
                   });
    std::unordered_map<Handle, const Finding*> findingOf;
    for (const auto& list : found)
        for (const Finding& f : list) findingOf.emplace(f.handle, &f);
    std::vector<Handle> damaged;
    if (!findingOf.empty())
        for (const auto& entry : objects) {
            auto it = findingOf.find(entry.first);
            if (it == findingOf.end()) continue;
            for (const Noted& n : it->second->notes) note(n.kind, n.text, n.dropped);
            if (it->second->damaged) damaged.push_back(entry.first);
        }
    for (Handle h : damaged) {
        Object* o = db.get(h);
        if (!o) continue;
        // Unlinked from where it is listed, then erased.
        auto unlist = [h](std::vector<Handle>& list) { std::erase(list, h); };
        unlist(db.objectOrder());
        for (int i = 0; i < static_cast<int>(TableId::Count); ++i)
            unlist(db.table(static_cast<TableId>(i)).records);
        if (auto* owner = db.getAs<BlockRecord>(o->owner)) unlist(owner->entities);
        if (auto* dict = db.getAs<Dictionary>(o->owner))
            std::erase_if(dict->entries, [h](const DictionaryEntry& e) { return e.value == h; });
        db.erase(h);
    }
    // The named-objects dictionary leads to the drawing's object tables; an entry that leads
    // nowhere sends readers looking for a table that is not there.
    if (auto* root = db.getAs<Dictionary>(db.rootDictionary())) {
        // (An object is written only when it is listed in the objects section.)
        std::unordered_set<Handle> listed(db.objectOrder().begin(), db.objectOrder().end());
        std::erase_if(root->entries, [&](const DictionaryEntry& e) {
            if (listed.count(e.value)) return false;
            note("",
                 "the entry \"" + printableText(e.name) +
                     "\" of the named-objects dictionary led to no object and was removed",
                 false);
            return true;
        });
    }
}

}  // namespace wendu::host
