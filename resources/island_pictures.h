// The two pictures of the island dialog, drawn as small vector drawings: plan views of an
// island at a roundabout arm, the roundabout edge at the left and the arm running to the
// right, labelled with the letters of the dialog's fields.
// - 64088, the tapered island: slanted sides, base corners rounded (R1), the crossing gap
//   (L2), the part after it (L1) and the thin triangle running to a point on the axis (A);
// - 64090, the parallel island: its rounded rectangle parts, the taper lines beyond its end
//   and the road edges bending with Rw1 and Ru1 around the slant (A).
// Coordinates are metres of an example arm (roundabout radius 20 about the origin, the arm
// along +X); y runs upward.
#pragma once

#include <string>
#include <vector>

namespace wendu {

inline constexpr int kTaperedIslandPicture = 64088;
inline constexpr int kParallelIslandPicture = 64090;

// A vertex with the bulge of the segment it starts (0 straight, tan of a quarter of the
// included angle, positive counter-clockwise).
struct PictureVertex {
    double x = 0, y = 0, bulge = 0;
};

struct PicturePath {
    std::vector<PictureVertex> vertices;
    bool closed = false;
};

struct PictureLabel {
    double x = 0, y = 0;  // where the text starts (its baseline's left end)
    std::string text;
};

struct VectorPicture {
    int id = 0;
    double left = 0, bottom = 0, right = 0, top = 0;  // the frame shown
    std::vector<PicturePath> paths;
    std::vector<PictureLabel> labels;
};

// The picture with that resource number; null when there is none.
const VectorPicture* FindPicture(int id);

// The picture as an SVG document (y turned downward), for viewing it outside a dialog.
std::string PictureSvg(const VectorPicture& picture);

}  // namespace wendu
