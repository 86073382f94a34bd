// The small dialog every areal marking opens first: the object state, one of four, which
// picks the layer and goes into the description. It opens with the state chosen last in any
// marking dialog (the dialog memory) and keeps the choice there on OK.
#pragma once

#include <optional>
#include <string>

#include "controls/ui_combo.h"
#include "core/host.h"
#include "markings/areal/painted_marking.h"

namespace wendu {

class MarkingStateDialog : public Dialog {
  public:
    static constexpr int kTemplateId = 64210;
    static constexpr int kStateCombo = 64211;

    MarkingStateDialog(const std::string& title, int stateIndex);
    void onInit() override;
    void onOk() override;

    const MarkingState& chosen() const { return chosen_; }

  private:
    int initialState_ = 0;
    W_ComboState states_;
    MarkingState chosen_;
};

// Shows the dialog with the marking's name as its title; the state chosen, or none when it
// was cancelled.
std::optional<MarkingState> AskMarkingState(const std::string& title);

}  // namespace wendu
