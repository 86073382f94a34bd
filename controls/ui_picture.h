// UI_Picture: a static picture control. It has no behaviour of its own; it holds the picture
// a dialog puts into it for a desktop host to show.
#pragma once

#include <utility>

#include "controls/preview_picture.h"
#include "controls/ui_control.h"

namespace wendu {

class UI_Picture : public UI_Control {
  public:
    UI_Picture() : UI_Control(ControlKind::Picture) {}

    void setPicture(Picture picture) { picture_ = std::move(picture); }
    const Picture& picture() const { return picture_; }

  private:
    Picture picture_;
};

}  // namespace wendu
