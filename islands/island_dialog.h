// The island dialog "W_Ron_wyspy" ("Islands"): a picture of the island shape with the
// parameter letters on the left; on the right the shape combo box above a column of labelled
// edit fields; "OK" and "Close" at the bottom left.
//
// The fields show the remembered values (IslandSettings) and the combo box "Triangle" at every
// opening. Choosing a shape changes the picture and a set of preset values. OK and Close both
// read the fields in their order and write the values read to the remembered settings; the
// first field that holds no number, or one outside its range, is refused with a message and
// made the active field. OK then keeps the dialog open; Close closes it all the same.
#pragma once

#include "core/host.h"
#include "islands/island_settings.h"
#include "islands/wyspa.h"
#include "resources/island_pictures.h"

namespace wendu {

class W_Ron_wyspy : public Dialog {
  public:
    static constexpr int kTemplateId = 64200;
    // Control ids of the template.
    static constexpr int kPicture = 1000;
    static constexpr int kShape = 1001;
    static constexpr int kFieldR = 1010;
    static constexpr int kFieldS = 1011;
    static constexpr int kFieldL = 1012;
    static constexpr int kFieldA = 1013;
    static constexpr int kFieldSw = 1014;
    static constexpr int kFieldSu = 1015;
    static constexpr int kFieldSd = 1016;
    static constexpr int kFieldR1 = 1017;
    static constexpr int kFieldR3 = 1018;
    static constexpr int kFieldRu = 1019;
    static constexpr int kFieldRw = 1020;
    static constexpr int kFieldRu1 = 1021;
    static constexpr int kFieldRw1 = 1022;
    static constexpr int kFieldL1 = 1023;
    static constexpr int kFieldL2 = 1024;
    // The picture control's value names the picture of the shape shown.
    static constexpr int kTaperedPicture = kTaperedIslandPicture;
    static constexpr int kParallelPicture = kParallelIslandPicture;

    W_Ron_wyspy();

    void onInit() override;
    bool onChange(int controlId) override;
    void onOk() override;
    void onCancel() override;

    // The shape the combo box shows.
    IslandShape shape() const;
    // The field made active by the last refusal; 0 when none was refused.
    int activeField() const { return activeField_; }

  private:
    // Reads and checks the fields in order, writing each value read to the remembered
    // settings; stops at the first refused field with its message. True when all are valid.
    bool readFields();
    void showShape(IslandShape shape);

    int activeField_ = 0;
};

}  // namespace wendu
