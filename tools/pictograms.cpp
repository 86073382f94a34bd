// The pictograms of the sign faces: people, vehicles, animals and the symbols of services,
// drawn as filled outlines and strokes from the regulation's drawings, simplified to what still
// reads on a plan at 1:500.
#include <cmath>

#include "tools/sign_face.h"

namespace wendu::data {

void Face::pedestrian(Colour c, double x, double y, double h) {
    double w = h * 0.09;
    auto at = [&](double u, double v) { return P{x + u * h, y + v * h}; };
    disc(c, at(0.05, 0.9).x, at(0.05, 0.9).y, h * 0.08);
    stroke(c, {at(0.02, 0.75), at(-0.02, 0.45)}, w * 1.4);                 // body
    stroke(c, {at(-0.02, 0.45), at(0.12, 0.25), at(0.16, 0.04)}, w);       // front leg
    stroke(c, {at(-0.02, 0.45), at(-0.1, 0.22), at(-0.24, 0.06)}, w);      // back leg
    stroke(c, {at(0.02, 0.72), at(0.14, 0.58), at(0.2, 0.45)}, w * 0.8);   // front arm
    stroke(c, {at(0.01, 0.72), at(-0.1, 0.6), at(-0.16, 0.48)}, w * 0.8);  // back arm
}

void Face::child(Colour c, double x, double y, double h) {
    // A running child: a pedestrian with a larger head and a wider stride.
    double w = h * 0.11;
    auto at = [&](double u, double v) { return P{x + u * h, y + v * h}; };
    disc(c, at(0.06, 0.88).x, at(0.06, 0.88).y, h * 0.11);
    stroke(c, {at(0.03, 0.7), at(-0.02, 0.42)}, w * 1.4);
    stroke(c, {at(-0.02, 0.42), at(0.16, 0.24), at(0.22, 0.04)}, w);
    stroke(c, {at(-0.02, 0.42), at(-0.14, 0.2), at(-0.3, 0.1)}, w);
    stroke(c, {at(0.03, 0.66), at(0.2, 0.56)}, w * 0.8);
    stroke(c, {at(0.02, 0.66), at(-0.16, 0.54)}, w * 0.8);
}

void Face::bicycle(Colour c, double x, double y, double b) {
    double r = b * 0.36, w = b * 0.05;
    for (double hub : {x, x + b}) ring(c, hub, y, r, w);
    P rear{x, y}, front{x + b, y}, crank{x + b * 0.42, y}, seat{x + b * 0.3, y + b * 0.55},
        head{x + b * 0.85, y + b * 0.6};
    stroke(c, {rear, seat, crank, rear}, w);
    stroke(c, {seat, head, crank}, w);
    stroke(c, {head, front}, w);
    stroke(c, {{seat.x - b * 0.1, seat.y + b * 0.05}, {seat.x + b * 0.08, seat.y + b * 0.05}}, w);
    stroke(c, {head, {head.x - b * 0.1, head.y + b * 0.12}}, w);
}

void Face::lorry(Colour c, double x, double y, double l) {
    double h = l * 0.5, r = l * 0.09;
    area(c, rounded(rectangleCorners(x, y + r, x + l * 0.26, y + h * 0.8), l * 0.03));
    polygon(c, rectangleCorners(x + l * 0.3, y + r, x + l, y + h));
    for (double hub : {x + l * 0.15, x + l * 0.62, x + l * 0.84}) disc(c, hub, y + r, r);
}

void Face::car(Colour c, double x, double y, double l) {
    // Seen from behind: body, roof and the two wheels under it.
    double r = l * 0.12;
    area(c, rounded({{x, y + r},
                     {x + l, y + r},
                     {x + l, y + l * 0.45},
                     {x + l * 0.75, y + l * 0.8},
                     {x + l * 0.25, y + l * 0.8},
                     {x, y + l * 0.45}},
                    l * 0.06));
    disc(c, x + l * 0.2, y + r, r);
    disc(c, x + l * 0.8, y + r, r);
}

void Face::carSide(Colour c, double x, double y, double l) {
    // Seen from the side, bonnet to the right.
    double r = l * 0.1;
    area(c, rounded({{x, y + r},
                     {x + l, y + r},
                     {x + l, y + l * 0.28},
                     {x + l * 0.72, y + l * 0.34},
                     {x + l * 0.58, y + l * 0.5},
                     {x + l * 0.2, y + l * 0.5},
                     {x + l * 0.06, y + l * 0.32},
                     {x, y + l * 0.3}},
                    l * 0.03));
    disc(c, x + l * 0.22, y + r, r);
    disc(c, x + l * 0.78, y + r, r);
}

void Face::bus(Colour c, double x, double y, double l) {
    double r = l * 0.08, h = l * 0.45;
    area(c, rounded(rectangleCorners(x, y + r, x + l, y + h), l * 0.04));
    disc(c, x + l * 0.2, y + r, r);
    disc(c, x + l * 0.8, y + r, r);
}

void Face::motorcycle(Colour c, double x, double y, double l) {
    double r = l * 0.2, w = l * 0.06;
    ring(c, x + r, y + r, r, w);
    ring(c, x + l - r, y + r, r, w);
    polygon(c, {{x + l * 0.28, y + r},
                {x + l * 0.7, y + r},
                {x + l * 0.62, y + l * 0.45},
                {x + l * 0.32, y + l * 0.45}});
    stroke(c, {{x + l - r, y + r}, {x + l * 0.72, y + l * 0.62}, {x + l * 0.62, y + l * 0.66}}, w);
    // The rider.
    disc(c, x + l * 0.52, y + l * 0.92, l * 0.08);
    stroke(c,
           {{x + l * 0.5, y + l * 0.8}, {x + l * 0.4, y + l * 0.5}, {x + l * 0.58, y + l * 0.42}},
           w * 1.5);
    stroke(c, {{x + l * 0.5, y + l * 0.76}, {x + l * 0.68, y + l * 0.64}}, w);
}

void Face::tractor(Colour c, double x, double y, double l) {
    double R = l * 0.26, r = l * 0.15;
    disc(c, x + R, y + R, R);
    disc(c, x + l - r, y + r, r);
    polygon(c, rectangleCorners(x + R, y + r, x + l - r * 0.5, y + l * 0.42));
    polygon(c, rectangleCorners(x + l * 0.08, y + l * 0.5, x + l * 0.45, y + l * 0.85));
    stroke(c, {{x + l * 0.7, y + l * 0.42}, {x + l * 0.7, y + l * 0.72}}, l * 0.05);
}

void Face::trailer(Colour c, double x, double y, double l) {
    // A car towing a two-wheel trailer.
    carSide(c, x + l * 0.45, y, l * 0.55);
    double r = l * 0.055;
    polygon(c, rectangleCorners(x, y + r, x + l * 0.32, y + l * 0.24));
    disc(c, x + l * 0.16, y + r, r);
    stroke(c, {{x + l * 0.3, y + l * 0.1}, {x + l * 0.47, y + l * 0.1}}, l * 0.03);
}

void Face::horseCart(Colour c, double x, double y, double l) {
    // A horse (body, neck and head, four legs) pulling a two-wheel cart.
    double w = l * 0.04;
    polygon(c, rectangleCorners(x + l * 0.5, y + l * 0.3, x + l * 0.88, y + l * 0.45));
    polygon(c, {{x + l * 0.84, y + l * 0.45},
                {x + l * 0.92, y + l * 0.66},
                {x + l, y + l * 0.6},
                {x + l * 0.9, y + l * 0.4}});
    for (double u : {0.53, 0.6, 0.78, 0.85})
        stroke(c, {{x + l * u, y + l * 0.3}, {x + l * u, y}}, w);
    stroke(c, {{x + l * 0.5, y + l * 0.42}, {x + l * 0.42, y + l * 0.2}}, w * 0.7);
    ring(c, x + l * 0.2, y + l * 0.16, l * 0.16, w);
    polygon(c, rectangleCorners(x, y + l * 0.3, x + l * 0.42, y + l * 0.4));
}

void Face::handcart(Colour c, double x, double y, double l) {
    double w = l * 0.06;
    polygon(c, rectangleCorners(x, y + l * 0.3, x + l * 0.65, y + l * 0.5));
    ring(c, x + l * 0.32, y + l * 0.16, l * 0.16, w);
    stroke(c, {{x + l * 0.65, y + l * 0.42}, {x + l, y + l * 0.65}}, w);
}

void Face::tram(Colour c, double x, double y, double l) {
    double h = l * 0.55, w = l * 0.04;
    area(c, rounded(rectangleCorners(x, y + l * 0.08, x + l, y + h), l * 0.05));
    for (double u : {0.15, 0.85}) disc(c, x + l * u, y + l * 0.07, l * 0.07);
    stroke(
        c,
        {{x + l * 0.5, y + h}, {x + l * 0.35, y + h + l * 0.15}, {x + l * 0.6, y + h + l * 0.22}},
        w);
}

void Face::locomotive(Colour c, double x, double y, double l) {
    // A steam locomotive, cab to the left, chimney at the front.
    double r = l * 0.11;
    polygon(c, rectangleCorners(x, y + r, x + l * 0.3, y + l * 0.62));
    area(c, rounded(rectangleCorners(x + l * 0.28, y + r, x + l, y + l * 0.42), l * 0.05));
    polygon(c, rectangleCorners(x + l * 0.8, y + l * 0.42, x + l * 0.92, y + l * 0.62));
    for (double u : {0.15, 0.45, 0.75}) disc(c, x + l * u, y + r, r);
}

void Face::cow(Colour c, double x, double y, double l) {
    double w = l * 0.08;
    area(c, rounded(rectangleCorners(x, y + l * 0.3, x + l * 0.75, y + l * 0.62), l * 0.06));
    polygon(c, {{x + l * 0.7, y + l * 0.6},
                {x + l * 0.78, y + l * 0.68},
                {x + l, y + l * 0.5},
                {x + l * 0.95, y + l * 0.4},
                {x + l * 0.72, y + l * 0.42}});
    stroke(c, {{x + l * 0.8, y + l * 0.66}, {x + l * 0.85, y + l * 0.78}}, w * 0.5);
    for (double u : {0.06, 0.16, 0.6, 0.68})
        stroke(c, {{x + l * u, y + l * 0.32}, {x + l * u, y + w / 2}}, w);
    stroke(c, {{x + w / 2, y + l * 0.58}, {x - l * 0.04, y + l * 0.3}}, w * 0.4);
}

void Face::deer(Colour c, double x, double y, double l) {
    // A leaping deer: body, neck and head up to the right, antlers, legs stretched.
    double w = l * 0.06;
    area(c, rounded({{x + l * 0.15, y + l * 0.35},
                     {x + l * 0.7, y + l * 0.45},
                     {x + l * 0.68, y + l * 0.62},
                     {x + l * 0.12, y + l * 0.52}},
                    l * 0.05));
    stroke(c, {{x + l * 0.64, y + l * 0.55}, {x + l * 0.8, y + l * 0.78}}, w * 1.6);
    polygon(
        c,
        {{x + l * 0.76, y + l * 0.74}, {x + l * 0.98, y + l * 0.72}, {x + l * 0.82, y + l * 0.84}});
    stroke(c, {{x + l * 0.8, y + l * 0.82}, {x + l * 0.74, y + l}, {x + l * 0.66, y + l * 1.04}},
           w * 0.5);
    stroke(c, {{x + l * 0.74, y + l}, {x + l * 0.84, y + l * 1.06}}, w * 0.5);
    stroke(c, {{x + l * 0.65, y + l * 0.45}, {x + l * 0.85, y + l * 0.28}, {x + l, y + l * 0.2}},
           w);
    stroke(c, {{x + l * 0.2, y + l * 0.4}, {x + l * 0.06, y + l * 0.2}, {x, y + l * 0.02}}, w);
}

void Face::plane(Colour c, double x, double y, double l) {
    // Seen from above, flying up and to the right.
    Frame f{x + l / 2, y + l / 2, l / 100, false};
    within(f, [&] {
        const double a = kPi / 4, ca = std::cos(a), sa = std::sin(a);
        auto turn = [&](double u, double v) { return P{u * ca - v * sa, u * sa + v * ca}; };
        polygon(c, {turn(-45, -5), turn(45, -5), turn(50, 0), turn(45, 5), turn(-45, 5)});
        polygon(c, {turn(-5, 0), turn(10, 0), turn(-10, 48), turn(-18, 48)});
        polygon(c, {turn(-5, 0), turn(10, 0), turn(-10, -48), turn(-18, -48)});
        polygon(c, {turn(-42, 0), turn(-34, 0), turn(-46, 18), turn(-50, 18)});
        polygon(c, {turn(-42, 0), turn(-34, 0), turn(-46, -18), turn(-50, -18)});
    });
}

void Face::worker(Colour c, double x, double y, double h) {
    // A man digging: bent body, legs apart, a shovel in a heap.
    double w = h * 0.1;
    disc(c, x + h * 0.12, y + h * 0.86, h * 0.09);
    stroke(c, {{x + h * 0.08, y + h * 0.74}, {x - h * 0.08, y + h * 0.44}}, w * 1.4);
    stroke(c, {{x - h * 0.08, y + h * 0.44}, {x + h * 0.04, y + h * 0.22}, {x + h * 0.02, y}}, w);
    stroke(c, {{x - h * 0.08, y + h * 0.44}, {x - h * 0.22, y + h * 0.2}, {x - h * 0.3, y}}, w);
    stroke(c, {{x + h * 0.06, y + h * 0.7}, {x + h * 0.26, y + h * 0.5}}, w * 0.8);
    stroke(c, {{x + h * 0.06, y + h * 0.56}, {x + h * 0.3, y + h * 0.2}}, w * 0.5);
    polygon(c, {{x + h * 0.24, y + h * 0.2},
                {x + h * 0.38, y + h * 0.24},
                {x + h * 0.4, y + h * 0.1},
                {x + h * 0.3, y + h * 0.06}});
    polygon(c, {{x + h * 0.25, y}, {x + h * 0.45, y + h * 0.18}, {x + h * 0.62, y}});
}

void Face::tent(Colour c, double x, double y, double w) {
    polygon(c, {{x, y}, {x + w, y}, {x + w / 2, y + w * 0.7}});
    polygon(c == kWhite ? kBlue : kWhite,
            {{x + w * 0.42, y}, {x + w * 0.58, y}, {x + w / 2, y + w * 0.28}});
}

void Face::caravan(Colour c, double x, double y, double l) {
    double r = l * 0.09;
    area(c, rounded(rectangleCorners(x, y + r, x + l * 0.82, y + l * 0.5), l * 0.08));
    disc(c, x + l * 0.45, y + r, r);
    stroke(c, {{x + l * 0.8, y + l * 0.14}, {x + l, y + l * 0.14}}, l * 0.04);
}

void Face::house(Colour c, double x, double y, double w) {
    polygon(c, rectangleCorners(x + w * 0.12, y, x + w * 0.88, y + w * 0.55));
    polygon(c, {{x, y + w * 0.5}, {x + w, y + w * 0.5}, {x + w / 2, y + w * 0.9}});
}

void Face::bed(Colour c, double x, double y, double w) {
    double t = w * 0.07;
    polygon(c, rectangleCorners(x, y, x + t, y + w * 0.55));
    polygon(c, rectangleCorners(x, y + w * 0.12, x + w, y + w * 0.24));
    polygon(c, rectangleCorners(x + w - t, y, x + w, y + w * 0.34));
    disc(c, x + w * 0.2, y + w * 0.34, w * 0.08);
    area(c, rounded(rectangleCorners(x + w * 0.32, y + w * 0.24, x + w * 0.92, y + w * 0.36),
                    w * 0.04));
}

void Face::cup(Colour c, double x, double y, double h) {
    polygon(c, {{x, y + h * 0.85},
                {x + h * 0.7, y + h * 0.85},
                {x + h * 0.6, y + h * 0.2},
                {x + h * 0.1, y + h * 0.2}});
    ring(c, x + h * 0.72, y + h * 0.6, h * 0.16, h * 0.06);
    area(c, rounded(rectangleCorners(x - h * 0.15, y, x + h * 0.85, y + h * 0.1), h * 0.04));
}

void Face::cutlery(Colour c, double x, double y, double h) {
    // A fork on the left and a knife on the right.
    double w = h * 0.07;
    stroke(c, {{x, y}, {x, y + h * 0.6}}, w);
    for (double u : {-0.08, 0.0, 0.08})
        stroke(c, {{x + h * u, y + h * 0.62}, {x + h * u, y + h}}, w * 0.5);
    polygon(c, rectangleCorners(x - h * 0.1, y + h * 0.56, x + h * 0.1, y + h * 0.64));
    stroke(c, {{x + h * 0.4, y}, {x + h * 0.4, y + h * 0.5}}, w);
    polygon(c, {{x + h * 0.36, y + h * 0.48},
                {x + h * 0.46, y + h * 0.48},
                {x + h * 0.46, y + h},
                {x + h * 0.36, y + h * 0.8}});
}

void Face::fuelPump(Colour c, double x, double y, double h) {
    Colour hole = c == kBlack ? kWhite : kBlue;
    area(c, rounded(rectangleCorners(x, y, x + h * 0.5, y + h), h * 0.04));
    polygon(hole, rectangleCorners(x + h * 0.08, y + h * 0.62, x + h * 0.42, y + h * 0.88));
    stroke(c,
           {{x + h * 0.5, y + h * 0.8},
            {x + h * 0.7, y + h * 0.6},
            {x + h * 0.7, y + h * 0.2},
            {x + h * 0.6, y + h * 0.15}},
           h * 0.05);
}

void Face::handset(Colour c, double x, double y, double w) {
    // A telephone handset lying as a bow: two round ends joined by the grip.
    stroke(c,
           {{x + w * 0.12, y + w * 0.12},
            {x + w * 0.3, y + w * 0.42},
            {x + w * 0.7, y + w * 0.42},
            {x + w * 0.88, y + w * 0.12}},
           w * 0.12);
    area(c, rounded(rectangleCorners(x, y, x + w * 0.26, y + w * 0.16), w * 0.06));
    area(c, rounded(rectangleCorners(x + w * 0.74, y, x + w, y + w * 0.16), w * 0.06));
}

void Face::spanner(Colour c, double x, double y, double l) {
    // Lying diagonally from bottom left to top right, jaws at both ends.
    stroke(c, {{x + l * 0.15, y + l * 0.15}, {x + l * 0.85, y + l * 0.85}}, l * 0.1);
    for (P p : {P{x + l * 0.12, y + l * 0.12}, P{x + l * 0.88, y + l * 0.88}}) {
        disc(c, p.x, p.y, l * 0.14);
    }
}

void Face::tyre(Colour c, double x, double y, double r) {
    ring(c, x, y, r, r * 0.35);
    disc(c, x, y, r * 0.25);
}

void Face::envelope(Colour c, double x, double y, double w) {
    // A post horn: the curled horn and its bell.
    double h = w * 0.6, t = w * 0.07;
    ring(c, x + w * 0.45, y + h * 0.5, h * 0.38, t);
    stroke(c, {{x, y + h * 0.9}, {x + w * 0.45, y + h * 0.88}, {x + w * 0.8, y + h * 0.9}}, t);
    polygon(c, {{x + w * 0.78, y + h * 0.9 - t},
                {x + w, y + h * 0.65},
                {x + w, y + h * 1.15},
                {x + w * 0.78, y + h * 0.9 + t}});
}

void Face::tree(Colour c, double x, double y, double h) {
    polygon(c, {{x - h * 0.3, y + h * 0.25}, {x + h * 0.3, y + h * 0.25}, {x, y + h}});
    polygon(c, rectangleCorners(x - h * 0.05, y, x + h * 0.05, y + h * 0.26));
}

void Face::wheelchair(Colour c, double x, double y, double h) {
    double w = h * 0.09;
    disc(c, x + h * 0.2, y + h * 0.92, h * 0.08);
    stroke(c,
           {{x + h * 0.18, y + h * 0.78},
            {x + h * 0.18, y + h * 0.48},
            {x + h * 0.5, y + h * 0.48},
            {x + h * 0.62, y + h * 0.12}},
           w);
    ring(c, x + h * 0.25, y + h * 0.25, h * 0.25, w * 0.8);
}

void Face::crossBars(Colour c, double x, double y, double w) {
    double d = w / 2 * 0.7071;
    bar(c, {x - d, y - d}, {x + d, y + d}, w * 0.16);
    bar(c, {x - d, y + d}, {x + d, y - d}, w * 0.16);
}

void Face::barrier(Colour c, double x, double y, double w) {
    polygon(c, rectangleCorners(x, y, x + w * 0.08, y + w * 0.5));
    polygon(c, rectangleCorners(x, y + w * 0.32, x + w, y + w * 0.44));
}

}  // namespace wendu::data
