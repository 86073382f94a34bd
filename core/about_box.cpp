#include "core/about_box.h"

#include "core/entry_point.h"
#include "core/install_paths.h"
#include "core/menu_commands.h"

namespace wendu {

namespace {

Control& place(Control& c, int x, int y, int width, int height) {
    c.x = x, c.y = y, c.width = width, c.height = height;
    return c;
}

// The banner without its leading line break, its lines joined by line breaks.
std::string bannerText() {
    std::string text = PluginBanner();
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

}  // namespace

std::string ManualPath() {
    return GetInstallPaths().installFolder() + "\\Wendu.pdf";
}

AboutDialog::AboutDialog() : Dialog("O programie Wendu", kTemplateId) {
    // 200 x 110 dialog units.
    place(addControl(makeControl(kVersionLabel, ControlKind::Label, "", "Version")), 7, 7, 186, 10);
    place(addControl(makeControl(kBannerLabel, ControlKind::Label, "")), 7, 20, 186, 30);
    place(addControl(makeControl(kFolderLabel, ControlKind::Label, "", "Installation folder")), 7,
          53, 186, 10);
    place(addControl(makeControl(kManualLabel, ControlKind::Label, "", "Manual")), 7, 66, 186, 10);
    place(addControl(makeControl(kManualButton, ControlKind::Button, "Manual")), 7, 89, 60, 14);
    place(addControl(makeControl(kIdOk, ControlKind::Button, "OK")), 133, 89, 60, 14);
}

void AboutDialog::onInit() {
    const std::string folder = GetInstallPaths().installFolder();
    const std::string manual = ManualPath();
    control(kVersionLabel)->caption = std::string("Wendu ") + kProductVersion;
    control(kBannerLabel)->caption = bannerText();
    control(kFolderLabel)->caption =
        "Installation folder: " + (folder.empty() ? std::string("(not installed)") : folder);
    control(kManualLabel)->caption =
        "Manual: " + (currentHost().fileExists(manual) ? manual : manual + " (missing)");
    control(kManualButton)->enabled = !folder.empty();
}

void AboutDialog::onButton(int controlId) {
    if (controlId == kManualButton) {
        OpenManual();
        return;
    }
    Dialog::onButton(controlId);
}

void AboutMacro() {
    AboutDialog dialog;
    dialog.doModal();
}

}  // namespace wendu
