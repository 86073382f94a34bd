// The line-marking dialog "Linie_dlg" ("Axis"): the list of the 22 markings, the object-state
// list, Draw and Close. Draw hides the dialog while the user draws one marking in the drawing
// and brings it back; the dialog stays open for further markings until Close. Close stores the
// state and the marked row in the dialog's copy of the dialog memory.
#pragma once

#include "controls/ui_combo.h"
#include "controls/ui_list_ctrl.h"
#include "core/host.h"
#include "markings/line_catalogue.h"
#include "records/dialog_memory.h"

namespace wendu {

class Linie_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64019;
    static constexpr int kMarkingList = 64024;
    static constexpr int kStateCombo = 64031;
    static constexpr int kDrawButton = 64023;

    explicit Linie_dlg(const DialogMemory& memory);

    void onInit() override;
    void onButton(int controlId) override;
    void onCancel() override;  // the Close button

    // The dialog's copy of the memory: what the command takes back.
    const DialogMemory& memory() const { return memory_; }
    const LineMarkingCatalogue& catalogue() const { return catalogue_; }

    // Draw: one marking of the marked row (nothing without a marked row).
    void draw();

  private:
    DialogMemory memory_;
    LineMarkingCatalogue catalogue_;
    UI_ListCtrl list_;
    W_ComboState states_;
};

}  // namespace wendu
