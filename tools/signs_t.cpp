// Plates (T) under a sign: white with a black edge and black content, 600 wide as the
// information signs of the medium group above them, 250 high for one line and 400 for a
// pictogram; the plates of information signs blue with white content.
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

CatalogueSign plate(const char* code, double h, const char* name, void (*draw)(Face&)) {
    return {code, Shape::Board, 600, h, name, draw};
}

std::vector<LwVertex> white(Face& f) {
    return board(f, kWhite, kBlack);
}

// A plate with one attribute in its middle.
void valuePlate(Face& f, Colour field, const char* tag, const char* prompt, const char* value) {
    auto e = board(f, field, field == kWhite ? kBlack : kWhite);
    f.attribute(field == kWhite ? kBlack : kWhite, tag, prompt, value, 0, f.height() / 2, 120);
    f.edge(e);
}

// The lengthwise arrows of a section: up at the left and down at the right.
void sectionArrows(Face& f) {
    f.arrow(kBlack, {{-240, 40}, {-240, 210}}, 25, 60, 70);
    f.arrow(kBlack, {{240, 210}, {240, 40}}, 25, 60, 70);
}

// The road layout plates: the priority road thick, the others thin, in the square's middle.
void layout(Face& f, std::vector<P> priority, const std::vector<std::vector<P>>& minor) {
    for (const auto& m : minor) f.stroke(kBlack, m, 18);
    f.stroke(kBlack, priority, 45);
}

const std::vector<CatalogueSign> kSigns = {
    plate("T-1", 250,
          "tabliczka wskazująca odległość znaku ostrzegawczego od miejsca niebezpiecznego",
          [](Face& f) { valuePlate(f, kWhite, "DISTANCE", "Distance [m]", "150m"); }),
    plate("T-1a", 250,
          "tabliczka wskazująca odległość znaku informacyjnego od początku (końca) drogi lub pasa "
          "ruchu",
          [](Face& f) { valuePlate(f, kBlue, "DISTANCE", "Distance [m]", "300m"); }),
    // The tunnel's plates (under D-37) are the information signs' plates: blue, white content.
    plate("T-1b", 250, "tabliczka wskazująca długość tunelu lub odcinek drogi do końca tunelu",
          [](Face& f) { valuePlate(f, kBlue, "LENGTH", "Length of the tunnel [m]", "1200m"); }),
    plate("T-2", 250,
          "tabliczka wskazująca długość odcinka drogi, na którym powtarza się lub występuje "
          "niebezpieczeństwo",
          [](Face& f) {
              auto e = white(f);
              sectionArrows(f);
              f.attribute(kBlack, "LENGTH", "Section length [m]", "500m", 0, 125, 100);
              f.edge(e);
          }),
    plate("T-3", 250,
          "tabliczka wskazująca koniec odcinka, na którym powtarza się lub występuje "
          "niebezpieczeństwo",
          [](Face& f) {
              auto e = white(f);
              f.arrow(kBlack, {{-200, 220}, {-200, 60}}, 25, 60, 70);
              f.arrow(kBlack, {{200, 220}, {200, 60}}, 25, 60, 70);
              f.rect(kBlack, -250, 40, 250, 60);
              f.edge(e);
          }),
    plate("T-3a", 250, "tabliczka wskazująca koniec miejsca przeznaczonego na postój",
          [](Face& f) {
              auto e = board(f, kBlue);
              f.arrow(kWhite, {{150, 125}, {-180, 125}}, 30, 70, 90);
              f.rect(kWhite, -240, 50, -215, 200);
              f.edge(e);
          }),
    plate("T-4", 250, "tabliczka wskazująca liczbę zakrętów",
          [](Face& f) { valuePlate(f, kWhite, "BENDS", "Number of bends", "3"); }),
    plate("T-5", 250, "tabliczka wskazująca początek drogi krętej",
          [](Face& f) {
              auto e = white(f);
              f.stroke(
                  kBlack,
                  {{-240, 125}, {-160, 190}, {-80, 60}, {0, 190}, {80, 60}, {160, 190}, {240, 125}},
                  25);
              f.edge(e);
          }),
    plate("T-6a", 400,
          "tabliczka wskazująca rzeczywisty przebieg drogi z pierwszeństwem przez skrzyżowanie "
          "(umieszczana na drodze z pierwszeństwem)",
          [](Face& f) {
              auto e = white(f);
              layout(f, {{0, 60}, {0, 200}, {-180, 330}},
                     {{{0, 200}, {0, 340}}, {{0, 200}, {190, 200}}});
              f.edge(e);
          }),
    plate("T-6b", 400,
          "tabliczka wskazująca układ dróg podporządkowanych (umieszczana na drodze z "
          "pierwszeństwem)",
          [](Face& f) {
              auto e = white(f);
              layout(f, {{0, 60}, {0, 340}}, {{{0, 140}, {-190, 140}}, {{0, 260}, {190, 260}}});
              f.edge(e);
          }),
    plate("T-6c", 400,
          "tabliczka wskazująca rzeczywisty przebieg drogi z pierwszeństwem przez skrzyżowanie "
          "(umieszczana na drodze podporządkowanej)",
          [](Face& f) {
              auto e = white(f);
              layout(f, {{0, 60}, {0, 200}, {180, 330}},
                     {{{0, 200}, {0, 340}}, {{0, 200}, {-190, 200}}});
              f.edge(e);
          }),
    plate("T-6d", 400,
          "tabliczka wskazująca prostopadły przebieg drogi z pierwszeństwem przez skrzyżowanie "
          "oraz układ dróg podporządkowanych (umieszczana na drodze podporządkowanej)",
          [](Face& f) {
              auto e = white(f);
              layout(f, {{-200, 200}, {200, 200}}, {{{0, 60}, {0, 200}}, {{0, 200}, {0, 340}}});
              f.edge(e);
          }),
    plate("T-7", 400, "tabliczka wskazująca układ torów i drogi na przejeździe tramwajowym",
          [](Face& f) {
              auto e = white(f);
              f.stroke(kBlack, {{0, 60}, {0, 340}}, 45);
              for (double d : {-25.0, 25.0}) f.bar(kBlack, {-220, 120 + d}, {220, 280 + d}, 10);
              f.edge(e);
          }),
    plate(
        "T-8", 400,
        "tabliczka wskazująca miejsce, w którym ruch pojazdów został skierowany na tory tramwajowe",
        [](Face& f) {
            auto e = white(f);
            for (double x : {-40.0, 40.0}) f.bar(kBlack, {x, 50}, {x, 350}, 10);
            f.arrow(kBlack, {{-200, 60}, {-200, 150}, {0, 250}, {0, 340}}, 30, 70, 90);
            f.edge(e);
        }),
    plate("T-9", 250, "tabliczka wskazująca rzeczywistą wielkość spadku lub wzniesienia drogi",
          [](Face& f) { valuePlate(f, kWhite, "GRADIENT", "Gradient [%]", "12%"); }),
    plate("T-10", 400, "tabliczka wskazująca bocznicę kolejową lub tor o podobnym charakterze",
          [](Face& f) {
              auto e = white(f);
              f.locomotive(kBlack, -180, 100, 360);
              f.edge(e);
          }),
    plate("T-11", 400, "tabliczka wskazująca przeprawę promową",
          [](Face& f) {
              auto e = white(f);
              f.polygon(kBlack, {{-220, 170}, {220, 170}, {170, 90}, {-170, 90}});
              f.carSide(kBlack, -120, 170, 240);
              f.edge(e);
          }),
    plate("T-12", 400, "tabliczka wskazująca podłużny uskok nawierzchni",
          [](Face& f) {
              auto e = white(f);
              f.polygon(kBlack,
                        {{-230, 80}, {230, 80}, {230, 160}, {20, 160}, {20, 200}, {-230, 200}});
              f.edge(e);
          }),
    plate("T-13", 400,
          "tabliczka wskazująca odcinek drogi, na którym występują deformacje nawierzchni w "
          "postaci kolein",
          [](Face& f) {
              auto e = white(f);
              std::vector<P> road{{-230, 80}, {230, 80}, {230, 220}, {170, 220}};
              for (P p : arcPoints(120, 220, 50, 0, -kPi, 6)) road.push_back(p);
              for (P p : arcPoints(-120, 220, 50, 0, -kPi, 6)) road.push_back(p);
              road.push_back({-230, 220});
              f.polygon(kBlack, {road[0], road[1], road[2], road[3]});
              f.rect(kBlack, -230, 80, 230, 170);
              f.edge(e);
          }),
    plate("T-14", 400,
          "tabliczka wskazująca miejsce częstych wypadków o charakterze wskazanym na tabliczce",
          [](Face& f) {
              auto e = white(f);
              f.within({-150, 100, 1, false, 0.3}, [&] { f.carSide(kBlack, 0, 0, 180); });
              f.within({150, 100, 1, true, 0.3}, [&] { f.carSide(kBlack, 0, 0, 180); });
              f.edge(e);
          }),
    plate("T-15", 400,
          "tabliczka wskazująca miejsce częstych wypadków spowodowanych śliską nawierzchnią jezdni "
          "ze względu na opady deszczu",
          [](Face& f) {
              auto e = white(f);
              f.car(kBlack, -80, 90, 160);
              for (double x : {-200.0, -120.0, 120.0, 200.0})
                  for (double y : {220.0, 310.0}) f.bar(kBlack, {x, y}, {x - 20, y - 50}, 14);
              f.edge(e);
          }),
    plate("T-16", 400, "tabliczka wskazująca miejsce wyjazdu pojazdów uprzywilejowanych",
          [](Face& f) {
              auto e = white(f);
              f.lorry(kBlack, -200, 90, 400);
              f.rect(kWhite, 40, 180, 150, 200);
              f.rect(kWhite, 85, 140, 105, 240);
              f.edge(e);
          }),
    plate("T-17", 250, "tabliczka wskazująca granicę państwa",
          [](Face& f) {
              auto e = white(f);
              f.text(kBlack, "GRANICA PAŃSTWA", 0, 125, 60);
              f.edge(e);
          }),
    plate("T-18", 400, "tabliczka wskazująca nieoczekiwaną zmianę kierunku ruchu",
          [](Face& f) {
              auto e = white(f);
              f.arrow(kBlack, {{-150, 60}, {-150, 220}, {150, 220}, {150, 340}}, 35, 80, 100);
              f.edge(e);
          }),
    plate("T-20", 250, "tabliczka wskazująca długość odcinka jezdni, na którym zakaz obowiązuje",
          [](Face& f) {
              auto e = white(f);
              sectionArrows(f);
              f.attribute(kBlack, "LENGTH", "Length of the section [m]", "200m", 0, 125, 100);
              f.edge(e);
          }),
    plate(
        "T-21", 250,
        "tabliczka wskazująca odległość znaku od miejsca, od którego lub w którym zakaz obowiązuje",
        [](Face& f) {
            auto e = white(f);
            f.arrow(kBlack, {{-240, 40}, {-240, 210}}, 25, 60, 70);
            f.attribute(kBlack, "DISTANCE", "Distance [m]", "100m", 30, 125, 100);
            f.edge(e);
        }),
    plate("T-22", 400, "tabliczka wskazująca, że znak nie dotyczy rowerów jednośladowych",
          [](Face& f) {
              auto e = white(f);
              f.text(kBlack, "NIE DOTYCZY", 0, 330, 55);
              f.bicycle(kBlack, -115, 100, 230);
              f.edge(e);
          }),
    plate("T-27", 400,
          "tabliczka wskazująca przejście dla pieszych szczególnie uczęszczane przez dzieci",
          [](Face& f) {
              auto e = white(f);
              f.child(kBlack, -80, 60, 280);
              f.child(kBlack, 90, 60, 220);
              f.edge(e);
          }),
    plate("T-28", 250, "tabliczka wskazująca, że za przejazd drogą jest pobierana opłata",
          [](Face& f) {
              auto e = white(f);
              f.text(kBlack, "PŁATNA", 0, 125, 100);
              f.edge(e);
          }),
    plate("T-29", 400, "tabliczka informująca o miejscu dla pojazdów osób niepełnosprawnych",
          [](Face& f) {
              auto e = board(f, kBlue);
              f.wheelchair(kWhite, -100, 60, 280);
              f.edge(e);
          }),
    // The tunnel's category, a letter from A to E (its variants T-31a to T-31e).
    plate("T-31", 250, "tabliczka wskazująca kategorię tunelu",
          [](Face& f) { valuePlate(f, kBlue, "CATEGORY", "Tunnel category (A to E)", "B"); }),
    // The least distance to keep from the vehicle ahead in the tunnel: two cars and the
    // distance between them.
    plate("T-32", 400, "tabliczka wskazująca minimalny odstęp od poprzedzającego pojazdu",
          [](Face& f) {
              auto e = board(f, kBlue);
              f.carSide(kWhite, -270, 70, 170);
              f.carSide(kWhite, 100, 70, 170);
              f.arrow(kWhite, {{0, 110}, {-85, 110}}, 18, 40, 50);
              f.arrow(kWhite, {{0, 110}, {85, 110}}, 18, 40, 50);
              f.attribute(kWhite, "DISTANCE", "Least distance [m]", "50m", 0, 290, 110);
              f.edge(e);
          }),
    // Under D-50: an emergency telephone and a fire extinguisher.
    plate("T-33", 400, "tabliczka wskazująca umieszczenie telefonu alarmowego i gaśnicy",
          [](Face& f) {
              auto e = board(f, kBlue);
              f.handset(kWhite, -250, 150, 220);
              f.roundRect(kWhite, 90, 60, 190, 290, 40);
              f.stroke(kWhite, {{140, 290}, {140, 330}, {230, 330}, {250, 290}}, 20);
              f.edge(e);
          }),
    // Electronic toll: orange with a white frame and the black symbol of the device carried in
    // the vehicle (the technical conditions' words as a motoring paper quotes them:
    // "tło barwy pomarańczowej z białą ramką ... symbol urządzenia ... barwy czarnej").
    plate("T-34", 400,
          "tabliczka wskazująca pobór opłaty elektronicznej za przejazd drogą publiczną",
          [](Face& f) {
              auto e = board(f, kOrange, kWhite);
              f.roundRect(kBlack, -160, 110, 160, 270, 30);
              f.rect(kOrange, -110, 200, 40, 240);
              f.disc(kOrange, 100, 160, 28);
              f.edge(e);
          }),
};

}  // namespace

std::vector<CatalogueSign> plateSigns() {
    return kSigns;
}

}  // namespace wendu::data
