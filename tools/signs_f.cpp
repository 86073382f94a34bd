// Supplementary signs (F): boards whose size follows their content; the sizes below hold their
// default texts. Lane boards are blue with white arrows, detours yellow with black.
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

CatalogueSign boardSign(const char* code, double w, double h, const char* name,
                        void (*draw)(Face&)) {
    return {code, Shape::Board, w, h, name, draw};
}

// A white board naming an administrative area: the kind of area over its name.
void areaBoundary(Face& f, const char* kind) {
    auto e = board(f, kWhite, kBlack);
    f.text(kBlack, kind, 0, 430, 110);
    f.attribute(kBlack, "NAME", "Name of the area", "mazowieckie", 0, 200, 140);
    f.edge(e);
}

// The lanes of a lane board: one arrow per lane, the lane lines between them.
void lanes(Face& f, const std::vector<int>& turns) {
    const double w = f.width(), h = f.height(), n = static_cast<double>(turns.size());
    const double lane = (w - 100) / n;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const double x = -w / 2 + 50 + lane * (i + 0.5);
        if (i > 0)
            for (double y = 100; y + 120 < h - 60; y += 200)
                f.rect(kWhite, x - lane / 2 - 10, y, x - lane / 2 + 10, y + 120);
        const int t = turns[i];  // -1 left, 0 ahead, 1 right, 2 ahead or right, -2 ahead or left
        const double top = h - 180, turnAt = h * 0.55, arm = lane * 0.32;
        if (t == 0 || std::abs(t) == 2) f.arrow(kWhite, {{x, 120}, {x, top}}, 50, 110, 140);
        if (t != 0) {
            const double s = t > 0 ? 1 : -1;
            f.arrow(kWhite, {{x, 120}, {x, turnAt}, {x + s * arm, turnAt}}, 50, 100, 130);
        }
    }
}

// The junction of F-6 and F-6a: the road ahead and the roads to the left and right.
void junctionArrows(Face& f) {
    f.arrow(kWhite, {{0, 80}, {0, 1050}}, 90, 160, 200);
    f.arrow(kWhite, {{0, 600}, {-420, 600}}, 60, 120, 150);
    f.arrow(kWhite, {{0, 600}, {420, 600}}, 60, 120, 150);
}

const std::vector<CatalogueSign> kSigns = {
    boardSign("F-1", 1200, 800, "przejście graniczne",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  for (int i = 0; i < 12; ++i)
                      f.disc(kYellow, 220 * std::cos(i * kPi / 6),
                             480 + 220 * std::sin(i * kPi / 6), 28);
                  f.text(kWhite, "POLSKA", 0, 130, 110);
                  f.edge(e);
              }),
    boardSign("F-2", 1400, 700, "przekraczanie granicy zabronione",
              [](Face& f) {
                  auto e = board(f, kWhite, kBlack);
                  f.text(kBlack, "GRANICA PAŃSTWA", 0, 480, 100);
                  f.text(kRed, "PRZEKRACZANIE ZABRONIONE", 0, 220, 80);
                  f.edge(e);
              }),
    boardSign("F-2a", 1400, 500, "granica państwa",
              [](Face& f) {
                  auto e = board(f, kWhite, kBlack);
                  f.rect(kWhite, -600, 280, -350, 400);
                  f.rect(kRed, -600, 160, -350, 280);
                  f.text(kBlack, "GRANICA", 150, 330, 100);
                  f.text(kBlack, "PAŃSTWA", 150, 170, 100);
                  f.edge(e);
              }),
    boardSign("F-3", 1400, 600, "granica obszaru administracyjnego (województwo)",
              [](Face& f) { areaBoundary(f, "WOJEWÓDZTWO"); }),
    boardSign("F-3a", 1400, 600, "granica obszaru administracyjnego – powiat",
              [](Face& f) { areaBoundary(f, "POWIAT"); }),
    boardSign("F-3b", 1400, 600, "granica obszaru administracyjnego – gmina",
              [](Face& f) { areaBoundary(f, "GMINA"); }),
    boardSign("F-3c", 1400, 600, "miasto na prawach powiatu",
              [](Face& f) { areaBoundary(f, "MIASTO"); }),
    boardSign("F-4", 1000, 300, "nazwa rzeki",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  f.attribute(kWhite, "NAME", "Name of the river", "Wisła", 0, 150, 150);
                  f.edge(e);
              }),
    boardSign("F-5", 800, 1100, "uprzedzenie o zakazie",
              [](Face& f) {
                  auto e = board(f, kWhite, kBlack);
                  f.within({0, 330, 0.8}, [&] {
                      auto d = prohibitionFace(f);
                      f.attribute(kBlack, "SPEED", "Speed limit [km/h]", "40", 0, kDiscR, 330);
                      f.edge(d);
                  });
                  f.attribute(kBlack, "DISTANCE", "Distance [m]", "200m", 0, 170, 130);
                  f.edge(e);
              }),
    boardSign("F-6", 1200, 1200, "znak uprzedzający umieszczany przed skrzyżowaniem",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  junctionArrows(f);
                  f.within({-330, 700, 0.3}, [&] {
                      auto d = prohibitionFace(f);
                      f.lorry(kBlack, -230, 300, 460);
                      f.edge(d);
                  });
                  f.edge(e);
              }),
    // F-6 warning of a danger just beyond the junction: a warning sign on the arrow of its road
    // where F-6 carries a prohibition (the technical conditions name as examples,
    // as sign makers' pages quote them; the sample is A-9's fence).
    boardSign("F-6a", 1200, 1200, "znak uprzedzający umieszczany przed skrzyżowaniem (odmiana)",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  junctionArrows(f);
                  f.within({-330, 680, 0.3}, [&] {
                      auto d = warningFace(f);
                      for (double x : {-170.0, 0.0, 170.0})
                          f.rect(kBlack, x - 18, 130, x + 18, 330);
                      f.rect(kBlack, -220, 270, 220, 310);
                      f.rect(kBlack, -220, 180, 220, 220);
                      f.edge(d);
                  });
                  f.edge(e);
              }),
    boardSign("F-8", 1200, 1200, "objazd w związku z zamknięciem drogi",
              [](Face& f) {
                  auto e = board(f, kYellow, kBlack);
                  f.bar(kBlack, {0, 80}, {0, 420}, 80);
                  f.rect(kRed, -160, 420, 160, 500);
                  f.arrow(kBlack, {{0, 330}, {-350, 330}, {-350, 880}, {0, 880}, {0, 1100}}, 60,
                          120, 150);
                  f.edge(e);
              }),
    boardSign("F-9", 1200, 400, "znak prowadzący na drodze objazdowej",
              [](Face& f) {
                  auto e = board(f, kYellow, kBlack);
                  f.text(kBlack, "OBJAZD", -150, 200, 130);
                  f.arrow(kBlack, {{270, 200}, {520, 200}}, 60, 120, 150);
                  f.edge(e);
              }),
    boardSign("F-10", 1500, 1200, "kierunki na pasach ruchu",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  lanes(f, {-1, 0, 2});
                  f.edge(e);
              }),
    boardSign("F-11", 600, 1200, "kierunki na pasie ruchu",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  lanes(f, {-2});
                  f.edge(e);
              }),
    boardSign("F-14a", 400, 1200,
              "tablica wskaźnikowa na autostradzie umieszczona w odległości 300 m przed pasem "
              "wyłączania",
              [](Face& f) {
                  auto e = board(f, kWhite, kBlack);
                  for (int i = 0; i < 3; ++i)
                      f.bar(kBlue, {-140, 180.0 + i * 330}, {140, 380.0 + i * 330}, 90);
                  f.edge(e);
              }),
    boardSign("F-14b", 400, 1200,
              "tablica wskaźnikowa na autostradzie umieszczona w odległości 200 m przed pasem "
              "wyłączania",
              [](Face& f) {
                  auto e = board(f, kWhite, kBlack);
                  for (int i = 0; i < 2; ++i)
                      f.bar(kBlue, {-140, 340.0 + i * 330}, {140, 540.0 + i * 330}, 90);
                  f.edge(e);
              }),
    boardSign("F-14c", 400, 1200,
              "tablica wskaźnikowa na autostradzie umieszczona w odległości 100 m przed pasem "
              "wyłączania",
              [](Face& f) {
                  auto e = board(f, kWhite, kBlack);
                  f.bar(kBlue, {-140, 500}, {140, 700}, 90);
                  f.edge(e);
              }),
    boardSign("F-15", 1200, 1200, "niesymetryczny podział jezdni dla przeciwnych kierunków ruchu",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  f.arrow(kWhite, {{-380, 1080}, {-380, 120}}, 60, 120, 150);
                  f.rect(kWhite, -230, 80, -200, 1120);
                  for (double x : {0.0, 330.0})
                      f.arrow(kWhite, {{x, 120}, {x, 1080}}, 60, 120, 150);
                  f.edge(e);
              }),
    boardSign(
        "F-21", 1200, 1200, "ruch skierowany na sąsiednią jezdnię",
        [](Face& f) {
            auto e = board(f, kBlue);
            f.rect(kWhite, -30, 80, 30, 1120);
            f.arrow(kWhite, {{300, 100}, {300, 400}, {-250, 750}, {-250, 1080}}, 60, 120, 150);
            f.arrow(kWhite, {{-400, 1080}, {-400, 100}}, 60, 120, 150);
            f.edge(e);
        }),
    boardSign("F-22", 1200, 1200, "ograniczenia na pasie ruchu",
              [](Face& f) {
                  auto e = board(f, kBlue);
                  lanes(f, {0, 0});
                  f.within({275, 700, 0.4}, [&] {
                      auto d = prohibitionFace(f);
                      f.attribute(kBlack, "SPEED", "Speed limit [km/h]", "60", 0, kDiscR, 330);
                      f.edge(d);
                  });
                  f.edge(e);
              }),
};

}  // namespace

std::vector<CatalogueSign> supplementarySigns() {
    return kSigns;
}

}  // namespace wendu::data
