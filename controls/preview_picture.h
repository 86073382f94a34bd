// The pictures of the drawing list: a drawing file's preview fitted into 64 x 64 pixels on
// white, and the folder picture.
#pragma once

#include <cstdint>
#include <string>

#include "core/host.h"

namespace wendu {

// A picture: pixels 0xRRGGBB row by row from the top. An empty picture has no pixels.
using Picture = Host::Bitmap;

inline constexpr int kPictureSize = 64;
inline constexpr std::uint32_t kPictureWhite = 0xFFFFFF;

// The 64 x 64 picture of a bitmap: white, with the bitmap scaled by the larger factor that
// keeps it inside (small bitmaps are enlarged), its aspect kept, centred. Each pixel takes
// the mean colour of the part of the bitmap it covers; the bits above 0xFFFFFF are dropped.
// A bitmap without pixels, or whose pixels do not fill its size, gives an empty picture.
Picture FitPicture(const Picture& source);

// The preview stored in (or made from) a drawing file, through the host, fitted by
// FitPicture; an empty picture when the host has none.
Picture DrawingPreview(const std::string& drawingPath);

// The picture of a folder in the drawing list.
const Picture& FolderPicture();

}  // namespace wendu
