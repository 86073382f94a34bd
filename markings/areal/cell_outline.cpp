#include "markings/areal/cell_outline.h"

#include <map>
#include <utility>

namespace wendu {

namespace {

using Corner = std::pair<int, int>;  // column, row from the bottom

struct Edge {
    Corner from, to;
    bool used = false;
};

// Corners where the direction does not change are left out.
std::vector<Corner> withoutStraightCorners(const std::vector<Corner>& loop) {
    std::vector<Corner> out;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& a = loop[(i + n - 1) % n];
        const Corner& b = loop[i];
        const Corner& c = loop[(i + 1) % n];
        const long cross = static_cast<long>(b.first - a.first) * (c.second - b.second) -
                           static_cast<long>(b.second - a.second) * (c.first - b.first);
        if (cross != 0) out.push_back(b);
    }
    return out;
}

}  // namespace

int PaintedCells(const CellGrid& rows) {
    int count = 0;
    for (const std::string& row : rows)
        for (char c : row) count += c == '#';
    return count;
}

std::vector<PaintOutline> TraceCells(const CellGrid& rows, Point2 origin, double width,
                                     double height) {
    const int rowCount = static_cast<int>(rows.size());
    auto painted = [&](int column, int row) {  // row from the bottom
        if (row < 0 || row >= rowCount || column < 0) return false;
        const std::string& text = rows[static_cast<std::size_t>(rowCount - 1 - row)];
        return column < static_cast<int>(text.size()) &&
               text[static_cast<std::size_t>(column)] == '#';
    };
    // Every edge between a painted and a bare cell, run with the painted cell on its left.
    std::vector<Edge> edges;
    std::multimap<Corner, std::size_t> starting;
    auto add = [&](Corner from, Corner to) {
        starting.insert({from, edges.size()});
        edges.push_back({from, to});
    };
    for (int row = 0; row < rowCount; ++row) {
        const int columns =
            static_cast<int>(rows[static_cast<std::size_t>(rowCount - 1 - row)].size());
        for (int column = 0; column < columns; ++column) {
            if (!painted(column, row)) continue;
            if (!painted(column, row - 1)) add({column, row}, {column + 1, row});
            if (!painted(column + 1, row)) add({column + 1, row}, {column + 1, row + 1});
            if (!painted(column, row + 1)) add({column + 1, row + 1}, {column, row + 1});
            if (!painted(column - 1, row)) add({column, row + 1}, {column, row});
        }
    }
    std::vector<PaintOutline> outlines;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (edges[first].used) continue;
        std::vector<Corner> loop;
        std::size_t at = first;
        while (!edges[at].used) {
            edges[at].used = true;
            loop.push_back(edges[at].from);
            // The next unused edge from this edge's end. Where two painted cells touch only at
            // a corner there are two: the right turn keeps such cells in one outline, so that
            // a hole whose corner touches another bare cell stays a hole of its own.
            const Edge& in = edges[at];
            const int dx = in.to.first - in.from.first, dy = in.to.second - in.from.second;
            auto [begin, end] = starting.equal_range(in.to);
            std::size_t next = at;
            int best = 2;
            for (auto it = begin; it != end; ++it) {
                const Edge& out = edges[it->second];
                if (out.used) continue;
                const int ex = out.to.first - out.from.first, ey = out.to.second - out.from.second;
                const int cross = dx * ey - dy * ex;
                const int rank = cross < 0 ? 0 : cross == 0 ? 1 : 2;
                if (next == at || rank < best) next = it->second, best = rank;
            }
            at = next;
        }
        std::vector<Point2> points;
        for (const Corner& c : withoutStraightCorners(loop))
            points.push_back({origin.x + c.first * width, origin.y + c.second * height});
        if (points.size() >= 3) outlines.push_back(PolygonOutline(points));
    }
    return outlines;
}

}  // namespace wendu
