// The curve of a long lightweight polyline as the curve cache keeps it between questions: the
// running lengths before its segments and a box tree over blocks of segments, some sixteen
// bytes a vertex. The pieces themselves (some hundreds of bytes each with
// their boxes) are made from the vertices when a question reaches them: a question looks at a
// handful, and a drawing of two million-vertex edges would otherwise hold a gigabyte of them.
// The answers are those of the built curve: the same pieces, made by the same code, and of
// equally good ones the same one chosen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/geometry/curve_model.h"
#include "host/geometry/polyline_scan.h"

namespace wendu::host::curves {

// Segments per leaf of the box tree: a question that reaches a block looks at its segments'
// chords first and makes only the pieces that can hold the answer. Sixteen keep the tree at
// some eight bytes a vertex (four: over thirty) and the walk of the scarp as fast.
inline constexpr std::size_t kSegmentsPerBlock = 16;

struct KeptPolyline {
    std::size_t segments = 0;
    std::vector<double> before;  // length before each piece, and the whole length last
    double tol = 1e-9;           // as the built curve's
    bool closed = false;
    double startParam = 0, endParam = 0;
    Frame frame;  // of the polyline's normal
    // "Piece" k of the tree is block k, segments [k·kSegmentsPerBlock, (k+1)·kSegmentsPerBlock).
    PieceIndex blocks;
    // The extended curve (see extended()) differs from this one in its first and last pieces
    // of some length only; none when the polyline is closed.
    struct End {
        std::size_t segment = 0;
        Piece piece;
    };
    std::vector<End> extendedEnds;
};

// The pieces made last, by segment modulo their count: a walk along a polyline asks of the
// same few segments many times over. One for each thread that asks.
struct PieceMemo {
    struct Made {
        std::size_t segment = static_cast<std::size_t>(-1);
        Piece piece;
    };
    std::array<Made, 16> made;
};

// The kept curve of the polyline; none when it has no curve (as buildCurve).
std::optional<KeptPolyline> keepPolyline(const LwPolyline& p);

// The pieces of a kept polyline, extended or not, made when asked.
class KeptPieces {
  public:
    KeptPieces(const KeptPolyline& kept, const LwPolyline& p, bool extend,
               PieceMemo* memo = nullptr)
        : kept_(kept),
          pieces_(p, kept.frame),
          extend_(extend && !kept.extendedEnds.empty()),
          memo_(memo) {}
    std::size_t size() const { return kept_.segments; }
    Piece operator()(std::size_t i) const {
        if (extend_)
            for (const KeptPolyline::End& end : kept_.extendedEnds)
                if (end.segment == i) return end.piece;
        if (!memo_) return pieces_(i);
        PieceMemo::Made& made = memo_->made[i % memo_->made.size()];
        if (made.segment != i) made = {i, pieces_(i)};
        return made.piece;
    }
    const KeptPolyline& kept() const { return kept_; }
    bool extend() const { return extend_; }

  private:
    const KeptPolyline& kept_;
    PolylinePieces pieces_;
    bool extend_;
    PieceMemo* memo_;
};

// The questions of the built curve, asked of the kept one.
std::optional<Locus> locate(const KeptPolyline& kept, const KeptPieces& pieces, double p);
double distAt(const KeptPolyline& kept, const KeptPieces& pieces, const Locus& l);
std::optional<double> paramAtDist(const KeptPolyline& kept, const KeptPieces& pieces, double dist);
std::optional<Candidate> closestPoint(const KeptPieces& pieces, const LwPolyline& p,
                                      const Vec3& point);
std::optional<Vec3> closestPointInPlane(const KeptPieces& pieces, const LwPolyline& p,
                                        const Vec3& point, const Vec3& normal);
// The segments whose pieces' boxes (padded as the built curve's box tree pads them) meet the
// box, ascending.
void piecesMeeting(const KeptPieces& pieces, const Box& box, std::vector<std::uint32_t>& out);

}  // namespace wendu::host::curves
