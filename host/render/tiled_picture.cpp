/*
 * Paints a picture of pixels as horizontal bands on several threads. paintTiled splits the height
 * into tiles, sets up one culling that the threads share, and lets each thread take the next tile
 * from a counter, draw it on a small surface of its own and copy the finished rows into the
 * picture. The threads also share the budget and a stop flag, which is raised when the budget runs
 * out or something fails. After a cut short the picture holds only some of its tiles, so the
 * caller has to draw it again.
 */
#include "host/render/tiled_picture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/render/band_culling.h"
#include "host/render/tile_culling.h"

namespace wendu::host::render {

namespace {

constexpr int kMaxThreads = 16;
// Rows drawn above and below a tile and not kept.
constexpr int kApron = 4;
// The least height of a band when the caller names none, so short pictures get fewer tiles: 100
// rows on 8 threads would come to 7 rows each, but are cut into 4 tiles of up to 32.
constexpr int kMinRows = 32;

struct Tile {
    int x0, y0, x1, y1;
};

// hardware_concurrency may return 0 when the number of cores is not known; the clamp turns that
// into one thread.
int threadsFor(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(threads, 1, kMaxThreads);
}

// The division rounds up: 1200 rows on 8 threads give (1200 + 15) / 16 = 75 rows, so 16 tiles. A
// positive `rows` from the caller is taken as it is.
int rowsOfTile(int height, int threads, int rows) {
    // Two for each thread: each entity across two bands is drawn twice, and the threads
    // still share the work out when some bands hold more than others.
    if (rows <= 0) rows = std::max(kMinRows, (height + 2 * threads - 1) / (2 * threads));
    return std::max(rows, 1);
}

}  // namespace

// Uses the same row count as paintTiled, so the answer matches the tiles that would be made. One
// thread counts as one tile, whatever the height.
int tileCount(int height, int threads, int rows) {
    threads = threadsFor(threads);
    if (threads == 1 || height <= 0) return 1;
    int each = rowsOfTile(height, threads, rows);
    return (height + each - 1) / each;
}

TiledOutcome paintTiled(const Database& db, const TiledPicture& picture, cairo_surface_t* surface,
                        std::string& error) {
    try {
        cairo_surface_flush(surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        // The copying below counts on four bytes a pixel and on reaching the memory directly, so
        // other formats are turned away.
        if (!data || format != CAIRO_FORMAT_RGB24) {
            error = "the picture is not one of pixels";
            return TiledOutcome::Failed;
        }
        int threads = threadsFor(picture.threads);
        const int rows = rowsOfTile(height, threads, picture.rows);
        std::vector<Tile> tiles;
        for (int y = 0; y < height; y += rows)
            tiles.push_back({0, y, width, std::min(height, y + rows)});
        threads = std::min<int>(threads, tiles.size());

        // The drawing's index when the host keeps one; else buckets of the bands, made for
        // this picture alone.
        const double ink = inkReach(db, picture.pxPerMm, picture.thinnest);
        std::optional<TileCulling> culling;
        std::optional<BandCulling> bands;
        if (picture.index)
            culling.emplace(db, *picture.index, picture.view, ink);
        else
            bands.emplace(db, picture.view, ink, width, height, rows, picture.metrics);
        const double reachPx = culling ? culling->reachPx() : bands->reachPx();

        // One budget for the whole picture, drawn on by the painters of all tiles, rather than one
        // for each tile.
        std::atomic<std::size_t> budget(picture.budget > 0 ? picture.budget
                                                           : Painter::kDefaultBudget);
        std::atomic<std::size_t> next(0);
        std::atomic<bool> cutShort(false);
        std::mutex failure;
        std::string failed;
        std::vector<std::string> folders;
        if (picture.metrics) folders = picture.metrics->fontFolders();

        auto work = [&] {
            try {
                TextMetrics metrics(folders);  // laying out texts is not shared between threads
                // The atomic counter gives each tile to exactly one thread. The flag is looked at
                // between tiles, so a tile already begun is finished first.
                for (std::size_t t = next++; t < tiles.size() && !cutShort; t = next++) {
                    const Tile& tile = tiles[t];
                    // The tile with an apron around it, drawn on a surface of its own.
                    // Never beyond the picture: it ends where the picture does.
                    int ax0 = tile.x0, ax1 = tile.x1;
                    // A tile of rows 75 to 149 in a picture of 1200 is drawn as rows 71 to 153;
                    // the first tile has no apron above it and the last none below.
                    int ay0 = std::max(0, tile.y0 - kApron),
                        ay1 = std::min(height, tile.y1 + kApron);
                    cairo_surface_t* part =
                        cairo_image_surface_create(format, ax1 - ax0, ay1 - ay0);
                    cairo_t* cr = cairo_create(part);
                    // Moves the apron's top left corner to the surface's origin, so the painter
                    // goes on using the coordinates of the whole picture.
                    cairo_translate(cr, -ax0, -ay0);
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    cairo_paint(cr);
                    Painter painter(db, cr, picture.view, picture.pxPerMm, false, &metrics);
                    painter.setThinnest(picture.thinnest);
                    painter.setPicture(width, height);
                    painter.setTile(tile.x0, tile.y0, tile.x1, tile.y1, reachPx);
                    painter.shareBudget(&budget);
                    // The bands were made with the same `rows` as the tiles, so band t covers just
                    // the rows of tile t.
                    if (culling)
                        painter.drawEntities(
                            culling->entitiesIn(tile.x0, tile.y0, tile.x1, tile.y1));
                    else
                        painter.drawEntities(bands->entitiesOf(static_cast<int>(t)));
                    if (painter.cutShort()) cutShort = true;
                    cairo_status_t status = cairo_status(cr);
                    cairo_destroy(cr);
                    cairo_surface_flush(part);
                    if (status == CAIRO_STATUS_SUCCESS) {
                        const unsigned char* from = cairo_image_surface_get_data(part);
                        int fromStride = cairo_image_surface_get_stride(part);
                        // Only the tile's own rows are copied, leaving the apron out: with y0 = 75
                        // and ay0 = 71 the first row taken is row 4 of the part. Tiles share no
                        // rows, so the threads write here without a lock.
                        for (int y = tile.y0; y < tile.y1; ++y)
                            std::memcpy(data + static_cast<std::size_t>(y) * stride + tile.x0 * 4,
                                        from + static_cast<std::size_t>(y - ay0) * fromStride +
                                            (tile.x0 - ax0) * 4,
                                        static_cast<std::size_t>(tile.x1 - tile.x0) * 4);
                    }
                    cairo_surface_destroy(part);
                    if (status != CAIRO_STATUS_SUCCESS) {
                        std::lock_guard lock(failure);
                        failed = std::string("drawing failed: ") + cairo_status_to_string(status);
                        cutShort = true;  // the others stop too
                    }
                }
            } catch (const std::exception& e) {
                // An exception that left a thread's function would end the whole program, so it is
                // kept as text and reported after the join.
                std::lock_guard lock(failure);
                failed = std::string("drawing failed: ") + e.what();
                cutShort = true;
            }
        };
        std::vector<std::thread> workers;
        for (int i = 1; i < threads; ++i) {
            try {
                workers.emplace_back(work);
            } catch (const std::exception&) {
                break;  // no more threads to be had: those started share the tiles
            }
        }
        // This thread works as well, which is why the loop above starts at 1; if no other thread
        // could be started it draws all the tiles itself.
        work();
        for (auto& w : workers) w.join();
        // Tells cairo that the pixels were changed behind its back, the counterpart of the flush
        // at the start.
        cairo_surface_mark_dirty(surface);
        // Tested before cutShort, because a failure raises that flag too and would otherwise pass
        // for a spent budget. After the join it can be read without the lock.
        if (!failed.empty()) {
            error = failed;
            return TiledOutcome::Failed;
        }
        return cutShort ? TiledOutcome::CutShort : TiledOutcome::Drawn;
    } catch (const std::exception& e) {
        error = std::string("drawing failed: ") + e.what();
        return TiledOutcome::Failed;
    }
}

}  // namespace wendu::host::render
