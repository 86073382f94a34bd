// UIS_Combo: the drop-down list of the dialogs, and the lists that fill themselves when they
// are attached to their dialog control: object states, sign sizes, irradiation classes. The
// record's items are the texts; the record's selection is the selected item.
#pragma once

#include <string>
#include <vector>

#include "controls/ui_control.h"

namespace wendu {

class UIS_Combo : public UI_Control {
  public:
    UIS_Combo();

    // Appends a text; its index, or -1 when the list has no record.
    int addString(const std::string& text);
    void resetContent();
    int count() const;
    // Empty for an index that does not exist.
    std::string text(int index) const;

    // False, and the selection stays, for an index that does not exist.
    bool select(int index);
    // The selected index, or -1; its text, empty when nothing is selected.
    int selectedIndex() const;
    std::string selectedText() const;

  protected:
    // The texts a self-filling list shows; none for a plain list.
    virtual std::vector<std::string> fillTexts() const { return {}; }
    // A self-filling list replaces its items by its texts and selects item 0. A dialog sets
    // its remembered selection afterwards and does not fill the list again.
    void onAttach(Control& record) override;
};

// The four object states, in their order: index i is object state i.
class W_ComboState : public UIS_Combo {
  protected:
    std::vector<std::string> fillTexts() const override;
};

// The sign sizes, "Huge" to "Mini".
class W_ComboSize : public UIS_Combo {
  protected:
    std::vector<std::string> fillTexts() const override;
};

// The irradiation classes.
class W_ComboIrradiation : public UIS_Combo {
  protected:
    std::vector<std::string> fillTexts() const override;
};

}  // namespace wendu
