// The information-table dialog "WiteTab_dlg" ("WENDU"): the table text, the text height, the
// text and table colours and the width. OK builds the table, hides the dialog for the one pick
// of the insertion point and closes; a height that is not a number greater than 0 is refused
// with a message and the dialog stays open.
#pragma once

#include "annotations/info_table.h"
#include "core/host.h"

namespace wendu {

class WiteTab_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64000;
    static constexpr int kTextEdit = 64008;
    static constexpr int kHeightCombo = 64005;
    static constexpr int kTextColourButton = 64012;
    static constexpr int kTableColourButton = 64011;
    static constexpr int kWidthEdit = 64064;
    static constexpr int kHeightEdit = 64015;
    static constexpr int kFontButton = 64010;

    WiteTab_dlg();

    void onInit() override;
    bool onChange(int controlId) override;
    void onButton(int controlId) override;
    void onOk() override;

    // The values the dialog holds now.
    InfoTableInput input() const;
    // The table block made by the last OK that passed the height check; empty before.
    const std::string& blockName() const { return blockName_; }
    ObjectId reference() const { return reference_; }

  private:
    Color pickColour(const Color& current);

    Color tableColour_ = Color::ofRgb(0xFFFFFF);
    Color textColour_ = Color::ofRgb(0x000000);
    std::string blockName_;
    ObjectId reference_ = 0;
};

}  // namespace wendu
