// How the canvas maps the drawing onto the screen: the world point at the middle of the view
// and the size of a drawing unit in pixels. Screen y runs down, world y up.
#pragma once

#include <algorithm>
#include <cmath>

#include "host/geometry/entity_outline.h"
#include "host/render/render_scene.h"

namespace wendu::desktop {

struct ScreenPoint {
    double x = 0, y = 0;
};

struct ViewTransform {
    double cx = 0, cy = 0;  // world point shown at the middle of the view
    double scale = 1;       // pixels per drawing unit
    int width = 800, height = 600;

    ScreenPoint toScreen(const Vec3& w) const {
        return {width / 2.0 + (w.x - cx) * scale, height / 2.0 - (w.y - cy) * scale};
    }
    Vec3 toWorld(double sx, double sy) const {
        return {cx + (sx - width / 2.0) / scale, cy - (sy - height / 2.0) / scale, 0};
    }
    // World to device for the renderer's painter.
    host::render::Affine affine() const {
        return {scale, 0, 0, -scale, width / 2.0 - cx * scale, height / 2.0 + cy * scale};
    }
    // The world box the view shows, widened by `marginPx` on every side.
    host::Box visibleBox(double marginPx = 0) const {
        host::Box b;
        b.add(toWorld(-marginPx, height + marginPx));
        b.add(toWorld(width + marginPx, -marginPx));
        return b;
    }
    // Zooms by `factor` (> 1 nearer) keeping the world point under (sx, sy) where it is.
    void zoomAbout(double sx, double sy, double factor) {
        Vec3 before = toWorld(sx, sy);
        double s = scale * factor;
        if (!(s > 1e-12 && s < 1e12) || !std::isfinite(s)) return;
        scale = s;
        Vec3 after = toWorld(sx, sy);
        cx += before.x - after.x;
        cy += before.y - after.y;
    }
    // Moves the picture by (dx, dy) pixels.
    void panPixels(double dx, double dy) {
        cx -= dx / scale;
        cy += dy / scale;
    }
    // Shows `box` whole with `marginPx` around it; an empty or degenerate box keeps the view.
    void fit(const host::Box& box, double marginPx = 16) {
        if (box.empty) return;
        double w = std::max(box.max.x - box.min.x, 1e-9), h = std::max(box.max.y - box.min.y, 1e-9);
        double availW = std::max(8.0, width - 2 * marginPx),
               availH = std::max(8.0, height - 2 * marginPx);
        double s = std::min(availW / w, availH / h);
        if (!std::isfinite(s) || !(s > 0)) return;
        scale = s;
        cx = (box.min.x + box.max.x) / 2;
        cy = (box.min.y + box.max.y) / 2;
    }
    bool operator==(const ViewTransform&) const = default;
};

}  // namespace wendu::desktop
