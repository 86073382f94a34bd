#include "desktop/view/view_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/render/render_scene.h"

namespace wendu::desktop {

namespace {

constexpr double kPxPerMm = 96 / 25.4;
constexpr std::size_t kChunk = 2048;  // entities drawn between looks at the cancel flag

void setFontOptions(cairo_t* cr) {
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

}  // namespace

host::Box worldBoxOf(const ViewTransform& view, PixelRect r, double marginPx) {
    host::Box b;
    b.add(view.toWorld(r.x - marginPx, r.y + r.height + marginPx));
    b.add(view.toWorld(r.x + r.width + marginPx, r.y - marginPx));
    return b;
}

bool ViewPainter::draw(Picture& out, const ViewTransform& view, const std::vector<Handle>& handles,
                       const std::atomic<bool>* cancel) const {
    out.width = std::max(1, view.width);
    out.height = std::max(1, view.height);
    out.view = view;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, background());
    return paint(out, handles, {}, false, cancel);
}

bool ViewPainter::paint(Picture& picture, const std::vector<Handle>& handles, PixelRect clip,
                        bool clear, const std::atomic<bool>* cancel) const {
    if (!picture.valid()) return false;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_RGB24, picture.width,
        picture.height, picture.width * 4);
    cairo_t* cr = cairo_create(surface);
    setFontOptions(cr);
    if (!clip.empty()) {
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
    }
    if (clear) {
        std::uint32_t bg = background();
        cairo_set_source_rgb(cr, ((bg >> 16) & 255) / 255.0, ((bg >> 8) & 255) / 255.0,
                             (bg & 255) / 255.0);
        cairo_paint(cr);
    }
    host::render::Painter painter(db_, cr, picture.view.affine(), kPxPerMm, false, metrics_);
    if (dark_) painter.setInk(0xFFFFFF);
    bool complete = true;
    for (std::size_t i = 0; i < handles.size(); i += kChunk) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            complete = false;
            break;
        }
        std::size_t end = std::min(handles.size(), i + kChunk);
        painter.drawEntities(std::vector<Handle>(handles.begin() + i, handles.begin() + end));
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return complete;
}

void ViewPainter::pan(Picture& picture, const ViewTransform& to, const SceneIndex& scene) const {
    // Whole pixels of shift: the picture moves by exactly what the view moved.
    ScreenPoint o = to.toScreen(picture.view.toWorld(0, 0));
    int dx = static_cast<int>(std::lround(o.x)), dy = static_cast<int>(std::lround(o.y));
    ViewTransform snapped = picture.view;
    snapped.panPixels(dx, dy);
    int w = picture.width, h = picture.height;
    if (std::abs(dx) >= w || std::abs(dy) >= h || to.width != w || to.height != h) {
        draw(picture, snapped, scene.inBox(snapped.visibleBox(4)));
        return;
    }
    std::vector<std::uint32_t> moved(picture.pixels.size(), background());
    for (int y = 0; y < h; ++y) {
        int sy = y - dy;
        if (sy < 0 || sy >= h) continue;
        int x0 = std::max(0, dx), x1 = std::min(w, w + dx);
        if (x1 > x0)
            std::memcpy(&moved[static_cast<std::size_t>(y) * w + x0],
                        &picture.pixels[static_cast<std::size_t>(sy) * w + (x0 - dx)],
                        static_cast<std::size_t>(x1 - x0) * 4);
    }
    picture.pixels.swap(moved);
    picture.view = snapped;
    // The uncovered strips: a column beside and a row above or below.
    std::vector<PixelRect> strips;
    if (dx > 0) strips.push_back({0, 0, dx, h});
    if (dx < 0) strips.push_back({w + dx, 0, -dx, h});
    if (dy > 0) strips.push_back({0, 0, w, dy});
    if (dy < 0) strips.push_back({0, h + dy, w, -dy});
    for (const PixelRect& r : strips) paint(picture, scene.inBox(worldBoxOf(snapped, r)), r, true);
}

}  // namespace wendu::desktop
