#include "host/drawing_preview.h"

#include <algorithm>
#include <cmath>

#include "host/entity_outline.h"

namespace wendu::host {

bool renderPreview(const Database& db, int size, Host::Bitmap& out) {
    const auto* space = db.getAs<BlockRecord>(db.modelSpace());
    if (!space || size <= 0) return false;
    std::vector<std::vector<Chain>> outlines;
    Box box;
    for (Handle h : space->entities) {
        auto* e = db.getAs<Entity>(h);
        if (!e || e->kind == Kind::Ray || e->kind == Kind::XLine) continue;
        if (auto* layer = db.record<Layer>(TableId::Layer, e->layer);
            layer && (layer->frozen() || layer->off()))
            continue;
        auto outline = entityOutline(db, *e);
        Box b = outlineBox(outline);
        if (b.empty) continue;
        box.add(b.min);
        box.add(b.max);
        outlines.push_back(std::move(outline));
    }
    if (box.empty) return false;
    double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    double extent = std::max(width, height);
    if (!std::isfinite(extent)) return false;
    if (extent <= 0) extent = 1;
    const double margin = 2;
    double scale = (size - 1 - 2 * margin) / extent;
    double ox = margin + ((size - 1 - 2 * margin) - width * scale) / 2;
    double oy = margin + ((size - 1 - 2 * margin) - height * scale) / 2;
    out.width = out.height = size;
    out.pixels.assign(static_cast<std::size_t>(size) * size, 0xFFFFFF);
    auto plot = [&](double x, double y) {
        int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
        if (px < 0 || py < 0 || px >= size || py >= size) return;
        out.pixels[static_cast<std::size_t>(size - 1 - py) * size + px] = 0x000000;
    };
    auto toPixel = [&](const Vec3& p) {
        return std::pair{ox + (p.x - box.min.x) * scale, oy + (p.y - box.min.y) * scale};
    };
    for (const auto& outline : outlines)
        for (const Chain& chain : outline) {
            if (chain.size() == 1) {
                auto [x, y] = toPixel(chain[0]);
                plot(x, y);
            }
            for (std::size_t i = 1; i < chain.size(); ++i) {
                auto [x0, y0] = toPixel(chain[i - 1]);
                auto [x1, y1] = toPixel(chain[i]);
                int steps =
                    static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
                steps = std::clamp(steps, 1, 4 * size);
                for (int k = 0; k <= steps; ++k)
                    plot(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
            }
        }
    return true;
}

}  // namespace wendu::host
