// The scarp walk between two long winding edges, checked tick by tick against the ticks this
// walk drew when it still held every station and asked the host more often: the faster walk
// must draw the very same ticks, whatever batches it asks the host about, and with a host that
// answers one question at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/scarp.h"
#include "host/database/database.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"

namespace wendu {
namespace {

// A road edge of `n` vertices `step` apart along x, winding, every third segment straight and
// the others arcs bulging either way (the shape of the scarp benchmark's edges).
std::unique_ptr<LwPolyline> windingEdge(int n, double x0, double step, double y0, double wobble) {
    auto p = std::make_unique<LwPolyline>();
    for (int i = 0; i < n; ++i) {
        LwVertex v;
        v.x = x0 + step * i;
        v.y = y0 + 6 * std::sin(v.x / 750) + wobble * std::sin(v.x / 60);
        v.bulge = i % 3 == 0 ? 0 : (i % 3 == 1 ? 0.02 : -0.015);
        p->vertices.push_back(v);
    }
    return p;
}

struct Drawn {
    std::size_t stations = 0;
    std::vector<Line> ticks;
};

// A host whose many questions at once are the single questions one after the other.
class OneAtATime : public host::HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;
    std::vector<std::optional<Point3>> pointsAtParams(const Entity& e,
                                                      const std::vector<double>& t) override {
        return Host::pointsAtParams(e, t);
    }
    std::vector<std::optional<double>> distsAtParams(const Entity& e,
                                                     const std::vector<double>& t) override {
        return Host::distsAtParams(e, t);
    }
    std::vector<std::optional<Vec3>> firstDerivatives(const Entity& e,
                                                      const std::vector<double>& t) override {
        return Host::firstDerivatives(e, t);
    }
    std::vector<std::optional<double>> paramsAtPoints(const Entity& e,
                                                      const std::vector<Point3>& p) override {
        return Host::paramsAtPoints(e, p);
    }
    std::vector<std::optional<Point3>> closestPointsTo(const Entity& e,
                                                       const std::vector<Point3>& p,
                                                       bool extend) override {
        return Host::closestPointsTo(e, p, extend);
    }
    std::vector<std::optional<Point3>> closestPointsInPlane(const Entity& e,
                                                            const std::vector<Point3>& p,
                                                            const std::vector<Vec3>& n,
                                                            bool extend) override {
        return Host::closestPointsInPlane(e, p, n, extend);
    }
};

Drawn walkBetweenWindingEdges(int n, std::size_t batch = kScarpBatch, bool oneAtATime = false) {
    host::Database db = host::Database::makeNew();
    const int m = n * 4 / 5;
    const double length = 3.0 * (n - 1);
    auto top = windingEdge(n, 0, 3.0, 10, 0.5);
    auto bottom = windingEdge(m, 0.05 * length, 0.9 * length / (m - 1), 5, 1.5);
    const LwVertex topPick = top->vertices[n / 2], bottomPick = bottom->vertices[m / 2];
    db.appendToModelSpace(std::move(top));
    db.appendToModelSpace(std::move(bottom));
    std::ostringstream script;
    script.precision(17);
    script << topPick.x << "," << topPick.y << "\n" << bottomPick.x << "," << bottomPick.y << "\n";
    host::ScriptSource source("known", script.str());
    std::ostringstream out;
    std::unique_ptr<host::HeadlessHost> h =
        oneAtATime ? std::make_unique<OneAtATime>(db, source, out, host::HostOptions{})
                   : std::make_unique<host::HeadlessHost>(db, source, out, host::HostOptions{});
    setHost(h.get());
    Drawn drawn;
    ScarpRecord record;
    record.longFactor = 1.0, record.shortFactor = 0.5;
    if (record.top.pick("top") && record.bottom.pick("bottom") && BuildScarpStations(record)) {
        WalkScarp(record, kMostScarpTicks, batch);
        drawn.stations = record.stations.count();
        for (ObjectId id : record.tickIds)
            if (auto* line = db.getAs<Line>(id)) drawn.ticks.push_back(*line);
    }
    setHost(nullptr);
    return drawn;
}

TEST(ScarpKnownCase, WindingEdgesGetTheTicksTheyAlwaysGot) {
    struct Tick {
        std::size_t index;
        Point3 start, end;
    };
    // Every 37th tick and the last, as drawn before the walk was made faster.
    const Tick expected[] = {
        {0, {59.668321772657663, 10.884217669958606}, {59.850000000000001, 6.7384683934678922}},
        {37, {100.34711126659086, 11.297647276535521}, {100.36125155806032, 9.2952198826461103}},
        {74, {144, 11.48266673679397}, {144.00677617099174, 7.1579368538598427}},
        {111, {191.56047583017775, 11.490347504354082}, {191.55899967057476, 8.9648422887595078}},
        {148, {242.29283215383424, 11.530490220884104}, {242.21426332288399, 5.7335999118358618}},
        {185, {296.99999999999994, 11.828434422187268}, {296.9374991969845, 8.8316173897467607}},
        {222, {353.57960191530481, 12.53485909152513}, {353.65909090909093, 7.1568711854604814}},
        {259, {400.8314475897613, 13.22103979524495}, {400.88508116165178, 10.930432036294516}},
        {296, {444, 13.797484790554151}, {443.87787720840311, 9.7142593841820144}},
        {333, {488.72700420392704, 14.117787309371014}, {488.73536730572528, 12.096717924947788}},
        {370, {532.65088664060534, 14.172005553048786}, {532.64623824451405, 9.692517105813085}},
        {407, {576.56130379248134, 14.07966488249572}, {576.55502493699305, 11.488010997987391}},
        {444, {629.93083579174572, 14.029954781184225}, {629.76964899250925, 8.1502039907194543}},
        {481, {683.99999999999989, 14.284713645349543}, {683.93459841702452, 11.312626543961356}},
        {518, {735.05370149737894, 14.829675091295353}, {735.27319749216292, 9.5240180657323812}},
        {555, {783, 15.419030908754944}, {783.02568016533701, 13.143625404086585}},
        {592, {828, 15.829935495078503}, {828.02477281590586, 11.7985600276306}},
        {629, {870.25637525186812, 15.975308642045752}, {870.30710612123198, 13.938206196409968}},
        {666, {917.29442427280776, 15.86076791998884}, {917.1986710430516, 11.238671588478407}},
        {703, {963, 15.587227054837497}, {962.98525041182461, 12.919928625103427}},
        {740, {1017, 15.38889718242933}, {1016.995200385277, 9.4100897592028367}},
        {777, {1072.9510145355548, 15.529635079969283}, {1072.9679053868995, 12.618236376121665}},
        {814, {1123.6070442503531, 15.945333579023121}, {1123.6415360501562, 10.801351693946904}},
        {823, {1136.4614444371232, 16.036412672061843}, {1136.4829467890336, 13.582615598532641}},
    };
    const Drawn d = walkBetweenWindingEdges(400);
    EXPECT_EQ(d.stations, 680u);
    ASSERT_EQ(d.ticks.size(), 824u);
    for (const Tick& t : expected) {
        SCOPED_TRACE(t.index);
        const Line& l = d.ticks[t.index];
        EXPECT_NEAR(l.start.x, t.start.x, 1e-9);
        EXPECT_NEAR(l.start.y, t.start.y, 1e-9);
        EXPECT_NEAR(l.end.x, t.end.x, 1e-9);
        EXPECT_NEAR(l.end.y, t.end.y, 1e-9);
    }
    // And the ticks in between: their lengths add up as before.
    double sum = 0;
    for (const Line& t : d.ticks) sum += std::hypot(t.end.x - t.start.x, t.end.y - t.start.y);
    EXPECT_NEAR(sum, 3064.3033585704384, 1e-7);
}

TEST(ScarpKnownCase, BatchesOfAnySizeDrawTheTicksOfOneQuestionAtATime) {
    // Edges long enough for the batches of the host's answers to go on several cores.
    const Drawn single = walkBetweenWindingEdges(3000, kScarpBatch, true);
    ASSERT_GT(single.ticks.size(), 6000u);
    for (std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, kScarpBatch}) {
        SCOPED_TRACE(batch);
        const Drawn d = walkBetweenWindingEdges(3000, batch);
        EXPECT_EQ(d.stations, single.stations);
        ASSERT_EQ(d.ticks.size(), single.ticks.size());
        for (std::size_t i = 0; i < d.ticks.size(); ++i) {
            ASSERT_EQ(d.ticks[i].start, single.ticks[i].start) << i;
            ASSERT_EQ(d.ticks[i].end, single.ticks[i].end) << i;
        }
    }
}

}  // namespace
}  // namespace wendu
