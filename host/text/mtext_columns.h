// The columns of a multi-line text, read from the tags the drawing keeps for it: the
// AcDbMText subclass (codes 75 type, 76 count, 78 flow reversed, 79 auto height, 48 width,
// 49 gutter, 50 heights after the type), the extended data of older files
// (ACAD_MTEXT_COLUMN_INFO and ACAD_MTEXT_DEFINED_HEIGHT) or the embedded object after
// 101 "Embedded Object". Reading changes nothing: the tags are written back as they were read.
#pragma once

#include <vector>

#include "core/drawing_objects.h"

namespace wendu::host {

struct MTextColumns {
    enum Type { kNone = 0, kStatic = 1, kDynamic = 2 };
    int type = kNone;
    int count = 1;                // static columns: how many; dynamic: as the file gives it
    bool flowReversed = false;    // the first column on the right
    bool autoHeight = false;      // dynamic columns all as tall as the defined height
    double width = 0;             // of one column; 0: not given
    double gutter = 0;            // the space between two columns
    double definedHeight = 0;     // the text's defined height (46); 0: none
    std::vector<double> heights;  // dynamic columns of manual height: each column's; 0: unbounded

    bool active() const { return type == kStatic || type == kDynamic; }
    // How tall column `i` may grow before the text flows on; 0: unbounded.
    double heightOf(std::size_t i) const;
    // Whether column `i` is the last the text may use (it then takes all that is left).
    bool lastColumn(std::size_t i) const;
};

// At most this many columns are laid out; the last takes the rest of the text.
inline constexpr int kMaxMTextColumns = 1000;

MTextColumns readMTextColumns(const MText& text);

}  // namespace wendu::host
