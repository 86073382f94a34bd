// Curve queries of the headless host. Placeholder answers until the curve geometry lands:
// nothing is a curve yet.
#include "host/headless_host.h"

namespace wendu::host {

// The entity is not read, so the answer is the same for every kind and agrees with the empty
// results below.
bool HeadlessHost::isCurve(const Entity&) {
    return false;
}
// Empty rather than 0, which a caller could take for a real parameter.
std::optional<double> HeadlessHost::startParam(const Entity&) {
    return std::nullopt;
}
std::optional<double> HeadlessHost::endParam(const Entity&) {
    return std::nullopt;
}
std::optional<Point3> HeadlessHost::pointAtParam(const Entity&, double) {
    return std::nullopt;
}
std::optional<double> HeadlessHost::paramAtPoint(const Entity&, const Point3&) {
    return std::nullopt;
}
std::optional<double> HeadlessHost::distAtParam(const Entity&, double) {
    return std::nullopt;
}
std::optional<double> HeadlessHost::paramAtDist(const Entity&, double) {
    return std::nullopt;
}
std::optional<Vec3> HeadlessHost::firstDerivative(const Entity&, double) {
    return std::nullopt;
}
std::optional<Point3> HeadlessHost::closestPointTo(const Entity&, const Point3&, bool) {
    return std::nullopt;
}
std::optional<Point3> HeadlessHost::closestPointInPlane(const Entity&, const Point3&, const Vec3&,
                                                        bool) {
    return std::nullopt;
}
std::vector<std::unique_ptr<Entity>> HeadlessHost::offsetCurves(const Entity&, double) {
    return {};
}
// An empty list gives no reason: a caller cannot tell it from two entities that do not meet.
std::vector<Point3> HeadlessHost::intersectWith(const Entity&, const Entity&, Extend) {
    return {};
}
// No box for any entity, whatever its kind; an empty optional cannot be mistaken for a box at the
// origin.
std::optional<Extents> HeadlessHost::extents(const Entity&) {
    return std::nullopt;
}
// The entity is left untouched when this returns false, though it comes by non-const reference.
bool HeadlessHost::transformBy(Entity&, const Matrix&) {
    return false;
}

}  // namespace wendu::host
