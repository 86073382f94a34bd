// Prohibition signs (B): a disc of 800 (medium group) with a red ring and a white field, black
// pictograms; the stopping signs on blue; the ends of prohibitions white with a thin grey ring,
// the pictogram grey and black bands across; the zone signs as boards.
#include <cmath>
#include <string>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

constexpr double kC = kDiscR;  // the centre's height

CatalogueSign disc(const char* code, const char* name, void (*draw)(Face&)) {
    return {code, Shape::Disc, kDisc, kDisc, name, draw};
}

// The U-turn arrow of B-23 and B-24.
void uTurn(Face& f, Colour c) {
    std::vector<P> points{{90, 180}, {90, 420}};
    for (P p : arcPoints(0, 420, 90, 0, kPi, 8)) points.push_back(p);
    points.push_back({-90, 280});
    f.arrow(c, points, 60, 110, 150);
}

void overtaking(Face& f, Colour left, Colour right, bool lorry) {
    if (lorry)
        f.lorry(left, -280, 300, 260);
    else
        f.car(left, -250, 300, 220);
    f.car(right, 30, 300, 220);
}

void horn(Face& f, Colour c) {
    f.rect(c, -230, 370, -40, 430);
    f.polygon(c, {{-60, 400}, {200, 540}, {200, 260}});
}

// A word over a bar across the disc: the stop signs of customs, border and other checks.
void checkpoint(Face& f, const char* word) {
    auto e = prohibitionFace(f);
    f.rect(kRed, -320, kC - 40, 320, kC + 40);
    f.text(kBlack, word, 0, kC + 140, std::string(word).size() > 5 ? 60 : 95);
    f.edge(e);
}

// A zone sign: a white board with the sign of the zone over the word "STREFA"; its end in grey
// with black bands.
void zone(Face& f, void (*sign)(Face&), bool end) {
    auto e = board(f, kWhite, kBlack);
    f.within({0, 320, 0.7}, [&] { sign(f); });
    f.text(end ? kGrey : kBlack, "STREFA", 0, 180, 130);
    if (end)
        for (int i = -1; i <= 1; ++i)
            f.bar(kBlack, {-340 + i * 50.0, 60}, {340 + i * 50.0, 940}, 16);
    f.edge(e);
}

void noParking(Face& f) {
    auto e = prohibitionFace(f, kBlue);
    prohibitionBar(f);
    f.edge(e);
}

void speedLimit(Face& f) {
    auto e = prohibitionFace(f);
    f.attribute(kBlack, "SPEED", "Speed limit [km/h]", "30", 0, kC, 330);
    f.edge(e);
}

void endOf(Face& f, void (*pictogram)(Face&)) {
    auto e = endFace(f);
    pictogram(f);
    endBands(f);
    f.edge(e);
}

const std::vector<CatalogueSign> kSigns = {
    disc("B-1", "zakaz ruchu w obu kierunkach", [](Face& f) { f.edge(prohibitionFace(f)); }),
    disc("B-2", "zakaz wjazdu",
         [](Face& f) {
             auto outer = circlePath(0, kC, kDiscR);
             f.area(kRed, outer);
             f.roundRect(kWhite, -300, kC - 75, 300, kC + 75, 20);
             f.edge(outer);
         }),
    disc("B-3", "zakaz wjazdu pojazdów silnikowych, z wyjątkiem motocykli jednośladowych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.carSide(kBlack, -170, 400, 340);
             f.motorcycle(kBlack, -120, 160, 240);
             f.edge(e);
         }),
    disc("B-3a", "zakaz wjazdu autobusów",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.bus(kBlack, -240, 300, 480);
             f.edge(e);
         }),
    disc("B-4", "zakaz wjazdu motocykli",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.motorcycle(kBlack, -190, 230, 380);
             f.edge(e);
         }),
    disc("B-5", "zakaz wjazdu samochodów ciężarowych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.lorry(kBlack, -230, 300, 460);
             f.edge(e);
         }),
    disc("B-6", "zakaz wjazdu ciągników rolniczych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.tractor(kBlack, -200, 240, 400);
             f.edge(e);
         }),
    disc("B-7", "zakaz wjazdu pojazdów silnikowych z przyczepami",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.trailer(kBlack, -270, 310, 540);
             f.edge(e);
         }),
    disc("B-8", "zakaz wjazdu pojazdów zaprzęgowych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.horseCart(kBlack, -250, 230, 500);
             f.edge(e);
         }),
    disc("B-9", "zakaz wjazdu rowerów",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.bicycle(kBlack, -160, 320, 320);
             f.edge(e);
         }),
    disc("B-10", "zakaz wjazdu motorowerów",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.bicycle(kBlack, -160, 320, 320);
             f.roundRect(kBlack, -60, 300, 60, 380, 15);  // the engine under the frame
             f.edge(e);
         }),
    disc("B-11", "zakaz wjazdu wózków rowerowych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.bicycle(kBlack, -60, 320, 260);
             f.rect(kBlack, -270, 330, -90, 470);  // the box on the two rear wheels
             f.ring(kBlack, -180, 300, 70, 14);
             f.edge(e);
         }),
    disc("B-12", "zakaz wjazdu wózków ręcznych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.handcart(kBlack, -220, 250, 440);
             f.edge(e);
         }),
    disc("B-13", "zakaz wjazdu pojazdów z materiałami wybuchowymi lub łatwo zapalnymi",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.lorry(kBlack, -230, 230, 460);
             f.rect(kOrange, -70, 280, 190, 440);
             f.polygon(kBlack, {{30, 300}, {90, 300}, {110, 350}, {60, 420}, {70, 360}, {40, 380}});
             f.edge(e);
         }),
    disc("B-13a", "zakaz wjazdu pojazdów z materiałami niebezpiecznymi",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.lorry(kBlack, -230, 230, 460);
             f.rect(kOrange, -70, 280, 190, 440);
             f.rect(kBlack, -70, 355, 190, 365);
             f.edge(e);
         }),
    disc("B-14", "zakaz wjazdu pojazdów z materiałami, które mogą skazić wodę",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.carSide(kBlack, -220, 360, 440);
             for (double x : {-120.0, 0.0, 120.0}) {
                 f.disc(kBlack, x, 220, 40);
                 f.polygon(kBlack, {{x - 38, 232}, {x + 38, 232}, {x, 310}});
             }
             f.edge(e);
         }),
    disc("B-15", "zakaz wjazdu pojazdów o szerokości ponad … m",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.polygon(kBlack, {{-305, kC - 60}, {-235, kC}, {-305, kC + 60}});
             f.polygon(kBlack, {{305, kC - 60}, {305, kC + 60}, {235, kC}});
             f.attribute(kBlack, "WIDTH", "Width limit [m]", "2,5m", 0, kC, 120);
             f.edge(e);
         }),
    disc("B-16", "zakaz wjazdu pojazdów o wysokości ponad … m",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.polygon(kBlack, {{-60, 700}, {60, 700}, {0, 630}});
             f.polygon(kBlack, {{-60, 100}, {0, 170}, {60, 100}});
             f.attribute(kBlack, "HEIGHT", "Height limit [m]", "3,5m", 0, kC, 170);
             f.edge(e);
         }),
    disc("B-17", "zakaz wjazdu pojazdów o długości ponad … m",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.arrow(kBlack, {{0, 250}, {-270, 250}}, 20, 60, 70);
             f.arrow(kBlack, {{0, 250}, {270, 250}}, 20, 60, 70);
             f.attribute(kBlack, "LENGTH", "Length limit [m]", "10m", 0, 450, 170);
             f.edge(e);
         }),
    disc("B-18", "zakaz wjazdu pojazdów o rzeczywistej masie całkowitej ponad … t",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.attribute(kBlack, "MASS", "Mass limit [t]", "10t", 0, kC, 230);
             f.edge(e);
         }),
    disc("B-19", "zakaz wjazdu pojazdów o nacisku osi większym niż … t",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.attribute(kBlack, "AXLE", "Axle load limit [t]", "8t", 0, 480, 200);
             f.rect(kBlack, -200, 260, 200, 290);  // the axle on its two wheels
             f.roundRect(kBlack, -260, 190, -170, 360, 20);
             f.roundRect(kBlack, 170, 190, 260, 360, 20);
             f.edge(e);
         }),
    {"B-20", Shape::Octagon, 800, 800, "stop",
     [](Face& f) {
         std::vector<P> corners;
         const double r = kDiscR / std::cos(kPi / 8);  // 800 across flats
         for (int i = 0; i < 8; ++i) {
             double a = -kPi / 2 + kPi / 8 + i * kPi / 4;
             corners.push_back({r * std::cos(a), kC + r * std::sin(a)});
         }
         auto outer = rounded(corners, 20);
         auto ring = rounded(inset(corners, 15), 15);
         auto field = rounded(inset(corners, 45), 10);
         f.area(kRed, outer, {ring});
         f.area(kWhite, ring, {field});
         f.area(kRed, field);
         f.text(kWhite, "STOP", 0, kC, 190);
         f.edge(outer);
     }},
    disc("B-21", "zakaz skręcania w lewo",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.arrow(kBlack, {{60, 170}, {60, 450}, {-200, 450}}, 70, 140, 170);
             prohibitionBar(f);
             f.edge(e);
         }),
    disc("B-22", "zakaz skręcania w prawo",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.arrow(kBlack, {{-60, 170}, {-60, 450}, {200, 450}}, 70, 140, 170);
             prohibitionBar(f);
             f.edge(e);
         }),
    disc("B-23", "zakaz zawracania",
         [](Face& f) {
             auto e = prohibitionFace(f);
             uTurn(f, kBlack);
             prohibitionBar(f);
             f.edge(e);
         }),
    disc("B-24", "koniec zakazu zawracania",
         [](Face& f) { endOf(f, [](Face& g) { uTurn(g, kGrey); }); }),
    disc("B-25", "zakaz wyprzedzania",
         [](Face& f) {
             auto e = prohibitionFace(f);
             overtaking(f, kRed, kBlack, false);
             f.edge(e);
         }),
    disc("B-26", "zakaz wyprzedzania przez samochody ciężarowe",
         [](Face& f) {
             auto e = prohibitionFace(f);
             overtaking(f, kRed, kBlack, true);
             f.edge(e);
         }),
    disc("B-27", "koniec zakazu wyprzedzania",
         [](Face& f) { endOf(f, [](Face& g) { overtaking(g, kGrey, kGrey, false); }); }),
    disc("B-28", "koniec zakazu wyprzedzania przez samochody ciężarowe",
         [](Face& f) { endOf(f, [](Face& g) { overtaking(g, kGrey, kGrey, true); }); }),
    disc("B-29", "zakaz używania sygnałów dźwiękowych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             horn(f, kBlack);
             prohibitionBar(f);
             f.edge(e);
         }),
    disc("B-30", "koniec zakazu używania sygnałów dźwiękowych",
         [](Face& f) { endOf(f, [](Face& g) { horn(g, kGrey); }); }),
    disc("B-31", "pierwszeństwo dla nadjeżdżających z przeciwka",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.arrow(kRed, {{100, 150}, {100, 640}}, 70, 150, 170);
             f.arrow(kBlack, {{-100, 650}, {-100, 160}}, 70, 150, 170);
             f.edge(e);
         }),
    disc("B-32", "stój – kontrola celna", [](Face& f) { checkpoint(f, "CŁO"); }),
    disc("B-32a", "kontrola graniczna", [](Face& f) { checkpoint(f, "GRANICA"); }),
    disc("B-32b", "rogatka uszkodzona", [](Face& f) { checkpoint(f, "ROGATKA"); }),
    disc("B-32c", "sygnalizacja uszkodzona", [](Face& f) { checkpoint(f, "SYGNAŁY"); }),
    disc("B-32d", "wjazd na prom", [](Face& f) { checkpoint(f, "PROM"); }),
    disc("B-32e", "kontrola drogowa", [](Face& f) { checkpoint(f, "KONTROLA"); }),
    disc("B-33", "ograniczenie prędkości",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.attribute(kBlack, "SPEED", "Speed limit [km/h]", "50", 0, kC, 330);
             f.edge(e);
         }),
    disc("B-34", "koniec ograniczenia prędkości",
         [](Face& f) {
             auto e = endFace(f);
             f.attribute(kGrey, "SPEED", "Speed limit ending [km/h]", "50", 0, kC, 330);
             endBands(f);
             f.edge(e);
         }),
    disc("B-35", "zakaz postoju", noParking),
    disc("B-36", "zakaz zatrzymywania się",
         [](Face& f) {
             auto e = prohibitionFace(f, kBlue);
             double d = (kDiscR - 80) * std::cos(kPi / 4);
             f.bar(kRed, {-d, kC + d}, {d, kC - d}, 80);
             f.bar(kRed, {d, kC + d}, {-d, kC - d}, 80);
             f.edge(e);
         }),
    disc("B-37", "zakaz postoju w dni nieparzyste",
         [](Face& f) {
             auto e = prohibitionFace(f, kBlue);
             prohibitionBar(f);
             f.rect(kWhite, -25, 130, 25, 260);
             f.edge(e);
         }),
    disc("B-38", "zakaz postoju w dni parzyste",
         [](Face& f) {
             auto e = prohibitionFace(f, kBlue);
             prohibitionBar(f);
             f.rect(kWhite, -70, 130, -25, 260);
             f.rect(kWhite, 25, 130, 70, 260);
             f.edge(e);
         }),
    // The zone boards: the sign of the zone at 0.7 over the word; 800 wide as the disc.
    {"B-39", Shape::Board, 800, 1000, "strefa ograniczonego postoju",
     [](Face& f) { zone(f, noParking, false); }},
    {"B-40", Shape::Board, 800, 1000, "koniec strefy ograniczonego postoju",
     [](Face& f) { zone(f, noParking, true); }},
    disc("B-41", "zakaz ruchu pieszych",
         [](Face& f) {
             auto e = prohibitionFace(f);
             f.pedestrian(kBlack, 0, 140, 520);
             prohibitionBar(f);
             f.edge(e);
         }),
    disc("B-42", "koniec zakazów",
         [](Face& f) {
             auto e = endFace(f);
             endBands(f);
             f.edge(e);
         }),
    {"B-43", Shape::Board, 800, 1000, "strefa ograniczonej prędkości",
     [](Face& f) { zone(f, speedLimit, false); }},
    {"B-44", Shape::Board, 800, 1000, "koniec strefy ograniczonej prędkości",
     [](Face& f) { zone(f, speedLimit, true); }},
};

}  // namespace

std::vector<CatalogueSign> prohibitionSigns() {
    return kSigns;
}

}  // namespace wendu::data
