// The spatial index answers exactly what a scan over every entity of model space answers,
// while the drawing grows, changes and shrinks under it: picks, window and crossing
// selections, box queries, and block definitions changed under their references.
#include "host/index/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/database/database.h"
#include "host/database/ocs.h"
#include "host/geometry/entity_outline.h"

namespace wendu::host {
namespace {

// What the index must agree with: every entity of model space looked at in drawing order.
struct LinearScan {
    const Database& db;

    std::vector<Handle> model() const {
        auto* space = db.getAs<BlockRecord>(db.modelSpace());
        return {space->entities.begin(), space->entities.end()};
    }
    SpatialIndex::Hit nearest(const Vec3& p, double radius) const {
        SpatialIndex::Hit best;
        best.distance = radius;
        Handle found = 0;
        for (Handle h : model()) {
            double d = distanceToOutline(entityOutline(db, *db.getAs<Entity>(h)), p);
            if (d <= best.distance) best.distance = d, found = h;
        }
        best.handle = found;
        return best;
    }
    std::vector<Handle> select(const Box& w, bool crossing) const {
        std::vector<Handle> out;
        for (Handle h : model()) {
            auto outline = entityOutline(db, *db.getAs<Entity>(h));
            if (crossing ? outlineCrosses(outline, w) : outlineInside(outline, w)) out.push_back(h);
        }
        return out;
    }
    std::vector<Handle> query(const Box& w) const {
        std::vector<Handle> out;
        for (Handle h : model()) {
            Box b = outlineBox(entityOutline(db, *db.getAs<Entity>(h)));
            if (!b.empty && b.min.x <= w.max.x && b.max.x >= w.min.x && b.min.y <= w.max.y &&
                b.max.y >= w.min.y)
                out.push_back(h);
        }
        return out;
    }
};

Box box(double x0, double y0, double x1, double y1) {
    Box b;
    b.add({x0, y0, 0});
    b.add({x1, y1, 0});
    return b;
}

// A random drawing on a square of side 100 with nested blocks, changed at random.
class RandomDrawing {
  public:
    explicit RandomDrawing(unsigned seed) : random_(seed), db_(Database::makeNew()) {
        Handle inner = db_.addBlock("Inner", {1, 1, 0});
        auto l = std::make_unique<Line>();
        l->start = {0, 0, 0}, l->end = {3, 2, 0};
        db_.appendEntity(inner, std::move(l));
        Handle outer = db_.addBlock("Outer");
        auto ref = std::make_unique<Insert>();
        ref->block = "INNER";  // names are the same name whatever their case
        ref->position = {2, 0, 0};
        db_.appendEntity(outer, std::move(ref));
        auto c = std::make_unique<Circle>();
        c->center = {0, 0, 0}, c->radius = 1;
        db_.appendEntity(outer, std::move(c));
    }

    Database& db() { return db_; }
    double coordinate() { return std::uniform_real_distribution<double>(0, 100)(random_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // A random entity at the end of model space, under `wanted` when that handle is free.
    Handle addOne(Handle wanted = 0) {
        auto append = [&](std::unique_ptr<Entity> e) {
            e->handle = wanted;
            return db_.appendToModelSpace(std::move(e));
        };
        double x = coordinate(), y = coordinate();
        switch (below(7)) {
            case 0: {
                auto l = std::make_unique<Line>();
                l->start = {x, y, 0}, l->end = {x + below(9) - 4, y + below(9) - 4, 0};
                return append(std::move(l));
            }
            case 1: {
                auto c = std::make_unique<Circle>();
                c->center = {x, y, 0}, c->radius = 0.5 + below(4);
                return append(std::move(c));
            }
            case 2: {
                auto a = std::make_unique<Arc>();
                a->center = {x, y, 0}, a->radius = 1 + below(3);
                a->startAngle = below(360), a->endAngle = below(360);
                return append(std::move(a));
            }
            case 3: {
                auto p = std::make_unique<LwPolyline>();
                for (int i = 0; i < 2 + below(4); ++i)
                    p->vertices.push_back(
                        {x + i * 2.0, y + below(5) - 2.0, 0, 0, (below(3) - 1) * 0.5});
                p->closed = below(2) == 0;
                return append(std::move(p));
            }
            case 4: {
                auto pt = std::make_unique<PointEntity>();
                pt->position = {x, y, 0};
                return append(std::move(pt));
            }
            case 5: {
                auto p = std::make_unique<Polyline>();
                Handle h = append(std::move(p));
                for (int i = 0; i < 2 + below(3); ++i) {
                    auto v = std::make_unique<Vertex>();
                    v->position = {x + i * 1.5, y + below(3), 0};
                    db_.appendVertex(h, std::move(v));
                }
                return h;
            }
            default: {
                auto ref = std::make_unique<Insert>();
                ref->block = below(2) ? "Inner" : "Outer";
                ref->position = {x, y, 0};
                ref->rotation = below(360);
                ref->scale = {0.5 + below(3), 0.5 + below(3), 1};
                return append(std::move(ref));
            }
        }
    }

    Handle anyEntity() {
        auto* space = db_.getAs<BlockRecord>(db_.modelSpace());
        if (space->entities.empty()) return 0;
        return space
            ->entities[static_cast<std::size_t>(below(static_cast<int>(space->entities.size())))];
    }

    // Moves an entity by editing it in place, as a command does through the host.
    void move(Handle h) {
        Object* o = db_.get(h);
        double dx = below(21) - 10, dy = below(21) - 10;
        switch (o->kind) {
            case Kind::Line: {
                auto* l = static_cast<Line*>(o);
                l->start.x += dx, l->end.y += dy;
                break;
            }
            case Kind::Circle:
                static_cast<Circle*>(o)->center.x += dx;
                static_cast<Circle*>(o)->radius += 1;
                break;
            case Kind::Arc:
                static_cast<Arc*>(o)->endAngle += 90;
                break;
            case Kind::LwPolyline:
                static_cast<LwPolyline*>(o)->vertices.push_back({dx + 50, dy + 50, 0, 0, 0});
                break;
            case Kind::Point:
                static_cast<PointEntity*>(o)->position = {dx + 50, dy + 50, 0};
                break;
            case Kind::Polyline: {
                // A vertex edited on its own: its polyline moves with it.
                auto* p = static_cast<Polyline*>(o);
                if (p->vertices.empty()) return;
                auto* v = db_.getAs<Vertex>(p->vertices.front());
                v->position.x += dx;
                db_.touch(v->handle);
                return;
            }
            case Kind::Insert:
                static_cast<Insert*>(o)->position.y += dy;
                break;
            default:
                break;
        }
        db_.touch(h);
    }

    // Changes a block definition: its base point, or a new entity in it.
    void changeBlock() {
        BlockRecord* inner = db_.block("Inner");
        if (below(2)) {
            inner->base.x += below(5) - 2;
            db_.touch(inner->handle);
        } else {
            auto l = std::make_unique<Line>();
            l->start = {0, 0, 0}, l->end = {below(7) - 3.0, below(7) - 3.0, 0};
            db_.appendEntity(inner->handle, std::move(l));
        }
    }

  private:
    std::mt19937 random_;
    Database db_;
};

void expectSameAnswers(RandomDrawing& drawing, SpatialIndex& index, const std::string& when) {
    LinearScan scan{drawing.db()};
    for (int q = 0; q < 12; ++q) {
        Vec3 p{drawing.coordinate(), drawing.coordinate(), 0};
        double radius = 0.25 + drawing.below(8) * 0.5;
        auto want = scan.nearest(p, radius);
        auto got = index.nearest(p, radius);
        ASSERT_EQ(got.handle, want.handle) << when << ": pick at " << p.x << "," << p.y;
        double x = drawing.coordinate(), y = drawing.coordinate();
        Box w = box(x, y, x + drawing.below(40), y - drawing.below(40));
        ASSERT_EQ(index.select(w, false), scan.select(w, false)) << when;
        ASSERT_EQ(index.select(w, true), scan.select(w, true)) << when;
        ASSERT_EQ(index.query(w), scan.query(w)) << when;
    }
}

TEST(SpatialIndex, AnswersAsAScanWhileTheDrawingChanges) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        RandomDrawing drawing(seed);
        for (int i = 0; i < 150; ++i) drawing.addOne();
        SpatialIndex index(drawing.db());
        expectSameAnswers(drawing, index, "built");
        for (int step = 0; step < 200; ++step) {
            switch (drawing.below(6)) {
                case 0:
                case 1:
                    drawing.addOne();
                    break;
                case 2:
                    if (Handle h = drawing.anyEntity()) drawing.db().erase(h);
                    break;
                case 3:
                case 4:
                    if (Handle h = drawing.anyEntity()) drawing.move(h);
                    break;
                default:
                    drawing.changeBlock();
            }
            if (step % 10 == 9)
                expectSameAnswers(drawing, index,
                                  "seed " + std::to_string(seed) + " step " + std::to_string(step));
        }
    }
}

TEST(SpatialIndex, ALargeDrawingBuiltOnAllCoresAnswersAsAScan) {
    // Past the size where the boxes are worked out on several threads.
    RandomDrawing drawing(9);
    for (int i = 0; i < 30000; ++i) drawing.addOne();
    SpatialIndex index(drawing.db());
    expectSameAnswers(drawing, index, "large");
}

TEST(SpatialIndex, PicksTheLaterOfEquallyNearAndLeavesOutWhatIsRefused) {
    Database db = Database::makeNew();
    auto line = [&](double y, const char* layer) {
        auto l = std::make_unique<Line>();
        l->start = {0, y, 0}, l->end = {10, y, 0};
        l->layer = layer;
        return db.appendToModelSpace(std::move(l));
    };
    Handle first = line(0, "0"), second = line(0, "0"), hidden = line(0.1, "Hidden");
    SpatialIndex index(db);
    auto notHidden = [](const Entity& e) { return e.layer != "Hidden"; };
    EXPECT_EQ(index.nearest({5, 0.2, 0}, 0.5).handle, hidden);
    EXPECT_EQ(index.nearest({5, 0.2, 0}, 0.5, notHidden).handle, second);
    EXPECT_EQ(index.nearest({5, 0.6, 0}, 0.5).handle, hidden) << "0.5 from the hidden line";
    EXPECT_EQ(index.nearest({5, 0.7, 0}, 0.5).handle, 0u) << "out of the pick box";
    auto all = index.within({5, 0.02, 0}, 1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].handle, second) << "equally near: the later first";
    EXPECT_EQ(all[1].handle, first);
    EXPECT_EQ(all[2].handle, hidden);
    db.erase(second);
    EXPECT_EQ(index.nearest({5, 0, 0}, 0.5, notHidden).handle, first);
    EXPECT_FALSE(index.bounds(second).has_value());
    EXPECT_EQ(index.size(), 2u);
}

TEST(SpatialIndex, EntitiesWithoutAnOutlineAreNeverFound) {
    Database db = Database::makeNew();
    auto empty = std::make_unique<LwPolyline>();  // no vertices: nothing to pick
    Handle nothing = db.appendToModelSpace(std::move(empty));
    SpatialIndex index(db);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_TRUE(index.select(box(-1e9, -1e9, 1e9, 1e9), true).empty());
    // Given vertices later, it is found.
    auto* p = db.getAs<LwPolyline>(nothing);
    p->vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    db.touch(nothing);
    EXPECT_EQ(index.nearest({0.5, 0, 0}, 0.1).handle, nothing);
}

// Every answer of the index against the scan: besides the picks and selections, each entity's
// box, the extents, the size, the insertion points found outside their boxes, the as-is
// answers after update(), and nothing for entities gone.
void expectEveryAnswer(RandomDrawing& drawing, SpatialIndex& index, const std::vector<Handle>& gone,
                       const std::string& when) {
    expectSameAnswers(drawing, index, when);
    const Database& db = drawing.db();
    LinearScan scan{db};
    Box all;
    std::size_t boxed = 0;
    std::vector<Handle> anchored;
    for (Handle h : scan.model()) {
        const Entity& e = *db.getAs<Entity>(h);
        const Box b = outlineBox(entityOutline(db, e));
        const auto got = index.bounds(h);
        ASSERT_EQ(got.has_value(), !b.empty) << when << ": box of " << h;
        if (got) {
            EXPECT_EQ(got->min.x, b.min.x) << when << ": box of " << h;
            EXPECT_EQ(got->min.y, b.min.y) << when << ": box of " << h;
            EXPECT_EQ(got->max.x, b.max.x) << when << ": box of " << h;
            EXPECT_EQ(got->max.y, b.max.y) << when << ": box of " << h;
            all.add({b.min.x, b.min.y, 0});
            all.add({b.max.x, b.max.y, 0});
            ++boxed;
        }
        if (e.kind == Kind::Insert) {
            const auto& insert = static_cast<const Insert&>(e);
            const Vec3 at = ocsToWcs(insert.position, insert.normal);
            if (b.empty || at.x < b.min.x || at.x > b.max.x || at.y < b.min.y || at.y > b.max.y)
                anchored.push_back(h);
        }
    }
    for (Handle h : gone) {
        if (db.get(h)) continue;  // put back
        EXPECT_FALSE(index.bounds(h).has_value()) << when << ": erased " << h;
    }
    EXPECT_EQ(index.size(), boxed) << when;
    const Box extents = index.extents();
    ASSERT_EQ(extents.empty, all.empty) << when;
    if (!all.empty) {
        EXPECT_EQ(extents.min.x, all.min.x) << when;
        EXPECT_EQ(extents.min.y, all.min.y) << when;
        EXPECT_EQ(extents.max.x, all.max.x) << when;
        EXPECT_EQ(extents.max.y, all.max.y) << when;
    }
    EXPECT_EQ(index.anchoredIn(box(-1e9, -1e9, 1e9, 1e9)), anchored) << when;
    // Read as they stand once brought up to date, as the plot's threads read them.
    index.update();
    const Box w = box(20, 20, 70, 60);
    EXPECT_EQ(index.queryAsIs(w), scan.query(w)) << when;
    for (Handle h : scan.model()) {
        const auto asIs = index.boundsAsIs(h);
        const auto now = index.bounds(h);
        ASSERT_EQ(asIs.has_value(), now.has_value()) << when;
        if (asIs) {
            EXPECT_EQ(asIs->min.x, now->min.x) << when;
        }
    }
}

// A drawing built, then appended to, changed, erased and appended again in interleaved
// orders, the index asked in between or not; with the handles a database gives out, and with
// handles far beyond them (a file numbers its objects as it likes).
TEST(SpatialIndex, AnswersAsAScanThroughInterleavedEdits) {
    struct Case {
        const char* name;
        // '?' every question; 'a' 25 appended (inserted into the tree one by one), 'A' 400
        // (the tree packed anew); 'e' 8 erased; 'm' 8 changed in place; 'b' a block changed;
        // 'p' 5 erased and put back under their own handles; 'P' the last appended erased and
        // put back after three others.
        const char* steps;
    };
    const Case cases[] = {
        {"appended after the build", "?a?A?"},
        {"appended, changed and erased before the first question", "aAem?"},
        {"appended and erased before a question", "?ae?Ae?"},
        {"put back before a question", "?ap?aP?"},
        {"every edit asked about", "?a?e?m?b?p?P?A?"},
        {"many edits, one question", "?aeAmbpPaemb?"},
        {"blocks changed under appended references", "?abAb?mb?"},
    };
    // How the entities are numbered: as the database gives handles out; every other one far
    // beyond all others; or every other one a little beyond the others, where the array by
    // handle reaches later as the drawing grows.
    enum class Numbering { Dense, Far, Near };
    for (Numbering numbering : {Numbering::Dense, Numbering::Far, Numbering::Near}) {
        for (const Case& c : cases) {
            RandomDrawing drawing(17);
            Handle far = Handle{1} << 40;
            auto handleFor = [&](int i) -> Handle {
                if (numbering == Numbering::Dense || i % 2) return 0;
                if (numbering == Numbering::Near) return 4500 + drawing.below(3000);
                far += 1000 + static_cast<Handle>(drawing.below(100000));
                return far;
            };
            int added = 0;
            for (; added < 150; ++added) drawing.addOne(handleFor(added));
            SpatialIndex index(drawing.db());
            std::vector<Handle> gone;
            Handle last = 0;
            auto eraseSome = [&](int n) {
                for (int i = 0; i < n; ++i)
                    if (Handle h = drawing.anyEntity()) drawing.db().erase(h), gone.push_back(h);
            };
            int step = 0;
            for (const char* s = c.steps; *s; ++s, ++step) {
                const std::string when = std::string(c.name) + ", numbering " +
                                         std::to_string(static_cast<int>(numbering)) + ", step " +
                                         std::to_string(step) + " '" + *s + "'";
                switch (*s) {
                    case '?':
                        expectEveryAnswer(drawing, index, gone, when);
                        break;
                    case 'a':
                    case 'A':
                        for (int i = 0; i < (*s == 'a' ? 25 : 400); ++i)
                            last = drawing.addOne(handleFor(added++));
                        break;
                    case 'e':
                        eraseSome(8);
                        break;
                    case 'm':
                        for (int i = 0; i < 8; ++i)
                            if (Handle h = drawing.anyEntity()) drawing.move(h);
                        break;
                    case 'b':
                        drawing.changeBlock();
                        break;
                    case 'p':
                        for (int i = 0; i < 5; ++i)
                            if (Handle h = drawing.anyEntity()) {
                                drawing.db().erase(h);
                                ASSERT_EQ(drawing.addOne(h), h) << when;
                            }
                        break;
                    case 'P':
                        if (!last || !drawing.db().get(last)) break;
                        drawing.db().erase(last);
                        for (int i = 0; i < 3; ++i) drawing.addOne(handleFor(added++));
                        ASSERT_EQ(drawing.addOne(last), last) << when;
                        break;
                }
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(SpatialIndex, SeveralThreadsReadTheTreeAsItStandsAfterUpdate) {
    // Built, then appended to and changed: update() takes it all in, and then threads reading
    // at once see what one thread sees.
    RandomDrawing drawing(5);
    for (int i = 0; i < 3000; ++i) drawing.addOne();
    SpatialIndex index(drawing.db());
    index.update();
    for (int i = 0; i < 2000; ++i) drawing.addOne();
    for (int i = 0; i < 300; ++i)
        if (Handle h = drawing.anyEntity()) drawing.move(h);
    index.update();
    LinearScan scan{drawing.db()};
    const std::vector<Handle> model = scan.model();
    std::vector<Box> windows;
    for (int i = 0; i < 8; ++i) {
        const double x = drawing.coordinate(), y = drawing.coordinate();
        windows.push_back(box(x, y, x + 15, y + 15));
    }
    std::vector<std::vector<Handle>> want;
    for (const Box& w : windows) want.push_back(scan.query(w));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < windows.size(); ++i)
                    if (index.queryAsIs(windows[i]) != want[i]) ++wrong[t];
                for (Handle h : model)
                    if (!index.boundsAsIs(h)) ++wrong[t];
            }
        });
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace wendu::host
