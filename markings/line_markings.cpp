#include "markings/line_markings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "drawing/polyline_services.h"
#include "geometry/toolkit.h"
#include "records/object_states.h"
#include "records/text_compare.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kFirstPointText = 64017;   // "\nPick first point:"
constexpr int kSecondPointText = 64020;  // "\nPick second point:"
constexpr int kDashedSideText = 64014;   // "\nSelect point on dashed side:"
constexpr int kLimitedSideText = 64164;  // "\nSelect point on limited side"
// What the side means: the triangles stand on it with their points towards it (for P-13 the
// side of the drivers who give way).
constexpr char kLimitedSideHint[] =
    " (the triangles stand on that side, their points towards it, as towards the drivers who "
    "give way): ";
constexpr double kDoubleOffset = 0.24;  // each line of a double marking from the picked line
constexpr double kPieceEndTolerance = 0.0001;
// The cutting takes a point this near an end of the line for the end itself (it makes no cut
// there), and two points this near each other for one point.
constexpr double kCutTolerance = 0.001;
constexpr char kSamePointText[] =
    "\nBoth points are the same point of the line: pick two different points.";
constexpr char kLinetypeTable[] = "LTYPE";

// A picked point on the polyline: the nearest point (not extended) and the distance along
// the polyline to it.
struct Projection {
    Point3 point;
    double distance = 0;
};

std::optional<Projection> project(ObjectId polyline, const Point3& p) {
    Host& host = currentHost();
    auto curve = host.open<Entity>(polyline, OpenMode::Read);
    if (!curve) return std::nullopt;
    const auto closest = host.closestPointTo(*curve, p, false);
    if (!closest) return std::nullopt;
    const auto param = host.paramAtPoint(*curve, *closest);
    if (!param) return std::nullopt;
    const auto distance = host.distAtParam(*curve, *param);
    if (!distance || !std::isfinite(*distance)) return std::nullopt;
    return Projection{*closest, *distance};
}

double distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// A projected point within the cutting's tolerance of the line's start or end becomes that end,
// so that the piece search, which asks for the ends themselves, finds the piece the cutting
// leaves there. The start comes first: on a closed line it is also the end.
void snapToEnd(ObjectId polyline, Projection& p) {
    Host& host = currentHost();
    auto curve = host.open<Entity>(polyline, OpenMode::Read);
    if (!curve) return;
    const auto startParam = host.startParam(*curve);
    const auto endParam = host.endParam(*curve);
    if (!startParam || !endParam) return;
    if (const auto start = host.pointAtParam(*curve, *startParam);
        start && distance(*start, p.point) <= kCutTolerance) {
        p = {*start, 0};
        return;
    }
    const auto end = host.pointAtParam(*curve, *endParam);
    const auto length = host.distAtParam(*curve, *endParam);
    if (end && length && std::isfinite(*length) && distance(*end, p.point) <= kCutTolerance)
        p = {*end, *length};
}

// The cutting is made for open lines. A closed copy is opened into the line that runs from its
// start once round to its start again (its closing segment becomes an ordinary last segment),
// so that on a closed line the marking is the part between the two points that does not pass
// the line's start, and exactly one piece joins the two points.
void openClosedCopy(ObjectId copy) {
    auto polyline = currentHost().open<LwPolyline>(copy, OpenMode::Write);
    if (!polyline || !polyline->closed || polyline->vertices.empty()) return;
    polyline->closed = false;
    const LwVertex first = polyline->vertices.front();
    const LwVertex& last = polyline->vertices.back();
    if (polyline->vertices.size() > 1 && std::hypot(last.x - first.x, last.y - first.y) > 1e-9) {
        LwVertex end;
        end.x = first.x;
        end.y = first.y;
        polyline->vertices.push_back(end);
    }
}

// Whether the piece runs between the two points, in either direction.
bool joins(ObjectId piece, const Point3& a, const Point3& b) {
    Host& host = currentHost();
    auto curve = host.open<Entity>(piece, OpenMode::Read);
    if (!curve) return false;
    const auto startParam = host.startParam(*curve);
    const auto endParam = host.endParam(*curve);
    if (!startParam || !endParam) return false;
    const auto start = host.pointAtParam(*curve, *startParam);
    const auto end = host.pointAtParam(*curve, *endParam);
    if (!start || !end) return false;
    auto near = [](const Point3& p, const Point3& q) {
        return distance(p, q) <= kPieceEndTolerance;
    };
    return (near(*start, a) && near(*end, b)) || (near(*start, b) && near(*end, a));
}

// A copy of the polyline cut at both points; the piece between them is kept, every other
// piece is erased. The polyline itself stays as it is. None when no piece joins the points.
ObjectId cutPiece(ObjectId polyline, const Point3& a, const Point3& b) {
    Host& host = currentHost();
    const ObjectId copy = host.cloneEntity(polyline, host.modelSpace());
    if (!copy) return 0;
    openClosedCopy(copy);
    std::vector<ObjectId> pieces = SplitPolylineAt(copy, a);
    if (pieces.empty()) {
        host.erase(copy);
        return 0;
    }
    const std::size_t firstCut = pieces.size();
    for (std::size_t i = 0; i < firstCut; ++i) {
        const std::vector<ObjectId> more = SplitPolylineAt(pieces[i], b);
        for (std::size_t k = 1; k < more.size(); ++k) pieces.push_back(more[k]);
    }
    ObjectId kept = 0;
    for (ObjectId piece : pieces)
        if (joins(piece, a, b)) kept = piece;
    for (ObjectId piece : pieces)
        if (piece != kept) host.erase(piece);
    return kept;
}

// Sets the line type when the drawing has it; otherwise the entity keeps the one it had.
void setLinetype(Entity& entity, const std::string& name) {
    if (currentHost().findRecord(kLinetypeTable, name)) entity.linetype = name;
}

void setConstantWidth(LwPolyline& polyline, double width) {
    polyline.constantWidth = width;
    polyline.hasConstantWidth = true;
    for (LwVertex& v : polyline.vertices) v.startWidth = v.endWidth = 0;
}

void setLinetypeOf(ObjectId id, const std::string& name) {
    if (auto entity = currentHost().open<Entity>(id, OpenMode::Write)) setLinetype(*entity, name);
}

double distanceToCurve(ObjectId curve, const Point3& point) {
    Host& host = currentHost();
    auto entity = host.open<Entity>(curve, OpenMode::Read);
    if (!entity) return std::numeric_limits<double>::infinity();
    const auto closest = host.closestPointTo(*entity, point, false);
    return closest ? distance(*closest, point) : std::numeric_limits<double>::infinity();
}

// The two lines 0.24 either side of the piece, in its place: the line to the left of the
// piece's direction first.
DrawnEntities buildDouble(const W_Linetype& row, ObjectId piece) {
    Host& host = currentHost();
    ObjectId lines[2] = {0, 0};
    {
        auto source = host.open<LwPolyline>(piece, OpenMode::Read);
        if (!source) return {piece};
        const double offsets[2] = {kDoubleOffset, -kDoubleOffset};
        for (int i = 0; i < 2; ++i) {
            auto curves = host.offsetCurves(*source, offsets[i]);
            if (!curves.empty())
                lines[i] = host.appendEntity(host.modelSpace(), std::move(curves.front()));
        }
    }
    // A piece with no offset on either side (a tight arc) stays the marking.
    if (!lines[0] && !lines[1]) return {piece};
    host.erase(piece);

    if (HasDashedSide(row.code)) {
        // Nothing picked counts as the origin of the user coordinate system.
        const PointAnswer answer = GetPointWcs(LoadText(kDashedSideText), nullptr, false);
        const Point3 side = UcsToWcs(answer.status == kNormal ? answer.point : Point3{});
        const double left =
            lines[0] ? distanceToCurve(lines[0], side) : std::numeric_limits<double>::infinity();
        const double right =
            lines[1] ? distanceToCurve(lines[1], side) : std::numeric_limits<double>::infinity();
        setLinetypeOf(left <= right ? lines[0] : lines[1], row.secondLinetype);
    }
    DrawnEntities drawn;
    for (ObjectId line : lines)
        if (line) drawn.push_back(line);
    return drawn;
}

// P-13 and P-25: the mirrored line type ("P-13_") when the limited side is on the left.
void markLimitedSide(const W_Linetype& row, ObjectId piece) {
    // Nothing picked counts as the origin of the world coordinate system.
    const PointAnswer answer =
        GetPointWcs(LoadText(kLimitedSideText) + kLimitedSideHint, nullptr, true);
    const Point3 side = answer.status == kNormal ? answer.point : Point3{};
    if (!PointLeftOfCurve(piece, side)) return;
    const std::string mirrored = row.code + "_";
    EnsureLinetype(mirrored);
    setLinetypeOf(piece, mirrored);
}

std::string fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0);
    return text;
}

// The area per metre is what paint is billed by: two decimals, or as many more (up to four)
// as it takes to show it within 1 % (P-6a paints 0.0533 m²/m, which two decimals would show
// as 0.05).
std::string areaPerMetreText(double value) {
    if (!std::isfinite(value)) value = 0;
    char text[64];
    for (int decimals = 2; decimals <= 4; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        if (std::fabs(std::strtod(text, nullptr) - value) <= 0.01 * std::fabs(value)) break;
    }
    return text;
}

}  // namespace

bool PointLeftOfCurve(ObjectId curve, const Point3& point) {
    Host& host = currentHost();
    auto entity = host.open<Entity>(curve, OpenMode::Read);
    if (!entity) return false;
    const auto closest = host.closestPointTo(*entity, point, false);
    if (!closest) return false;
    const auto param = host.paramAtPoint(*entity, *closest);
    if (!param) return false;
    const auto derivative = host.firstDerivative(*entity, *param);
    if (!derivative) return false;
    const double length = std::hypot(derivative->x, derivative->y);
    if (!(length > 0) || !std::isfinite(length)) return false;
    // N: the direction of travel turned a quarter turn anticlockwise. The side is the sign of
    // the point's offset from the curve along N. Asking instead whether the point is nearer to
    // C + N than to C itself puts every point closer than half a unit to the curve on the right,
    // whichever side it was picked on - and a user clicks right beside the line.
    const double nx = -derivative->y / length, ny = derivative->x / length;
    return (point.x - closest->x) * nx + (point.y - closest->y) * ny > 0;
}

DrawnEntities BuildLineMarking(const W_Linetype& row, ObjectId piece) {
    for (const std::string& name : {row.firstLinetype, row.secondLinetype})
        if (!SameTextIgnoringCase(name, kContinuousLinetype)) EnsureLinetype(name);
    {
        auto polyline = currentHost().open<LwPolyline>(piece, OpenMode::Write);
        if (!polyline) return {piece};
        setLinetype(*polyline, row.firstLinetype);
        polyline->plinegen = true;
        polyline->linetypeScale = 1.0;
        setConstantWidth(*polyline, row.firstWidth);
    }
    if (IsDoubleMarking(row.code)) return buildDouble(row, piece);
    if (HasLimitedSide(row.code)) markLimitedSide(row, piece);
    return {piece};
}

std::optional<LineMarkingResult> DrawLineMarking(const W_Linetype& row, int stateIndex,
                                                 const std::string& stateText,
                                                 const DrawingSettings& settings) {
    const ObjectId picked = PickEntity();
    if (!picked) return std::nullopt;
    const ObjectId polyline = ConvertToPolyline(picked);
    if (!polyline) return std::nullopt;

    const PointAnswer first = GetPointWcs(kFirstPointText);
    if (first.status != kNormal) return std::nullopt;
    const PointAnswer second = GetPointWcs(kSecondPointText, &first.point);
    if (second.status != kNormal) return std::nullopt;

    auto a = project(polyline, first.point);
    auto b = project(polyline, second.point);
    if (!a || !b) return std::nullopt;
    snapToEnd(polyline, *a);
    snapToEnd(polyline, *b);
    if (distance(a->point, b->point) <= kCutTolerance) {
        PromptText(kSamePointText);
        return std::nullopt;
    }
    const ObjectId piece = cutPiece(polyline, a->point, b->point);
    if (!piece) return std::nullopt;

    LineMarkingResult result;
    result.length = std::fabs(b->distance - a->distance);
    const std::string layer = StateLayerAt(settings, stateIndex);
    PutOnLayer(piece, layer);
    result.marking = BuildLineMarking(row, piece);

    DrawnEntities drawn = result.marking;
    DescriptionLabel label;
    label.layer = layer;
    label.rotation = angleOf(a->point, b->point);
    label.scale = settings.descriptionScale * settings.unitFactor * 1000;
    label.texts.add(settings.horizontalSymbolTag, row.code);
    label.texts.add(settings.horizontalLengthTag, fixed2(result.length));
    label.texts.add(settings.horizontalAreaTag, fixed2(result.length * row.areaPerMetre));
    label.texts.add(settings.horizontalAreaPerMetreTag, areaPerMetreText(row.areaPerMetre));
    // The state tag of the vertical description, which the horizontal one shares by default.
    label.texts.add(settings.verticalStateTag, StateAbbreviation(stateText));
    result.described = DrawDescriptionLabel(label, drawn);
    if (result.described && settings.groupElements) result.group = GroupDrawnEntities(drawn);
    return result;
}

}  // namespace wendu
