// Interactive speed of the desktop canvas on a large drawing, without a window: the host's
// spatial index as the canvas asks it, the pictures of the view, and the hover pick and object
// snaps the window uses.
//
//   bench_canvas [--entities N] [--size WxH] [--json FILE]
//
// A drawing of N entities (lines, polylines, circles and short texts over a 4 km square) is
// shown whole in a view of W × H pixels. Measured, each the median of several runs:
//   index      building the spatial index of every entity (at the canvas's first question)
//   cull       the entities the whole view shows, in drawing order, from the index
//   full draw  the first picture of the whole drawing (the culling included)
//   pan        a frame after moving the view 40 pixels: the picture shifted, the strips drawn
//   zoom now   the frame shown at once after a wheel notch: the cached picture scaled
//   zoom exact the exact picture of the zoomed view (drawn on the window's background thread)
//   zoom in    the exact picture 16 times nearer, where culling by the index leaves a few
//   hover      the entity under the cursor within the pick box, at random places (median, max)
//   snap       the running object snaps under the cursor, at random places (median, max)
//   add        one entity added: the index brought up to date and only that entity drawn
// --json appends one line: {"bench": "canvas", "entities": N, "<measure>_s": seconds, ...}.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "desktop/view/object_snaps.h"
#include "desktop/view/scene_index.h"
#include "desktop/view/view_picture.h"
#include "host/database/database.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"

namespace {

using namespace wendu;
using namespace wendu::host;
using namespace wendu::desktop;
using wendu::bench::Random;
using wendu::bench::secondsSince;

constexpr double kSite = 4000;

Database makeDrawing(int n) {
    Database db = Database::makeNew();
    Random r(7);
    for (int i = 0; i < n; ++i) {
        double x = r.uniform(0, kSite), y = r.uniform(0, kSite);
        int kind = r.below(100);
        std::unique_ptr<Entity> e;
        if (kind < 55) {
            auto l = std::make_unique<Line>();
            double a = r.uniform(0, 6.283), len = r.uniform(1, 30);
            l->start = {x, y, 0};
            l->end = {x + len * std::cos(a), y + len * std::sin(a), 0};
            e = std::move(l);
        } else if (kind < 80) {
            auto p = std::make_unique<LwPolyline>();
            for (int k = 0; k < 5; ++k) {
                LwVertex v;
                v.x = x + k * r.uniform(2, 8);
                v.y = y + r.uniform(-3, 3);
                v.bulge = k % 2 ? 0.2 : 0;
                p->vertices.push_back(v);
            }
            e = std::move(p);
        } else if (kind < 95) {
            auto c = std::make_unique<Circle>();
            c->center = {x, y, 0};
            c->radius = r.uniform(0.5, 6);
            e = std::move(c);
        } else {
            auto t = std::make_unique<Text>();
            t->position = {x, y, 0};
            t->height = r.uniform(1, 4);
            t->text = "km " + std::to_string(i % 1000);
            e = std::move(t);
        }
        e->color = 1 + r.below(7);
        db.appendToModelSpace(std::move(e));
    }
    return db;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timeIt(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        t.push_back(secondsSince(start));
    }
    return median(t);
}

// What the window does at once on a wheel notch: the cached picture drawn scaled.
void scaledPicture(const Picture& from, const ViewTransform& to, Picture& out) {
    out.width = to.width, out.height = to.height, out.view = to;
    out.pixels.assign(static_cast<std::size_t>(to.width) * to.height, 0xFFFFFF);
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(from.pixels.data())),
        CAIRO_FORMAT_RGB24, from.width, from.height, from.width * 4);
    cairo_surface_t* dst =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.pixels.data()),
                                            CAIRO_FORMAT_RGB24, to.width, to.height, to.width * 4);
    cairo_t* cr = cairo_create(dst);
    ScreenPoint tl = to.toScreen(from.view.toWorld(0, 0));
    double k = to.scale / from.view.scale;
    cairo_translate(cr, tl.x, tl.y);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
}

}  // namespace

int main(int argc, char** argv) {
    int n = 100000, width = 1600, height = 1000;
    std::string json;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--entities" && i + 1 < argc) {
            n = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
        } else if (a == "--json" && i + 1 < argc) {
            json = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_canvas [--entities N] [--size WxH] [--json FILE]\n");
            return 2;
        }
    }
    if (n < 1 || width < 8 || height < 8) return 2;
    Database db = makeDrawing(n);
    ScriptSource noInput("none", "");
    std::ostringstream messages;
    HeadlessHost host(db, noInput, messages, HostOptions{});
    TextMetrics& metrics = host.textMetrics();
    auto scene = std::make_unique<SceneIndex>(host);
    // The index is built when it is first asked: the extents of a zoom to the whole drawing.
    Box all;
    double index = timeIt(1, [&] { all = scene->extents(); });
    ViewPainter painter(db, &metrics);
    ViewTransform view;
    view.width = width, view.height = height;
    view.fit(all, 16);

    Picture picture;
    std::size_t inView = 0;
    double cull = timeIt(3, [&] { inView = scene->inBox(view.visibleBox(4)).size(); });
    double full = timeIt(3, [&] { painter.draw(picture, view, scene->inBox(view.visibleBox(4))); });

    ViewTransform panned = view;
    double pan = timeIt(5, [&] {
        panned.panPixels(40, 0);
        painter.pan(picture, panned, *scene);
        panned = picture.view;
    });

    ViewTransform zoomed = picture.view;
    zoomed.zoomAbout(width / 2.0, height / 2.0, 1.2);
    Picture preview, exact;
    double zoomNow = timeIt(5, [&] { scaledPicture(picture, zoomed, preview); });
    double zoomExact =
        timeIt(3, [&] { painter.draw(exact, zoomed, scene->inBox(zoomed.visibleBox(4))); });
    ViewTransform near = zoomed;
    near.zoomAbout(width / 2.0, height / 2.0, 16);
    double zoomIn = timeIt(3, [&] { painter.draw(exact, near, scene->inBox(near.visibleBox(4))); });

    Random r(11);
    std::vector<double> hovers;
    double radius = 5 / view.scale;
    int found = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 p{r.uniform(0, kSite), r.uniform(0, kSite), 0};
        auto start = std::chrono::steady_clock::now();
        found += scene->entityAt(p, radius) != 0;
        hovers.push_back(secondsSince(start));
    }
    double hoverMedian = median(hovers), hoverMax = *std::max_element(hovers.begin(), hovers.end());

    std::vector<double> snaps;
    double aperture = 10 / view.scale;
    int snapped = 0;
    for (int i = 0; i < 500; ++i) {
        Vec3 p{r.uniform(0, kSite), r.uniform(0, kSite), 0};
        auto start = std::chrono::steady_clock::now();
        snapped += findSnap(*scene, db, host, p, aperture, kSnapDefault, std::nullopt).has_value();
        snaps.push_back(secondsSince(start));
    }
    double snapMedian = median(snaps), snapMax = *std::max_element(snaps.begin(), snaps.end());

    painter.draw(picture, view, scene->inBox(view.visibleBox(4)));
    double add = timeIt(5, [&] {
        auto l = std::make_unique<Line>();
        l->start = {kSite / 2, kSite / 2, 0};
        l->end = {kSite / 2 + 50, kSite / 2 + 20, 0};
        db.appendToModelSpace(std::move(l));
        SceneIndex::Changes c = scene->sync({});
        painter.paint(picture, c.added, {}, false);
    });

    std::printf("canvas, %d entities, view %dx%d\n", n, width, height);
    std::printf("  %-34s %9.1f ms\n", "index of every entity", index * 1e3);
    std::printf("  %-34s %9.1f ms (%zu entities)\n", "culling of the whole view", cull * 1e3,
                inView);
    std::printf("  %-34s %9.1f ms\n", "first full draw", full * 1e3);
    std::printf("  %-34s %9.1f ms\n", "pan frame (40 px)", pan * 1e3);
    std::printf("  %-34s %9.1f ms\n", "zoom frame shown at once", zoomNow * 1e3);
    std::printf("  %-34s %9.1f ms\n", "zoom, exact picture (background)", zoomExact * 1e3);
    std::printf("  %-34s %9.1f ms\n", "zoomed in 16x, exact picture", zoomIn * 1e3);
    std::printf("  %-34s %9.3f ms median, %.3f ms max (%d of 2000 hit)\n", "hover pick",
                hoverMedian * 1e3, hoverMax * 1e3, found);
    std::printf("  %-34s %9.3f ms median, %.3f ms max (%d of 500 snapped)\n", "object snaps",
                snapMedian * 1e3, snapMax * 1e3, snapped);
    std::printf("  %-34s %9.1f ms\n", "entity added, drawn alone", add * 1e3);
    if (!json.empty()) {
        std::ofstream out(json, std::ios::app);
        out << "{\"bench\": \"canvas\", \"entities\": " << n << ", \"index_s\": " << index
            << ", \"cull_s\": " << cull << ", \"full_s\": " << full << ", \"pan_s\": " << pan
            << ", \"zoom_now_s\": " << zoomNow << ", \"zoom_exact_s\": " << zoomExact
            << ", \"zoom_in_s\": " << zoomIn << ", \"hover_median_s\": " << hoverMedian
            << ", \"hover_max_s\": " << hoverMax << ", \"snap_median_s\": " << snapMedian
            << ", \"snap_max_s\": " << snapMax << ", \"add_s\": " << add << "}\n";
    }
    return 0;
}
