// The picture of a view: the entities it shows drawn by the renderer's painter into pixels
// (cairo's 32-bit RGB layout, which a QImage of Format_RGB32 shares), and the ways a picture
// is kept instead of drawn again: shifted for a pan with only the uncovered strips drawn, and
// entities added to the drawing painted over it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "desktop/view/scene_index.h"
#include "desktop/view/view_transform.h"
#include "host/database/database.h"
#include "host/text/text_metrics.h"

namespace wendu::desktop {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
    ViewTransform view;                 // what it shows
    bool valid() const { return width > 0 && height > 0; }
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class ViewPainter {
  public:
    ViewPainter(const host::Database& db, host::TextMetrics* metrics)
        : db_(db), metrics_(metrics) {}
    void setDark(bool dark) { dark_ = dark; }
    bool dark() const { return dark_; }
    std::uint32_t background() const { return dark_ ? 0x212830 : 0xFFFFFF; }

    // A new picture of `view` with `handles` (in drawing order); false when `cancel` was set
    // while drawing (the picture is then incomplete).
    bool draw(Picture& out, const ViewTransform& view, const std::vector<Handle>& handles,
              const std::atomic<bool>* cancel = nullptr) const;
    // Paints `handles` over the picture inside `clip` (the whole picture when empty), first
    // clearing it to the background when `clear`.
    bool paint(Picture& picture, const std::vector<Handle>& handles, PixelRect clip, bool clear,
               const std::atomic<bool>* cancel = nullptr) const;
    // The picture of `to`, made from `picture` (of the same scale and size) by shifting it and
    // drawing only the strips the shift uncovered, with the entities `scene` has there.
    void pan(Picture& picture, const ViewTransform& to, const SceneIndex& scene) const;

  private:
    const host::Database& db_;
    host::TextMetrics* metrics_;
    bool dark_ = false;
};

// The world box of a rectangle of pixels of a view, widened by a few pixels for line widths.
host::Box worldBoxOf(const ViewTransform& view, PixelRect r, double marginPx = 4);

}  // namespace wendu::desktop
