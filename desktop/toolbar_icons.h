// The toolbar's commands and their icons, drawn here with the painter (no image files).
#pragma once

#include <QIcon>
#include <QString>
#include <vector>

namespace wendu::desktop {

struct ToolbarCommand {
    QString command;  // typed when the button is pressed
    QString tip;
    QIcon icon;
};

// The most used commands of the product, in the toolbar's order.
std::vector<ToolbarCommand> toolbarCommands();

}  // namespace wendu::desktop
