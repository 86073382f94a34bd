// The traffic-signal dialog "Swiatla_dlg" ("Signs"): the thirty signal heads as large icons,
// Insert and Close. Insert hides the dialog while the user places the marked head in the
// drawing and brings it back; the dialog stays open for further heads until Close. The object
// state list is there but hidden: the heads go on the current layer whatever it shows.
#pragma once

#include <vector>

#include "controls/ui_combo.h"
#include "controls/ui_list_ctrl.h"
#include "core/host.h"
#include "signals/signal_insertion.h"
#include "records/dialog_memory.h"
#include "signs/road_sign.h"

namespace wendu {

class Swiatla_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64040;
    static constexpr int kHeadList = 64046;
    static constexpr int kStateCombo = 64043;
    static constexpr int kInsertButton = kIdOk;
    static constexpr int kCloseButton = kIdCancel;
    // The icon view: 32 x 32 icons on a grid of 64 x 64 pixels.
    static constexpr int kIconSize = 32;
    static constexpr int kIconSpacing = 64;

    // The dialog works on the memory it is given, not on a copy.
    explicit Swiatla_dlg(DialogMemory& memory);

    void onInit() override;
    void onOk() override;      // the Insert button
    void onCancel() override;  // the Close button

    const std::vector<W_RoadSign>& catalogue() const { return catalogue_; }
    DialogMemory& memory() const { return memory_; }
    // What the last Insert made (nothing when no head was marked).
    const SignalInsertion& lastInsertion() const { return last_; }

    // Insert: one head of the marked item.
    void insert();

  private:
    DialogMemory& memory_;
    std::vector<W_RoadSign> catalogue_;
    UI_ListCtrl list_;
    W_ComboState states_;
    SignalInsertion last_;
};

}  // namespace wendu
