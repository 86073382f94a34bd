#include "islands/island_settings.h"

#include <memory>

namespace wendu {

namespace {

std::unique_ptr<IslandSettings>& settingsRecord() {
    static std::unique_ptr<IslandSettings> record;
    return record;
}

}  // namespace

IslandSettings& RememberedIslandSettings() {
    std::unique_ptr<IslandSettings>& record = settingsRecord();
    if (!record) record = std::make_unique<IslandSettings>();
    return *record;
}

void ForgetIslandSettings() {
    settingsRecord().reset();
}

}  // namespace wendu
