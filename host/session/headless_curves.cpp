// Curve queries of the headless host, answered by the curve geometry over its database.
#include "host/geometry/curve_geometry.h"
#include "host/session/headless_host.h"

namespace wendu::host {

bool HeadlessHost::isCurve(const Entity& e) {
    return isCurveEntity(e);
}
std::optional<double> HeadlessHost::startParam(const Entity& e) {
    return curveStartParam(db_, e, &curves_);
}
std::optional<double> HeadlessHost::endParam(const Entity& e) {
    return curveEndParam(db_, e, &curves_);
}
std::optional<Point3> HeadlessHost::pointAtParam(const Entity& e, double param) {
    return curvePointAtParam(db_, e, param, &curves_);
}
std::optional<double> HeadlessHost::paramAtPoint(const Entity& e, const Point3& p) {
    return curveParamAtPoint(db_, e, p, &curves_);
}
std::optional<double> HeadlessHost::distAtParam(const Entity& e, double param) {
    return curveDistAtParam(db_, e, param, &curves_);
}
std::optional<double> HeadlessHost::paramAtDist(const Entity& e, double dist) {
    return curveParamAtDist(db_, e, dist, &curves_);
}
std::optional<Vec3> HeadlessHost::firstDerivative(const Entity& e, double param) {
    return curveFirstDerivative(db_, e, param, &curves_);
}
std::optional<Point3> HeadlessHost::closestPointTo(const Entity& e, const Point3& p, bool extend) {
    return curveClosestPoint(db_, e, p, extend, &curves_);
}
std::optional<Point3> HeadlessHost::closestPointInPlane(const Entity& e, const Point3& p,
                                                        const Vec3& normal, bool extend) {
    return curveClosestPointInPlane(db_, e, p, normal, extend, &curves_);
}
std::vector<std::optional<Point3>> HeadlessHost::pointsAtParams(const Entity& e,
                                                                const std::vector<double>& params) {
    return curvePointsAtParams(db_, e, params, &curves_);
}
std::vector<std::optional<double>> HeadlessHost::distsAtParams(const Entity& e,
                                                               const std::vector<double>& params) {
    return curveDistsAtParams(db_, e, params, &curves_);
}
std::vector<std::optional<Vec3>> HeadlessHost::firstDerivatives(const Entity& e,
                                                                const std::vector<double>& params) {
    return curveFirstDerivatives(db_, e, params, &curves_);
}
std::vector<std::optional<double>> HeadlessHost::paramsAtPoints(const Entity& e,
                                                                const std::vector<Point3>& points) {
    return curveParamsAtPoints(db_, e, points, &curves_);
}
std::vector<std::optional<Point3>> HeadlessHost::closestPointsTo(const Entity& e,
                                                                 const std::vector<Point3>& points,
                                                                 bool extend) {
    return curveClosestPoints(db_, e, points, extend, &curves_);
}
std::vector<std::optional<Point3>> HeadlessHost::closestPointsInPlane(
    const Entity& e, const std::vector<Point3>& points, const std::vector<Vec3>& normals,
    bool extend) {
    return curveClosestPointsInPlane(db_, e, points, normals, extend, &curves_);
}
std::vector<std::unique_ptr<Entity>> HeadlessHost::offsetCurves(const Entity& e, double distance) {
    return curveOffset(db_, e, distance);
}
std::vector<Point3> HeadlessHost::intersectWith(const Entity& a, const Entity& b, Extend extend) {
    return curveIntersections(db_, a, b, extend, &curves_);
}
std::optional<Extents> HeadlessHost::extents(const Entity& e) {
    return entityExtents(db_, e, &textMetrics());
}
bool HeadlessHost::transformBy(Entity& e, const Matrix& m) {
    curves_.forget(e.handle);
    bool moved = transformEntity(db_, e, m);
    db_.touch(e.handle);
    return moved;
}

}  // namespace wendu::host
