// Dropping the offset segments that turn back once joined to their neighbours.
//
// Dropping a segment changes only the joints of its two neighbours (a joint reads nothing but
// the two segments as they were before joining), so only those two are joined and checked
// again. The segments left, and how they are joined, are those of joining every segment anew
// after each drop, at a cost that grows with the number of segments instead of its square: an
// inner offset of a densely drawn curve drops many of them.
#include <set>

#include "host/database/parallel.h"
#include "host/geometry/offset_joins.h"

namespace wendu::host::curves {

namespace {

void unjoined(OffsetSeg& g) {
    g.s = g.s0, g.e = g.e0;
    g.join = OffsetSeg::Join::Meet;
}

}  // namespace

void trimReversedSegments(OffsetSegs& segs, bool closed, double tol) {
    const std::size_t m = segs.size();
    if (m == 0) return;
    // Every joint on its own (on all cores for long offsets): a joint writes the end of one
    // segment and the start of the next, no two joints the same.
    parallelChunks(m, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned) {
        for (std::size_t i = from; i < to; ++i) unjoined(segs[i]);
    });
    const std::size_t joints = closed ? (m > 1 ? m : 0) : m - 1;
    parallelChunks(joints, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned) {
        for (std::size_t j = from; j < to; ++j) joinSegments(segs[j], segs[(j + 1) % m], tol);
    });
    std::vector<std::vector<std::size_t>> turned(workersFor(m, kPiecesPerThread));
    const unsigned chunks =
        parallelChunks(m, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            for (std::size_t i = from; i < to; ++i)
                if (segReversed(segs[i], tol)) turned[k].push_back(i);
        });
    std::set<std::size_t> reversed;  // turned back, in order: the first is dropped next
    for (unsigned k = 0; k < chunks; ++k) reversed.insert(turned[k].begin(), turned[k].end());
    if (reversed.empty()) return;  // all kept, joined as they are
    const std::size_t none = m;
    // The segments left as a list in their order: neighbours by index.
    std::vector<std::size_t> prev(m), next(m);
    for (std::size_t i = 0; i < m; ++i) {
        prev[i] = i > 0 ? i - 1 : (closed ? m - 1 : none);
        next[i] = i + 1 < m ? i + 1 : (closed ? 0 : none);
    }
    std::vector<char> kept(m, 1);
    std::size_t left = m;
    while (!reversed.empty() && left > 0) {
        const std::size_t j = *reversed.begin();
        reversed.erase(reversed.begin());
        kept[j] = 0;
        if (--left == 0) break;
        const std::size_t p = prev[j], q = next[j];
        if (p != none) next[p] = q;
        if (q != none) prev[q] = p;
        if (closed && left == 1) {
            unjoined(segs[p]);  // a closed offset of one segment has no joint
        } else {
            if (p != none) {
                segs[p].e = segs[p].e0;
                segs[p].join = OffsetSeg::Join::Meet;
            }
            if (q != none) segs[q].s = segs[q].s0;
            if (p != none && q != none) joinSegments(segs[p], segs[q], tol);
        }
        for (std::size_t k : {p, q}) {
            if (k == none) continue;
            if (segReversed(segs[k], tol))
                reversed.insert(k);
            else
                reversed.erase(k);
        }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < m; ++i)
        if (kept[i]) {
            if (out != i) segs[out] = segs[i];
            ++out;
        }
    segs.resize(out);
}

}  // namespace wendu::host::curves
