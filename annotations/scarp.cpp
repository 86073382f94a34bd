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
    Walker(ScarpRecord& record, const Entity& top, const Entity& bottom)
        : r_(record),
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
        return walk;
    }

  private:
    // Measures the stretch at the stretch index. A stretch without a step that moves the
    // walk forward is passed over. False when the walk has reached the last station.
    bool startStretch() {
        const std::size_t last = st_.size() - 1;
        for (; r_.stretchIndex < last; ++r_.stretchIndex) {
            const std::size_t a = r_.stretchIndex, b = a + 1;
            const std::optional<double> sa = facts(a).distance();
            if (!sa || !std::isfinite(*sa) || (placed_ && *sa < walked_)) continue;
            double step = (facts(a).bottom() + facts(b).bottom()) * 0.25;
            if (const std::optional<double> sb = facts(b).distance();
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

    // What the walk asks about a station, each asked of the host once: a stretch's end
    // station is the next stretch's start.
    class StationFacts {
      public:
        StationFacts(Walker& w, std::size_t index) : w_(w), param_(w.st_[index]) {}
        // Distance along the top edge.
        const std::optional<double>& distance() {
            if (!distance_) distance_ = w_.host_.distAtParam(w_.top_, param_);
            return *distance_;
        }
        // Distance of the top edge's point from the bottom edge (not extended); -1 where
        // there is none.
        double bottom() {
            if (!bottom_) {
                const std::optional<Point3> p = w_.host_.pointAtParam(w_.top_, param_);
                bottom_ = p ? w_.r_.bottom.distance(*p, false) : -1;
            }
            return *bottom_;
        }

      private:
        Walker& w_;
        double param_;
        std::optional<std::optional<double>> distance_;
        std::optional<double> bottom_;
    };

    // The facts of the station at `index`; only the last two stations asked are kept.
    StationFacts& facts(std::size_t index) {
        for (Kept& k : kept_)
            if (k.facts && k.index == index) return *k.facts;
        Kept& older = kept_[0].index < kept_[1].index ? kept_[0] : kept_[1];
        older.index = index;
        older.facts.emplace(*this, index);
        return *older.facts;
    }

    // The tick at distance `s` along the top edge, whose parameter there is `param`.
    void tickAt(double s, const std::optional<double>& param) {
        // A tick never stands at or behind one already placed.
        if (s <= walked_ && placed_) return;
        walked_ = s;
        placed_ = true;
        if (!param) return;
        const std::optional<Point3> t = host_.pointAtParam(top_, *param);
        const std::optional<Vec3> d = host_.firstDerivative(top_, *param);
        if (!t || !d || !finitePoint(*t)) return;
        // Nor at the point of the one before (a stretch of no length).
        if (hasLastPoint_ && lastPoint_.x == t->x && lastPoint_.y == t->y && lastPoint_.z == t->z)
            return;
        lastPoint_ = *t;
        hasLastPoint_ = true;
        const Vec3 n{-d->y, d->x, d->z};
        const std::optional<Point3> b = host_.closestPointInPlane(bottom_, *t, n, false);
        if (!b || !finitePoint(*b)) return;
        const Point3 along{t->x + n.x, t->y + n.y, t->z + n.z};
        if (!(geometry::distanceToLine(*b, *t, along) < kAcrossTolerance)) return;
        const double f = r_.nextIsLong ? r_.longFactor : r_.shortFactor;
        r_.nextIsLong = !r_.nextIsLong;
        const Point3 end{t->x + f * (b->x - t->x), t->y + f * (b->y - t->y),
                         t->z + f * (b->z - t->z)};
        // A tick of no length (a zero factor, the edges meeting here) is not drawn.
        const double length = std::hypot(end.x - t->x, end.y - t->y, end.z - t->z);
        const double scale = std::max({1.0, std::fabs(t->x), std::fabs(t->y), std::fabs(t->z)});
        if (!finitePoint(end) || !(length > 1e-12 * scale)) return;
        if (const ObjectId id = CreateLine(*t, end)) r_.tickIds.push_back(id);
    }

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
    struct Kept {
        std::size_t index = 0;
        std::optional<StationFacts> facts;
    };
    Kept kept_[2];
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

ScarpWalk WalkScarp(ScarpRecord& record, std::size_t mostTicks) {
    Host& host = currentHost();
    Opened<Entity> top = host.open<Entity>(record.top.curve());
    Opened<Entity> bottom = host.open<Entity>(record.bottom.curve());
    if (!top || !bottom) return {};
    Walker walker(record, *top, *bottom);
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
