// Questions on a long lightweight polyline answered from its vertices, a piece at a time,
// without building its curve. A cut asks a handful of questions of the polyline and then
// changes it; the built curve (every segment's piece with its length and box, some hundreds of
// bytes a vertex) would be made for those few questions and thrown away, at every cut.
// The answers are those of the built curve: the same pieces, made by the same code, searched
// in the same order.
#pragma once

#include <cstddef>
#include <optional>

#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

// The pieces of the polyline's segments, made when asked.
class PolylinePieces {
  public:
    explicit PolylinePieces(const LwPolyline& p);
    // With the frame of the polyline's normal (ocsFrame) already made.
    PolylinePieces(const LwPolyline& p, const Frame& frame);
    std::size_t size() const { return segments_; }
    // Piece i as the built curve holds it (the polyline is known to have a curve).
    Piece operator()(std::size_t i) const;

  private:
    const LwPolyline& p_;
    Frame frame_;
    std::size_t segments_ = 0;
};

// Whether the polyline has a curve at all: Unsure where only building the curve can tell
// (its length within rounding of the smallest one a curve may have).
enum class HasCurve { Yes, No, Unsure };

struct PolylineScan {
    HasCurve curve = HasCurve::Unsure;
    std::optional<Candidate> closest;  // with a curve: its point nearest to the point asked
};

// One pass over the segments, on all cores for long polylines: every piece made and checked as
// the curve's building checks it, and the nearest point to `point` (when given) searched among
// the pieces that can hold it (a bound from each segment's chord leaves out the others).
// `checked`: the polyline is known to have a curve (an earlier scan said so): only the pieces
// that can hold the nearest point are made.
PolylineScan scanPolyline(const LwPolyline& p, const Vec3* point, bool checked = false);

// The length of the polyline's curve from its start to piece `piece`'s parameter `t`, summed
// as the built curve sums it.
double polylineDistance(const LwPolyline& p, std::size_t piece, double t);

}  // namespace wendu::host::curves
