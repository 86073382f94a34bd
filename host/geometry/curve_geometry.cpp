#include "host/geometry/curve_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <utility>

#include "host/geometry/curve_model.h"
#include "host/geometry/entity_outline.h"
#include "host/geometry/kept_polyline.h"
#include "host/geometry/polyline_scan.h"

namespace wendu::host {

using namespace curves;
// namespace

// ---- built curves kept between queries -------------------------------------------------------

namespace {

// Polylines of this many vertices and more are kept; shorter curves are cheap to build.
constexpr std::size_t kCachedVertices = 64;
constexpr std::size_t kCachedCurves = 8;
constexpr std::size_t kSampledVertices = 33;

// What a kept curve was built from: cheap to compare, and changed by any edit that does not
// go through the host (those are caught by the host's forget calls).
// It is made for every question asked of a kept curve (a scarp asks millions), so its values
// live in the fingerprint itself: no allocation, and a comparison of a few hundred bytes.
struct Fingerprint {
    static constexpr std::size_t kValues = 5 + 5 * kSampledVertices;
    const Entity* address = nullptr;
    Kind kind = Kind::Line;
    const void* data = nullptr;
    std::size_t count = 0;
    std::size_t used = 0;
    std::array<double, kValues> values;  // the first `used` are set, the rest never read

    Fingerprint() = default;
    Fingerprint(const Fingerprint& o) { *this = o; }
    Fingerprint& operator=(const Fingerprint& o) {
        address = o.address, kind = o.kind, data = o.data, count = o.count, used = o.used;
        std::copy(o.values.begin(), o.values.begin() + used, values.begin());
        return *this;
    }
    void add(std::initializer_list<double> more) {
        for (double v : more) values[used++] = v;
    }
    void add(const Vec3& p) { add({p.x, p.y, p.z}); }
    bool operator==(const Fingerprint& o) const {
        // Bit for bit: a NaN vertex compares equal to itself, and the same data is the same.
        return address == o.address && kind == o.kind && data == o.data && count == o.count &&
               used == o.used && std::memcmp(values.data(), o.values.data(), used * 8) == 0;
    }
};

template <class Take>
void sampleIndices(std::size_t count, Take&& take) {
    if (count == 0) return;
    std::size_t samples = std::min(count, kSampledVertices);
    for (std::size_t k = 0; k < samples; ++k)
        take(samples == 1 ? 0 : k * (count - 1) / (samples - 1));
}

// The fingerprint of a long polyline into `f`; false for entities that are not kept.
bool fingerprintOf(const Database& db, const Entity& e, Fingerprint& f) {
    f.address = &e;
    f.kind = e.kind;
    if (e.kind == Kind::LwPolyline) {
        auto& p = static_cast<const LwPolyline&>(e);
        if (p.vertices.size() < kCachedVertices) return false;
        f.data = p.vertices.data();
        f.count = p.vertices.size();
        f.add({p.closed ? 1.0 : 0.0, p.elevation});
        f.add(p.normal);
        sampleIndices(f.count, [&](std::size_t i) {
            const LwVertex& v = p.vertices[i];
            f.add({v.x, v.y, v.bulge});
        });
        return true;
    }
    if (e.kind == Kind::Polyline) {
        auto& p = static_cast<const Polyline&>(e);
        if (p.vertices.size() < kCachedVertices) return false;
        f.data = p.vertices.data();
        f.count = p.vertices.size();
        f.add({static_cast<double>(p.flags), p.elevation});
        f.add(p.normal);
        bool ok = true;
        sampleIndices(f.count, [&](std::size_t i) {
            const Vertex* v = db.getAs<Vertex>(p.vertices[i]);
            if (!v) {
                ok = false;
                return;
            }
            f.add(v->position);
            f.add({v->bulge, static_cast<double>(v->flags)});
        });
        if (!ok) return false;
        return true;
    }
    return false;
}

}  // namespace

struct CurveCache::Entry {
    Handle handle = 0;
    bool extend = false;
    Fingerprint print;
    std::shared_ptr<Curve> curve;  // none when the entity is no curve (or it is not built)
    // A lightweight polyline's curve is kept without its pieces (see kept_polyline.h), one
    // entry for its questions with and without extension; none when it has no curve.
    std::shared_ptr<const KeptPolyline> polyline;
    // False for a lightweight polyline that has a curve, not built yet: its questions are
    // answered from its vertices until one needs the built curve (see polyline_scan.h).
    bool built = true;
    int searches = 0;  // point and crossing searches answered from it
    // The last closest-point search: a command asks for the nearest point and then for its
    // parameter (or the other way round) at the same point.
    struct Closest {
        Vec3 point;
        bool extend = false;
        std::optional<Candidate> best;
    };
    std::optional<Closest> lastClosest;
    PieceMemo memo;  // of a kept polyline's pieces
    const std::optional<Candidate>* lastClosestAt(const Vec3& p, bool extend) const {
        if (!lastClosest || !(lastClosest->point == p) || lastClosest->extend != extend)
            return nullptr;
        return &lastClosest->best;
    }
};

CurveCache::CurveCache() = default;
CurveCache::~CurveCache() = default;

void CurveCache::forget(Handle h) {
    std::erase_if(entries_, [h](const std::unique_ptr<Entry>& e) { return e->handle == h; });
}

void CurveCache::clear() {
    entries_.clear();
}

void CurveCache::openedForWriting(Handle h, bool vertex) {
    forget(h);
    ++writing_[h];
    if (vertex) {
        ++vertices_;
        clear();
    }
}

void CurveCache::closed(Handle h, bool vertex) {
    auto at = writing_.find(h);
    if (at == writing_.end()) return;
    forget(h);
    if (vertex) clear();
    if (--at->second == 0) writing_.erase(at);
    if (vertex && vertices_ > 0) --vertices_;
}

namespace {

// The curve of the entity, extended when asked; taken from the cache (or put there) for the
// long polylines of the drawing that are not open for writing.
// A kept curve gets its box tree of pieces at its third search (closest points, parameters at
// points, intersections): one cut of a long polyline asks twice and then changes it, and two
// walks along the pieces cost less than building the tree; a station walk asks thousands of
// times and has the tree from the third question on.
constexpr int kSearchesBeforeIndex = 3;
// A lightweight polyline's first searches scan its vertices instead (see polyline_scan.h): a
// scan costs a small part of building the curve and its tree, so a command that asks a few
// questions (a cut, a marking's two points) builds neither; one that asks more is walking
// along the polyline and gets the curve with its tree.
constexpr int kScansBeforeBuilding = 8;

void indexWhenSearchedOften(CurveCache::Entry& entry, bool search, bool now) {
    if (!search || !entry.curve || entry.curve->index) return;
    if (++entry.searches >= kSearchesBeforeIndex || now)
        entry.curve->index = buildIndex(*entry.curve);
}

// Whether the entity's curve may be kept: an entity of the drawing, not open for writing.
bool keepable(const Database& db, const Entity& e, CurveCache* cache) {
    return cache && e.handle != 0 && db.get(e.handle) == &e && !cache->writing(e.handle) &&
           !(e.kind == Kind::Polyline && cache->vertexWriting());
}

CurveCache::Entry* keptEntry(CurveCache& cache, Handle h, bool extend) {
    for (auto& entry : cache.entries())
        if (entry->handle == h && entry->extend == extend) return entry.get();
    return nullptr;
}

CurveCache::Entry& newEntry(CurveCache& cache, Handle h, bool extend, Fingerprint print) {
    auto entry = std::make_unique<CurveCache::Entry>();
    entry->handle = h;
    entry->extend = extend;
    entry->print = std::move(print);
    auto& entries = cache.entries();
    if (entries.size() >= kCachedCurves) entries.erase(entries.begin());
    entries.push_back(std::move(entry));
    return *entries.back();
}

// The curve of the entity, extended when asked; taken from the cache (or put there) for the
// long polylines of the drawing that are not open for writing. `search`: the question looks
// for points on the curve (the box tree helps it).
std::shared_ptr<const Curve> curveFor(const Database& db, const Entity& e, bool extend,
                                      CurveCache* cache, bool search = false,
                                      CurveCache::Entry** kept = nullptr, bool indexNow = false) {
    auto build = [&]() -> std::shared_ptr<Curve> {
        auto c = maybeExtended(db, e, extend);
        if (!c) return nullptr;
        return std::make_shared<Curve>(std::move(*c));
    };
    if (!keepable(db, e, cache)) return build();
    Fingerprint print;
    if (!fingerprintOf(db, e, print)) return build();
    if (CurveCache::Entry* entry = keptEntry(*cache, e.handle, extend)) {
        if (!(entry->print == print)) {
            entry->curve = build();
            entry->built = true;
            entry->print = print;
            entry->searches = 0;
            entry->lastClosest.reset();
        } else if (!entry->built) {
            // Answered from the vertices so far; this question needs the curve itself.
            entry->curve = build();
            entry->built = true;
        }
        indexWhenSearchedOften(*entry, search, indexNow);
        if (kept) *kept = entry;
        return entry->curve;
    }
    CurveCache::Entry& entry = newEntry(*cache, e.handle, extend, print);
    entry.curve = build();
    indexWhenSearchedOften(entry, search, indexNow);
    if (kept) *kept = &entry;
    return entry.curve;
}

// A kept polyline's curve (held by the caller while it asks: a later question may drop the
// entry) and its cache entry.
struct KeptCurve {
    std::shared_ptr<const KeptPolyline> curve;
    CurveCache::Entry* entry = nullptr;
};

// A long lightweight polyline of the drawing: true, with its kept curve (made when first
// needed; none when it has no curve). False for any other entity, whose questions go to its
// built curve.
bool keptPolyline(const Database& db, const Entity& e, CurveCache* cache, KeptCurve& kept) {
    if (e.kind != Kind::LwPolyline || !keepable(db, e, cache)) return false;
    Fingerprint print;
    if (!fingerprintOf(db, e, print)) return false;
    CurveCache::Entry* entry = keptEntry(*cache, e.handle, false);
    if (!entry) {
        entry = &newEntry(*cache, e.handle, false, print);
        entry->built = false;
    } else if (!(entry->print == print)) {
        entry->print = print;
        entry->searches = 0;
        entry->lastClosest.reset();
        entry->built = false;
    }
    if (!entry->built) {
        // Answered from the vertices so far (or not asked yet); this question needs the curve.
        std::optional<KeptPolyline> made = keepPolyline(static_cast<const LwPolyline&>(e));
        entry->memo = PieceMemo{};
        entry->polyline = made ? std::make_shared<const KeptPolyline>(std::move(*made)) : nullptr;
        entry->built = true;
    }
    kept.entry = entry;
    kept.curve = entry->polyline;
    return true;
}

// The kept entry of a lightweight polyline whose curve is not built, its questions answered
// from its vertices; null for any other. A long polyline not kept yet is checked from its
// vertices and kept so (the ends a command asks of a polyline it has just cut, for example).
CurveCache::Entry* unbuiltPolyline(const Database& db, const Entity& e, CurveCache* cache) {
    if (e.kind != Kind::LwPolyline || !keepable(db, e, cache)) return nullptr;
    Fingerprint print;
    if (!fingerprintOf(db, e, print)) return nullptr;
    CurveCache::Entry* entry = keptEntry(*cache, e.handle, false);
    if (entry && entry->print == print) return entry->built ? nullptr : entry;
    PolylineScan scan = scanPolyline(static_cast<const LwPolyline&>(e), nullptr);
    if (scan.curve != HasCurve::Yes) return nullptr;  // the building answers (nothing, or not)
    if (!entry) {
        entry = &newEntry(*cache, e.handle, false, print);
    } else {
        entry->print = print;
        entry->searches = 0;
        entry->lastClosest.reset();
    }
    entry->curve.reset();
    entry->polyline.reset();
    entry->built = false;
    return entry;
}

// The first searches of a long lightweight polyline, before its curve is built, scan its
// vertices (see polyline_scan.h); the third search builds the curve and its box tree, as it
// would have without the scan. False when the curve is built, or the scan cannot tell
// whether there is one.
bool closestFromVertices(const Database& db, const Entity& e, const Vec3& p, CurveCache* cache,
                         std::optional<Candidate>& best) {
    if (e.kind != Kind::LwPolyline || !keepable(db, e, cache)) return false;
    Fingerprint print;
    if (!fingerprintOf(db, e, print)) return false;
    CurveCache::Entry* entry = keptEntry(*cache, e.handle, false);
    const bool fresh = !entry || !(entry->print == print);
    if (!fresh && entry->built) return false;
    if (!fresh)
        if (const std::optional<Candidate>* last = entry->lastClosestAt(p, false)) {
            best = *last;
            return true;
        }
    if (!fresh && entry->searches + 1 >= kScansBeforeBuilding) return false;
    PolylineScan scan = scanPolyline(static_cast<const LwPolyline&>(e), &p, !fresh);
    if (scan.curve == HasCurve::Unsure) return false;
    if (!entry) {
        entry = &newEntry(*cache, e.handle, false, print);
    } else if (fresh) {
        entry->print = print;
        entry->searches = 0;
    }
    entry->curve.reset();
    entry->polyline.reset();
    entry->built = scan.curve == HasCurve::No;  // no curve: nothing to build later either
    ++entry->searches;
    entry->lastClosest = CurveCache::Entry::Closest{p, false, scan.closest};
    best = scan.closest;
    return true;
}

// The curve point nearest to `p`, remembered for the next question at the same point.
std::optional<Candidate> closestOn(const Database& db, const Entity& e, const Vec3& p, bool extend,
                                   CurveCache* cache, std::shared_ptr<const Curve>& curve) {
    std::optional<Candidate> scanned;
    if (!extend && closestFromVertices(db, e, p, cache, scanned)) return scanned;
    CurveCache::Entry* kept = nullptr;
    if (KeptCurve polyline; keptPolyline(db, e, cache, polyline)) {
        // The candidate's piece is made from the vertices again by the caller (no curve).
        if (!polyline.curve) return std::nullopt;
        kept = polyline.entry;
        if (const std::optional<Candidate>* last = kept->lastClosestAt(p, extend)) return *last;
        const auto& lw = static_cast<const LwPolyline&>(e);
        auto best = closestPoint(KeptPieces(*polyline.curve, lw, extend, &kept->memo), lw, p);
        kept->lastClosest = CurveCache::Entry::Closest{p, extend, best};
        return best;
    }
    curve = curveFor(db, e, extend, cache, true, &kept);
    if (!curve) return std::nullopt;
    if (kept)
        if (const std::optional<Candidate>* last = kept->lastClosestAt(p, extend)) return *last;
    auto best = closestPoint(*curve, p);
    if (kept) kept->lastClosest = CurveCache::Entry::Closest{p, extend, best};
    return best;
}

std::optional<Vec3> finiteOrNone(const std::optional<Vec3>& v) {
    if (v && finite(*v)) return v;
    return std::nullopt;
}
std::optional<double> finiteOrNone(const std::optional<double>& v) {
    if (v && finite(*v)) return v;
    return std::nullopt;
}

}  // namespace

// ---- the queries ----------------------------------------------------------------------------

bool isCurveEntity(const Entity& e) {
    switch (e.kind) {
        case Kind::Line:
        case Kind::Arc:
        case Kind::Circle:
        case Kind::Ellipse:
        case Kind::LwPolyline:
        case Kind::Spline:
        case Kind::Ray:
        case Kind::XLine:
            return true;
        case Kind::Polyline:
            return !isMesh(static_cast<const Polyline&>(e));
        default:
            return false;
    }
}

std::optional<double> curveStartParam(const Database& db, const Entity& e, CurveCache* cache) {
    if (unbuiltPolyline(db, e, cache)) {
        const Piece q = PolylinePieces(static_cast<const LwPolyline&>(e))(0);
        return finiteOrNone(q.param(q.t0));
    }
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        return finiteOrNone(kept.curve->startParam);
    }
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    return finiteOrNone(c->startParam());
}

std::optional<double> curveEndParam(const Database& db, const Entity& e, CurveCache* cache) {
    if (unbuiltPolyline(db, e, cache)) {
        const PolylinePieces pieces(static_cast<const LwPolyline&>(e));
        const Piece q = pieces(pieces.size() - 1);
        return finiteOrNone(q.param(q.t1));
    }
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        return finiteOrNone(kept.curve->endParam);
    }
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    return finiteOrNone(c->endParam());
}

std::optional<Vec3> curvePointAtParam(const Database& db, const Entity& e, double param,
                                      CurveCache* cache) {
    if (unbuiltPolyline(db, e, cache)) {
        const PolylinePieces pieces(static_cast<const LwPolyline&>(e));
        auto l = locatePolyline(pieces.size(), pieces, param);
        if (!l) return std::nullopt;
        return finiteOrNone(pointAt(pieces(l->piece), l->t));
    }
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        const KeptPieces pieces(*kept.curve, static_cast<const LwPolyline&>(e), false,
                                &kept.entry->memo);
        auto l = locate(*kept.curve, pieces, param);
        if (!l) return std::nullopt;
        return finiteOrNone(pointAt(pieces(l->piece), l->t));
    }
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto l = locate(*c, param);
    if (!l) return std::nullopt;
    return finiteOrNone(pointAt(c->pieces[l->piece], l->t));
}

std::optional<double> curveParamAtPoint(const Database& db, const Entity& e, const Vec3& p,
                                        CurveCache* cache) {
    if (!finite(p)) return std::nullopt;
    std::shared_ptr<const Curve> c;
    auto best = closestOn(db, e, p, false, cache, c);
    if (!best) return std::nullopt;
    if (!c) {  // answered from the polyline's vertices
        const Piece q = PolylinePieces(static_cast<const LwPolyline&>(e))(best->piece);
        return finiteOrNone(q.param(best->t));
    }
    return finiteOrNone(c->pieces[best->piece].param(best->t));
}

std::optional<double> curveDistAtParam(const Database& db, const Entity& e, double param,
                                       CurveCache* cache) {
    if (unbuiltPolyline(db, e, cache)) {
        const auto& p = static_cast<const LwPolyline&>(e);
        const PolylinePieces pieces(p);
        auto l = locatePolyline(pieces.size(), pieces, param);
        if (!l) return std::nullopt;
        return finiteOrNone(polylineDistance(p, l->piece, l->t));
    }
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        const KeptPieces pieces(*kept.curve, static_cast<const LwPolyline&>(e), false,
                                &kept.entry->memo);
        auto l = locate(*kept.curve, pieces, param);
        if (!l) return std::nullopt;
        return finiteOrNone(distAt(*kept.curve, pieces, *l));
    }
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto l = locate(*c, param);
    if (!l) return std::nullopt;
    return finiteOrNone(distAt(*c, *l));
}

std::optional<double> curveParamAtDist(const Database& db, const Entity& e, double dist,
                                       CurveCache* cache) {
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        const KeptPieces pieces(*kept.curve, static_cast<const LwPolyline&>(e), false,
                                &kept.entry->memo);
        return finiteOrNone(paramAtDist(*kept.curve, pieces, dist));
    }
    auto c = curveFor(db, e, false, cache);
    if (!c || !finite(dist)) return std::nullopt;
    const Piece& first = c->pieces.front();
    if (!finite(first.t0)) return finiteOrNone(first.param(dist / norm(first.d)));  // xline
    double total = c->before.back();
    double tol = 1e-9 * std::max(1.0, finite(total) ? total : std::fabs(dist));
    if (dist < -tol || dist > total + tol) return std::nullopt;
    dist = std::clamp(dist, 0.0, total);
    // The first piece whose end lies at or beyond the distance (the last piece at the end).
    std::size_t i = static_cast<std::size_t>(
        std::lower_bound(c->before.begin() + 1, c->before.end() - 1, dist) - c->before.begin() - 1);
    const Piece& q = c->pieces[i];
    double l = c->lengths[i], before = c->before[i];
    double s = std::clamp(dist - before, 0.0, l);
    double t = finite(l) ? pieceParamAtLength(q, s, l) : q.t0 + s / norm(q.d);
    return finiteOrNone(q.param(t));
}

std::optional<Vec3> curveFirstDerivative(const Database& db, const Entity& e, double param,
                                         CurveCache* cache) {
    if (unbuiltPolyline(db, e, cache)) {
        const PolylinePieces pieces(static_cast<const LwPolyline&>(e));
        auto l = locatePolyline(pieces.size(), pieces, param);
        if (!l) return std::nullopt;
        const Piece q = pieces(l->piece);
        return finiteOrNone(derivAt(q, l->t) / q.pb);
    }
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        const KeptPieces pieces(*kept.curve, static_cast<const LwPolyline&>(e), false,
                                &kept.entry->memo);
        auto l = locate(*kept.curve, pieces, param);
        if (!l) return std::nullopt;
        const Piece q = pieces(l->piece);
        return finiteOrNone(derivAt(q, l->t) / q.pb);
    }
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto l = locate(*c, param);
    if (!l) return std::nullopt;
    const Piece& q = c->pieces[l->piece];
    return finiteOrNone(derivAt(q, l->t) / q.pb);
}

std::optional<Vec3> curveClosestPoint(const Database& db, const Entity& e, const Vec3& p,
                                      bool extend, CurveCache* cache) {
    if (!finite(p)) return std::nullopt;
    std::shared_ptr<const Curve> c;
    auto best = closestOn(db, e, p, extend, cache, c);
    if (!best) return std::nullopt;
    return finiteOrNone(best->point);
}

std::optional<Vec3> curveClosestPointInPlane(const Database& db, const Entity& e, const Vec3& p,
                                             const Vec3& normal, bool extend, CurveCache* cache) {
    if (KeptCurve kept; keptPolyline(db, e, cache, kept)) {
        if (!kept.curve) return std::nullopt;
        const auto& lw = static_cast<const LwPolyline&>(e);
        return finiteOrNone(closestPointInPlane(
            KeptPieces(*kept.curve, lw, extend, &kept.entry->memo), lw, p, normal));
    }
    auto c = curveFor(db, e, extend, cache, true);
    if (!c) return std::nullopt;
    return finiteOrNone(closestPointInPlane(*c, p, normal));
}

// ---- many questions at once -------------------------------------------------------------

namespace {

// Questions a thread takes at the least: each costs a few microseconds, a thread some tens
// to start on a busy machine; fewer questions than kQuestionsForThreads stay on the calling
// thread.
constexpr std::size_t kQuestionsPerThread = 256;
constexpr std::size_t kQuestionsForThreads = 4096;

// The answers to n questions: those of a long lightweight polyline's kept curve on all cores,
// each thread with its own memo of pieces (`kept(curve, polyline, memo, i)`), any other
// entity's one after the other through the single question (`single(i)`).
template <class T, class Single, class Kept>
std::vector<std::optional<T>> askMany(const Database& db, const Entity& e, CurveCache* cache,
                                      std::size_t n, Single&& single, Kept&& kept) {
    std::vector<std::optional<T>> out(n);
    if (KeptCurve k; n > 1 && keptPolyline(db, e, cache, k)) {
        if (!k.curve) return out;
        const auto& lw = static_cast<const LwPolyline&>(e);
        const std::size_t share = n < kQuestionsForThreads ? n : kQuestionsPerThread;
        parallelChunks(n, share, [&](std::size_t from, std::size_t to, unsigned) {
            PieceMemo memo;
            for (std::size_t i = from; i < to; ++i) out[i] = kept(*k.curve, lw, memo, i);
        });
        return out;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = single(i);
    return out;
}

// The answers at n parameters: on a kept curve, what `atLocus(curve, pieces, locus)` answers
// where each parameter lies (none where it lies off the curve), else `single(param)`.
template <class T, class Single, class AtLocus>
std::vector<std::optional<T>> askAtParams(const Database& db, const Entity& e,
                                          const std::vector<double>& params, CurveCache* cache,
                                          Single&& single, AtLocus&& atLocus) {
    return askMany<T>(
        db, e, cache, params.size(), [&](std::size_t i) { return single(params[i]); },
        [&](const KeptPolyline& k, const LwPolyline& p, PieceMemo& memo,
            std::size_t i) -> std::optional<T> {
            const KeptPieces pieces(k, p, false, &memo);
            auto l = locate(k, pieces, params[i]);
            if (!l) return std::nullopt;
            return atLocus(k, pieces, *l);
        });
}

}  // namespace

std::vector<std::optional<Vec3>> curvePointsAtParams(const Database& db, const Entity& e,
                                                     const std::vector<double>& params,
                                                     CurveCache* cache) {
    return askAtParams<Vec3>(
        db, e, params, cache, [&](double t) { return curvePointAtParam(db, e, t, cache); },
        [](const KeptPolyline&, const KeptPieces& pieces, const Locus& l) {
            return finiteOrNone(pointAt(pieces(l.piece), l.t));
        });
}

std::vector<std::optional<double>> curveDistsAtParams(const Database& db, const Entity& e,
                                                      const std::vector<double>& params,
                                                      CurveCache* cache) {
    return askAtParams<double>(
        db, e, params, cache, [&](double t) { return curveDistAtParam(db, e, t, cache); },
        [](const KeptPolyline& k, const KeptPieces& pieces, const Locus& l) {
            return finiteOrNone(distAt(k, pieces, l));
        });
}

std::vector<std::optional<Vec3>> curveFirstDerivatives(const Database& db, const Entity& e,
                                                       const std::vector<double>& params,
                                                       CurveCache* cache) {
    return askAtParams<Vec3>(
        db, e, params, cache, [&](double t) { return curveFirstDerivative(db, e, t, cache); },
        [](const KeptPolyline&, const KeptPieces& pieces, const Locus& l) {
            const Piece q = pieces(l.piece);
            return finiteOrNone(derivAt(q, l.t) / q.pb);
        });
}

std::vector<std::optional<double>> curveParamsAtPoints(const Database& db, const Entity& e,
                                                       const std::vector<Vec3>& points,
                                                       CurveCache* cache) {
    return askMany<double>(
        db, e, cache, points.size(),
        [&](std::size_t i) { return curveParamAtPoint(db, e, points[i], cache); },
        [&](const KeptPolyline& k, const LwPolyline& p, PieceMemo& memo,
            std::size_t i) -> std::optional<double> {
            if (!finite(points[i])) return std::nullopt;
            const KeptPieces pieces(k, p, false, &memo);
            const auto best = closestPoint(pieces, p, points[i]);
            if (!best) return std::nullopt;
            const Piece q = pieces(best->piece);
            return finiteOrNone(q.param(best->t));
        });
}

std::vector<std::optional<Vec3>> curveClosestPoints(const Database& db, const Entity& e,
                                                    const std::vector<Vec3>& points, bool extend,
                                                    CurveCache* cache) {
    return askMany<Vec3>(
        db, e, cache, points.size(),
        [&](std::size_t i) { return curveClosestPoint(db, e, points[i], extend, cache); },
        [&](const KeptPolyline& k, const LwPolyline& p, PieceMemo& memo,
            std::size_t i) -> std::optional<Vec3> {
            if (!finite(points[i])) return std::nullopt;
            const auto best = closestPoint(KeptPieces(k, p, extend, &memo), p, points[i]);
            if (!best) return std::nullopt;
            return finiteOrNone(best->point);
        });
}

std::vector<std::optional<Vec3>> curveClosestPointsInPlane(const Database& db, const Entity& e,
                                                           const std::vector<Vec3>& points,
                                                           const std::vector<Vec3>& normals,
                                                           bool extend, CurveCache* cache) {
    const std::size_t n = std::min(points.size(), normals.size());
    return askMany<Vec3>(
        db, e, cache, n,
        [&](std::size_t i) {
            return curveClosestPointInPlane(db, e, points[i], normals[i], extend, cache);
        },
        [&](const KeptPolyline& k, const LwPolyline& p, PieceMemo& memo, std::size_t i) {
            return finiteOrNone(
                closestPointInPlane(KeptPieces(k, p, extend, &memo), p, points[i], normals[i]));
        });
}

std::vector<std::unique_ptr<Entity>> curveOffset(const Database& db, const Entity& e,
                                                 double distance) {
    return offsetEntity(db, e, distance);
}

std::vector<Vec3> curveIntersections(const Database& db, const Entity& a, const Entity& b,
                                     Extend extend, CurveCache* cache) {
    // Crossings of two long curves without their box trees would pair every piece with every
    // other: they are indexed at once. What the sides are made of is held here until the end.
    struct Side {
        std::shared_ptr<const Curve> curve;
        KeptCurve kept;
        std::optional<KeptPieces> pieces;
        IntersectionSide side;
    };
    auto sideFor = [&](const Entity& x, bool extend, Side& out) {
        if (keptPolyline(db, x, cache, out.kept)) {
            if (!out.kept.curve) return false;
            out.pieces.emplace(*out.kept.curve, static_cast<const LwPolyline&>(x), extend);
            const KeptPieces& pieces = *out.pieces;
            out.side.count = pieces.size();
            out.side.tol = out.kept.curve->tol;
            out.side.piece = [&pieces](std::size_t i) { return pieces(i); };
            out.side.meeting = [&pieces](const Box& box, std::vector<std::uint32_t>& near) {
                piecesMeeting(pieces, box, near);
            };
            return true;
        }
        out.curve = curveFor(db, x, extend, cache, true, nullptr, true);
        if (!out.curve) return false;
        out.side = sideOf(*out.curve);
        return true;
    };
    Side sa, sb;
    if (!sideFor(a, extend == Extend::This || extend == Extend::Both, sa) ||
        !sideFor(b, extend == Extend::Other || extend == Extend::Both, sb))
        return {};
    return intersections(sa.side, sb.side);
}

std::optional<Extents> entityExtents(const Database& db, const Entity& e, TextMetrics* metrics) {
    if (isCurveEntity(e)) {
        auto c = buildCurve(db, e);
        if (!c) return std::nullopt;
        Box box;
        for (const Piece& q : c->pieces) {
            if (!q.bounded()) return std::nullopt;
            addPieceBox(q, box);
        }
        if (box.empty || !finite(box.min) || !finite(box.max)) return std::nullopt;
        return Extents{box.min, box.max};
    }
    Box box = outlineBox(entityOutline(db, e, metrics));
    if (box.empty || !finite(box.min) || !finite(box.max)) return std::nullopt;
    return Extents{box.min, box.max};
}

bool transformEntity(Database& db, Entity& e, const Matrix& m) {
    auto a = affineOf(m);
    if (!a) return false;
    return transform(db, *a, e);
}

}  // namespace wendu::host
