#include "annotations/elevation_markers.h"

#include <cmath>
#include <cstdio>

#include "annotations/elevation_dialog.h"
#include "controls/file_path.h"
#include "core/input.h"
#include "drawing/block_library.h"
#include "drawing/drawing_services.h"

namespace wendu {

namespace {

constexpr int kInsertionPointText = 64023;  // "\nPick insertion point"
constexpr double kBelowZero = -1e-6;
constexpr char kNoSizeMessage[] = "\nText size 0: nothing to draw";

}  // namespace

ElevationMemory& RememberedElevation() {
    static ElevationMemory* memory = new ElevationMemory();  // kept to the end of the process
    return *memory;
}

int DecimalsOf(int accuracyButton) {
    switch (accuracyButton) {
        case kAccuracyTenths:
            return 1;
        case kAccuracyHundredths:
            return 2;
        default:
            return 0;
    }
}

std::string ElevationText(double height, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%s%.*f", height < kBelowZero ? "- " : "+ ", decimals,
                  std::fabs(height));
    return text;
}

void RunElevationMarkers() {
    ElevationMemory& memory = RememberedElevation();
    W_Koty_dlg dialog(memory);
    if (dialog.doModal() != Dialog::kIdOk) return;

    ElevationRecord record;
    record.scale = memory.textSize;
    record.accuracy = memory.accuracy;
    if (memory.drawing.empty()) return;
    const FilePath drawing(memory.drawing);
    record.blockName = drawing.title();
    record.folder = drawing.folder();
    if (!(record.scale > 0) || !std::isfinite(record.scale)) {
        PromptText(kNoSizeMessage);
        return;
    }
    const BlockDefinitionRef marker(record.blockName, record.folder);
    if (!marker.definition()) return;

    const int decimals = DecimalsOf(record.accuracy);
    for (;;) {
        const PointAnswer picked = GetPointWcs(kInsertionPointText);
        if (picked.status != kNormal) break;
        const double s = record.scale;
        const ObjectId reference =
            InsertBlockReference(record.blockName, picked.point, {s, s, s}, 0);
        if (!reference) continue;
        const double height = WcsToUcs(picked.point).y + record.heightOffset;
        TagValueTable attributes;
        attributes.add(record.tag, ElevationText(height, decimals));
        SetAttributesFromTable(reference, attributes);
    }
}

}  // namespace wendu
