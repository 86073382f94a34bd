#include "host/render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "host/database/parallel.h"

namespace wendu::host::render {

namespace {

constexpr int kMinRowsPerPiece = 32;
constexpr int kPiecesWanted = 32;
constexpr std::size_t kWindow = 32768;  // what deflate may look back
constexpr int kBytesPerPixel = 3;
// What libpng writes by default: zlib's default level, the strategy for filtered rows.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;
constexpr int kStrategy = Z_FILTERED;

// One row of pixels as R, G, B bytes.
void rgbRow(const PixelRows& p, int y, std::uint8_t* out) {
    const std::uint8_t* row = p.data + static_cast<std::size_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * static_cast<std::size_t>(x), 4);
        out[3 * x] = static_cast<std::uint8_t>(v >> 16);
        out[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(v);
    }
}

int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The row filtered by each of the five filters, and the one whose bytes as signed numbers sum
// the least (the choice libpng makes by default) written to `out`: its type, then the bytes.
void filterRow(const std::uint8_t* prior, const std::uint8_t* row, std::size_t n,
               std::array<std::vector<std::uint8_t>, 5>& trial, std::uint8_t* out) {
    std::array<unsigned long, 5> cost{};
    for (std::size_t i = 0; i < n; ++i) {
        int x = row[i];
        int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        int b = prior ? prior[i] : 0;
        int c = prior && i >= kBytesPerPixel ? prior[i - kBytesPerPixel] : 0;
        const std::uint8_t f[5] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x - a),
                                   static_cast<std::uint8_t>(x - b),
                                   static_cast<std::uint8_t>(x - (a + b) / 2),
                                   static_cast<std::uint8_t>(x - paeth(a, b, c))};
        for (int k = 0; k < 5; ++k) {
            trial[k][i] = f[k];
            cost[k] += f[k] < 128 ? f[k] : 256 - f[k];
        }
    }
    int best = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(out + 1, trial[best].data(), n);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
           std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + at, static_cast<uInt>(out.size() - at))));
}

struct Piece {
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1;
    std::size_t length = 0;  // filtered bytes
    bool ok = false;
};

// Compresses `size` bytes at `data` as raw deflate, with `dictionary` bytes before them as
// what may be looked back at; all but the last piece end on a byte boundary, unfinished.
void deflatePiece(const std::uint8_t* data, std::size_t size, std::size_t dictionary, bool last,
                  Piece& piece) {
    piece.length = size;
    piece.adler = static_cast<std::uint32_t>(adler32(1, data, static_cast<uInt>(size)));
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK) return;
    bool ok = dictionary == 0 ||
              deflateSetDictionary(&z, data - dictionary, static_cast<uInt>(dictionary)) == Z_OK;
    piece.deflated.resize(deflateBound(&z, static_cast<uLong>(size)) + 16);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = piece.deflated.data();
    z.avail_out = static_cast<uInt>(piece.deflated.size());
    while (ok) {
        int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (last ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
        if (z.avail_out > 0) {  // no progress with room to write: it cannot go on
            ok = false;
            break;
        }
        // More than the bound said: room for the rest.
        std::size_t done = piece.deflated.size();
        piece.deflated.resize(done * 2);
        z.next_out = piece.deflated.data() + done;
        z.avail_out = static_cast<uInt>(piece.deflated.size() - done);
    }
    piece.deflated.resize(piece.deflated.size() - z.avail_out);
    deflateEnd(&z);
    piece.ok = ok;
}

// The file's bytes; false with `error` set when it cannot be made.
bool encodePng(const std::string& path, const PixelRows& pixels, std::string& error,
               int rowsPerPiece, std::vector<std::uint8_t>& file) {
    const int width = pixels.width, height = pixels.height;
    if (!pixels.data || width <= 0 || height <= 0 || pixels.stride < 4 * width) {
        error = path + ": no picture to write";
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    const std::size_t lineBytes = rowBytes + 1;  // with the filter's type
    if (lineBytes * static_cast<std::size_t>(height) > 0x7FFFFFFFu) {
        error = path + ": the picture is too large for one file";
        return false;
    }
    // Rows filtered in pieces on all cores; a piece's first row is filtered against the row
    // before it, made again from the pixels.
    std::vector<std::uint8_t> filtered(lineBytes * height);
    constexpr std::size_t kRowsPerThread = 16;
    std::atomic<bool> failed(false);  // a thread found no memory for its rows
    auto filterRows = [&](std::size_t from, std::size_t to) {
        std::vector<std::uint8_t> prior(rowBytes), row(rowBytes);
        std::array<std::vector<std::uint8_t>, 5> trial;
        for (auto& t : trial) t.resize(rowBytes);
        if (from > 0) rgbRow(pixels, static_cast<int>(from - 1), prior.data());
        for (std::size_t y = from; y < to; ++y) {
            rgbRow(pixels, static_cast<int>(y), row.data());
            filterRow(y > 0 ? prior.data() : nullptr, row.data(), rowBytes, trial,
                      filtered.data() + y * lineBytes);
            std::swap(prior, row);
        }
    };
    parallelChunks(static_cast<std::size_t>(height), kRowsPerThread,
                   [&](std::size_t from, std::size_t to, unsigned) {
                       try {
                           filterRows(from, to);
                       } catch (const std::exception&) {
                           failed = true;
                       }
                   });
    if (failed) throw std::bad_alloc();

    // Then compressed in pieces, each with the 32 KB before it as its dictionary.
    if (rowsPerPiece <= 0)
        rowsPerPiece = std::max(kMinRowsPerPiece, (height + kPiecesWanted - 1) / kPiecesWanted);
    const std::size_t count = (static_cast<std::size_t>(height) + rowsPerPiece - 1) / rowsPerPiece;
    std::vector<Piece> pieces(count);
    parallelChunks(count, 1, [&](std::size_t from, std::size_t to, unsigned) {
        for (std::size_t k = from; k < to; ++k) {
            std::size_t begin = k * rowsPerPiece * lineBytes;
            std::size_t end = std::min(filtered.size(), (k + 1) * rowsPerPiece * lineBytes);
            try {
                deflatePiece(filtered.data() + begin, end - begin, std::min(begin, kWindow),
                             k + 1 == count, pieces[k]);
            } catch (const std::exception&) {
                pieces[k].ok = false;
            }
        }
    });

    file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filtered, in order
    chunk(file, "IHDR", header.data(), header.size());
    // The zlib stream: its header (deflate, 32 KB window, the default level), the pieces one
    // IDAT each, and the checksum of all the filtered rows.
    std::uint32_t adler = 1;
    for (std::size_t k = 0; k < count; ++k) {
        Piece& piece = pieces[k];
        if (!piece.ok) {
            error = path + ": the picture could not be compressed";
            return false;
        }
        adler = k == 0 ? piece.adler
                       : static_cast<std::uint32_t>(adler32_combine(
                             adler, piece.adler, static_cast<z_off_t>(piece.length)));
        std::vector<std::uint8_t>& data = piece.deflated;
        if (k == 0) data.insert(data.begin(), {0x78, 0x9C});
        if (k + 1 == count) put32(data, adler);
        chunk(file, "IDAT", data.data(), data.size());
        std::vector<std::uint8_t>().swap(data);
    }
    chunk(file, "IEND", nullptr, 0);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const PixelRows& pixels, std::string& error,
              int rowsPerPiece) {
    std::vector<std::uint8_t> file;
    try {
        if (!encodePng(path, pixels, error, rowsPerPiece, file)) return false;
    } catch (const std::exception&) {
        error = path + ": not enough memory to compress the picture";
        return false;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    int failure = errno;
    if (std::fclose(out) != 0 && written) written = false, failure = errno;
    if (!written) {
        std::remove(path.c_str());
        error = path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace wendu::host::render
