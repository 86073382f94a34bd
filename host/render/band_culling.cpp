#include "host/render/band_culling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "host/database/parallel.h"
#include "host/geometry/entity_outline.h"
#include "host/render/entity_reach.h"
#include "host/text/text_metrics.h"

namespace wendu::host::render {

namespace {

// Model space is measured in pieces of at least this many entities, one thread each.
constexpr std::size_t kEntitiesPerPiece = 2000;

// The box of the finite points of an outline (as the spatial index keeps it); none when
// there is none.
std::optional<Box> finiteBox(const std::vector<Chain>& outline) {
    bool nonFinite = false;
    Box b = finiteOutlineBox(outline, nonFinite);
    if (b.empty) return std::nullopt;
    return b;
}

void addFinite(Box& b, const Vec3& p) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) b.add({p.x, p.y, 0});
}

// The boxes of entities' outlines, as finiteBox(entityOutline(...)) gives them or larger, for
// one thread. A block reference's box is its block's box (measured once) placed as the
// reference places it, with its attributes: its contents' outlines are not made again for
// every reference.
class OutlineBoxes {
  public:
    explicit OutlineBoxes(const Database& db) : db_(db) {}

    std::optional<Box> of(const Entity& e, TextMetrics* metrics) {
        if (e.kind == Kind::Line) {
            const auto& l = static_cast<const Line&>(e);
            Box b;
            addFinite(b, l.start);
            addFinite(b, l.end);
            return b.empty ? std::nullopt : std::optional<Box>(b);
        }
        if (e.kind == Kind::Insert && static_cast<const Insert&>(e).normal == kNormalZ)
            if (auto b = insertBox(static_cast<const Insert&>(e), metrics)) return b;
        return finiteBox(entityOutline(db_, e, metrics));
    }

  private:
    // None when the reference is not placed this way (the whole outline is made then).
    std::optional<Box> insertBox(const Insert& ins, TextMetrics* metrics) {
        const BlockRecord* block = db_.block(ins.block);
        if (!block) return std::nullopt;
        auto [it, fresh] = blocks_.try_emplace(block);
        if (fresh) {
            // The outline of a reference to the block at the origin, unscaled and unturned:
            // the contents less the block's base point, as every reference starts from.
            Insert probe;
            probe.block = ins.block;
            probe.position = {0, 0, 0};
            it->second = finiteBox(entityOutline(db_, probe, metrics));
        }
        if (!it->second) return std::nullopt;
        const Box& inner = *it->second;
        double r = ins.rotation * kPi / 180, c = std::cos(r), s = std::sin(r);
        Box b;
        for (Vec3 corner : {inner.min, inner.max, Vec3{inner.min.x, inner.max.y, 0},
                            Vec3{inner.max.x, inner.min.y, 0}}) {
            double x = corner.x * ins.scale.x, y = corner.y * ins.scale.y;
            Vec3 p{x * c - y * s + ins.position.x, x * s + y * c + ins.position.y, 0};
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
            b.add(p);
        }
        for (Handle h : ins.attribs)  // invisible attributes are not drawn
            if (auto* a = db_.getAs<Attrib>(h); a && !(a->flags & 1))
                if (auto box = finiteBox(entityOutline(db_, *a, metrics))) {
                    b.add(box->min);
                    b.add(box->max);
                }
        return b;
    }

    static constexpr double kPi = 3.14159265358979323846;
    const Database& db_;
    std::unordered_map<const BlockRecord*, std::optional<Box>> blocks_;
};

}  // namespace

BandCulling::BandCulling(const Database& db, const Affine& view, double inkPx, int width,
                         int height, int rows, TextMetrics* metrics) {
    rows = std::max(rows, 1);
    bands_ = height > 0 ? (height + rows - 1) / rows : 0;
    const double pxPerUnit = std::sqrt(std::fabs(view.det()));
    const auto* space = db.getAs<BlockRecord>(db.modelSpace());
    if (!space || bands_ == 0) {
        reachPx_ = inkPx;
        return;
    }
    const auto& all = space->entities;
    std::vector<std::string> folders;
    if (metrics) folders = metrics->fontFolders();
    struct Found {
        double reach = 0;  // the widest of the piece, world units
        std::size_t everywhere = 0;
        std::string failure;  // what stopped the piece's thread
    };
    const unsigned pieces = workersFor(all.size(), kEntitiesPerPiece);
    pieces_.assign(pieces, std::vector<std::vector<const Entity*>>(bands_));
    std::vector<Found> found(pieces);
    auto sort = [&](std::size_t from, std::size_t to, unsigned k) {
        // A text metrics is not shared between threads: the calling thread uses the host's,
        // the others their own in the same fonts, made when a text is first met.
        std::unique_ptr<TextMetrics> own;
        TextMetrics* m = k == 0 ? metrics : nullptr;
        EntityReaches reaches(db, pxPerUnit);
        OutlineBoxes boxes(db);
        auto& buckets = pieces_[k];
        Found& piece = found[k];
        for (std::size_t i = from; i < to; ++i) {
            const auto* e = db.getAs<Entity>(all[i]);
            if (!e) continue;
            if (!m && !outlinedWithoutText(e->kind))
                m = (own = std::make_unique<TextMetrics>(folders)).get();
            std::optional<Box> box = boxes.of(*e, m);
            EntityReach r = reaches.of(*e, box);
            int first = 0, last = bands_ - 1;
            if (!r.everywhere) {
                // The box grown by the entity's reach, in device space, and by the ink.
                double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
                for (Pt corner : {Pt{box->min.x - r.reach, box->min.y - r.reach},
                                  Pt{box->max.x + r.reach, box->min.y - r.reach},
                                  Pt{box->min.x - r.reach, box->max.y + r.reach},
                                  Pt{box->max.x + r.reach, box->max.y + r.reach}}) {
                    Pt d = view.apply(corner);
                    x0 = std::min(x0, d.x), x1 = std::max(x1, d.x);
                    y0 = std::min(y0, d.y), y1 = std::max(y1, d.y);
                }
                x0 -= inkPx, y0 -= inkPx, x1 += inkPx, y1 += inkPx;
                if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) &&
                    std::isfinite(y1)) {
                    piece.reach = std::max(piece.reach, r.reach);
                    if (x1 < 0 || x0 > width || y1 < 0 || y0 > height) continue;
                    // Bands meet at their edges: one touching a band's edge is in both.
                    if (y0 > 0) first = std::max(0, static_cast<int>(std::ceil(y0 / rows)) - 1);
                    if (y1 < height)
                        last = std::min(bands_ - 1, static_cast<int>(std::floor(y1 / rows)));
                } else {
                    ++piece.everywhere;  // too far to be placed
                }
            } else {
                ++piece.everywhere;
            }
            for (int b = first; b <= last; ++b) buckets[b].push_back(e);
        }
    };
    // What stops a thread (no memory for a bucket) is told on the calling thread.
    parallelChunks(all.size(), kEntitiesPerPiece,
                   [&](std::size_t from, std::size_t to, unsigned k) {
                       try {
                           sort(from, to, k);
                       } catch (const std::exception& e) {
                           found[k].failure = std::string("sorting into bands: ") + e.what();
                       }
                   });
    for (const Found& f : found)
        if (!f.failure.empty()) throw std::runtime_error(f.failure);
    double reach = 0;
    for (const Found& f : found) {
        reach = std::max(reach, f.reach);
        everywhere_ += f.everywhere;
    }
    reachPx_ = inkPx + reach * pxPerUnit;
}

std::vector<const Entity*> BandCulling::entitiesOf(int band) const {
    std::vector<const Entity*> all;
    if (band < 0 || band >= bands_) return all;
    std::size_t n = 0;
    for (const auto& piece : pieces_) n += piece[band].size();
    all.reserve(n);
    for (const auto& piece : pieces_) all.insert(all.end(), piece[band].begin(), piece[band].end());
    return all;
}

}  // namespace wendu::host::render
