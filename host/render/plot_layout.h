// Plots on paper at a scale: paper sizes, scales, the drawing's unit, and the window a sheet
// of paper shows at a scale, so that a 100 m road at 1:500 is 200 mm on the sheet.
#pragma once

#include <optional>
#include <string>

#include "host/database/database.h"
#include "host/render/renderer.h"

namespace wendu::host {

struct Paper {
    double widthMm = 0, heightMm = 0;
};

// "A4" ... "A0" (landscape unless `portrait`), or "WxH" in millimetres (as given); none for
// anything else.
std::optional<Paper> paperOf(const std::string& text, bool portrait);
// "1:500" (or "500") is 500; none unless a positive finite number.
std::optional<double> scaleOf(const std::string& text);
// Metres in one drawing unit, from $INSUNITS: millimetres, centimetres, inches, feet, ...;
// metres when the drawing says nothing or has no unit.
double metresPerUnit(const Database& db);

// The part of the drawing a paper shows at 1:`scale` around `centre` (drawing units).
Extents scaledWindow(const Paper& paper, double scale, double metresPerUnit, const Vec3& centre);

// The picture the size of the paper: points for SVG and PDF (exact millimetres), pixels at
// `dpi` for PNG; line weights at their width in millimetres; no margin when `exact`.
void setPaper(RenderOptions& options, const Paper& paper, PlotFormat format, double dpi,
              bool exact);

}  // namespace wendu::host
