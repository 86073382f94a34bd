// Entity parameters and lengths along built curves, and the box index of their pieces.
#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

std::optional<Locus> locate(const Curve& c, double p) {
    return locateAmong(
        c.pieces.size(), [&](std::size_t i) -> const Piece& { return c.pieces[i]; }, p);
}

double lengthBefore(const Curve& c, std::size_t piece) {
    return c.before[piece];
}

double distAt(const Curve& c, const Locus& l) {
    const Piece& q = c.pieces[l.piece];
    if (!finite(q.t0)) return l.t * norm(q.d);  // an xline: from its base point
    return lengthBefore(c, l.piece) + pieceLength(q, q.t0, l.t);
}

constexpr std::size_t kIndexedPieces = 16;

constexpr std::size_t kLeafPieces = 4;

Box unite(const Box& a, const Box& b) {
    if (a.empty) return b;
    if (b.empty) return a;
    Box u = a;
    u.add(b.min);
    u.add(b.max);
    return u;
}

std::uint32_t buildNode(PieceIndex& ix, std::uint32_t first, std::uint32_t count) {
    const auto at = static_cast<std::uint32_t>(ix.nodes.size());
    ix.nodes.emplace_back();
    if (count <= kLeafPieces) {
        Box box;
        for (std::uint32_t k = first; k < first + count; ++k)
            box = unite(box, ix.boxes[ix.order[k]]);
        ix.nodes[at].box = box;
        ix.nodes[at].first = first;
        ix.nodes[at].count = count;
        return at;
    }
    // The box of a node is the union of its children's, made on the way back up: each piece's
    // box is looked at once per level only for the split, not again for every box above it.
    double lo[3] = {std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (std::uint32_t k = first; k < first + count; ++k) {
        const Box& b = ix.boxes[ix.order[k]];
        const Vec3 m = (b.min + b.max) * 0.5;
        lo[0] = std::min(lo[0], m.x), hi[0] = std::max(hi[0], m.x);
        lo[1] = std::min(lo[1], m.y), hi[1] = std::max(hi[1], m.y);
        lo[2] = std::min(lo[2], m.z), hi[2] = std::max(hi[2], m.z);
    }
    Vec3 extent{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    auto key = [&](std::uint32_t piece) {
        const Box& b = ix.boxes[piece];
        return axis == 0 ? b.min.x + b.max.x : axis == 1 ? b.min.y + b.max.y : b.min.z + b.max.z;
    };
    const std::uint32_t half = count / 2;
    std::nth_element(ix.order.begin() + first, ix.order.begin() + first + half,
                     ix.order.begin() + first + count,
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    const std::uint32_t left = buildNode(ix, first, half);
    const std::uint32_t right = buildNode(ix, first + half, count - half);
    ix.nodes[at].left = left;
    ix.nodes[at].right = right;
    ix.nodes[at].box = unite(ix.nodes[left].box, ix.nodes[right].box);
    return at;
}

std::optional<Box> paddedPieceBox(const Piece& q, double tol) {
    if (!q.bounded()) return std::nullopt;
    Box b;
    addPieceBox(q, b);
    if (b.empty || !finite(b.min) || !finite(b.max)) return std::nullopt;
    const double relative = 1e-12 * std::max(maxAbs(b.min), maxAbs(b.max));
    const double grow = 4 * tol + relative;
    b.min = b.min - Vec3{grow, grow, grow};
    b.max = b.max + Vec3{grow, grow, grow};
    return b;
}

void buildIndexNodes(PieceIndex& ix) {
    ix.nodes.reserve(ix.order.size() / 2 + 1);
    if (!ix.order.empty()) buildNode(ix, 0, static_cast<std::uint32_t>(ix.order.size()));
}

std::shared_ptr<const PieceIndex> buildIndex(const Curve& c) {
    if (c.pieces.size() < kIndexedPieces) return nullptr;
    auto ix = std::make_shared<PieceIndex>();
    ix->boxes.resize(c.pieces.size());
    ix->order.reserve(c.pieces.size());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const std::optional<Box> b = paddedPieceBox(c.pieces[i], c.tol);
        if (!b) {
            ix->unbounded.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        ix->boxes[i] = *b;
        ix->order.push_back(static_cast<std::uint32_t>(i));
    }
    buildIndexNodes(*ix);
    return ix;
}

double boxDistance(const Box& b, const Vec3& p) {
    double dx = std::max({b.min.x - p.x, 0.0, p.x - b.max.x});
    double dy = std::max({b.min.y - p.y, 0.0, p.y - b.max.y});
    double dz = std::max({b.min.z - p.z, 0.0, p.z - b.max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double boxLineBound(const Box& b, const Vec3& p, const Vec3& n) {
    Vec3 r = (b.min + b.max) * 0.5 - p;
    double off = norm(r - n * dot(r, n));
    return std::max(0.0, off - 0.5 * distance(b.min, b.max));
}

bool boxesMeet(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace wendu::host::curves
