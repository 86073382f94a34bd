#include "records/dialog_memory.h"

#include <utility>

#include "records/drawing_settings.h"

namespace wendu {

namespace {

std::unique_ptr<DialogMemory>& slot() {
    static std::unique_ptr<DialogMemory> memory;
    return memory;
}

}  // namespace

std::int32_t ScaleClassOf(double unitFactor) {
    if (unitFactor == 0.001) return 0;
    if (unitFactor == 0.002) return 1;
    return 2;
}

DialogMemory BuildDialogMemory() {
    DialogMemory memory;
    memory.scaleClass = ScaleClassOf(ReadDrawingSettings().unitFactor);
    return memory;
}

DialogMemory* CurrentDialogMemory() {
    return slot().get();
}

void ReplaceDialogMemory(std::unique_ptr<DialogMemory> memory) {
    slot() = std::move(memory);
}

std::string& LastMounting() {
    // Never freed: it outlives every command, also those run while the process ends.
    static std::string* mounting = new std::string("Słupek");
    return *mounting;
}

}  // namespace wendu
