// The elevation dialog "W_Koty_dlg" ("Elevation markings"): the marker drawings of the
// installation's elevation folder as a picture list, the text size and the accuracy (0, 0.0 or
// 0.00), with Draw and Close. Draw stores the chosen drawing, the accuracy and the text size
// into the elevation memory and closes; a text size that is no number from 0 to 10000 is
// refused with a message and the dialog stays open. Close stores nothing.
#pragma once

#include "annotations/elevation_markers.h"
#include "controls/ui_dwg_list_ctrl.h"
#include "core/host.h"

namespace wendu {

class W_Koty_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64124;
    static constexpr int kDrawingList = 64127;
    static constexpr int kTextSizeEdit = 64128;
    static constexpr int kAccuracyLabel = 64131;

    explicit W_Koty_dlg(ElevationMemory& memory);

    void onInit() override;
    bool onChange(int controlId) override;
    void onOk() override;  // Draw

    const UI_DwgListCtrl& drawings() const { return list_; }
    // The accuracy button that is on; the memory's when none is.
    int chosenAccuracy() const;

  private:
    void selectAccuracy(int button);

    ElevationMemory& memory_;
    UI_DwgListCtrl list_;
};

}  // namespace wendu
