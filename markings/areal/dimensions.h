// The dimensions of the areal markings, in metres (angles in degrees). Where a number comes
// from the road-marking regulation (the annex on horizontal markings of the regulation on the
// detailed technical conditions for road signs and signals) or another regulation, the comment
// says so. The others are what designers commonly use; each of those is offered as a default
// the user can change and is listed in the README's table of dimensions as not checked
// against the regulation.
#pragma once

namespace wendu::areal {

// ---- P-10 pedestrian crossing ----------------------------------------------------------------
// Stripes 0.5 m wide with 0.5 m gaps; the regulation allows gaps of 0.6 m.
inline constexpr double kStripeWidth = 0.50;
inline constexpr double kStripeGap = 0.50;
inline constexpr double kStripeGapMost = 0.60;
// The crossing's width (the stripes' length): at least 4.00 m and at most 16.00 m, down to
// 2.50 m in difficult conditions or beside a cycle crossing (technical conditions for public
// roads, the width of pedestrian crossings); 4 m is the usual width.
inline constexpr double kCrossingWidth = 4.00;
inline constexpr double kCrossingWidthLeast = 2.50;
inline constexpr double kCrossingWidthMost = 16.00;

// ---- P-11 cycle crossing -----------------------------------------------------------------------
// Squares 0.5 × 0.5 m in two rows across the carriageway.
inline constexpr double kSquareSide = 0.50;
// Not checked against the regulation: the gap between the squares of a row and the width of
// the cycle crossing between the outer edges of its rows.
inline constexpr double kSquareGap = 0.50;
inline constexpr double kCycleCrossingWidth = 2.00;
inline constexpr double kCycleCrossingWidthLeast = 1.50;
inline constexpr double kCycleCrossingWidthMost = 6.00;

// ---- P-15 give-way triangle (two sizes) --------------------------------------------------------
// Not checked against the regulation: base across the lane × height along it.
inline constexpr double kTriangleSmallBase = 1.00;
inline constexpr double kTriangleSmallHeight = 2.00;
inline constexpr double kTriangleLargeBase = 1.50;
inline constexpr double kTriangleLargeHeight = 5.00;

// ---- P-16 "STOP", P-22 "BUS", texts on the carriageway -----------------------------------------
// Not checked against the regulation: the letters' height along the direction of travel in
// the two sizes of P-16 (and the usual height of P-22 and of a text), and their width across
// it as a share of their height (letters on the carriageway are stretched along the
// direction of travel so that a driver sees them in proportion).
inline constexpr double kLetterSmallHeight = 1.60;
inline constexpr double kLetterLargeHeight = 2.50;
inline constexpr double kLetterWidthShare = 0.375;

// ---- P-17 bus-stop line ------------------------------------------------------------------------
// At least 30 m and at most 60 m long (the regulation, as public pages quote it).
inline constexpr double kBusStopLeast = 30.0;
inline constexpr double kBusStopMost = 60.0;
// Not checked against the regulation: the zigzag's line width, its depth from the kerb line
// and the length of one tooth along the kerb.
inline constexpr double kZigzagLineWidth = 0.12;
inline constexpr double kZigzagDepth = 1.00;
inline constexpr double kZigzagTooth = 3.00;

// ---- P-18 parking bays and P-20 envelope -------------------------------------------------------
// Bays for cars at least 2.5 m wide and 5 m long (technical conditions for buildings, parking
// places); the same for bays at an angle, measured along and across the dividing lines.
inline constexpr double kBayWidth = 2.50;
inline constexpr double kBayLength = 5.00;
// Parallel bays: a parking strip at least 2.0 m wide (the regulation, for the line of a
// parking strip, P-19); not checked against the regulation: their length.
inline constexpr double kParallelBayWidth = 2.00;
inline constexpr double kParallelBayLength = 6.00;
// Not checked against the regulation: the dividing lines' width, the usual angle of angled
// bays and the envelope's line width.
inline constexpr double kBayLineWidth = 0.12;
inline constexpr double kBayAngle = 60.0;
inline constexpr double kEnvelopeLineWidth = 0.12;

// ---- P-21 area closed to traffic ---------------------------------------------------------------
// Not checked against the regulation: the stripes' width, the gap between them and their
// angle to the direction of travel.
inline constexpr double kClosedStripeWidth = 0.50;
inline constexpr double kClosedStripeGap = 1.00;
inline constexpr double kClosedStripeAngle = 45.0;

// ---- P-23 bicycle, P-24 wheelchair -------------------------------------------------------------
// Not checked against the regulation: the pictograms' length along the direction of travel
// (their width follows from their drawing).
inline constexpr double kBicycleLength = 1.70;
inline constexpr double kWheelchairLength = 1.50;

}  // namespace wendu::areal
