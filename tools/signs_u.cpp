// Traffic-safety devices (U), drawn as faces seen by the driver like the signs: guide and edge
// posts, guide boards with red chevrons on white, separating and obstacle boards, obstacle
// posts (900 to 1200 high and 200 to 300 wide at the top, as the device rules give), barriers
// and clearance markers. Sizes not set by those rules are the common makers' sizes.
#include <cmath>

#include "tools/sign_catalogue.h"

namespace wendu::data {

namespace {

CatalogueSign device(const char* code, double w, double h, const char* name, void (*draw)(Face&)) {
    return {code, Shape::Board, w, h, name, draw};
}

// A guide post: white with a black band near the top and a red reflector on it.
void guidePost(Face& f, bool onBarrier) {
    const double w = f.width(), h = f.height();
    auto corners = rectangleCorners(-w / 2, 0, w / 2, h);
    auto outer = rounded(corners, 10);
    f.area(kWhite, outer);
    f.rect(kBlack, -w / 2 + 5, h - 330, w / 2 - 5, h - 80);
    f.rect(kRed, -20, h - 300, 20, h - 100);
    if (onBarrier) f.rect(kGrey, -w / 2 + 5, 5, w / 2 - 5, 120);
    f.edge(outer);
}

// Chevrons pointing right on a white board.
void chevrons(Face& f, int count, int direction) {
    const double w = f.width(), h = f.height(), step = (w - 80) / count;
    for (int i = 0; i < count; ++i) {
        const double x = -w / 2 + 40 + step * (i + 0.5), d = step * 0.25 * direction;
        f.polygon(kRed, {{x - d - step * 0.18, h - 50},
                         {x - d + step * 0.18, h - 50},
                         {x + d + step * 0.18, h / 2},
                         {x - d + step * 0.18, 50},
                         {x - d - step * 0.18, 50},
                         {x + d - step * 0.18, h / 2}});
    }
}

void guideBoard(Face& f, int count, int direction) {
    auto e = board(f, kWhite, kRed);
    if (direction == 0) {
        // Both ways: the chevrons of each half point away from the middle.
        const double w = f.width(), h = f.height(), step = 300, t = 54, d = 75;
        for (int side : {-1, 1})
            for (int i = 0; i < count / 2; ++i) {
                const double x = side * (w / 2 - 190 - i * step), dd = side * d;
                f.polygon(kRed, {{x - dd - t, h - 50},
                                 {x - dd + t, h - 50},
                                 {x + dd + t, h / 2},
                                 {x - dd + t, 50},
                                 {x - dd - t, 50},
                                 {x + dd - t, h / 2}});
            }
    } else {
        chevrons(f, count, direction);
    }
    f.edge(e);
}

// The convex polygon cut to the rectangle x0..x1, y0..y1.
std::vector<P> clipped(std::vector<P> poly, double x0, double y0, double x1, double y1) {
    auto cut = [&](auto inside, auto cross) {
        std::vector<P> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const P a = poly[i], b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly = out;
    };
    auto atX = [](double x) {
        return [x](P a, P b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](P a, P b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    cut([&](P p) { return p.x >= x0; }, atX(x0));
    cut([&](P p) { return p.x <= x1; }, atX(x1));
    cut([&](P p) { return p.y >= y0; }, atY(y0));
    cut([&](P p) { return p.y <= y1; }, atY(y1));
    return poly;
}

// Stripes at 45 degrees falling towards the side the traffic passes on (+1: right), of colour
// b on a, within the field inside the edge.
void stripes(Face& f, Colour a, Colour b, int side) {
    auto e = board(f, a, kBlack);
    const double w = f.width(), h = f.height(), m = std::min(w, h) * 0.1,
                 band = std::min(w, h) * 0.25;
    f.within({0, 0, 1, side < 0}, [&] {
        for (double t = -w / 2 - h; t < w / 2 + h; t += 2 * band) {
            // The band between the lines x - y = t and x - y = t + band, falling to the right.
            auto piece = clipped({{t, 0}, {t + band, 0}, {t + band + h, h}, {t + h, h}}, -w / 2 + m,
                                 m, w / 2 - m, h - m);
            if (piece.size() >= 3) f.polygon(b, piece);
        }
    });
    f.edge(e);
}

// An obstacle post: yellow with black stripes lengthwise, a mandatory sign on top when combined.
void obstaclePost(Face& f, bool withSign, bool active) {
    const double w = f.width(), h = f.height();
    std::vector<P> corners{{-w * 0.4, 0}, {w * 0.4, 0}, {w / 2, h}, {-w / 2, h}};
    auto outer = rounded(corners, 15);
    f.area(kYellow, outer);
    for (double x : {-0.2, 0.0, 0.2})
        f.rect(kBlack, w * x - 15, 60, w * x + 15, h - (withSign ? 420 : 60));
    if (active)
        for (double y = 120; y < h - 100; y += 200) f.disc(kAmber, 0, y, 25);
    if (withSign)
        f.within({0, h - 330, 0.35}, [&] {
            auto d = mandatoryFace(f);
            f.arrow(kWhite, {{-200, 600}, {170, 230}}, 90, 190, 240);
            f.edge(d);
        });
    f.edge(outer);
}

void barrierBoard(Face& f, int rows) {
    auto e = board(f, kWhite, kBlack);
    const double w = f.width(), h = f.height(), band = (h - 60) / rows;
    for (int r = 0; r < rows; ++r)
        for (double x = -w / 2 + 40; x + 150 < w / 2; x += 300)
            f.rect(kRed, x, 30 + r * band + 10, x + 150, 30 + (r + 1) * band - 10);
    f.edge(e);
}

const std::vector<CatalogueSign> kSigns = {
    device("U-1a", 120, 1100, "słupek prowadzący umieszczany samodzielnie na poboczu",
           [](Face& f) { guidePost(f, false); }),
    device("U-1b", 120, 700, "słupek prowadzący umieszczany nad barierą ochronną",
           [](Face& f) { guidePost(f, true); }),
    device("U-1c", 250, 250, "punktowy element odblaskowy umieszczany na barierze ochronnej",
           [](Face& f) {
               auto e = board(f, kWhite, kBlack);
               f.rect(kRed, -50, 50, 50, 150);
               f.edge(e);
           }),
    device("U-2", 200, 1000, "słupek krawędziowy", [](Face& f) { barrierBoard(f, 4); }),
    device("U-3a", 500, 700, "tablica prowadząca pojedyncza w prawo",
           [](Face& f) { guideBoard(f, 1, 1); }),
    device("U-3b", 500, 700, "tablica prowadząca pojedyncza w lewo",
           [](Face& f) { guideBoard(f, 1, -1); }),
    device("U-3c", 2000, 500, "tablica prowadząca ciągła w prawo",
           [](Face& f) { guideBoard(f, 5, 1); }),
    device("U-3d", 2000, 500, "tablica prowadząca ciągła w lewo",
           [](Face& f) { guideBoard(f, 5, -1); }),
    device("U-3e", 2000, 500, "tablica prowadząca dwustronna",
           [](Face& f) { guideBoard(f, 6, 0); }),
    device(
        "U-4a", 1000, 700, "tablica rozdzielająca na autostradach i drogach ekspresowych",
        [](Face& f) {
            auto e = board(f, kRed, kWhite);
            for (int i = 0; i < 2; ++i)
                f.stroke(kWhite,
                         {{-330 + i * 120.0, 120}, {-80 + i * 80.0, 350}, {-330 + i * 120.0, 580}},
                         50);
            f.mirrored([&] {
                for (int i = 0; i < 2; ++i)
                    f.stroke(
                        kWhite,
                        {{-330 + i * 120.0, 120}, {-80 + i * 80.0, 350}, {-330 + i * 120.0, 580}},
                        50);
            });
            f.edge(e);
        }),
    device("U-4b", 700, 500, "tablica rozdzielająca",
           [](Face& f) {
               auto e = board(f, kRed, kWhite);
               f.stroke(kWhite, {{-230, 100}, {-60, 250}, {-230, 400}}, 45);
               f.stroke(kWhite, {{230, 100}, {60, 250}, {230, 400}}, 45);
               f.edge(e);
           }),
    device("U-4c", 700, 1200, "tablica rozdzielająca wysoka",
           [](Face& f) {
               auto e = board(f, kRed, kWhite);
               for (double y : {200.0, 600.0}) {
                   f.stroke(kWhite, {{-230, y}, {-60, y + 150}, {-230, y + 300}}, 45);
                   f.stroke(kWhite, {{230, y}, {60, y + 150}, {230, y + 300}}, 45);
               }
               f.edge(e);
           }),
    device("U-5a", 300, 1000, "słupek przeszkodowy",
           [](Face& f) { obstaclePost(f, false, false); }),
    device("U-5b", 300, 1000, "słupek przeszkodowy zespolony ze znakiem",
           [](Face& f) { obstaclePost(f, true, false); }),
    device("U-5c", 300, 1000, "słupek przeszkodowy aktywny",
           [](Face& f) { obstaclePost(f, false, true); }),
    device("U-6a", 400, 1000, "tablica kierująca – przeszkoda omijana z prawej strony",
           [](Face& f) { stripes(f, kWhite, kRed, 1); }),
    device("U-6b", 400, 1000, "tablica kierująca – przeszkoda omijana z lewej strony",
           [](Face& f) { stripes(f, kWhite, kRed, -1); }),
    device("U-6c", 1000, 400, "tablica kierująca pozioma – przeszkoda omijana z prawej strony",
           [](Face& f) { stripes(f, kWhite, kRed, 1); }),
    device("U-6d", 1000, 400, "tablica kierująca pozioma – przeszkoda omijana z lewej strony",
           [](Face& f) { stripes(f, kWhite, kRed, -1); }),
    device("U-20a", 1500, 250, "zapora drogowa pojedyncza", [](Face& f) { barrierBoard(f, 1); }),
    device("U-20b", 2500, 250, "zapora drogowa pojedyncza szeroka",
           [](Face& f) { barrierBoard(f, 1); }),
    device("U-20c", 1500, 600, "zapora drogowa podwójna", [](Face& f) { barrierBoard(f, 2); }),
    device("U-20d", 1500, 1000, "zapora drogowa pełna", [](Face& f) { barrierBoard(f, 3); }),
    device("U-21a", 250, 1000, "ogranicznik skrajni – z lewej strony",
           [](Face& f) { stripes(f, kWhite, kRed, -1); }),
    device("U-21b", 250, 1000, "ogranicznik skrajni – z prawej strony",
           [](Face& f) { stripes(f, kWhite, kRed, 1); }),
};

}  // namespace

std::vector<CatalogueSign> deviceSigns() {
    return kSigns;
}

}  // namespace wendu::data
