// The thumbnail a drawing file may carry: its THUMBNAILIMAGE section holds a device-independent
// bitmap (a BMP image without its file header) as hexadecimal chunks. The section is kept as
// read by the database and written back unchanged; these functions only read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "host/database/database.h"

namespace wendu::host {

// The image bytes of the drawing's thumbnail: the 310 chunks decoded. Empty when the drawing
// has none, when a chunk is not hexadecimal, or when fewer bytes arrive than the 90 tag
// announces (more are cut to the announced size).
std::vector<std::uint8_t> thumbnailBytes(const Database& db);

// Decodes an uncompressed BMP image (1, 4, 8, 24 or 32 bits a pixel; with or without its
// 14-byte file header) into 0xRRGGBB pixels, top row first. False with `error` set for any other
// kind of image and for a header that does not agree with the data it describes.
bool decodeBmp(const std::vector<std::uint8_t>& data, Host::Bitmap& out, std::string& error);

// `source` scaled to fit `size` × `size` pixels, its aspect kept, centred on white; each pixel
// the mean of the source pixels it covers. False for an empty source.
bool fitBitmap(const Host::Bitmap& source, int size, Host::Bitmap& out);

}  // namespace wendu::host
