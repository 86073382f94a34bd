#include "annotations/scarp_command.h"

#include "annotations/scarp.h"
#include "annotations/scarp_dialog.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTopEdgePrompt = 64149;     // "\nSelect top edge"
constexpr int kBottomEdgePrompt = 64150;  // "\nSelect bottom edge"

}  // namespace

void Skarpa() {
    Skarpy_dlg dialog;
    if (dialog.doModal() != Dialog::kIdOk) return;
    const ScarpMemory& memory = RememberedScarpMemory();
    ScarpRecord record;
    record.longFactor = memory.longPercent * 0.01;
    record.shortFactor = memory.shortPercent * 0.01;
    record.group = memory.group != 0;

    if (!record.top.pick(LoadText(kTopEdgePrompt)) || !record.top.hasCurve()) return;
    if (!record.bottom.pick(LoadText(kBottomEdgePrompt)) || !record.bottom.hasCurve()) return;
    if (!BuildScarpStations(record)) return;
    WalkScarp(record);
    if (record.group) GroupScarpTicks(record);
}

}  // namespace wendu
