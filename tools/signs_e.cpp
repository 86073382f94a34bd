// Direction and place signs (E): boards whose size follows their text; the sizes below hold
// their default texts in the road font. Names of places and road numbers are attributes.
// Road-number signs: E-15a national road (white on red), E-15b voivodeship road (black on
// yellow), E-15c motorway and E-15d expressway (white on red, "A" and "S" before the number),
// E-16 international route (white on green, "E").
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

// An arrow-shaped board pointing right: the rectangle of the face with a point of half its
// height on the right.
std::vector<LwVertex> arrowBoard(Face& f, Colour c, Colour edge = kWhite) {
    const double w = f.width(), h = f.height();
    std::vector<P> corners{
        {-w / 2, 0}, {w / 2 - h / 2, 0}, {w / 2, h / 2}, {w / 2 - h / 2, h}, {-w / 2, h}};
    // The tail's corners rounded, the point sharp: it is where the arrow ends.
    auto sharpPoint = [](std::vector<LwVertex> v, P tip) {
        v[4] = {tip.x, tip.y};
        v.erase(v.begin() + 5);
        return v;
    };
    auto in = inset(corners, 12);
    auto outer = sharpPoint(rounded(corners, 20), corners[2]);
    auto inner = sharpPoint(rounded(in, 10), in[2]);
    f.area(edge, outer, {inner});
    f.area(c, inner);
    return outer;
}

// A direction arrow to a place: the board, a symbol in the square at the tail, the place.
void directionArrow(Face& f, Colour c, Colour ink, void (*symbol)(Face&), const char* place) {
    auto e = arrowBoard(f, c, c == kWhite ? kBlack : kWhite);
    const double w = f.width(), h = f.height();
    if (symbol) f.within({-w / 2 + h * 0.55, h * 0.1, h * 0.8 / 900}, [&] { symbol(f); });
    f.attribute(ink, "PLACE", "Place", place, symbol ? h * 0.35 : -h * 0.15, h / 2, h * 0.4);
    f.edge(e);
}

void roadNumber(Face& f, Colour c, Colour ink, const char* prompt, const char* value) {
    auto e = board(f, c, ink == kBlack ? kBlack : kWhite);
    f.attribute(ink, "ROAD", prompt, value, 0, f.height() / 2, 180);
    f.edge(e);
}

// Symbols of the direction arrows, in a frame of 900 × 900 centred on x = 0.
void planeSymbol(Face& f) {
    f.plane(kBlack, -400, 50, 800);
}
void trainSymbol(Face& f) {
    f.locomotive(kBlack, -420, 150, 840);
}
void busSymbol(Face& f) {
    f.bus(kBlack, -420, 200, 840);
}
void ferrySymbol(Face& f) {
    f.polygon(kBlack, {{-420, 300}, {420, 300}, {330, 100}, {-330, 100}});
    f.rect(kBlack, -200, 300, 200, 480);
    f.rect(kBlack, -60, 480, 60, 650);
}
void boatSymbol(Face& f) {
    f.polygon(kBlack, {{-400, 200}, {400, 200}, {300, 60}, {-300, 60}});
    f.polygon(kBlack, {{-20, 240}, {-20, 850}, {-330, 240}});
    f.polygon(kBlack, {{20, 240}, {20, 700}, {300, 240}});
}
void beachSymbol(Face& f) {
    f.disc(kBlack, -250, 520, 90);
    f.bar(kBlack, {-150, 450}, {350, 380}, 90);
    for (double y : {180.0, 280.0})
        f.stroke(kBlack, {{-420, y}, {-200, y + 40}, {0, y}, {200, y + 40}, {420, y}}, 40);
}
void museumSymbol(Face& f) {
    f.polygon(kWhite, {{-420, 620}, {420, 620}, {0, 820}});
    for (double x : {-300.0, -100.0, 100.0, 300.0}) f.rect(kWhite, x - 40, 180, x + 40, 600);
    f.rect(kWhite, -420, 100, 420, 170);
}
void monumentSymbol(Face& f) {
    f.rect(kWhite, -350, 100, 350, 500);
    f.polygon(kWhite, {{-400, 500}, {400, 500}, {0, 800}});
}
void treeSymbol(Face& f) {
    f.tree(kWhite, 0, 60, 800);
}
void viewSymbol(Face& f) {
    f.ring(kWhite, -180, 450, 170, 50);
    f.ring(kWhite, 180, 450, 170, 50);
    f.rect(kWhite, -40, 430, 40, 480);
}
void cycleSymbol(Face& f) {
    f.bicycle(kWhite, -250, 300, 500);
}

const std::vector<CatalogueSign> kSigns = {
    {"E-1", Shape::Board, 1800, 900, "tablica przeddrogowskazowa",
     [](Face& f) {
         auto e = board(f, kBlue);
         f.arrow(kWhite, {{-720, 520}, {-720, 780}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Kraków", -60, 650, 160);
         f.attribute(kWhite, "KM_AHEAD", "Distance ahead [km]", "25", 720, 650, 160);
         f.arrow(kWhite, {{-790, 250}, {-570, 250}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_RIGHT", "Destination to the right", "Tarnów", -60, 250, 160);
         f.attribute(kWhite, "KM_RIGHT", "Distance to the right [km]", "12", 720, 250, 160);
         f.edge(e);
     }},
    {"E-2a", Shape::Board, 1800, 1000, "drogowskaz tablicowy umieszczany obok jezdni",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.arrow(kWhite, {{-650, 100}, {-650, 330}, {-800, 330}}, 50, 100, 120);
         f.attribute(kWhite, "TOWN_LEFT", "Destination to the left", "Tarnów", 100, 250, 160);
         f.bar(kWhite, {-850, 500}, {850, 500}, 16);
         f.arrow(kWhite, {{-650, 600}, {-650, 900}}, 50, 100, 120);
         f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Kraków", 100, 750, 160);
         f.edge(e);
     }},
    {"E-2b", Shape::Board, 2400, 1200, "drogowskaz tablicowy umieszczany nad jezdnią",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Kraków", 0, 800, 200);
         f.arrow(kWhite, {{0, 550}, {0, 150}}, 90, 180, 230);
         f.edge(e);
     }},
    {"E-3", Shape::Board, 1600, 300,
     "drogowskaz w kształcie strzały do miejscowości wskazujący numer drogi",
     [](Face& f) {
         auto e = arrowBoard(f, kGreen);
         f.roundRect(kRed, -760, 50, -520, 250, 20);
         f.attribute(kWhite, "ROAD", "Road number", "7", -640, 150, 130);
         f.attribute(kWhite, "PLACE", "Place", "Kraków", 50, 150, 130);
         f.edge(e);
     }},
    {"E-4", Shape::Board, 1600, 300,
     "drogowskaz w kształcie strzały do miejscowości podający do niej odległość",
     [](Face& f) {
         auto e = arrowBoard(f, kGreen);
         f.attribute(kWhite, "PLACE", "Place", "Gdańsk", -250, 150, 130);
         f.attribute(kWhite, "KM", "Distance [km]", "12", 480, 150, 130);
         f.edge(e);
     }},
    {"E-5", Shape::Board, 1400, 300, "drogowskaz do dzielnicy miasta",
     [](Face& f) { directionArrow(f, kWhite, kBlack, nullptr, "Podgórze"); }},
    {"E-5a", Shape::Board, 1400, 300, "drogowskaz do centrum miasta",
     [](Face& f) { directionArrow(f, kWhite, kBlack, nullptr, "Centrum"); }},
    {"E-6", Shape::Board, 1400, 300, "drogowskaz do lotniska",
     [](Face& f) { directionArrow(f, kWhite, kBlack, planeSymbol, "Balice"); }},
    {"E-6a", Shape::Board, 1400, 300, "drogowskaz do dworca lub stacji kolejowej",
     [](Face& f) { directionArrow(f, kWhite, kBlack, trainSymbol, "Dworzec"); }},
    {"E-6b", Shape::Board, 1400, 300, "drogowskaz do dworca autobusowego",
     [](Face& f) { directionArrow(f, kWhite, kBlack, busSymbol, "Dworzec"); }},
    {"E-6c", Shape::Board, 1400, 300, "drogowskaz do przystani promowej",
     [](Face& f) { directionArrow(f, kWhite, kBlack, ferrySymbol, "Prom"); }},
    {"E-7", Shape::Board, 1400, 300, "drogowskaz do przystani wodnej lub żeglugi",
     [](Face& f) { directionArrow(f, kWhite, kBlack, boatSymbol, "Przystań"); }},
    {"E-8", Shape::Board, 1400, 300, "drogowskaz do plaży lub miejsca kąpielowego",
     [](Face& f) { directionArrow(f, kWhite, kBlack, beachSymbol, "Plaża"); }},
    {"E-9", Shape::Board, 1400, 300, "drogowskaz do muzeum",
     [](Face& f) { directionArrow(f, kBrown, kWhite, museumSymbol, "Muzeum"); }},
    {"E-10", Shape::Board, 1400, 300, "drogowskaz do zabytku jako dobra kultury",
     [](Face& f) { directionArrow(f, kBrown, kWhite, monumentSymbol, "Zamek"); }},
    {"E-11", Shape::Board, 1400, 300, "drogowskaz do zabytku przyrody",
     [](Face& f) { directionArrow(f, kBrown, kWhite, treeSymbol, "Dąb"); }},
    {"E-12", Shape::Board, 1400, 300, "drogowskaz do punktu widokowego",
     [](Face& f) { directionArrow(f, kBrown, kWhite, viewSymbol, "Widok"); }},
    {"E-12a", Shape::Board, 1400, 300, "drogowskaz do szlaku rowerowego",
     [](Face& f) { directionArrow(f, kBrown, kWhite, cycleSymbol, "Szlak"); }},
    {"E-13", Shape::Board, 1500, 500, "tablica kierunkowa",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.attribute(kWhite, "TOWN", "Destination", "Kraków", -100, 250, 160);
         f.arrow(kWhite, {{450, 250}, {680, 250}}, 50, 100, 120);
         f.edge(e);
     }},
    {"E-14", Shape::Board, 1500, 900, "tablica szlaku drogowego",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.roundRect(kRed, -200, 620, 200, 820, 20);
         f.attribute(kWhite, "ROAD", "Road number", "7", 0, 720, 140);
         f.attribute(kWhite, "TOWN_1", "First place", "Warszawa", 0, 450, 140);
         f.attribute(kWhite, "TOWN_2", "Next place", "Kraków", 0, 200, 140);
         f.edge(e);
     }},
    {"E-15a", Shape::Board, 600, 300, "numer drogi krajowej",
     [](Face& f) { roadNumber(f, kRed, kWhite, "National road number", "94"); }},
    {"E-15b", Shape::Board, 600, 300, "numer drogi wojewódzkiej",
     [](Face& f) { roadNumber(f, kYellow, kBlack, "Voivodeship road number", "975"); }},
    {"E-15c", Shape::Board, 600, 300, "numer autostrady",
     [](Face& f) { roadNumber(f, kRed, kWhite, "Motorway number", "A4"); }},
    {"E-15d", Shape::Board, 600, 300, "numer drogi ekspresowej",
     [](Face& f) { roadNumber(f, kRed, kWhite, "Expressway number", "S7"); }},
    {"E-16", Shape::Board, 600, 300, "numer szlaku międzynarodowego",
     [](Face& f) { roadNumber(f, kGreen, kWhite, "International route number", "E77"); }},
    // Place signs: 1000 wide, 530 high as the plates of the place commands.
    {"E-17a", Shape::Board, 1000, 530, "miejscowość",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.attribute(kWhite, "TOWN", "Name of the place", "Kraków", 0, 265, 160);
         f.edge(e);
     }},
    {"E-18a", Shape::Board, 1000, 530, "koniec miejscowości",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.attribute(kWhite, "TOWN", "Name of the place", "Kraków", 0, 265, 160);
         f.bar(kRed, {-440, 60}, {440, 470}, 60);
         f.edge(e);
     }},
    {"E-20", Shape::Board, 1500, 700, "tablica węzła drogowego",
     [](Face& f) {
         auto e = board(f, kGreen);
         f.stroke(kWhite, {{-580, 150}, {-580, 550}}, 40);
         f.stroke(kWhite, {{-700, 350}, {-460, 350}}, 40);
         f.ring(kWhite, -580, 350, 90, 30);
         f.attribute(kWhite, "JUNCTION", "Name of the junction", "Balice", 150, 350, 160);
         f.edge(e);
     }},
    {"E-21", Shape::Board, 1000, 530, "tablica oznaczająca dzielnicę miasta",
     [](Face& f) {
         auto e = board(f, kWhite, kBlue);
         f.attribute(kBlue, "DISTRICT", "Name of the district", "Podgórze", 0, 265, 150);
         f.edge(e);
     }},
};

}  // namespace

std::vector<CatalogueSign> directionSigns() {
    return kSigns;
}

}  // namespace wendu::data
