// The base of the dialog control kit. Each control is a model over one `Control` record of a
// dialog: the host shows the record and the user's answers change its selection and value;
// the control keeps the behaviour around it (what its items carry, how it fills, how it
// selects). A control made on its own keeps a record of its own; attached to a dialog it uses
// the dialog's record with its id.
#pragma once

#include "core/host.h"

namespace wendu {

class UI_Control {
  public:
    virtual ~UI_Control() = default;

    // Binds the control to the dialog's record with this id, as a window is attached to its
    // dialog control. False, and the control stays as it was, when the dialog has no control
    // with this id or that control is of another kind.
    bool attach(Dialog& dialog, int id);

    // The record: the dialog's or the control's own. It is looked up again on every call,
    // because a dialog's records move when controls are added; none when the dialog no
    // longer has it.
    Control* record();
    const Control* record() const;
    bool attachedToDialog() const { return dialog_ != nullptr; }
    ControlKind kind() const { return kind_; }

  protected:
    explicit UI_Control(ControlKind kind);
    // Called once the control is attached, with its record: the self-filling controls fill
    // themselves here.
    virtual void onAttach(Control& /*record*/) {}

  private:
    ControlKind kind_;
    Dialog* dialog_ = nullptr;
    int id_ = 0;
    Control own_;
};

}  // namespace wendu
