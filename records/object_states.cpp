#include "records/object_states.h"

#include <array>

#include "resources/string_table.h"
#include "records/text_compare.h"

namespace wendu {

namespace {

struct State {
    int textId;
    std::string DrawingSettings::*layer;
};

constexpr std::array<State, 4> kStates{{
    {64072, &DrawingSettings::designedLayer},   // Designed
    {64074, &DrawingSettings::temporaryLayer},  // Templorary
    {64071, &DrawingSettings::existingLayer},   // Existing
    {64073, &DrawingSettings::deletedLayer},    // Deleted
}};

bool validIndex(int index) {
    return index >= 0 && index < static_cast<int>(kStates.size());
}

}  // namespace

int StateCount() {
    return static_cast<int>(kStates.size());
}

std::string StateText(int index) {
    return validIndex(index) ? LoadText(kStates[index].textId) : std::string();
}

std::string StateLayer(const DrawingSettings& settings, const std::string& stateText) {
    for (const State& state : kStates)
        if (SameTextIgnoringCase(stateText, LoadText(state.textId))) return settings.*state.layer;
    return {};
}

std::string StateLayerAt(const DrawingSettings& settings, int index) {
    return validIndex(index) ? settings.*kStates[index].layer : std::string();
}

}  // namespace wendu
