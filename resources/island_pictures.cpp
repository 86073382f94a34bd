#include "resources/island_pictures.h"

#include <cmath>
#include <cstdio>

namespace wendu {

namespace {

// The roundabout edge: an arc of the circle of radius 20 about the origin, counter-clockwise
// from -40 to +40 degrees.
PicturePath roundaboutEdge() {
    return {{{15.32, -12.86, 0.36397}, {15.32, 12.86}}, false};
}

VectorPicture taperedPicture() {
    VectorPicture p;
    p.id = kTaperedIslandPicture;
    p.left = 10, p.bottom = -15, p.right = 62, p.top = 15;
    p.paths = {
        roundaboutEdge(),
        // the island at the roundabout, cut by the crossing
        {{{20.0, 1.45, -0.44372},
          {20.55, 1.95},
          {28.5, 1.15},
          {28.5, -1.15},
          {20.55, -1.95, -0.44372},
          {20.0, -1.45}},
         true},
        // the part after the crossing with the rounded nose
        {{{32.5, 0.75}, {35.05, 0.5, -0.90499}, {35.05, -0.5}, {32.5, -0.75}}, true},
        // the thin triangle to the meeting point of the sides
        {{{20.0, 2.0}, {40.0, 0.0}, {20.0, -2.0}}, true},
        // the inlet road edge: approach road, bend, lane edge, rounding
        {{{60.0, 3.5},
          {45.18, 3.5, -0.02492},
          {40.21, 3.75},
          {25.84, 5.19, -0.23057},
          {16.9, 10.7}},
         false},
        // the outlet road edge
        {{{60.0, -3.5},
          {54.21, -3.5, 0.02492},
          {46.25, -3.9},
          {26.67, -5.86, 0.21195},
          {16.09, -11.88}},
         false},
        // the axis
        {{{20.0, 0.0}, {42.0, 0.0}}, false},
    };
    p.labels = {
        {11.5, -1.0, "R"}, {21.0, -0.4, "S"},   {26.0, -3.0, "L"},  {40.5, 0.6, "A"},
        {31.0, 3.6, "Sw"}, {31.0, -4.9, "Su"},  {57.0, -0.4, "Sd"}, {20.8, 2.6, "R1"},
        {22.0, 8.6, "Rw"}, {22.5, -10.0, "Ru"}, {42.0, 5.0, "Rw1"}, {49.0, -5.6, "Ru1"},
        {29.4, 1.9, "L2"}, {33.0, 1.4, "L1"},
    };
    return p;
}

VectorPicture parallelPicture() {
    VectorPicture p;
    p.id = kParallelIslandPicture;
    p.left = 10, p.bottom = -15, p.right = 62, p.top = 15;
    p.paths = {
        roundaboutEdge(),
        // the taper lines from the island's end to the tip on the axis
        {{{34.5, -1.25}, {47.5, 0.0}, {34.5, 1.25}}, false},
        // the inlet road edge: rounding, lane edge, first bend, taper, second bend, approach
        {{{17.81, 9.11, 0.28162},
          {24.93, 4.75},
          {32.68, 4.75, -0.02492},
          {37.66, 4.5},
          {45.19, 3.75, 0.02492},
          {50.17, 3.5},
          {60.0, 3.5}},
         false},
        // the outlet road edge
        {{{17.22, -10.17, -0.26537},
          {25.84, -5.25},
          {32.71, -5.25, 0.02492},
          {37.68, -5.0},
          {50.22, -3.75, -0.02492},
          {55.19, -3.5},
          {60.0, -3.5}},
         false},
        // the island at the roundabout, cut by the crossing
        {{{20.0, 0.75, -0.41421},
          {20.5, 1.25},
          {28.5, 1.25},
          {28.5, -1.25},
          {20.5, -1.25, -0.41421},
          {20.0, -0.75}},
         true},
        // the part after the crossing
        {{{32.5, 1.25},
          {34.5, 1.25, -0.41421},
          {35.0, 0.75},
          {35.0, -0.75, -0.41421},
          {34.5, -1.25},
          {32.5, -1.25}},
         true},
        // the axis
        {{{20.0, 0.0}, {49.0, 0.0}}, false},
    };
    p.labels = {
        {11.5, -1.0, "R"}, {21.0, -0.4, "S"},  {26.0, -2.8, "L"},  {45.0, 0.5, "A"},
        {27.0, 2.6, "Sw"}, {27.0, -3.9, "Su"}, {57.0, -0.4, "Sd"}, {20.6, 1.6, "R1"},
        {22.5, 8.0, "Rw"}, {22.5, -9.6, "Ru"}, {33.0, 5.4, "Rw1"}, {33.0, -6.6, "Ru1"},
        {29.4, 1.6, "L2"}, {32.8, 1.6, "L1"},
    };
    return p;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// The SVG path data of a segment from (x0, y0) to (x1, y1) with its bulge, y turned down.
std::string segment(const PictureVertex& from, const PictureVertex& to) {
    if (from.bulge == 0) return " L " + number(to.x) + " " + number(-to.y);
    const double chord = std::hypot(to.x - from.x, to.y - from.y);
    const double angle = 4 * std::atan(from.bulge);
    const double radius = chord / (2 * std::abs(std::sin(angle / 2)));
    // y downward mirrors the turn: a counter-clockwise arc is drawn with sweep flag 0.
    const int large = std::abs(angle) > 3.14159265358979 ? 1 : 0;
    const int sweep = from.bulge > 0 ? 0 : 1;
    return " A " + number(radius) + " " + number(radius) + " 0 " + std::to_string(large) + " " +
           std::to_string(sweep) + " " + number(to.x) + " " + number(-to.y);
}

}  // namespace

const VectorPicture* FindPicture(int id) {
    static const VectorPicture tapered = taperedPicture();
    static const VectorPicture parallel = parallelPicture();
    if (id == kTaperedIslandPicture) return &tapered;
    if (id == kParallelIslandPicture) return &parallel;
    return nullptr;
}

std::string PictureSvg(const VectorPicture& picture) {
    const double width = picture.right - picture.left, height = picture.top - picture.bottom;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" +
                      number(picture.left) + " " + number(-picture.top) + " " + number(width) +
                      " " + number(height) + "\">\n";
    for (const PicturePath& path : picture.paths) {
        if (path.vertices.empty()) continue;
        std::string d = "M " + number(path.vertices[0].x) + " " + number(-path.vertices[0].y);
        const std::size_t n = path.vertices.size();
        const std::size_t segments = path.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i)
            d += segment(path.vertices[i], path.vertices[(i + 1) % n]);
        if (path.closed) d += " Z";
        svg += "  <path d=\"" + d + "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.12\"/>\n";
    }
    for (const PictureLabel& label : picture.labels)
        svg += "  <text x=\"" + number(label.x) + "\" y=\"" + number(-label.y) +
               "\" font-size=\"1.4\" font-family=\"sans-serif\">" + label.text + "</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace wendu
