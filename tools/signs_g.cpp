// Signs before railway crossings (G): the countdown posts G-1a to G-1f, 300 × 1000 (the size
// sign makers give), white with one to three red bars falling towards the road (the right-hand
// posts' bars fall to the left, the left-hand posts' to the right); the warning of live wires
// and the St Andrew's crosses, red and white.
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

void countdownPost(Face& f, int bars, bool leftHand) {
    auto e = board(f, kWhite, kBlack);
    f.within({0, 0, 1, leftHand}, [&] {
        for (int i = 0; i < bars; ++i) {
            const double y = 780 - i * 280;
            f.polygon(kRed, {{-130, y - 110}, {-130, y - 10}, {130, y + 110}, {130, y + 10}});
        }
    });
    f.edge(e);
}

// A bar from a to b, w wide, red and white in five stripes, with its own edge when asked.
void stripedBar(Face& f, P a, P b, double w, bool withEdge) {
    const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    f.within({a.x, a.y, 1, false, std::atan2(dy, dx)}, [&] {
        f.rect(kWhite, 0, -w / 2, l, w / 2);
        for (int i = 0; i < 5; i += 2) f.rect(kRed, l * i / 5, -w / 2, l * (i + 1) / 5, w / 2);
        if (withEdge) f.edge(polylinePath(rectangleCorners(0, -w / 2, l, w / 2)));
    });
}

// A St Andrew's cross whose box is 1200 × 1200 with its bottom at y0: two arms 170 wide at right
// angles, each turned 45 degrees, and the outline of both as one edge.
void saltire(Face& f, double y0) {
    const double b = 85, a = 600 / std::sqrt(0.5) - b, c = y0 + 600, d = a * std::sqrt(0.5);
    stripedBar(f, {-d, c - d}, {d, c + d}, 2 * b, false);
    stripedBar(f, {-d, c + d}, {d, c - d}, 2 * b, false);
    const std::vector<P> plus{{a, -b}, {a, b},   {b, b},   {b, a},   {-b, a}, {-b, b},
                              {-a, b}, {-a, -b}, {-b, -b}, {-b, -a}, {b, -a}, {b, -b}};
    f.within({0, c, 1, false, kPi / 4}, [&] { f.edge(polylinePath(plus)); });
}

const std::vector<CatalogueSign> kSigns = {
    {"G-1a", Shape::Board, 300, 1000,
     "słupek wskaźnikowy z trzema kreskami umieszczany po prawej stronie jezdni",
     [](Face& f) { countdownPost(f, 3, false); }},
    {"G-1b", Shape::Board, 300, 1000,
     "słupek wskaźnikowy z dwiema kreskami umieszczany po prawej stronie jezdni",
     [](Face& f) { countdownPost(f, 2, false); }},
    {"G-1c", Shape::Board, 300, 1000,
     "słupek wskaźnikowy z jedną kreską umieszczany po prawej stronie jezdni",
     [](Face& f) { countdownPost(f, 1, false); }},
    {"G-1d", Shape::Board, 300, 1000,
     "słupek wskaźnikowy z trzema kreskami umieszczany po lewej stronie jezdni",
     [](Face& f) { countdownPost(f, 3, true); }},
    {"G-1e", Shape::Board, 300, 1000,
     "słupek wskaźnikowy z dwiema kreskami umieszczany po lewej stronie jezdni",
     [](Face& f) { countdownPost(f, 2, true); }},
    {"G-1f", Shape::Board, 300, 1000,
     "słupek wskaźnikowy z jedną kreską umieszczany po lewej stronie jezdni",
     [](Face& f) { countdownPost(f, 1, true); }},
    {"G-2", Shape::Board, 600, 900, "sieć pod napięciem",
     [](Face& f) {
         auto e = board(f, kWhite, kBlack);
         f.polygon(
             kRed,
             {{60, 820}, {-160, 430}, {-20, 450}, {-120, 90}, {170, 520}, {30, 500}, {180, 820}});
         f.edge(e);
     }},
    {"G-3", Shape::Board, 1200, 1200, "krzyż św. Andrzeja przed przejazdem kolejowym jednotorowym",
     [](Face& f) { saltire(f, 0); }},
    // More than one track: the lower half of a second cross under the first.
    {"G-4", Shape::Board, 1200, 1550, "krzyż św. Andrzeja przed przejazdem kolejowym wielotorowym",
     [](Face& f) {
         saltire(f, 350);
         const double r = 85 * std::sqrt(0.5);
         stripedBar(f, {-300 - r, r}, {0, 300 + 2 * r}, 170, true);
         stripedBar(f, {300 + r, r}, {0, 300 + 2 * r}, 170, true);
     }},
};

}  // namespace

std::vector<CatalogueSign> crossingSigns() {
    return kSigns;
}

}  // namespace wendu::data
