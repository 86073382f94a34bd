// Mandatory signs (C): a blue disc of 800 (medium group) with white pictograms; the ends of an
// obligation crossed by a red bar. The joint signs of the cycle path and the footpath on one
// disc (C-13/16 shared, C-13/C-16 and C-16/C-13 side by side) are written with "/" as the
// regulation writes them; their files use "-".
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

constexpr double kC = kDiscR;

CatalogueSign disc(const char* code, const char* name, void (*draw)(Face&)) {
    return {code, Shape::Disc, kDisc, kDisc, name, draw};
}

void mandatory(Face& f, void (*pictogram)(Face&), bool ended = false) {
    auto e = mandatoryFace(f);
    pictogram(f);
    if (ended) {
        double d = (kDiscR - 15) * std::cos(kPi / 4);
        f.bar(kRed, {-d, kC + d}, {d, kC - d}, 70);
    }
    f.edge(e);
}

// Turn right before the sign: the arrow bends right in a curve.
void turnBefore(Face& f) {
    std::vector<P> points{{-120, 150}, {-120, 300}};
    for (P p : arcPoints(80, 300, 200, kPi, kPi / 2, 8)) points.push_back(p);
    points.push_back({260, 500});
    f.arrow(kWhite, points, 90, 170, 220);
}
void turnAfter(Face& f) {
    f.arrow(kWhite, {{-110, 150}, {-110, 430}, {230, 430}}, 90, 170, 220);
}
void aheadOrRight(Face& f) {
    f.arrow(kWhite, {{-60, 130}, {-60, 680}}, 80, 160, 210);
    f.arrow(kWhite, {{-60, 300}, {-60, 380}, {260, 380}}, 80, 150, 200);
}
void keepRight(Face& f) {
    f.arrow(kWhite, {{-200, 600}, {170, 230}}, 90, 190, 240);
}
void bicycle(Face& f) {
    f.bicycle(kWhite, -210, 300, 420);
}
void pedestrian(Face& f) {
    f.pedestrian(kWhite, 0, 130, 540);
}
void minimumSpeed(Face& f) {
    f.attribute(kWhite, "SPEED", "Minimum speed [km/h]", "30", 0, kC, 330);
}
void chains(Face& f) {
    f.tyre(kWhite, 0, kC, 230);
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        f.bar(kBlue, {150 * std::cos(a), kC + 150 * std::sin(a)},
              {235 * std::cos(a + 0.3), kC + 235 * std::sin(a + 0.3)}, 18);
    }
}

// Cycle path and footpath on one disc: shared (one above the other, a line between) or side by
// side (the cyclists' side first).
void shared(Face& f) {
    f.bicycle(kWhite, -130, 520, 260);
    f.rect(kWhite, -330, kC - 12, 330, kC + 12);
    f.pedestrian(kWhite, 0, 80, 290);
}
void sideBySide(Face& f, bool cyclesLeft) {
    f.rect(kWhite, -12, 30, 12, 770);
    f.within({cyclesLeft ? -190.0 : 190.0, 320, 0.5}, [&] { f.bicycle(kWhite, -210, 0, 420); });
    f.pedestrian(kWhite, cyclesLeft ? 190 : -190, 230, 340);
}

const std::vector<CatalogueSign> kSigns = {
    disc("C-1", "nakaz jazdy w prawo (przed znakiem)", [](Face& f) { mandatory(f, turnBefore); }),
    disc("C-2", "nakaz jazdy w prawo (za znakiem)", [](Face& f) { mandatory(f, turnAfter); }),
    disc("C-3", "nakaz jazdy w lewo (przed znakiem)",
         [](Face& f) { mandatory(f, [](Face& g) { g.mirrored([&] { turnBefore(g); }); }); }),
    disc("C-4", "nakaz jazdy w lewo (za znakiem)",
         [](Face& f) { mandatory(f, [](Face& g) { g.mirrored([&] { turnAfter(g); }); }); }),
    disc("C-5", "nakaz jazdy prosto",
         [](Face& f) {
             mandatory(f, [](Face& g) { g.arrow(kWhite, {{0, 130}, {0, 680}}, 90, 190, 240); });
         }),
    disc("C-6", "nakaz jazdy prosto lub w prawo", [](Face& f) { mandatory(f, aheadOrRight); }),
    disc("C-7", "nakaz jazdy prosto lub w lewo",
         [](Face& f) { mandatory(f, [](Face& g) { g.mirrored([&] { aheadOrRight(g); }); }); }),
    disc("C-8", "nakaz jazdy w prawo lub w lewo",
         [](Face& f) {
             mandatory(f, [](Face& g) {
                 g.bar(kWhite, {0, 130}, {0, 400}, 80);
                 g.arrow(kWhite, {{0, 400}, {280, 400}}, 80, 150, 200);
                 g.arrow(kWhite, {{0, 400}, {-280, 400}}, 80, 150, 200);
             });
         }),
    disc("C-9", "nakaz jazdy z prawej strony znaku", [](Face& f) { mandatory(f, keepRight); }),
    disc("C-10", "nakaz jazdy z lewej strony znaku",
         [](Face& f) { mandatory(f, [](Face& g) { g.mirrored([&] { keepRight(g); }); }); }),
    disc("C-11", "nakaz jazdy z prawej lub lewej strony znaku",
         [](Face& f) {
             mandatory(f, [](Face& g) {
                 g.arrow(kWhite, {{0, 650}, {0, 480}, {220, 260}}, 70, 150, 190);
                 g.arrow(kWhite, {{0, 480}, {-220, 260}}, 70, 150, 190);
             });
         }),
    disc("C-12", "ruch okrężny",
         [](Face& f) {
             mandatory(f, [](Face& g) {
                 for (int i = 0; i < 3; ++i) {
                     // Three arrows round the centre, anticlockwise.
                     double a0 = kPi / 2 + i * 2 * kPi / 3;
                     g.arrow(kWhite, arcPoints(0, kC, 210, a0, a0 + kPi / 2, 8), 70, 120, 170);
                 }
             });
         }),
    disc("C-13", "droga dla rowerów", [](Face& f) { mandatory(f, bicycle); }),
    disc("C-13a", "koniec drogi dla rowerów", [](Face& f) { mandatory(f, bicycle, true); }),
    disc("C-14", "prędkość minimalna", [](Face& f) { mandatory(f, minimumSpeed); }),
    disc("C-15", "koniec prędkości minimalnej", [](Face& f) { mandatory(f, minimumSpeed, true); }),
    disc("C-16", "droga dla pieszych", [](Face& f) { mandatory(f, pedestrian); }),
    disc("C-16a", "koniec drogi dla pieszych", [](Face& f) { mandatory(f, pedestrian, true); }),
    disc("C-17", "nakazany kierunek jazdy dla pojazdów z materiałami niebezpiecznymi",
         [](Face& f) {
             mandatory(f, [](Face& g) {
                 g.rect(kOrange, -180, 420, 180, 620);
                 g.rect(kBlack, -180, 515, 180, 525);
                 g.arrow(kWhite, {{-200, 300}, {220, 300}}, 60, 130, 170);
             });
         }),
    disc("C-18", "nakaz używania łańcuchów przeciwpoślizgowych",
         [](Face& f) { mandatory(f, chains); }),
    disc("C-19", "koniec nakazu używania łańcuchów przeciwpoślizgowych",
         [](Face& f) { mandatory(f, chains, true); }),
    disc("C-13/16", "droga dla pieszych i rowerów", [](Face& f) { mandatory(f, shared); }),
    disc("C-13a/16a", "koniec drogi dla pieszych i rowerów",
         [](Face& f) { mandatory(f, shared, true); }),
    disc("C-13/C-16", "droga dla rowerów i pieszych (ruch rozdzielony, rowery z lewej)",
         [](Face& f) { mandatory(f, [](Face& g) { sideBySide(g, true); }); }),
    disc("C-16/C-13", "droga dla pieszych i rowerów (ruch rozdzielony, piesi z lewej)",
         [](Face& f) { mandatory(f, [](Face& g) { sideBySide(g, false); }); }),
    disc("C-13a/C-16a", "koniec drogi dla rowerów i pieszych (ruch rozdzielony)",
         [](Face& f) {
             mandatory(
                 f, [](Face& g) { sideBySide(g, true); }, true);
         }),
    disc("C-16a/C-13a", "koniec drogi dla pieszych i rowerów (ruch rozdzielony)",
         [](Face& f) {
             mandatory(
                 f, [](Face& g) { sideBySide(g, false); }, true);
         }),
};

}  // namespace

std::vector<CatalogueSign> mandatorySigns() {
    return kSigns;
}

}  // namespace wendu::data
