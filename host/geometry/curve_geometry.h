// Curve geometry of the headless host: the curve queries of the host interface over the
// drawing's entities, in world coordinates.
//
// Curves: lines, arcs, circles, ellipses, lightweight polylines, 2D and 3D polylines (their
// vertices are read from the database), splines, rays and xlines. Parameters follow the host
// interface: lines, rays and xlines by the distance from the start (base) point, arcs and
// circles by the angle in radians of their object system, ellipses by their own parameter,
// polylines by vertex index plus fraction (linear in length on straight segments, in angle on
// arcs), splines by their knot parameter.
//
// Conventions chosen here:
// - A spline with valid control data is evaluated as the NURBS of its degree, knots, weights
//   and control points. A spline with fit points only is the cubic through them with chord
//   length parameters (0 at the first fit point, the sum of the chords at the last), its end
//   tangents those stored with the spline, else free ends (second derivative zero).
// - Offsets: positive distances lie to the left of the direction of travel for lines, rays,
//   xlines and polylines (left as seen from the side the entity's normal points to: y+ for a
//   line along +x in the XY plane), outward (larger radius) for arcs, circles and ellipses.
//   An arc or circle whose radius would vanish gives nothing. A polyline's offset segments
//   are joined as a CAD offset does: neighbours extended or trimmed to meet, arcs change
//   radius, a segment whose radius would vanish or whose offset turns back is dropped and its
//   neighbours joined; where extended neighbours cannot meet, a round join about the original
//   vertex connects them. A 2D polyline's offset is a lightweight polyline. An ellipse's
//   offset is a cubic spline through offset points (nothing when an inward offset reaches the
//   smallest radius of curvature). Splines, 3D polylines: no offset.
// - Extending (closest points, intersections): lines and rays become infinite lines, arcs and
//   elliptic arcs their full circle or ellipse, an open polyline's first and last segments
//   are extended beyond its ends (straight ones as lines, arcs around their circle). Splines,
//   circles and closed curves are not extended.
// - Curves that overlap along a stretch give no intersection points for that stretch.
// - Degenerate input (zero length, zero radius, all vertices coincident, broken spline data,
//   coordinates that are not finite) gives empty results; no result holds NaN or infinity.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/host.h"
#include "host/database/database.h"

namespace wendu::host {

class TextMetrics;  // host/text_metrics.h

// Whether an entity is of a curve kind (a polygon or face mesh is not).
bool isCurveEntity(const Entity& e);

// Curves built from the long polylines of a drawing, kept between queries, so that the many
// queries a command makes on one long polyline (a station walk, a closest point per vertex)
// do not rebuild it and search it piece by piece each time: a kept curve carries prefix
// lengths and a box tree of its pieces. A kept curve is used only for the very entity it was
// built from (the database's object under that handle) and only while a fingerprint of the
// entity (kind, vertex storage and count, sampled vertices) still matches. The host tells the
// cache about edits: an object opened for writing is forgotten at the opening and again at
// the closing, and is never kept in between; a host operation that changes an entity forgets
// it. Answers are the same with or without a cache.
class CurveCache {
  public:
    CurveCache();
    ~CurveCache();
    CurveCache(const CurveCache&) = delete;
    CurveCache& operator=(const CurveCache&) = delete;

    void forget(Handle h);
    void clear();
    // An object opened for writing and closed again; `vertex` for a polyline's VERTEX (the
    // polylines are then not kept until it is closed).
    void openedForWriting(Handle h, bool vertex);
    void closed(Handle h, bool vertex);
    bool writing(Handle h) const { return writing_.count(h) > 0; }
    bool vertexWriting() const { return vertices_ > 0; }
    std::size_t size() const { return entries_.size(); }

    struct Entry;
    std::vector<std::unique_ptr<Entry>>& entries() { return entries_; }

  private:
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<Handle, int> writing_;
    int vertices_ = 0;
};

// The queries take an optional cache (see CurveCache); without one every query builds the
// curve anew.
std::optional<double> curveStartParam(const Database& db, const Entity& e,
                                      CurveCache* cache = nullptr);
std::optional<double> curveEndParam(const Database& db, const Entity& e,
                                    CurveCache* cache = nullptr);  // none for rays
std::optional<Vec3> curvePointAtParam(const Database& db, const Entity& e, double param,
                                      CurveCache* cache = nullptr);
// The parameter of the curve point nearest to `p` (the point itself when it lies on the curve).
std::optional<double> curveParamAtPoint(const Database& db, const Entity& e, const Vec3& p,
                                        CurveCache* cache = nullptr);
// Length along the curve from its start (xlines: signed distance from the base point).
std::optional<double> curveDistAtParam(const Database& db, const Entity& e, double param,
                                       CurveCache* cache = nullptr);
std::optional<double> curveParamAtDist(const Database& db, const Entity& e, double dist,
                                       CurveCache* cache = nullptr);
// d point / d parameter: a unit vector on lines, the chord vector on a polyline's straight
// segment, the tangent times radius times sweep on its arc segments.
std::optional<Vec3> curveFirstDerivative(const Database& db, const Entity& e, double param,
                                         CurveCache* cache = nullptr);
std::optional<Vec3> curveClosestPoint(const Database& db, const Entity& e, const Vec3& p,
                                      bool extend, CurveCache* cache = nullptr);
// The curve point nearest to the line through `p` along `normal` (the closest point measured
// in the plane through `p` with that normal). Where the curve meets that line more than once,
// the meeting point nearest to `p`.
std::optional<Vec3> curveClosestPointInPlane(const Database& db, const Entity& e, const Vec3& p,
                                             const Vec3& normal, bool extend,
                                             CurveCache* cache = nullptr);
// The same questions for many parameters or points, answered in order as the single ones
// answer them; those of a long lightweight polyline on all cores.
std::vector<std::optional<Vec3>> curvePointsAtParams(const Database& db, const Entity& e,
                                                     const std::vector<double>& params,
                                                     CurveCache* cache = nullptr);
std::vector<std::optional<double>> curveDistsAtParams(const Database& db, const Entity& e,
                                                      const std::vector<double>& params,
                                                      CurveCache* cache = nullptr);
std::vector<std::optional<Vec3>> curveFirstDerivatives(const Database& db, const Entity& e,
                                                       const std::vector<double>& params,
                                                       CurveCache* cache = nullptr);
std::vector<std::optional<double>> curveParamsAtPoints(const Database& db, const Entity& e,
                                                       const std::vector<Vec3>& points,
                                                       CurveCache* cache = nullptr);
std::vector<std::optional<Vec3>> curveClosestPoints(const Database& db, const Entity& e,
                                                    const std::vector<Vec3>& points, bool extend,
                                                    CurveCache* cache = nullptr);
std::vector<std::optional<Vec3>> curveClosestPointsInPlane(const Database& db, const Entity& e,
                                                           const std::vector<Vec3>& points,
                                                           const std::vector<Vec3>& normals,
                                                           bool extend,
                                                           CurveCache* cache = nullptr);
// New entities (not in the database) at the signed distance; empty when there is no offset.
std::vector<std::unique_ptr<Entity>> curveOffset(const Database& db, const Entity& e,
                                                 double distance);
// Intersection points in order along `a`.
std::vector<Vec3> curveIntersections(const Database& db, const Entity& a, const Entity& b,
                                     Extend extend, CurveCache* cache = nullptr);
// Bounding box: exact for lines, arcs, ellipses and bulges, from the curve itself (not its
// control points) for splines; other entities from their outline. None for rays, xlines and
// empty entities.
std::optional<Extents> entityExtents(const Database& db, const Entity& e,
                                     TextMetrics* metrics = nullptr);
// Transforms an entity (and the vertices or attributes it owns) by an affine matrix. False,
// leaving the entity unchanged, when the matrix is not affine or singular, or when the entity
// cannot take it: arcs, circles, bulged or wide polylines, texts, block references and
// hatches take similarities only (rotations, translations, uniform scaling, mirrors).
bool transformEntity(Database& db, Entity& e, const Matrix& m);

}  // namespace wendu::host
