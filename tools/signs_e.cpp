// Direction and place signs (E): boards whose size follows their text; the sizes below hold
// their default texts in the road font. Names of places and road numbers are attributes.
// Road-number signs: E-15a national road (white on red), E-15b voivodeship road (black on
// yellow), E-15c motorway and E-15d expressway (white on red, "A" and "S" before the number),
// E-16 international route (white on green, "E"). The motorway and expressway numbers keep
// the national road's red: public sign lists picture E-15c and E-15d with the encyclopedia's
// road-number shields (A4-PL.svg, S14-PL.svg), which are red like the national roads' ones.
// Two guides call them blue, but they speak of the blue motorway boards in general; no page
// quoting the technical conditions on these two colours was found, so they stay as they were.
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

// Direction boards. Their colours follow the public encyclopedia's summary of the regulation
// (pl.wikipedia.org, "Znaki kierunku i miejscowości": rectangles with white letters on green,
// on blue for those of motorways): the boards standing on a motorway are blue; the boards
// before a motorway entry keep the green of their road and show the destination reached by the
// motorway on a blue panel of its own.
void motorwayPanel(Face& f, double x1, double y1, double x2, double y2) {
    f.roundRect(kBlue, x1, y1, x2, y2, 30);
}

// A board beside the carriageway: the destination ahead over the one to the left.
void sideBoard(Face& f, Colour field, bool aheadByMotorway) {
    auto e = board(f, field);
    if (aheadByMotorway) motorwayPanel(f, -840, 520, 840, 970);
    f.arrow(kWhite, {{-650, 100}, {-650, 330}, {-800, 330}}, 50, 100, 120);
    f.attribute(kWhite, "TOWN_LEFT", "Destination to the left", "Tarnów", 100, 250, 160);
    if (!aheadByMotorway) f.bar(kWhite, {-850, 500}, {850, 500}, 16);
    f.arrow(kWhite, {{-650, 600}, {-650, 900}}, 50, 100, 120);
    f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", aheadByMotorway ? "Katowice" : "Kraków",
                100, 750, 160);
    f.edge(e);
}

// A board over the carriageway: one destination over the arrow down to its lane; before a
// motorway entry the right half leads to the motorway.
void overheadBoard(Face& f, Colour field, bool rightByMotorway) {
    auto e = board(f, field);
    if (!rightByMotorway) {
        f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Kraków", 0, 800, 200);
        f.arrow(kWhite, {{0, 550}, {0, 150}}, 90, 180, 230);
    } else {
        motorwayPanel(f, 20, 60, 1140, 1140);
        f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Kraków", -580, 800, 180);
        f.arrow(kWhite, {{-580, 550}, {-580, 150}}, 90, 180, 230);
        f.attribute(kWhite, "TOWN_MOTORWAY", "Destination by the motorway", "Katowice", 580, 800,
                    180);
        f.arrow(kWhite, {{580, 550}, {580, 150}}, 90, 180, 230);
    }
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
// A horse walking to the right with its rider.
void riderSymbol(Face& f) {
    f.area(kBlack, rounded(rectangleCorners(-300, 340, 230, 560), 70));
    f.polygon(kBlack, {{140, 470}, {230, 720}, {320, 740}, {280, 460}});              // neck
    f.polygon(kBlack, {{230, 700}, {330, 760}, {440, 620}, {400, 590}, {300, 650}});  // head
    for (double x : {-260.0, -180.0, 130.0, 200.0}) f.stroke(kBlack, {{x, 380}, {x, 80}}, 45);
    f.stroke(kBlack, {{-290, 520}, {-380, 330}}, 35);  // tail
    f.stroke(kBlack, {{-40, 560}, {-20, 770}}, 90);    // rider
    f.disc(kBlack, -10, 850, 62);
    f.stroke(kBlack, {{-20, 720}, {130, 620}}, 40);
}
// A church: the nave under its roof, the tower with a spire and a cross.
void churchSymbol(Face& f) {
    f.rect(kWhite, -250, 100, 330, 450);
    f.polygon(kWhite, {{-280, 450}, {360, 450}, {40, 620}});
    f.rect(kWhite, -400, 100, -200, 640);
    f.polygon(kWhite, {{-420, 640}, {-180, 640}, {-300, 800}});
    f.bar(kWhite, {-300, 790}, {-300, 890}, 22);
    f.bar(kWhite, {-340, 850}, {-260, 850}, 22);
    f.rect(kBrown, 20, 100, 110, 260);
}
// A cemetery: two crosses on the ground.
void cemeterySymbol(Face& f) {
    f.rect(kWhite, -420, 90, 420, 150);
    f.bar(kWhite, {-120, 150}, {-120, 800}, 70);
    f.bar(kWhite, {-290, 600}, {50, 600}, 70);
    f.bar(kWhite, {240, 150}, {240, 580}, 60);
    f.bar(kWhite, {120, 450}, {360, 450}, 60);
}
// A bird flying to the right, its wing raised.
void birdSymbol(Face& f) {
    f.stroke(kWhite, {{-200, 420}, {230, 470}}, 100);
    f.disc(kWhite, 280, 490, 65);
    f.polygon(kWhite, {{330, 515}, {420, 480}, {330, 465}});
    f.polygon(kWhite, {{-80, 440}, {120, 465}, {-180, 820}});
    f.polygon(kWhite, {{-180, 430}, {-380, 500}, {-350, 360}});
}
// A grotto: a rock with the dark mouth of a cave at its foot.
void grottoSymbol(Face& f) {
    f.polygon(kWhite, {{-420, 100}, {420, 100}, {330, 500}, {100, 720}, {-150, 660}, {-380, 420}});
    std::vector<P> mouth{{150, 100}};
    for (P p : arcPoints(0, 250, 150, 0, kPi, 12)) mouth.push_back(p);
    mouth.push_back({-150, 100});
    f.polygon(kBrown, mouth);
}
// A rock: a jagged crag.
void rockSymbol(Face& f) {
    f.polygon(kWhite, {{-420, 100},
                       {420, 100},
                       {300, 360},
                       {180, 310},
                       {60, 720},
                       {-60, 560},
                       {-180, 630},
                       {-350, 300}});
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
    // The motorway's own pre-direction board: blue; the exit to the right slants off the
    // carriageway, its distance below it.
    {"E-1a", Shape::Board, 1800, 900, "tablica przeddrogowskazowa na autostradzie",
     [](Face& f) {
         auto e = board(f, kBlue);
         f.arrow(kWhite, {{-720, 520}, {-720, 780}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Wrocław", -60, 650, 160);
         f.arrow(kWhite, {{-790, 150}, {-600, 330}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_EXIT", "Destination of the exit", "Opole", -60, 250, 160);
         f.attribute(kWhite, "DISTANCE", "Distance to the exit", "1000m", 620, 250, 110);
         f.edge(e);
     }},
    // Before a motorway entry: the board of the road it stands on, the motorway's destination
    // on a blue panel of its own.
    {"E-1b", Shape::Board, 1800, 900, "tablica przeddrogowskazowa przed wjazdem na autostradę",
     [](Face& f) {
         auto e = board(f, kGreen);
         motorwayPanel(f, -850, 470, 850, 860);
         f.arrow(kWhite, {{-720, 520}, {-720, 780}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_MOTORWAY", "Destination by the motorway", "Katowice", -60, 650,
                     160);
         f.arrow(kWhite, {{-790, 250}, {-570, 250}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_RIGHT", "Destination to the right", "Tarnów", -60, 250, 160);
         f.edge(e);
     }},
    {"E-2a", Shape::Board, 1800, 1000, "drogowskaz tablicowy umieszczany obok jezdni",
     [](Face& f) { sideBoard(f, kGreen, false); }},
    {"E-2b", Shape::Board, 2400, 1200, "drogowskaz tablicowy umieszczany nad jezdnią",
     [](Face& f) { overheadBoard(f, kGreen, false); }},
    {"E-2c", Shape::Board, 1800, 1000,
     "drogowskaz tablicowy umieszczany obok jezdni na autostradzie",
     [](Face& f) { sideBoard(f, kBlue, false); }},
    {"E-2d", Shape::Board, 2400, 1200,
     "drogowskaz tablicowy umieszczany nad jezdnią na autostradzie",
     [](Face& f) { overheadBoard(f, kBlue, false); }},
    {"E-2e", Shape::Board, 1800, 1000,
     "drogowskaz tablicowy umieszczany obok jezdni przed wjazdem na autostradę",
     [](Face& f) { sideBoard(f, kGreen, true); }},
    {"E-2f", Shape::Board, 2400, 1200,
     "drogowskaz tablicowy umieszczany nad jezdnią przed wjazdem na autostradę",
     [](Face& f) { overheadBoard(f, kGreen, true); }},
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
    {"E-8a", Shape::Board, 1400, 300, "drogowskaz z symbolem jeźdźca",
     [](Face& f) { directionArrow(f, kWhite, kBlack, riderSymbol, "Stadnina"); }},
    {"E-9", Shape::Board, 1400, 300, "drogowskaz do muzeum",
     [](Face& f) { directionArrow(f, kBrown, kWhite, museumSymbol, "Muzeum"); }},
    {"E-10", Shape::Board, 1400, 300, "drogowskaz do zabytku jako dobra kultury",
     [](Face& f) { directionArrow(f, kBrown, kWhite, monumentSymbol, "Zamek"); }},
    // The symbols of a church and a cemetery on the brown arrows of cultural sights (E-10).
    {"E-10a", Shape::Board, 1400, 300, "drogowskaz z symbolem kościoła",
     [](Face& f) { directionArrow(f, kBrown, kWhite, churchSymbol, "Kościół"); }},
    {"E-10b", Shape::Board, 1400, 300, "drogowskaz z symbolem cmentarza",
     [](Face& f) { directionArrow(f, kBrown, kWhite, cemeterySymbol, "Cmentarz"); }},
    {"E-11", Shape::Board, 1400, 300, "drogowskaz do zabytku przyrody",
     [](Face& f) { directionArrow(f, kBrown, kWhite, treeSymbol, "Dąb"); }},
    // The symbols of natural sights on the brown arrows of E-11.
    {"E-11a", Shape::Board, 1400, 300, "drogowskaz z symbolem ostoi ptaków",
     [](Face& f) { directionArrow(f, kBrown, kWhite, birdSymbol, "Rezerwat"); }},
    {"E-11b", Shape::Board, 1400, 300, "drogowskaz z symbolem groty",
     [](Face& f) { directionArrow(f, kBrown, kWhite, grottoSymbol, "Grota"); }},
    {"E-11c", Shape::Board, 1400, 300, "drogowskaz z symbolem skały",
     [](Face& f) { directionArrow(f, kBrown, kWhite, rockSymbol, "Skała"); }},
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
