/*
 * Turns prompts into calls on the current host and brings its answers into a uniform shape: Enter
 * becomes the default, points move between user and world coordinates, and picks become entity
 * ids. Functions taking a text id load the string first and then follow the same path as the
 * string versions. Curve picking builds on entity picking, and selection by type reads its set
 * through IdsOfSelection before freeing it. Nothing is cached here, so a host must be installed
 * before the first call.
 */
#include "core/input.h"

#include <cstdio>

#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kSelectObjectText = 64095;
constexpr char kPickFailedText[] = "\nError selecting the entity!";

// Meshes are polylines in the drawing file but not curves.
bool isCurve(const Entity& entity) {
    constexpr int kPolygonMesh = 16, kPolyfaceMesh = 64;
    // A polyline is decided here by its flag bits and never reaches the switch: flags 17 (16 + 1)
    // is a mesh and fails, flags 1 passes.
    if (auto* polyline = dynamic_cast<const Polyline*>(&entity))
        return (polyline->flags & (kPolygonMesh | kPolyfaceMesh)) == 0;
    switch (entity.kind) {
        case Kind::Line:
        case Kind::Arc:
        case Kind::Circle:
        case Kind::Ellipse:
        case Kind::LwPolyline:
        case Kind::Polyline:
        case Kind::Spline:
        case Kind::Ray:
        case Kind::XLine:
            return true;
        default:
            return false;
    }
}

// Cuts at single spaces and drops empty pieces, so "Yes  No" with two spaces still gives "Yes" and
// "No"; an empty string gives no words.
std::vector<std::string> splitKeywords(const std::string& keywords) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= keywords.size()) {
        std::size_t end = keywords.find(' ', start);
        // Without this clamp, npos + 1 would wrap to 0 and the loop would start over forever.
        if (end == std::string::npos) end = keywords.size();
        if (end > start) words.push_back(keywords.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace

void PromptText(const std::string& text) {
    currentHost().print(text);
}

RealAnswer GetDistance(int textId) {
    return currentHost().getDistance(LoadText(textId), nullptr);
}

RealAnswer GetDistanceWithDefault(const std::string& prompt, double defaultValue,
                                  const Point3* base) {
    // A very large default may be cut to fit this buffer, which affects the prompt alone; Enter
    // still returns the full value. 2.5 is shown as ":<2.500000>".
    char shownDefault[64];
    std::snprintf(shownDefault, sizeof shownDefault, ":<%f>", defaultValue);
    RealAnswer answer = currentHost().getDistance(prompt + shownDefault, base);
    if (answer.status == kNone) return {kNormal, defaultValue};
    return answer;
}

TextAnswer GetKeyword(const std::string& prompt, const std::string& keywords,
                      const std::string& defaultKeyword) {
    // "Yes No" with default "No" is shown as "[Yes/No]<No>" after the prompt and declared to the
    // host as "Yes No".
    std::vector<std::string> words = splitKeywords(keywords);
    std::string shown = prompt + "[";
    std::string declared;
    for (std::size_t i = 0; i < words.size(); ++i) {
        shown += (i ? "/" : "") + words[i];
        declared += (i ? " " : "") + words[i];
    }
    shown += "]";
    if (!defaultKeyword.empty()) shown += "<" + defaultKeyword + ">";

    // The declaration applies to the next getKeyword, so no other keyword request may come between
    // the two.
    currentHost().initKeywords(0, declared);
    TextAnswer answer = currentHost().getKeyword(shown);
    // With no default, Enter still yields kNormal, with empty text.
    if (answer.status == kNone) return {kNormal, defaultKeyword};
    if (answer.status == kNormal) return answer;
    return {answer.status, {}};
}

PointAnswer GetPointWcs(const std::string& prompt, const Point3* base, bool convert) {
    Point3 baseUcs;
    if (base) baseUcs = WcsToUcs(*base);
    PointAnswer answer = currentHost().getPoint(prompt, base ? &baseUcs : nullptr);
    if (answer.status != kNormal) return {kError, {}};
    return {kNormal, convert ? UcsToWcs(answer.point) : answer.point};
}

PointAnswer GetPointWcs(int textId, const Point3* base) {
    return GetPointWcs(LoadText(textId), base, true);
}

Point3 GetPointWcs(const std::string& prompt, UcsBase base, bool convert) {
    PointAnswer answer = currentHost().getPoint(prompt, &base.point);
    Point3 point = answer.status == kNormal ? answer.point : Point3{};
    return convert ? UcsToWcs(point) : point;
}

Point3 GetPointWcs(int textId, UcsBase base, bool convert) {
    return GetPointWcs(LoadText(textId), base, convert);
}

Point3 UcsToWcs(const Point3& p) {
    return currentHost().ucsToWcs(p);
}

Point3 WcsToUcs(const Point3& p) {
    return currentHost().wcsToUcs(p);
}

int GetSysVarShort(const std::string& name) {
    int value = 0;
    if (currentHost().getSysVar(name, value) != kNormal) return 0;
    return value;
}

int SetSysVarShort(const std::string& name, int value) {
    return currentHost().setSysVar(name, value);
}

ObjectId PickEntity(Point3* picked) {
    PickAnswer answer = currentHost().pickEntity(LoadText(kSelectObjectText));
    if (answer.status != kNormal) {
        PromptText(kPickFailedText);
        return 0;
    }
    // The temporary handle closes again within this condition, so the entity is not left open;
    // `picked` stays untouched if opening fails.
    if (!currentHost().open<Entity>(answer.entity)) return 0;
    if (picked) *picked = answer.point;
    return answer.entity;
}

ObjectId PickCurve(int textId, Point3* picked) {
    PromptText(LoadText(textId));
    ObjectId id = PickEntity(picked);
    if (!id) return 0;
    Opened<Entity> entity = currentHost().open<Entity>(id);
    // `picked` has already been written by now, even when the entity is refused as no curve.
    if (!entity || !isCurve(*entity)) return 0;
    return id;
}

int SelectByType(const std::string& typeName, std::vector<ObjectId>& ids) {
    SelectionFilter filter;
    if (!typeName.empty()) filter.push_back({0, typeName});
    SelectionSet set = 0;
    int status = currentHost().select(filter, set);
    if (status == kNormal) {
        IdsOfSelection(set, ids);
        currentHost().freeSelection(set);
    }
    return status;
}

int SelectReferencesNamed(const std::vector<std::string>& blockNames, SelectionSet& set) {
    // Names "A" and "B" give INSERT and (A or B): the type stands outside the "<or" / "or>" pair,
    // so it applies whichever name matches.
    SelectionFilter filter{{0, "INSERT"}, {-4, "<or"}};
    for (const std::string& name : blockNames) filter.push_back({2, name});
    filter.push_back({-4, "or>"});
    return currentHost().select(filter, set);
}

void IdsOfSelection(SelectionSet set, std::vector<ObjectId>& ids) {
    std::int64_t length = 0;
    if (currentHost().selectionLength(set, length) != kNormal) return;
    // Zero ids are skipped, so `ids` may grow by less than the length.
    for (std::int64_t i = 0; i < length; ++i)
        if (ObjectId id = currentHost().selectionItem(set, i)) ids.push_back(id);
}

}  // namespace wendu
