// Wyspa: one traffic (splitter) island at a roundabout arm, with the road edges of the arm.
// It takes its dimensions from the island dialog's remembered values, its place from two
// picks (the roundabout edge and a direction point), and draws itself with one of the two
// constructions: tapered (tapered_island.h) or parallel (parallel_island.h).
//
// Seen from the roundabout looking out along the arm, the left side carries the inlet lane
// (Sw, Rw, Rw1) and the right side the outlet lane (Su, Ru, Ru1).
#pragma once

#include <string>

#include "geometry/point.h"
#include "islands/island_settings.h"

namespace wendu {

enum class IslandShape : int {
    Tapered = 1,   // "Triangle" in the dialog
    Parallel = 2,  // "Paralell" in the dialog
};

// A point with a text of its own (the island's texts stay empty).
struct LabelledPoint {
    Point at;
    std::string text;
};

class Wyspa {
  public:
    virtual ~Wyspa() = default;

    // The whole command: dialog, settings, picks, draw. Ends early, leaving the drawing as it
    // was, when the dialog is closed without OK or a pick fails.
    void run();
    // Copies the dimensions (all but R and the shape) from the remembered settings.
    void takeSettings(const IslandSettings& settings);
    // Asks for the roundabout edge (a circle or an arc: R and its centre) and the direction
    // point D, and sets E where the line from the centre toward D meets the edge. False when
    // either pick fails or gives nothing to build on; the message, if any, is printed.
    bool pickEdgeAndDirection();
    // Draws the island with the construction of its shape; any other shape draws nothing.
    // When the construction cannot be built from the values it prints why and draws nothing.
    virtual void draw();

    double R = 0;            // radius of the roundabout edge
    double Rw = 12.0;        // inlet rounding onto the roundabout edge
    double Ru = 15.0;        // outlet rounding onto the roundabout edge
    double Ru1 = 80.0;       // roadway edge bend, outlet side
    double Rw1 = 50.0;       // roadway edge bend, inlet side
    double R1 = 0.5;         // island corners
    double R3 = 0.5;         // island nose: carried and remembered, used by neither construction
    double L = 15.0;         // island length along the axis from the roundabout edge
    double L1 = 0.0;         // part after the pedestrian crossing; 0: no crossing
    double L2 = 0.0;         // width of the pedestrian crossing
    double S = 4.0;          // island width at the roundabout edge
    double Sw = 3.75;        // inlet lane width from the island's left side
    double Su = 4.5;         // outlet lane width from the island's right side
    double Sd = 7.0;         // approach road width, symmetric about the axis
    std::string A = "1:10";  // slant "a:b"
    LabelledPoint E;         // where the axis meets the roundabout edge
    LabelledPoint D;         // the picked direction point
    IslandShape shape = IslandShape::Tapered;
};

}  // namespace wendu
