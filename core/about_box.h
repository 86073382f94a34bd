// The macro "OWendu" of the about row: a dialog with the product's version and banner, the
// installation folder and the path of the user manual, which its "Manual" button opens.
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

inline constexpr char kAboutMacro[] = "OWendu";
inline constexpr char kProductVersion[] = "1.5";

class AboutDialog : public Dialog {
  public:
    static constexpr int kTemplateId = 64210;
    static constexpr int kVersionLabel = 1001;
    static constexpr int kBannerLabel = 1002;
    static constexpr int kFolderLabel = 1003;
    static constexpr int kManualLabel = 1004;
    static constexpr int kManualButton = 1005;

    AboutDialog();
    void onInit() override;
    void onButton(int controlId) override;
};

// The installation's manual: the installation folder + "\Wendu.pdf".
std::string ManualPath();

void AboutMacro();

}  // namespace wendu
