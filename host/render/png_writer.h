// PNG files of pictures in memory, written on all cores: the rows are filtered at once, then
// compressed in pieces at once, each piece a deflate stream of its own that starts from the
// 32 KB before it as its dictionary and ends on a byte boundary, so that the pieces one after
// another are the one zlib stream of the file's image data (its checksum combined from the
// pieces'). Compressing a large picture on one core took as long as drawing it on all.
#pragma once

#include <cstdint>
#include <string>

namespace wendu::host::render {

// Pixels of 24 bits in 32 (0x00RRGGBB in native order, as cairo's RGB24 holds them), `stride`
// bytes from one row to the next.
struct PixelRows {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0;
    int stride = 0;
};

// Writes `pixels` as an 8-bit RGB PNG file; false with `error` set when it cannot (what was
// written is then removed). The file is the same whatever the cores: it is cut into pieces of
// `rowsPerPiece` rows (0: about 32 pieces, at least 32 rows each).
bool writePng(const std::string& path, const PixelRows& pixels, std::string& error,
              int rowsPerPiece = 0);

}  // namespace wendu::host::render
