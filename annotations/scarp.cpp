#include "annotations/scarp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"

namespace wendu {

namespace {

constexpr double kAcrossTolerance = 0.01;  // a bottom point this near the perpendicular counts
// A stretch whose ends both lie (nearly) on the bottom edge gets a step of (nearly) nothing
// while it may be wide in between: its ticks would be counted in millions. Its step is then
// raised so that the stretch holds at most this many ticks; ordinary stretches hold a few.
constexpr double kMostTicksPerStretch = 2000;
constexpr char kGuardText[] = "\nThe slope is too long for its width: the ticks stop here.";

std::unique_ptr<ScarpMemory>& memorySlot() {
    static std::unique_ptr<ScarpMemory> memory;
    return memory;
}

bool finitePoint(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The walk's state between passes: where it stands on the current stretch.
class Walker {
  public:
    Walker(ScarpRecord& record, const Entity& top, const Entity& bottom, std::size_t batch)
        : batch_(std::max<std::size_t>(1, batch)),
          r_(record),
          st_(record.stations.values()),
          top_(top),
          bottom_(bottom),
          host_(currentHost()) {}

    ScarpWalk run(std::size_t mostTicks) {
        ScarpWalk walk;
        if (st_.size() < 2) return walk;
        const std::optional<double> first = host_.distAtParam(top_, st_.front());
        const std::optional<double> end = host_.distAtParam(top_, st_.back());
        if (!first || !end || !std::isfinite(*first) || !std::isfinite(*end) || *end < *first)
            return walk;
        const std::size_t last = st_.size() - 1;
        s_ = *first;
        sEnd_ = *end;
        walk.bound = st_.size() + mostTicks;
        while (true) {
            if (walk.passes >= walk.bound) {
                drawPending();
                PromptText(kGuardText);
                walk.guardStopped = true;
                break;
            }
            ++walk.passes;
            // The step: kept while the walk is inside the current stretch; otherwise the
            // walk passes on to the next station and measures the stretch that starts there.
            // The parameter at the walk's distance, asked once: the tick below stands there
            // unless the walk moved on to another stretch.
            std::optional<double> at;
            if (r_.stretchIndex != last) {
                at = host_.paramAtDist(top_, s_);
                const double q = st_[r_.stretchIndex + 1];
                const bool keep = !passOn_ && at && q > *at && r_.step > 0;
                if (!keep) {
                    if (r_.step > 0) ++r_.stretchIndex;
                    passOn_ = false;
                    if (!startStretch()) break;
                    at = host_.paramAtDist(top_, s_);
                }
            } else {
                at = host_.paramAtDist(top_, s_);
            }
            tickAt(s_, at);
            // Forward along the stretch: counted from its start so that no error gathers.
            const double next = base_ + static_cast<double>(++count_) * r_.step;
            if (next > s_) {
                s_ = next;
                if (s_ > sEnd_) break;
            } else {
                passOn_ = true;  // the step no longer moves the walk: on to the next station
            }
        }
        drawPending();
        return walk;
    }

  private:
    // Measures the stretch at the stretch index. A stretch without a step that moves the
    // walk forward is passed over. False when the walk has reached the last station.
    bool startStretch() {
        const std::size_t last = st_.size() - 1;
        for (; r_.stretchIndex < last; ++r_.stretchIndex) {
            const std::size_t a = r_.stretchIndex, b = a + 1;
            const StationFacts fa = facts(a);
            const std::optional<double> sa = fa.distance;
            if (!sa || !std::isfinite(*sa) || (placed_ && *sa < walked_)) continue;
            const StationFacts fb = facts(b);
            double step = (fa.bottom + fb.bottom) * 0.25;
            if (const std::optional<double> sb = fb.distance;
                step > 0 && sb && std::isfinite(*sb) && *sb > *sa)
                step = std::max(step, (*sb - *sa) / kMostTicksPerStretch);
            r_.step = step;
            if (!std::isfinite(step) || !(step > 0) || !(*sa + step > *sa)) continue;
            s_ = base_ = *sa;
            count_ = 0;
            return true;
        }
        return false;
    }

    // What the walk asks about a station, asked of the host for a batch of stations from the
    // first one asked on: the walk asks about the stations in order.
    struct StationFacts {
        std::optional<double> distance;  // along the top edge
        // Of the top edge's point from the bottom edge (not extended); -1 where there is none.
        double bottom = -1;
    };
    StationFacts facts(std::size_t index) {
        if (index < factsFrom_ || index >= factsFrom_ + facts_.size()) {
            factsFrom_ = index;
            const std::size_t count = std::min(batch_, st_.size() - index);
            const std::vector<double> params(
                st_.begin() + static_cast<std::ptrdiff_t>(index),
                st_.begin() + static_cast<std::ptrdiff_t>(index + count));
            const std::vector<std::optional<double>> distances = host_.distsAtParams(top_, params);
            const std::vector<std::optional<Point3>> points = host_.pointsAtParams(top_, params);
            std::vector<Point3> present;
            for (const std::optional<Point3>& p : points)
                if (p) present.push_back(*p);
            const std::vector<double> bottoms = r_.bottom.distances(present, false);
            facts_.assign(count, StationFacts{});
            std::size_t k = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (i < distances.size()) facts_[i].distance = distances[i];
                if (i < points.size() && points[i] && k < bottoms.size())
                    facts_[i].bottom = bottoms[k++];
            }
        }
        return facts_[index - factsFrom_];
    }

    // The tick at distance `s` along the top edge, whose parameter there is `param`: held
    // until a batch of them is drawn.
    void tickAt(double s, const std::optional<double>& param) {
        // A tick never stands at or behind one already placed.
        if (s <= walked_ && placed_) return;
        walked_ = s;
        placed_ = true;
        if (!param) return;
        pending_.push_back(*param);
        if (pending_.size() >= batch_) drawPending();
    }

    // Draws the ticks held, in order: their points and directions on the top edge and their
    // feet on the bottom edge asked of the host for all of them at once.
    void drawPending() {
        if (pending_.empty()) return;
        const std::vector<std::optional<Point3>> points = host_.pointsAtParams(top_, pending_);
        const std::vector<std::optional<Vec3>> directions = host_.firstDerivatives(top_, pending_);
        pending_.clear();
        std::vector<Point3> tops;
        std::vector<Vec3> normals;
        for (std::size_t i = 0; i < points.size() && i < directions.size(); ++i) {
            const std::optional<Point3>& t = points[i];
            const std::optional<Vec3>& d = directions[i];
            if (!t || !d || !finitePoint(*t)) continue;
            // Nor at the point of the one before (a stretch of no length).
            if (hasLastPoint_ && lastPoint_.x == t->x && lastPoint_.y == t->y &&
                lastPoint_.z == t->z)
                continue;
            lastPoint_ = *t;
            hasLastPoint_ = true;
            tops.push_back(*t);
            normals.push_back(Vec3{-d->y, d->x, d->z});
        }
        const std::vector<std::optional<Point3>> feet =
            host_.closestPointsInPlane(bottom_, tops, normals, false);
        for (std::size_t i = 0; i < tops.size() && i < feet.size(); ++i)
            drawTick(tops[i], normals[i], feet[i]);
    }

    // The tick from the top edge's point `t` towards its foot `b` on the bottom edge, found
    // along the normal `n`.
    void drawTick(const Point3& t, const Vec3& n, const std::optional<Point3>& b) {
        if (!b || !finitePoint(*b)) return;
        const Point3 along{t.x + n.x, t.y + n.y, t.z + n.z};
        if (!(geometry::distanceToLine(*b, t, along) < kAcrossTolerance)) return;
        const double f = r_.nextIsLong ? r_.longFactor : r_.shortFactor;
        r_.nextIsLong = !r_.nextIsLong;
        const Point3 end{t.x + f * (b->x - t.x), t.y + f * (b->y - t.y), t.z + f * (b->z - t.z)};
        // A tick of no length (a zero factor, the edges meeting here) is not drawn.
        const double length = std::hypot(end.x - t.x, end.y - t.y, end.z - t.z);
        const double scale = std::max({1.0, std::fabs(t.x), std::fabs(t.y), std::fabs(t.z)});
        if (!finitePoint(end) || !(length > 1e-12 * scale)) return;
        if (const ObjectId id = CreateLine(t, end)) r_.tickIds.push_back(id);
    }

    const std::size_t batch_;
    ScarpRecord& r_;
    const std::vector<double>& st_;
    const Entity& top_;
    const Entity& bottom_;
    Host& host_;
    double s_ = 0, sEnd_ = 0;
    double base_ = 0;        // distance of the current stretch's first station
    std::size_t count_ = 0;  // steps taken on the current stretch
    double walked_ = 0;      // where the last tick was placed
    bool placed_ = false;
    Point3 lastPoint_;  // the top-edge point of the last tick placed
    bool hasLastPoint_ = false;
    bool passOn_ = false;
    std::size_t factsFrom_ = 0;  // the station of facts_[0]
    std::vector<StationFacts> facts_;
    std::vector<double> pending_;  // parameters of the ticks not drawn yet
};

}  // namespace

ScarpMemory& RememberedScarpMemory() {
    std::unique_ptr<ScarpMemory>& memory = memorySlot();
    if (!memory) memory = std::make_unique<ScarpMemory>();
    return *memory;
}

void ForgetScarpMemory() {
    memorySlot().reset();
}

bool BuildScarpStations(ScarpRecord& record) {
    record.stations.clear();
    const UI_DoubleArray own = record.top.parameters(record.top.vertexPoints());
    const UI_DoubleArray across = record.top.parameters(record.bottom.vertexPoints());
    own.overlap(across, record.stations);

    Host& host = currentHost();
    Opened<Entity> top = host.open<Entity>(record.top.curve());
    Opened<Entity> bottom = host.open<Entity>(record.bottom.curve());
    if (top && bottom) {
        const std::vector<Point3> crossings = host.intersectWith(*top, *bottom, Extend::None);
        if (!crossings.empty()) {
            const UI_DoubleArray crossingParams = record.top.parameters(crossings);
            own.overlap(crossingParams, record.stations);
            // The merge keeps a lone value of the second list out; a single crossing is a
            // station all the same.
            if (own.count() >= 2 && crossingParams.count() == 1)
                record.stations.add(*crossingParams.at(0));
        }
    }
    record.stations.sortWithoutDuplicates();
    return record.stations.count() >= 2;
}

ScarpWalk WalkScarp(ScarpRecord& record, std::size_t mostTicks, std::size_t batch) {
    Host& host = currentHost();
    Opened<Entity> top = host.open<Entity>(record.top.curve());
    Opened<Entity> bottom = host.open<Entity>(record.bottom.curve());
    if (!top || !bottom) return {};
    Walker walker(record, *top, *bottom, batch);
    return walker.run(mostTicks);
}

ObjectId GroupScarpTicks(const ScarpRecord& record) {
    if (record.tickIds.empty()) return 0;
    Opened<Group> group = CreateGroup("*");
    if (!group) return 0;
    const ObjectId id = group.id();
    group.close();
    for (ObjectId tick : record.tickIds) currentHost().addToGroup(id, tick);
    return id;
}

}  // namespace wendu
