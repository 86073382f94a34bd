#include "controls/ui_combo.h"

#include "records/object_states.h"
#include "records/sign_lists.h"

namespace wendu {

UIS_Combo::UIS_Combo() : UI_Control(ControlKind::Combo) {}

int UIS_Combo::addString(const std::string& text) {
    Control* c = record();
    if (!c) return -1;
    c->items.push_back({text});
    return count() - 1;
}

void UIS_Combo::resetContent() {
    Control* c = record();
    if (!c) return;
    c->items.clear();
    c->selected = -1;
    c->value.clear();
}

int UIS_Combo::count() const {
    const Control* c = record();
    return c ? static_cast<int>(c->items.size()) : 0;
}

std::string UIS_Combo::text(int index) const {
    const Control* c = record();
    if (!c || index < 0 || index >= count()) return {};
    const auto& texts = c->items[static_cast<std::size_t>(index)];
    return texts.empty() ? std::string() : texts.front();
}

bool UIS_Combo::select(int index) {
    Control* c = record();
    if (!c || index < 0 || index >= count()) return false;
    c->selected = index;
    c->value = text(index);
    return true;
}

int UIS_Combo::selectedIndex() const {
    const Control* c = record();
    if (!c || c->selected < 0 || c->selected >= count()) return -1;
    return c->selected;
}

std::string UIS_Combo::selectedText() const {
    return text(selectedIndex());
}

void UIS_Combo::onAttach(Control& /*record*/) {
    std::vector<std::string> texts = fillTexts();
    if (texts.empty()) return;
    resetContent();
    for (const std::string& t : texts) addString(t);
    select(0);
    // A desktop host makes the drop-down part taller by count() item heights here, so that
    // every item shows without scrolling.
}

std::vector<std::string> W_ComboState::fillTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < StateCount(); ++i) texts.push_back(StateText(i));
    return texts;
}

std::vector<std::string> W_ComboSize::fillTexts() const {
    return SignSizeTexts();
}

std::vector<std::string> W_ComboIrradiation::fillTexts() const {
    return IrradiationTexts();
}

}  // namespace wendu
