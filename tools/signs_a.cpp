// Warning signs (A): a triangle of side 900 (medium group), red border, yellow field, black
// pictogram; the give-way triangle A-7 points down with a white field.
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

// The field narrows towards the apex: at height y it is 2 · (640 − y) / √3 wide, so the
// pictograms keep within y 100 to 560.

// The road of a bend sign: an arrow straight up from the bottom of the field, curving to the
// right, its head pointing up and out, clear of the border.
std::vector<P> bend() {
    std::vector<P> points{{-60, 120}};
    // A quadratic curve from the shaft (-60, 260) over the control point (-60, 363) to
    // (-42, 377), from where the last straight stretch runs to the tip at (75, 470).
    const P a{-60, 260}, c{-60, 363}, b{-42, 377};
    for (int i = 0; i <= 6; ++i) {
        double t = i / 6.0, u = 1 - t;
        points.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x,
                          u * u * a.y + 2 * u * t * c.y + t * t * b.y});
    }
    points.push_back({75, 470});
    return points;
}

// Two bends, the first to the right.
void doubleBend(Face& f) {
    f.arrow(kBlack, {{-50, 110}, {-50, 190}, {50, 270}, {50, 330}, {-30, 420}, {-30, 540}}, 50, 100,
            115);
}

void crossroads(Face& f, bool left, bool right, double minor) {
    f.bar(kBlack, {0, 120}, {0, 540}, 80);
    if (left) f.bar(kBlack, {-200, 290}, {0, 290}, minor);
    if (right) f.bar(kBlack, {0, 290}, {200, 290}, minor);
}

void oneWayEntry(Face& f) {
    f.bar(kBlack, {0, 120}, {0, 540}, 80);
    f.arrow(kBlack, {{210, 290}, {40, 290}}, 40, 80, 100);
}

// Both edges of the road closing in towards the top.
void narrowing(Face& f) {
    for (double side : {-1.0, 1.0})
        f.stroke(kBlack, {{side * 170, 120}, {side * 170, 230}, {side * 80, 370}, {side * 80, 470}},
                 40);
}

void slope(Face& f) {
    // The road falling to the right, with its gradient above it.
    f.polygon(kBlack, {{-230, 120}, {230, 120}, {-190, 310}});
    f.text(kBlack, "10%", 70, 300, 90);
}

const std::vector<CatalogueSign> kSigns = {
    {"A-1", Shape::Triangle, 900, 900, "niebezpieczny zakręt w prawo",
     [](Face& f) {
         auto e = warningFace(f);
         f.arrow(kBlack, bend(), 55, 110, 130);
         f.edge(e);
     }},
    {"A-2", Shape::Triangle, 900, 900, "niebezpieczny zakręt w lewo",
     [](Face& f) {
         auto e = warningFace(f);
         f.mirrored([&] { f.arrow(kBlack, bend(), 55, 110, 130); });
         f.edge(e);
     }},
    {"A-3", Shape::Triangle, 900, 900, "niebezpieczne zakręty – pierwszy w prawo",
     [](Face& f) {
         auto e = warningFace(f);
         doubleBend(f);
         f.edge(e);
     }},
    {"A-4", Shape::Triangle, 900, 900, "niebezpieczne zakręty – pierwszy w lewo",
     [](Face& f) {
         auto e = warningFace(f);
         f.mirrored([&] { doubleBend(f); });
         f.edge(e);
     }},
    {"A-5", Shape::Triangle, 900, 900, "skrzyżowanie dróg",
     [](Face& f) {
         auto e = warningFace(f);
         f.bar(kBlack, {0, 120}, {0, 540}, 80);
         f.bar(kBlack, {-210, 290}, {210, 290}, 80);
         f.edge(e);
     }},
    {"A-6a", Shape::Triangle, 900, 900,
     "skrzyżowanie z drogą podporządkowaną występującą po obu stronach",
     [](Face& f) {
         auto e = warningFace(f);
         crossroads(f, true, true, 40);
         f.edge(e);
     }},
    {"A-6b", Shape::Triangle, 900, 900,
     "skrzyżowanie z drogą podporządkowaną występującą po prawej stronie",
     [](Face& f) {
         auto e = warningFace(f);
         crossroads(f, false, true, 40);
         f.edge(e);
     }},
    {"A-6c", Shape::Triangle, 900, 900,
     "skrzyżowanie z drogą podporządkowaną występującą po lewej stronie",
     [](Face& f) {
         auto e = warningFace(f);
         crossroads(f, true, false, 40);
         f.edge(e);
     }},
    {"A-6d", Shape::Triangle, 900, 900, "wlot drogi jednokierunkowej z prawej strony",
     [](Face& f) {
         auto e = warningFace(f);
         oneWayEntry(f);
         f.edge(e);
     }},
    {"A-6e", Shape::Triangle, 900, 900, "wlot drogi jednokierunkowej z lewej strony",
     [](Face& f) {
         auto e = warningFace(f);
         f.mirrored([&] { oneWayEntry(f); });
         f.edge(e);
     }},
    {"A-7", Shape::Triangle, 900, 900, "ustąp pierwszeństwa",
     [](Face& f) { f.edge(warningFace(f, true)); }},
    {"A-8", Shape::Triangle, 900, 900, "skrzyżowanie o ruchu okrężnym",
     [](Face& f) {
         auto e = warningFace(f);
         for (int i = 0; i < 3; ++i) {
             double a0 = kPi / 2 + i * 2 * kPi / 3;
             f.arrow(kBlack, arcPoints(0, 290, 115, a0, a0 + kPi / 2, 8), 40, 70, 95);
         }
         f.edge(e);
     }},
    {"A-9", Shape::Triangle, 900, 900, "przejazd kolejowy z zaporami",
     [](Face& f) {
         auto e = warningFace(f);
         // A fence: two rails on three posts.
         for (double x : {-170.0, 0.0, 170.0}) f.rect(kBlack, x - 18, 130, x + 18, 330);
         f.rect(kBlack, -220, 270, 220, 310);
         f.rect(kBlack, -220, 180, 220, 220);
         f.edge(e);
     }},
    {"A-10", Shape::Triangle, 900, 900, "przejazd kolejowy bez zapór",
     [](Face& f) {
         auto e = warningFace(f);
         f.locomotive(kBlack, -180, 130, 360);
         f.edge(e);
     }},
    {"A-11", Shape::Triangle, 900, 900, "nierówna droga",
     [](Face& f) {
         auto e = warningFace(f);
         std::vector<P> profile{{-230, 130}, {230, 130}, {230, 170}};
         for (P p : arcPoints(120, 170, 100, 0, kPi, 8)) profile.push_back(p);
         for (P p : arcPoints(-120, 170, 100, 0, kPi, 8)) profile.push_back(p);
         profile.push_back({-230, 170});
         f.polygon(kBlack, profile);
         f.edge(e);
     }},
    {"A-11a", Shape::Triangle, 900, 900, "próg zwalniający",
     [](Face& f) {
         auto e = warningFace(f);
         std::vector<P> profile{{-230, 130}, {230, 130}, {230, 175}, {110, 175}};
         for (P p : arcPoints(0, 130, 130, 0.35, kPi - 0.35, 10)) profile.push_back(p);
         profile.push_back({-110, 175});
         profile.push_back({-230, 175});
         f.polygon(kBlack, profile);
         f.edge(e);
     }},
    {"A-12a", Shape::Triangle, 900, 900, "zwężenie jezdni – dwustronne",
     [](Face& f) {
         auto e = warningFace(f);
         narrowing(f);
         f.edge(e);
     }},
    {"A-12b", Shape::Triangle, 900, 900, "zwężenie jezdni – prawostronne",
     [](Face& f) {
         auto e = warningFace(f);
         f.stroke(kBlack, {{-150, 120}, {-150, 420}}, 40);
         f.stroke(kBlack, {{170, 120}, {170, 230}, {40, 370}, {40, 470}}, 40);
         f.edge(e);
     }},
    {"A-12c", Shape::Triangle, 900, 900, "zwężenie jezdni – lewostronne",
     [](Face& f) {
         auto e = warningFace(f);
         f.mirrored([&] {
             f.stroke(kBlack, {{-150, 120}, {-150, 420}}, 40);
             f.stroke(kBlack, {{170, 120}, {170, 230}, {40, 370}, {40, 470}}, 40);
         });
         f.edge(e);
     }},
    {"A-13", Shape::Triangle, 900, 900, "ruchomy most",
     [](Face& f) {
         auto e = warningFace(f);
         // Both leaves of a bascule bridge raised over the water.
         f.polygon(kBlack, {{-230, 200}, {-40, 200}, {-60, 420}, {-100, 410}});
         f.polygon(kBlack, {{40, 200}, {230, 200}, {100, 410}, {60, 420}});
         for (double y : {120.0, 160.0}) f.bar(kBlack, {-220, y}, {220, y}, 18);
         f.edge(e);
     }},
    {"A-14", Shape::Triangle, 900, 900, "roboty na drodze",
     [](Face& f) {
         auto e = warningFace(f);
         f.worker(kBlack, -30, 120, 400);
         f.edge(e);
     }},
    {"A-15", Shape::Triangle, 900, 900, "śliska jezdnia",
     [](Face& f) {
         auto e = warningFace(f);
         f.car(kBlack, -90, 300, 180);
         for (double s : {-1.0, 1.0})
             f.stroke(kBlack, {{s * 60, 280}, {s * 110, 230}, {s * 40, 180}, {s * 100, 120}}, 22);
         f.edge(e);
     }},
    {"A-16", Shape::Triangle, 900, 900, "przejście dla pieszych",
     [](Face& f) {
         auto e = warningFace(f);
         for (int i = 0; i < 5; ++i)  // the stripes of the crossing
             f.rect(kBlack, -215 + i * 90, 105, -165 + i * 90, 140);
         f.pedestrian(kBlack, 0, 160, 420);
         f.edge(e);
     }},
    {"A-17", Shape::Triangle, 900, 900, "dzieci",
     [](Face& f) {
         auto e = warningFace(f);
         f.child(kBlack, -60, 120, 330);
         f.child(kBlack, 100, 120, 250);
         f.edge(e);
     }},
    {"A-18a", Shape::Triangle, 900, 900, "zwierzęta gospodarskie",
     [](Face& f) {
         auto e = warningFace(f);
         f.cow(kBlack, -190, 120, 380);
         f.edge(e);
     }},
    {"A-18b", Shape::Triangle, 900, 900, "zwierzęta dzikie",
     [](Face& f) {
         auto e = warningFace(f);
         f.deer(kBlack, -180, 110, 330);
         f.edge(e);
     }},
    {"A-19", Shape::Triangle, 900, 900, "boczny wiatr",
     [](Face& f) {
         auto e = warningFace(f);
         f.bar(kBlack, {-110, 120}, {-110, 430}, 24);
         f.polygon(kBlack, {{-100, 430}, {-100, 330}, {170, 355}, {170, 405}});
         f.edge(e);
     }},
    {"A-20", Shape::Triangle, 900, 900, "odcinek jezdni o ruchu dwukierunkowym",
     [](Face& f) {
         auto e = warningFace(f);
         f.arrow(kBlack, {{-60, 130}, {-60, 480}}, 45, 100, 115);
         f.arrow(kBlack, {{60, 480}, {60, 130}}, 45, 100, 115);
         f.edge(e);
     }},
    {"A-21", Shape::Triangle, 900, 900, "tramwaj",
     [](Face& f) {
         auto e = warningFace(f);
         f.tram(kBlack, -170, 120, 340);
         f.edge(e);
     }},
    {"A-22", Shape::Triangle, 900, 900, "niebezpieczny zjazd",
     [](Face& f) {
         auto e = warningFace(f);
         slope(f);
         f.edge(e);
     }},
    {"A-23", Shape::Triangle, 900, 900, "stromy podjazd",
     [](Face& f) {
         auto e = warningFace(f);
         f.mirrored([&] { slope(f); });
         f.edge(e);
     }},
    {"A-24", Shape::Triangle, 900, 900, "rowerzyści",
     [](Face& f) {
         auto e = warningFace(f);
         f.bicycle(kBlack, -130, 200, 260);
         f.edge(e);
     }},
    {"A-25", Shape::Triangle, 900, 900, "spadające odłamki skalne",
     [](Face& f) {
         auto e = warningFace(f);
         f.polygon(kBlack, {{20, 110}, {260, 110}, {110, 400}, {50, 400}});
         f.disc(kBlack, -60, 330, 30);
         f.disc(kBlack, -120, 240, 26);
         f.disc(kBlack, -40, 200, 34);
         f.disc(kBlack, -150, 140, 26);
         f.edge(e);
     }},
    {"A-26", Shape::Triangle, 900, 900, "lotnisko",
     [](Face& f) {
         auto e = warningFace(f);
         f.plane(kBlack, -150, 150, 300);
         f.edge(e);
     }},
    {"A-27", Shape::Triangle, 900, 900, "nabrzeże lub brzeg rzeki",
     [](Face& f) {
         auto e = warningFace(f);
         f.rect(kBlack, -230, 180, -20, 260);
         f.within({40, 200, 1, false, -0.6}, [&] { f.carSide(kBlack, 0, 0, 170); });
         for (double y : {110.0, 145.0}) f.bar(kBlack, {-10, y}, {230, y}, 16);
         f.edge(e);
     }},
    {"A-28", Shape::Triangle, 900, 900, "sypki żwir",
     [](Face& f) {
         auto e = warningFace(f);
         f.car(kBlack, -90, 260, 180);
         const P stones[] = {{-170, 150}, {-120, 200}, {-60, 140}, {30, 180}, {110, 140},
                             {160, 210},  {-180, 260}, {170, 300}, {0, 120}};
         for (P s : stones) f.disc(kBlack, s.x, s.y, 16);
         f.edge(e);
     }},
    {"A-29", Shape::Triangle, 900, 900, "sygnały świetlne",
     [](Face& f) {
         auto e = warningFace(f);
         f.roundRect(kBlack, -85, 140, 85, 560, 40);
         f.disc(kRed, 0, 490, 50);
         f.disc(kAmber, 0, 350, 50);
         f.disc(kSignalGreen, 0, 210, 50);
         f.edge(e);
     }},
    {"A-30", Shape::Triangle, 900, 900, "inne niebezpieczeństwo",
     [](Face& f) {
         auto e = warningFace(f);
         f.polygon(kBlack, {{-22, 260}, {22, 260}, {45, 560}, {-45, 560}});
         f.disc(kBlack, 0, 190, 45);
         f.edge(e);
     }},
    {"A-31", Shape::Triangle, 900, 900, "niebezpieczne pobocze",
     [](Face& f) {
         auto e = warningFace(f);
         f.rect(kBlack, -230, 140, 60, 180);
         f.polygon(kBlack, {{60, 110}, {230, 110}, {230, 140}, {60, 140}});
         f.within({-40, 190, 1, false, -0.2}, [&] { f.car(kBlack, -90, 0, 180); });
         f.edge(e);
     }},
    {"A-32", Shape::Triangle, 900, 900, "oszronienie jezdni",
     [](Face& f) {
         auto e = warningFace(f);
         for (int i = 0; i < 3; ++i) {
             double a = kPi / 2 + i * kPi / 3, c = std::cos(a), s = std::sin(a);
             f.bar(kBlack, {-150 * c, 290 - 150 * s}, {150 * c, 290 + 150 * s}, 26);
             for (double k : {-1.0, 1.0})
                 for (double t : {-100.0, 100.0}) {
                     P m{t * c, 290 + t * s};
                     double b = a + k * kPi / 4 * (t > 0 ? 1 : -1) + (t > 0 ? 0 : kPi);
                     f.bar(kBlack, m, {m.x + 45 * std::cos(b), m.y + 45 * std::sin(b)}, 18);
                 }
         }
         f.edge(e);
     }},
    {"A-33", Shape::Triangle, 900, 900, "zator drogowy",
     [](Face& f) {
         auto e = warningFace(f);
         f.car(kBlack, -55, 360, 110);
         f.car(kBlack, -75, 240, 150);
         f.car(kBlack, -100, 100, 200);
         f.edge(e);
     }},
    {"A-34", Shape::Triangle, 900, 900, "wypadek drogowy",
     [](Face& f) {
         auto e = warningFace(f);
         f.within({-200, 130, 1, false, 0.25}, [&] { f.carSide(kBlack, 0, 0, 200); });
         f.within({200, 130, 1, true, 0.25}, [&] { f.carSide(kBlack, 0, 0, 200); });
         f.edge(e);
     }},
};

}  // namespace

std::vector<CatalogueSign> warningSigns() {
    return kSigns;
}

}  // namespace wendu::data
