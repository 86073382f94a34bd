// The dialogs of the information plates, one per plate on template 64039: the plate text, the
// object state, the irradiation class, the direction and size of an arrow plate, "Insert as
// roadsign" and "Add description", OK (Draw) and Close. Draw builds and inserts one plate and
// the dialog comes back for the next; Close (or Escape) stores the choices in the dialog's copy
// of the dialog memory. The five dialogs differ only in their row of the plate types.
#pragma once

#include "controls/ui_combo.h"
#include "core/host.h"
#include "records/dialog_memory.h"
#include "signs/information_plate.h"

namespace wendu {

class W_PlateDialog : public Dialog {
  public:
    static constexpr int kTemplateId = 64039;
    static constexpr int kTextEdit = 64037;
    static constexpr int kStateCombo = 64043;
    static constexpr int kIrradiationCombo = 64044;
    static constexpr int kDirectionCombo = 64038;
    static constexpr int kSizeCombo = 64041;
    static constexpr int kInsertAsSignCheck = 64040;
    static constexpr int kAddDescriptionCheck = 64042;

    W_PlateDialog(PlateKind kind, const DialogMemory& memory);

    void onInit() override;
    bool onChange(int controlId) override;
    void onOk() override;      // Draw
    void onCancel() override;  // Close and Escape

    PlateKind kind() const { return kind_; }
    const DialogMemory& memory() const { return memory_; }

  private:
    bool checked(int id);
    void setChecked(int id, bool on);

    PlateKind kind_;
    DialogMemory memory_;
    W_ComboState states_;
    W_ComboIrradiation irradiation_;
    UIS_Combo directions_;
    UIS_Combo sizes_;
};

class W_E4_dlg : public W_PlateDialog {
  public:
    explicit W_E4_dlg(const DialogMemory& memory) : W_PlateDialog(PlateKind::E4, memory) {}
};
class W_E5_dlg : public W_PlateDialog {
  public:
    explicit W_E5_dlg(const DialogMemory& memory) : W_PlateDialog(PlateKind::E5, memory) {}
};
class W_E17a_dlg : public W_PlateDialog {
  public:
    explicit W_E17a_dlg(const DialogMemory& memory) : W_PlateDialog(PlateKind::E17a, memory) {}
};
class W_E18a_dlg : public W_PlateDialog {
  public:
    explicit W_E18a_dlg(const DialogMemory& memory) : W_PlateDialog(PlateKind::E18a, memory) {}
};
class W_E21_dlg : public W_PlateDialog {
  public:
    explicit W_E21_dlg(const DialogMemory& memory) : W_PlateDialog(PlateKind::E21, memory) {}
};

}  // namespace wendu
