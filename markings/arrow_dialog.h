// The arrow-marking dialog "Arrows_dlg" ("Arrows"): the list of the eleven arrows, the form
// (long or short, shown only for the arrows that have both), the object-state list, Insert and
// Close. Insert hides the dialog while the user places one arrow in the drawing and brings it
// back; the dialog stays open for further arrows until Close. Close stores the state and the
// marked row in the dialog's copy of the dialog memory.
#pragma once

#include "controls/ui_combo.h"
#include "controls/ui_list_ctrl.h"
#include "core/host.h"
#include "markings/arrow_catalogue.h"
#include "records/dialog_memory.h"

namespace wendu {

class Arrows_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64027;
    static constexpr int kArrowList = 64028;
    static constexpr int kFormCombo = 64085;
    static constexpr int kStateCombo = 64031;
    static constexpr int kInsertButton = 64029;

    explicit Arrows_dlg(const DialogMemory& memory);

    void onInit() override;
    bool onChange(int controlId) override;
    void onButton(int controlId) override;
    void onCancel() override;  // the Close button

    // The dialog's copy of the memory: what the command takes back.
    const DialogMemory& memory() const { return memory_; }
    const ArrowList& arrows() const { return arrows_; }

    // Insert: one arrow of the marked row (nothing without a marked row).
    void insert();

  private:
    // The form is offered for the arrows with a long and a short form only.
    void showFormFor(int row);

    DialogMemory memory_;
    ArrowList arrows_;
    UI_ListCtrl list_;
    UIS_Combo forms_;
    W_ComboState states_;
};

}  // namespace wendu
