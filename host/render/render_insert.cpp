// Block references, arrays of them included. A multiple insert can ask for a billion copies
// (32767 × 32767) and nest into others: copies that cannot reach into the picture are not
// drawn, of copies closer than half a pixel only every so many (they cover one another), and
// every copy drawn counts against the picture's budget.
#include <algorithm>
#include <cmath>

#include "host/render/drawing_values.h"
#include "host/render/render_scene.h"

namespace wendu::host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxDepth = 16;

}  // namespace

const Painter::Box& Painter::blockBox(const BlockRecord& block) {
    auto [it, fresh] = boxes_->try_emplace(&block);
    if (!fresh) return it->second;  // measured, or being measured (a block inside itself)
    Painter measure(db_, cr_, Affine{}, pxPerMm_, true, metrics_);
    measure.boxes_ = boxes_;
    measure.budget_ = budget_;
    Inherited in;
    in.depth = 1;
    for (Handle h : block.entities)
        if (auto* e = measure.entity(h)) measure.drawEntity(*e, in);
    measure.measureDeferred();
    Box box;
    if (!measure.empty_) box = Box{false, measure.min_, measure.max_};
    return (*boxes_)[&block] = box;
}

long Painter::CopyRange::start() const {
    if (last < first) return -1;
    long c = first;
    if (lo > c) c = first + (lo - first + step - 1) / step * step;
    if (c > last) c = last;  // the last is drawn too
    return c >= lo && c <= hi ? c : -1;
}

long Painter::CopyRange::next(long c) const {
    if (c >= last) return -1;
    long n = c + step > last ? last : c + step;
    return n <= hi ? n : -1;
}

void Painter::copiesInView(CopyRange& r, double spacing, double boxLo, double boxHi, double viewLo,
                           double viewHi, double pxPerUnit) {
    if (r.last == 0 || spacing == 0) {
        if (boxHi < viewLo || boxLo > viewHi) r.last = -1;
        return;
    }
    // c × spacing + [boxLo, boxHi] meets [viewLo, viewHi]
    double a = (viewLo - boxHi) / spacing, b = (viewHi - boxLo) / spacing;
    if (a > b) std::swap(a, b);
    double first = std::max(0.0, std::ceil(a)), last = std::min<double>(r.last, std::floor(b));
    if (!(first <= last)) {
        r.last = -1;
        return;
    }
    r.first = static_cast<int>(first);
    r.last = static_cast<int>(last);
    double apart = std::fabs(spacing) * pxPerUnit;
    if (apart < 0.5) r.step = static_cast<int>(std::min(std::ceil(0.5 / apart), 1e9));
}

void Painter::visibleCopies(const Insert& ins, const Affine& lattice, const Box& box,
                            CopyRange& cols, CopyRange& rows) const {
    cols = {0, std::max(ins.columns, 1) - 1, 1};
    rows = {0, std::max(ins.rows, 1) - 1, 1};
    // Copies at one place are one copy.
    if (!(ins.columnSpacing != 0)) cols.last = 0;
    if (!(ins.rowSpacing != 0)) rows.last = 0;
    if (measuring_) {
        // The extents of copies that are translates of one another are those of the corners.
        cols.step = std::max(cols.last, 1);
        rows.step = std::max(rows.last, 1);
        return;
    }
    if (pictureW_ <= 0 || pictureH_ <= 0 || box.empty) return;
    // The picture in the array's own coordinates (copy (c, r) is the block's box moved by
    // (c × column spacing, r × row spacing)).
    double det = lattice.det();
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return;
    Affine inverse{lattice.d / det,
                   -lattice.b / det,
                   -lattice.c / det,
                   lattice.a / det,
                   (lattice.c * lattice.f - lattice.d * lattice.e) / det,
                   (lattice.b * lattice.e - lattice.a * lattice.f) / det};
    // A rectangle of device space in the array's coordinates.
    auto inArray = [&](Rect r, Pt& lo, Pt& hi) {
        lo = {1e300, 1e300}, hi = {-1e300, -1e300};
        for (Pt corner : {Pt{r.x0, r.y0}, Pt{r.x1, r.y0}, Pt{r.x0, r.y1}, Pt{r.x1, r.y1}}) {
            Pt q = inverse.apply(corner);
            if (!finite(q)) return false;
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
        }
        return true;
    };
    Pt lo, hi;
    if (!inArray(Rect{0, 0, pictureW_, pictureH_}, lo, hi)) return;
    // Pixels per unit along each axis of the array.
    double pxCol = std::hypot(lattice.a, lattice.b), pxRow = std::hypot(lattice.c, lattice.d);
    copiesInView(cols, ins.columnSpacing, box.min.x, box.max.x, lo.x, hi.x, pxCol);
    copiesInView(rows, ins.rowSpacing, box.min.y, box.max.y, lo.y, hi.y, pxRow);
    // A tile draws of the picture's copies those that reach into it, so that it thins out a
    // dense array exactly as the whole picture does.
    if (tile_.x0 == 0 && tile_.y0 == 0 && tile_.x1 == pictureW_ && tile_.y1 == pictureH_) return;
    Pt tileLo, tileHi;
    if (!inArray(tile_, tileLo, tileHi)) return;
    CopyRange tileCols = cols, tileRows = rows;
    copiesInView(tileCols, ins.columnSpacing, box.min.x, box.max.x, tileLo.x, tileHi.x, pxCol);
    copiesInView(tileRows, ins.rowSpacing, box.min.y, box.max.y, tileLo.y, tileHi.y, pxRow);
    cols.lo = tileCols.first, cols.hi = tileCols.last;
    rows.lo = tileRows.first, rows.hi = tileRows.last;
}

void Painter::drawInsert(const Insert& ins, const Inherited& in, const Pen& pen,
                         const std::string& layer) {
    const BlockRecord* block = blockNamed(ins.block);
    double sx = std::isfinite(ins.scale.x) ? ins.scale.x : 1;
    double sy = std::isfinite(ins.scale.y) ? ins.scale.y : 1;
    double rot = std::isfinite(ins.rotation) ? ins.rotation * kPi / 180 : 0;
    // An insert whose normal points down is seen from below: mirrored in x.
    double flip = ins.normal.z < 0 ? -1 : 1;
    // The array's own coordinates to world: the place of copy (c, r) is (c × column spacing,
    // r × row spacing) there.
    Affine toLattice = in.m * Affine::scale(flip, 1) *
                       Affine::translate(ins.position.x, ins.position.y) * Affine::rotate(rot);
    Affine blockToLattice = Affine::scale(sx, sy) * Affine::translate(block ? -block->base.x : 0,
                                                                      block ? -block->base.y : 0);
    if (block && in.depth < kMaxDepth) {
        Inherited child;
        child.layer = layer;
        child.rgb = pen.rgb;
        std::string lt = upper(ins.linetype);
        if (lt.empty() || lt == "BYLAYER") {
            const Layer* l = layerNamed(layer);
            lt = l ? l->linetype : "CONTINUOUS";
        } else if (lt == "BYBLOCK") {
            lt = in.linetype;
        }
        child.linetype = lt;
        int lw = ins.lineweight;
        if (lw == -1) {
            const Layer* l = layerNamed(layer);
            lw = l ? l->lineweight : -3;
        }
        if (lw == -2) lw = in.lineweight;
        child.lineweight = lw;
        child.depth = in.depth + 1;
        if (measuring_) {
            // The box of the block at the corner copies: nested arrays cost one measure of
            // each block, not one of each copy.
            const Box& own = blockBox(*block);
            if (own.empty) return;
            CopyRange cols, rows;
            visibleCopies(ins, toLattice, own, cols, rows);
            for (long r = rows.first; r <= rows.last; r += rows.step)
                for (long c = cols.first; c <= cols.last; c += cols.step) {
                    Affine m = toLattice *
                               Affine::translate(c * ins.columnSpacing, r * ins.rowSpacing) *
                               blockToLattice;
                    for (Pt p :
                         {own.min, own.max, Pt{own.min.x, own.max.y}, Pt{own.max.x, own.min.y}})
                        cover(m.apply(p));
                }
        }
        // The block's box in the array's coordinates.
        Box box;
        if (!measuring_ && pictureW_ > 0) {
            const Box& own = blockBox(*block);
            if (own.empty) return;
            Pt a = blockToLattice.apply(own.min), b = blockToLattice.apply(own.max);
            box = Box{false,
                      {std::min(a.x, b.x), std::min(a.y, b.y)},
                      {std::max(a.x, b.x), std::max(a.y, b.y)}};
        }
        CopyRange cols, rows;
        visibleCopies(ins, view_ * toLattice, box, cols, rows);
        if (measuring_) cols.last = rows.last = -1;  // measured above
        // The last of a stepped range is drawn too: the array's end shows.
        for (long r = rows.start(); r >= 0 && !cutShort_; r = rows.next(r))
            for (long c = cols.start(); c >= 0 && !cutShort_; c = cols.next(c)) {
                child.m = toLattice * Affine::translate(c * ins.columnSpacing, r * ins.rowSpacing) *
                          blockToLattice;
                if (!(std::fabs(child.m.det()) > 1e-300) || !std::isfinite(child.m.det())) continue;
                for (Handle h : block->entities)
                    if (auto* e = entity(h)) drawEntity(*e, child);
            }
    }
    // the attributes of a multiple insert repeat at each place of its array
    if (ins.attribs.empty()) return;
    CopyRange cols, rows;
    visibleCopies(ins, view_ * toLattice, Box{}, cols, rows);
    for (long r = rows.first; r <= rows.last && !cutShort_; r += rows.step)
        for (long c = cols.first; c <= cols.last && !cutShort_; c += cols.step) {
            Inherited at = in;
            Pt step = Affine::rotate(rot).apply({c * ins.columnSpacing, r * ins.rowSpacing});
            if (finite(step)) at.m = in.m * Affine::translate(step.x, step.y);
            for (Handle h : ins.attribs)
                if (auto* a = db_.getAs<Attrib>(h); a && !(a->flags & 1)) drawEntity(*a, at);
        }
}

}  // namespace wendu::host::render
