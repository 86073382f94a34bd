#include "controls/ui_control.h"

#include <utility>

namespace wendu {

UI_Control::UI_Control(ControlKind kind) : kind_(kind) {
    own_.kind = kind;
}

bool UI_Control::attach(Dialog& dialog, int id) {
    Control* c = dialog.control(id);
    if (!c || c->kind != kind_) return false;
    dialog_ = &dialog;
    id_ = id;
    onAttach(*c);
    return true;
}

Control* UI_Control::record() {
    if (!dialog_) return &own_;
    return dialog_->control(id_);
}

const Control* UI_Control::record() const {
    if (!dialog_) return &own_;
    for (const Control& c : std::as_const(*dialog_).controls())
        if (c.id == id_) return &c;
    return nullptr;
}

}  // namespace wendu
