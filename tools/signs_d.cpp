// Information signs (D): blue rectangles 600 wide and 600 + 150·n high (medium group) with a
// white edge. The pictogram stands in the square at the top, drawn in a frame of 900 × 900
// scaled to the face (inSquare); texts of the taller signs below it in millimetres of the face.
// The variants for the left of the carriageway (D-11a, D-12a, D-14a) mirror their sign; on a
// two-way carriageway (D-13b, D-14b) the oncoming lane's arrow stands at the left.
// The services (D-21 to D-34a) carry their black pictogram on a white panel. Ends of a road or
// zone are crossed by a red bar. The built-up area signs D-42 and D-43 are white boards with
// the town's name.
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

CatalogueSign square(const char* code, const char* name, void (*draw)(Face&), int n = 0) {
    return {code, Shape::Rectangle, 600, 600.0 + 150 * n, name, draw};
}

void info(Face& f, void (*pictogram)(Face&), bool ended = false) {
    auto e = informationFace(f);
    inSquare(f, [&] { pictogram(f); });
    if (ended) f.bar(kRed, {-250, 60}, {250, f.height() - 60}, 45);
    f.edge(e);
}

// A service: the pictogram in black on the white panel of the square, the word below it.
void service(Face& f, void (*pictogram)(Face&)) {
    auto e = informationFace(f);
    squarePanel(f);
    inSquare(f, [&] { pictogram(f); });
    f.edge(e);
}

void oneWay(Face& f) {
    f.arrow(kWhite, {{0, 120}, {0, 780}}, 130, 240, 330);
}
void noThrough(Face& f) {
    f.rect(kWhite, -75, 110, 75, 620);
    f.rect(kRed, -240, 620, 240, 760);
}
void noThroughEntry(Face& f) {
    f.rect(kWhite, -260, 110, -140, 790);
    f.rect(kWhite, -140, 390, 180, 490);
    f.rect(kRed, 180, 300, 290, 580);
}
void crossingTriangle(Face& f) {
    std::vector<P> t{{-380, 90}, {380, 90}, {0, 90 + 380 * kSqrt3}};
    f.area(kWhite, rounded(t, 30));
    for (int i = 0; i < 4; ++i) f.rect(kBlack, -240 + i * 130, 110, -175 + i * 130, 170);
    f.pedestrian(kBlack, 0, 185, 420);
}
void cycleCrossing(Face& f) {
    f.bicycle(kWhite, -230, 420, 460);
    for (int i = 0; i < 5; ++i) {
        f.rect(kWhite, -330 + i * 150, 120, -270 + i * 150, 180);
        f.rect(kWhite, -330 + i * 150, 240, -270 + i * 150, 300);
    }
}
void expressway(Face& f) {
    // A car seen from the front.
    f.roundRect(kWhite, -300, 260, 300, 480, 50);
    f.polygon(kWhite, {{-220, 470}, {220, 470}, {160, 640}, {-160, 640}});
    f.rect(kWhite, -290, 180, -190, 270);
    f.rect(kWhite, 190, 180, 290, 270);
    f.disc(kBlue, -200, 370, 45);
    f.disc(kBlue, 200, 370, 45);
}
void motorway(Face& f) {
    // Two carriageways under a bridge.
    f.rect(kWhite, -380, 560, 380, 640);
    f.polygon(kWhite, {{-330, 110}, {-60, 110}, {-20, 540}, {-60, 540}});
    f.polygon(kWhite, {{60, 110}, {330, 110}, {60, 540}, {20, 540}});
}
void busLane(Face& f) {
    f.arrow(kWhite, {{-200, 150}, {-200, 760}}, 70, 150, 190);
    f.rect(kWhite, 30, 100, 60, 800);
    f.text(kWhite, "BUS", 230, 450, 120);
}
void busLaneStart(Face& f) {
    busLane(f);
    f.arrow(kWhite, {{230, 150}, {230, 330}}, 50, 100, 130);
}
void laneStart(Face& f) {
    f.arrow(kWhite, {{-150, 150}, {-150, 760}}, 70, 150, 190);
    f.arrow(kWhite, {{-150, 300}, {150, 500}, {150, 760}}, 70, 150, 190);
}
void laneEnd(Face& f) {
    f.arrow(kWhite, {{-150, 150}, {-150, 760}}, 70, 150, 190);
    f.stroke(kWhite, {{150, 150}, {150, 400}, {-100, 620}}, 70);
}
// On a two-way carriageway: the oncoming lane's arrow down at the left, the lanes of the
// driver's direction beside it, narrowed to leave it room.
void twoWay(Face& f, void (*lanes)(Face&)) {
    f.arrow(kWhite, {{-300, 760}, {-300, 150}}, 60, 130, 160);
    f.within({90, 60, 0.85}, [&] { lanes(f); });
}
void leftLaneEnd(Face& f) {
    f.mirrored([&] { laneEnd(f); });
}
void bus(Face& f) {
    f.bus(kBlack, -260, 270, 520);
    f.text(kBlack, "BUS", 0, 175, 110);
}
void trolleybus(Face& f) {
    f.bus(kBlack, -260, 250, 520);
    f.bar(kBlack, {0, 480}, {-150, 720}, 20);
    f.bar(kBlack, {60, 480}, {-90, 720}, 20);
}
void tram(Face& f) {
    f.tram(kBlack, -270, 170, 540);
}
void parking(Face& f) {
    f.text(kWhite, "P", 0, 450, 600);
}
void taxi(Face& f) {
    f.roundRect(kWhite, -330, 320, 330, 580, 30);
    f.text(kBlue, "TAXI", 0, 450, 160);
}
// Luggage taxis: the taxi rank's sign with the word under its plate, as the regulation's
// description of D-19a and D-20a has it (the word "Bagażowe" on the taxi sign).
void luggageTaxi(Face& f) {
    taxi(f);
    f.text(kWhite, "BAGAŻOWE", 0, 200, 90);
}
void hospital(Face& f) {
    f.text(kBlack, "H", 0, 450, 520);
}
void firstAid(Face& f) {
    f.rect(kRed, -70, 230, 70, 670);
    f.rect(kRed, -220, 380, 220, 520);
}
void fuel(Face& f) {
    f.fuelPump(kBlack, -170, 200, 500);
}
void telephone(Face& f) {
    f.handset(kBlack, -250, 330, 500);
}
void postHorn(Face& f) {
    f.envelope(kBlack, -250, 250, 500);
}
void postAndTelephone(Face& f) {
    f.envelope(kBlack, -220, 470, 440);
    f.handset(kBlack, -200, 200, 400);
}
void workshop(Face& f) {
    f.spanner(kBlack, -230, 220, 460);
}
void tyreService(Face& f) {
    f.tyre(kBlack, 0, 450, 230);
}
void carWash(Face& f) {
    f.carSide(kBlack, -230, 200, 460);
    for (double x : {-150.0, 0.0, 150.0}) f.bar(kBlack, {x, 520}, {x, 700}, 30);
}
void toilet(Face& f) {
    f.text(kBlack, "WC", 0, 450, 300);
}
void shower(Face& f) {
    f.stroke(kBlack, {{-200, 250}, {-200, 650}, {0, 650}, {0, 590}}, 35);
    f.polygon(kBlack, {{-90, 600}, {90, 600}, {50, 540}, {-50, 540}});
    for (double x : {-60.0, 0.0, 60.0}) f.bar(kBlack, {x, 500}, {x * 1.6, 260}, 18);
}
void cafe(Face& f) {
    f.cup(kBlack, -200, 250, 400);
}
void restaurant(Face& f) {
    f.cutlery(kBlack, -90, 210, 480);
}
void hotel(Face& f) {
    f.bed(kBlack, -270, 300, 540);
}
void camping(Face& f) {
    f.tent(kBlack, -280, 220, 560);
}
void caravans(Face& f) {
    f.tent(kBlack, -330, 200, 280);
    f.caravan(kBlack, -10, 200, 340);
}
void bivouac(Face& f) {
    f.tent(kBlack, -320, 200, 360);
    f.tree(kBlack, 230, 200, 420);
}
void hostel(Face& f) {
    f.house(kBlack, -230, 200, 460);
    f.rect(kWhite, -40, 200, 40, 330);
}
void touristInfo(Face& f) {
    f.text(kBlack, "i", 0, 450, 520);
}
void radio(Face& f) {
    f.handset(kBlack, -250, 200, 500);
    f.text(kBlack, "FM", 0, 560, 200);
}
void tunnel(Face& f) {
    std::vector<P> arch{{-330, 120}, {330, 120}};
    for (P p : arcPoints(0, 400, 330, 0, kPi, 16)) arch.push_back(p);
    f.polygon(kWhite, arch);
    std::vector<P> mouth{{-200, 120}, {200, 120}};
    for (P p : arcPoints(0, 380, 200, 0, kPi, 12)) mouth.push_back(p);
    f.polygon(kBlue, mouth);
}
void livingZone(Face& f) {
    f.area(kWhite, rounded(inset(rectangleCorners(-450, 0, 450, 900), 60), 25));
    f.house(kBlack, -390, 420, 300);
    f.child(kBlack, 150, 430, 260);
    f.disc(kBlack, 260, 450, 30);
    f.pedestrian(kBlack, -40, 430, 330);
    f.carSide(kBlack, -300, 110, 330);
    f.rect(kBlack, -400, 90, 400, 110);
}
void speedCamera(Face& f) {
    f.roundRect(kWhite, -260, 330, 200, 560, 30);
    f.disc(kBlue, -30, 445, 80);
    f.polygon(kWhite, {{200, 380}, {300, 340}, {300, 550}, {200, 510}});
    f.rect(kWhite, -50, 150, -10, 330);
}
void trafficZone(Face& f) {
    f.area(kWhite, rounded(inset(rectangleCorners(-450, 0, 450, 900), 60), 25));
    f.text(kBlack, "STREFA", 0, 650, 110);
    f.text(kBlack, "RUCHU", 0, 500, 110);
    f.carSide(kBlack, -200, 160, 400);
}

// Built-up area: the town's silhouette, the name below; its end crossed by a red bar.
void builtUp(Face& f, bool end) {
    auto e = board(f, kWhite, kBlack);
    const double w = f.width(), base = f.height() - 360;
    // Houses of several heights and a church spire: x from, x to (of the width), height.
    const double blocks[][3] = {{-0.38, -0.26, 140}, {-0.26, -0.14, 220}, {-0.14, -0.04, 170},
                                {-0.04, 0.06, 260},  {0.06, 0.2, 190},    {0.2, 0.38, 120}};
    for (const auto& b : blocks) f.rect(kBlack, w * b[0], base, w * b[1], base + b[2]);
    f.polygon(kBlack, {{-0.04 * w, base + 259}, {0.06 * w, base + 259}, {0.01 * w, base + 330}});
    f.attribute(kBlack, "TOWN", "Name of the town", "Kraków", 0, 190, 130);
    if (end) f.bar(kRed, {-w * 0.42, 70}, {w * 0.42, f.height() - 70}, 60);
    f.edge(e);
}

const std::vector<CatalogueSign> kSigns = {
    {"D-1", Shape::Rhombus, 600, 600, "droga z pierwszeństwem",
     [](Face& f) { f.edge(priorityFace(f)); }},
    {"D-2", Shape::Rhombus, 600, 600, "koniec drogi z pierwszeństwem",
     [](Face& f) {
         auto e = priorityFace(f);
         // Thin stripes across the field, at right angles to its lower left side.
         const double h = f.width() * std::sqrt(2.0) / 2, t = h * 0.35;
         for (double k : {-30.0, 0.0, 30.0})
             f.bar(kBlack, {-t + k, h - t - k}, {t + k, h + t - k}, 14);
         f.edge(e);
     }},
    square("D-3", "droga jednokierunkowa", [](Face& f) { info(f, oneWay); }),
    square("D-4a", "droga bez przejazdu", [](Face& f) { info(f, noThrough); }),
    square("D-4b", "wjazd na drogę bez przejazdu", [](Face& f) { info(f, noThroughEntry); }),
    square("D-4c", "wjazd na drogę bez przejazdu z lewej strony",
           [](Face& f) { info(f, [](Face& g) { g.mirrored([&] { noThroughEntry(g); }); }); }),
    square("D-5", "pierwszeństwo na zwężonym odcinku jezdni",
           [](Face& f) {
               info(f, [](Face& g) {
                   g.arrow(kWhite, {{130, 120}, {130, 780}}, 100, 200, 250);
                   g.arrow(kRed, {{-130, 780}, {-130, 120}}, 100, 200, 250);
               });
           }),
    square("D-6", "przejście dla pieszych", [](Face& f) { info(f, crossingTriangle); }),
    square("D-6a", "przejazd dla rowerzystów", [](Face& f) { info(f, cycleCrossing); }),
    square("D-6b", "przejście dla pieszych i przejazd dla rowerzystów",
           [](Face& f) {
               info(f, [](Face& g) {
                   g.within({-190, 40, 0.55}, [&] { crossingTriangle(g); });
                   g.within({200, 250, 0.5}, [&] { cycleCrossing(g); });
               });
           }),
    square("D-7", "droga ekspresowa", [](Face& f) { info(f, expressway); }),
    square("D-8", "koniec drogi ekspresowej", [](Face& f) { info(f, expressway, true); }),
    square("D-9", "autostrada", [](Face& f) { info(f, motorway); }),
    square("D-10", "koniec autostrady", [](Face& f) { info(f, motorway, true); }),
    square("D-11", "początek pasa ruchu dla autobusów", [](Face& f) { info(f, busLaneStart); }),
    // The bus lane on the left of the carriageway: D-11 and D-12 mirrored, the word kept
    // readable.
    square("D-11a", "początek pasa ruchu dla autobusów po lewej stronie jezdni",
           [](Face& f) { info(f, [](Face& g) { g.mirrored([&] { busLaneStart(g); }); }); }),
    square("D-12", "pas ruchu dla autobusów", [](Face& f) { info(f, busLane); }),
    square("D-12a", "pas ruchu dla autobusów po lewej stronie jezdni",
           [](Face& f) { info(f, [](Face& g) { g.mirrored([&] { busLane(g); }); }); }),
    square("D-13", "początek pasa ruchu powolnego",
           [](Face& f) {
               info(f, [](Face& g) {
                   laneStart(g);
                   g.lorry(kWhite, 160, 180, 200);
               });
           }),
    square("D-13a", "początek pasa ruchu", [](Face& f) { info(f, laneStart); }),
    square("D-13b", "początek pasa ruchu na jezdni dwukierunkowej",
           [](Face& f) { info(f, [](Face& g) { twoWay(g, laneStart); }); }),
    square("D-14", "koniec pasa ruchu", [](Face& f) { info(f, laneEnd); }),
    // The left lane of a one-way carriageway ends: D-14 mirrored.
    square("D-14a", "koniec pasa ruchu po lewej stronie", [](Face& f) { info(f, leftLaneEnd); }),
    square("D-14b", "koniec lewego pasa ruchu na jezdni dwukierunkowej",
           [](Face& f) { info(f, [](Face& g) { twoWay(g, leftLaneEnd); }); }),
    square("D-15", "przystanek autobusowy", [](Face& f) { service(f, bus); }),
    square("D-16", "przystanek trolejbusowy", [](Face& f) { service(f, trolleybus); }),
    square("D-17", "przystanek tramwajowy", [](Face& f) { service(f, tram); }),
    square("D-18", "parking", [](Face& f) { info(f, parking); }),
    square("D-18a", "parking – miejsce zastrzeżone",
           [](Face& f) {
               info(f, [](Face& g) {
                   g.text(kWhite, "P", -120, 480, 560);
                   g.ring(kWhite, 270, 480, 110, 25);  // the reserved place's mark
                   g.rect(kWhite, 200, 465, 340, 495);
               });
           }),
    square("D-18b", "parking zadaszony",
           [](Face& f) {
               info(f, [](Face& g) {
                   g.text(kWhite, "P", 0, 380, 460);
                   g.polygon(
                       kWhite,
                       {{-360, 680}, {0, 800}, {360, 680}, {360, 640}, {0, 760}, {-360, 640}});
               });
           }),
    square("D-19", "postój taksówek", [](Face& f) { info(f, taxi); }),
    square("D-19a", "postój taksówek bagażowych", [](Face& f) { info(f, luggageTaxi); }),
    square("D-20", "koniec postoju taksówek", [](Face& f) { info(f, taxi, true); }),
    square("D-20a", "koniec postoju taksówek bagażowych",
           [](Face& f) { info(f, luggageTaxi, true); }),
    square(
        "D-21", "szpital", [](Face& f) { service(f, hospital); }, 1),
    square(
        "D-21a", "policja",
        [](Face& f) { service(f, [](Face& g) { g.text(kBlack, "POLICJA", 0, 450, 130); }); }, 1),
    square(
        "D-22", "punkt opatrunkowy", [](Face& f) { service(f, firstAid); }, 1),
    square(
        "D-23", "stacja paliwowa", [](Face& f) { service(f, fuel); }, 1),
    square(
        "D-23a", "stacja paliwowa tylko z gazem do napędu pojazdów",
        [](Face& f) {
            service(f, [](Face& g) {
                g.fuelPump(kBlack, -170, 300, 400);
                g.text(kBlack, "LPG", 0, 190, 110);
            });
        },
        1),
    square(
        "D-24", "telefon", [](Face& f) { service(f, telephone); }, 1),
    square(
        "D-25", "poczta", [](Face& f) { service(f, postHorn); }, 1),
    square(
        "D-25a", "poczta i telefon", [](Face& f) { service(f, postAndTelephone); }, 1),
    square(
        "D-26", "stacja obsługi technicznej", [](Face& f) { service(f, workshop); }, 1),
    square(
        "D-26a", "wulkanizacja", [](Face& f) { service(f, tyreService); }, 1),
    square(
        "D-26b", "myjnia", [](Face& f) { service(f, carWash); }, 1),
    square(
        "D-26c", "toaleta publiczna", [](Face& f) { service(f, toilet); }, 1),
    square(
        "D-26d", "natrysk", [](Face& f) { service(f, shower); }, 1),
    square(
        "D-27", "bufet lub kawiarnia", [](Face& f) { service(f, cafe); }, 1),
    square(
        "D-28", "restauracja", [](Face& f) { service(f, restaurant); }, 1),
    square(
        "D-29", "hotel (motel)", [](Face& f) { service(f, hotel); }, 1),
    square(
        "D-30", "obozowisko (camping)", [](Face& f) { service(f, camping); }, 1),
    square(
        "D-31",
        "obozowisko (camping) wyposażone w podłączenia elektryczne dla przyczep kempingowych",
        [](Face& f) { service(f, caravans); }, 1),
    square(
        "D-32", "pole biwakowe", [](Face& f) { service(f, bivouac); }, 1),
    square(
        "D-33", "schronisko młodzieżowe", [](Face& f) { service(f, hostel); }, 1),
    square(
        "D-34", "punkt informacji turystycznej", [](Face& f) { service(f, touristInfo); }, 1),
    square(
        "D-34a", "informacja radiowa o ruchu drogowym", [](Face& f) { service(f, radio); }, 1),
    square("D-37", "tunel", [](Face& f) { info(f, tunnel); }),
    square(
        "D-40", "strefa zamieszkania", [](Face& f) { info(f, livingZone); }, 2),
    square(
        "D-41", "koniec strefy zamieszkania", [](Face& f) { info(f, livingZone, true); }, 2),
    // Built-up area: a landscape board, not of the size table; 1000 × 700 holds a name of
    // about ten letters at 130.
    {"D-42", Shape::Board, 1000, 700, "obszar zabudowany", [](Face& f) { builtUp(f, false); }},
    {"D-43", Shape::Board, 1000, 700, "koniec obszaru zabudowanego",
     [](Face& f) { builtUp(f, true); }},
    square("D-46", "droga wewnętrzna",
           [](Face& f) {
               info(f, [](Face& g) {
                   g.text(kWhite, "DROGA", 0, 560, 110);
                   g.text(kWhite, "WEWNĘTRZNA", 0, 360, 75);
               });
           }),
    square("D-47", "koniec drogi wewnętrznej",
           [](Face& f) {
               info(
                   f,
                   [](Face& g) {
                       g.text(kWhite, "DROGA", 0, 560, 110);
                       g.text(kWhite, "WEWNĘTRZNA", 0, 360, 75);
                   },
                   true);
           }),
    square("D-51", "automatyczna kontrola prędkości", [](Face& f) { info(f, speedCamera); }),
    square("D-51a", "automatyczna kontrola średniej prędkości",
           [](Face& f) {
               info(f, [](Face& g) {
                   speedCamera(g);
                   g.text(kWhite, "ODCINKOWY", 0, 720, 95);
               });
           }),
    square("D-52", "strefa ruchu", [](Face& f) { info(f, trafficZone); }),
    square("D-53", "koniec strefy ruchu", [](Face& f) { info(f, trafficZone, true); }),
};

}  // namespace

std::vector<CatalogueSign> informationSigns() {
    return kSigns;
}

}  // namespace wendu::data
