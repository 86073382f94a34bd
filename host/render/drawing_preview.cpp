#include "host/render/drawing_preview.h"

#include "host/dxf/thumbnail.h"
#include "host/render/renderer.h"

namespace wendu::host {

bool renderPreview(const Database& db, int size, Host::Bitmap& out) {
    if (size < 8) return false;
    RenderOptions options;
    options.width = options.height = size;
    options.margin = 2;
    return renderToBitmap(db, options, out).ok;
}

bool drawingPreview(const Database& db, int size, Host::Bitmap& out) {
    std::vector<std::uint8_t> bytes = thumbnailBytes(db);
    if (!bytes.empty()) {
        Host::Bitmap image;
        std::string error;
        if (decodeBmp(bytes, image, error) && fitBitmap(image, size, out)) return true;
    }
    return renderPreview(db, size, out);
}

}  // namespace wendu::host
