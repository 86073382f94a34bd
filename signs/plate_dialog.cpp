#include "signs/plate_dialog.h"

#include <cstdint>

#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kRightText = 64097;                           // "Right"
constexpr int kLeftText = 64096;                            // "Left"
constexpr int kInsertAsSignText = 64107;                    // "Insert as roadsign"
constexpr int kAddDescriptionText = 64108;                  // "Add description"
constexpr int kCloseText = 64002;                           // "Close"
constexpr int kSizeTexts[] = {64100, 64104, 64105, 64106};  // "Huge" ... "Small"
constexpr int kRightIndex = 0;

Control& place(Control& c, int x, int y, int width, int height) {
    c.x = x, c.y = y, c.width = width, c.height = height;
    return c;
}

// Selects the item, or leaves the list with no selection for an index it does not have.
void selectOrClear(UIS_Combo& combo, int index) {
    if (combo.select(index)) return;
    if (Control* c = combo.record()) {
        c->selected = -1;
        c->value.clear();
    }
}

}  // namespace

W_PlateDialog::W_PlateDialog(PlateKind kind, const DialogMemory& memory)
    : Dialog(PlateTypeOf(kind).title, kTemplateId), kind_(kind), memory_(memory) {
    // Template 64039, 125 x 99 dialog units.
    place(addControl(makeControl(kTextEdit, ControlKind::Edit, "", "Text")), 2, 7, 119, 14);
    place(addControl(makeControl(kStateCombo, ControlKind::Combo, "", "State")), 2, 23, 58, 75);
    place(addControl(makeControl(kIrradiationCombo, ControlKind::Combo, "", "Irradiation")), 63, 23,
          58, 62);
    place(addControl(makeControl(kDirectionCombo, ControlKind::Combo, "", "Direction")), 2, 40, 58,
          82);
    place(addControl(makeControl(kSizeCombo, ControlKind::Combo, "", "Size")), 64, 40, 57, 83);
    place(addControl(
              makeControl(kInsertAsSignCheck, ControlKind::Check, LoadText(kInsertAsSignText))),
          2, 58, 119, 10);
    place(addControl(
              makeControl(kAddDescriptionCheck, ControlKind::Check, LoadText(kAddDescriptionText))),
          2, 70, 119, 10);
    place(addControl(makeControl(kIdOk, ControlKind::Button, "OK")), 2, 82, 58, 14);
    place(addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCloseText))), 64, 82, 57,
          14);
}

bool W_PlateDialog::checked(int id) {
    const Control* c = control(id);
    return c && c->value == "1";
}

void W_PlateDialog::setChecked(int id, bool on) {
    if (Control* c = control(id)) c->value = on ? "1" : "0";
}

void W_PlateDialog::onInit() {
    const PlateType& type = PlateTypeOf(kind_);
    states_.attach(*this, kStateCombo);
    selectOrClear(states_, memory_.stateIndex);
    irradiation_.attach(*this, kIrradiationCombo);
    selectOrClear(irradiation_, memory_.irradiationIndex);
    setChecked(kInsertAsSignCheck, memory_.insertAsSign != 0);
    setChecked(kAddDescriptionCheck, memory_.addDescription != 0);
    // "Add description" belongs to a plate inserted as a sign.
    if (Control* c = control(kAddDescriptionCheck)) c->enabled = memory_.insertAsSign != 0;

    directions_.attach(*this, kDirectionCombo);
    directions_.resetContent();
    sizes_.attach(*this, kSizeCombo);
    sizes_.resetContent();
    if (type.arrow) {
        directions_.addString(LoadText(kRightText));
        directions_.addString(LoadText(kLeftText));
        directions_.select(memory_.plateSide == 1 ? kRightIndex : 1);
    }
    if (type.fillsSizeList) {
        for (int id : kSizeTexts) sizes_.addString(LoadText(id));
        selectOrClear(sizes_, memory_.plateSize);
    }
    if (Control* c = control(kDirectionCombo)) c->visible = type.arrow;
    if (Control* c = control(kSizeCombo)) c->visible = type.arrow;
}

bool W_PlateDialog::onChange(int controlId) {
    if (controlId == kInsertAsSignCheck) {
        const bool asSign = checked(kInsertAsSignCheck);
        if (Control* c = control(kAddDescriptionCheck)) {
            c->enabled = asSign;
            if (!asSign) c->value = "0";
        }
    }
    return true;
}

void W_PlateDialog::onCancel() {
    memory_.stateIndex = states_.selectedIndex();
    memory_.addDescription = checked(kAddDescriptionCheck) ? 1 : 0;
    memory_.insertAsSign = checked(kInsertAsSignCheck) ? 1 : 0;
    memory_.plateSide = directions_.selectedIndex() == kRightIndex ? 1 : 0;
    memory_.plateSize = static_cast<std::int8_t>(sizes_.selectedIndex());
    memory_.irradiationIndex = irradiation_.selectedIndex();
    endDialog(kIdCancel);
}

void W_PlateDialog::onOk() {
    const PlateType& type = PlateTypeOf(kind_);
    const Control* edit = control(kTextEdit);
    const std::string text = edit ? edit->value : std::string();
    const int stateIndex = states_.selectedIndex();
    const bool goOn = !text.empty() && irradiation_.selectedIndex() >= 0;
    Control* ok = control(kIdOk);
    // The arrow plates hide at once, the others only when they draw.
    if (type.arrow || goOn) {
        beginEditorCommand();
        if (type.arrow && ok) ok->enabled = false;
    }
    if (goOn) {
        InformationPlate plate = MakeInformationPlate(
            kind_, text, sizes_.selectedIndex(), directions_.selectedIndex() == 1,
            checked(kInsertAsSignCheck), checked(kAddDescriptionCheck), states_.selectedText(),
            irradiation_.selectedText());
        DrawInformationPlate(plate, stateIndex);
    }
    if (type.arrow || goOn) {
        if ((ok = control(kIdOk))) ok->enabled = true;
        completeEditorCommand();
    }
}

}  // namespace wendu
