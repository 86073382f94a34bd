// A menu file as the menu bar shows it: its group, its pop-ups with their items and
// sub-menus, and the command each item types.
//
// The lines: "***MENUGROUP=NAME"; "***POPn" starts a pop-up, whose first "[label]" line names
// it; then items "[label]macro", each with an optional "ID_NAME " before it. "[->label]" opens a
// sub-menu, "[<-label]macro" is the sub-menu's last item ("[<-<-label]" closes two), "[--]" is a
// separator. A macro's leading "^C" (cancel) marks are dropped; ";" is Enter. "//" starts a
// comment line; other "***" sections end the pop-ups.
#pragma once

#include <string>
#include <vector>

namespace wendu::desktop {

struct MenuItem {
    std::string label;               // "&" before the mnemonic kept
    std::vector<std::string> lines;  // what the item types, one command-line answer each
    std::vector<MenuItem> items;     // a sub-menu's items
    bool submenu = false;
    bool separator = false;
};

struct MenuFile {
    std::string group;
    std::vector<MenuItem> popups;  // each a sub-menu: label and items
};

MenuFile parseMenuFile(const std::string& text);
// Every item that types something, depth first.
int commandCount(const std::vector<MenuItem>& items);

}  // namespace wendu::desktop
