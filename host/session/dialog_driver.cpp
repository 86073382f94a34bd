// Modal dialogs on the command line: the host prints a dialog as text and applies the lines
// "<control> = <value>" and "press <button>" to it until it ends.
#include <cmath>
#include <optional>
#include <sstream>

#include "host/session/headless_host.h"

namespace wendu::host {

namespace {

const char* kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return "label";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::Button:
            return "button";
        case ControlKind::Check:
            return "check";
        case ControlKind::Radio:
            return "radio";
        case ControlKind::Combo:
            return "combo";
        case ControlKind::List:
            return "list";
        case ControlKind::Tree:
            return "tree";
        case ControlKind::Picture:
            return "picture";
        case ControlKind::Group:
            return "group";
    }
    return "control";
}

bool hasItems(ControlKind kind) {
    return kind == ControlKind::Combo || kind == ControlKind::List || kind == ControlKind::Tree;
}

// A whole number that an int holds ("#1e308" is none: converting it would overflow).
std::optional<int> wholeNumber(std::string_view text) {
    auto n = parseNumber(text);
    if (!n || *n < -2147483648.0 || *n > 2147483647.0 || *n != std::floor(*n)) return std::nullopt;
    return static_cast<int>(*n);
}

// A control by its template id, its caption or its label.
Control* findControl(Dialog& dialog, const std::string& name) {
    if (auto id = wholeNumber(name))
        if (Control* c = dialog.control(*id)) return c;
    for (Control& c : dialog.controls())
        if (!c.caption.empty() && sameName(c.caption, name)) return &c;
    for (Control& c : dialog.controls())
        if (!c.label.empty() && sameName(c.label, name)) return &c;
    // Captions with a mnemonic ("&Draw") are named without it.
    for (Control& c : dialog.controls()) {
        std::string plain;
        for (char ch : c.caption)
            if (ch != '&') plain += ch;
        if (!plain.empty() && sameName(plain, name)) return &c;
    }
    return nullptr;
}

std::string shownName(const Control& c) {
    return !c.label.empty() ? c.label : c.caption;
}

// Sets a control from an answer; returns the reason when the value does not fit.
std::string applyValue(Control& c, const std::string& value) {
    switch (c.kind) {
        case ControlKind::Edit:
            c.value = value;
            return {};
        case ControlKind::Check:
        case ControlKind::Radio:
            if (sameName(value, "on") || value == "1") {
                c.value = "1";
            } else if (sameName(value, "off") || value == "0") {
                c.value = "0";
            } else {
                return "\"" + shownName(c) + "\" is on or off";
            }
            return {};
        case ControlKind::Combo:
        case ControlKind::List:
        case ControlKind::Tree: {
            int index = -1;
            if (value.size() > 1 && value[0] == '#') {
                if (auto n = wholeNumber(std::string_view(value).substr(1)); n && *n >= 0)
                    index = *n;
                if (index >= static_cast<int>(c.items.size())) index = -1;
            } else {
                for (std::size_t i = 0; i < c.items.size(); ++i)
                    if (!c.items[i].empty() && sameName(c.items[i][0], value)) {
                        index = static_cast<int>(i);
                        break;
                    }
            }
            if (index < 0) {
                // A combo with an edit field takes any text.
                if (c.kind == ControlKind::Combo && (c.items.empty() || c.editable)) {
                    c.value = value;
                    return {};
                }
                return "\"" + shownName(c) + "\" has no item \"" + value + "\"";
            }
            c.selected = index;
            c.value = c.items[static_cast<std::size_t>(index)][0];
            return {};
        }
        default:
            return "\"" + shownName(c) + "\" cannot be set";
    }
}

}  // namespace

void HeadlessHost::printDialog(const Dialog& dialog) {
    std::ostringstream text;
    text << "\n--- " << dialog.title() << " ---";
    for (const Control& c : dialog.controls()) {
        if (!c.visible || c.kind == ControlKind::Group || c.kind == ControlKind::Picture) continue;
        if (c.kind == ControlKind::Label) {
            if (!c.caption.empty()) text << "\n  " << c.caption;
            continue;
        }
        text << "\n  [" << c.id << "] " << kindName(c.kind) << " \"" << shownName(c) << "\"";
        if (c.kind == ControlKind::Edit) text << " = " << c.value;
        if (c.kind == ControlKind::Check || c.kind == ControlKind::Radio)
            text << " = " << (c.value == "1" ? "on" : "off");
        if (hasItems(c.kind)) {
            text << " = " << (c.selected >= 0 ? c.value : std::string("(none)"));
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                text << "\n      " << (static_cast<int>(i) == c.selected ? "* " : "  ") << '#' << i
                     << ' ';
                for (std::size_t k = 0; k < c.items[i].size(); ++k)
                    text << (k ? " | " : "") << c.items[i][k];
            }
        }
        if (!c.enabled) text << " (disabled)";
    }
    out_ << text.str();
}

int HeadlessHost::runDialog(Dialog& dialog) {
    dialogs_.push_back(&dialog);
    dialog.onInit();
    if (!dialog.ended()) printDialog(dialog);
    while (!dialog.ended()) {
        auto line = answer("\n" + dialog.title() + "> ", {Question::Dialog, {}, {}});
        if (!line) {
            // Cancel, the end of the input or a stopped script: the dialog is cancelled.
            dialog.onCancel();
            if (!dialog.ended()) dialog.endDialog(Dialog::kIdCancel);
            break;
        }
        if (trim(*line).empty()) continue;
        auto parsed = parseDialogLine(*line);
        if (!parsed.value) {
            if (!reject(parsed.error)) continue;
            continue;
        }
        Control* c = findControl(dialog, parsed.value->control);
        if (!c) {
            reject("the dialog has no control \"" + parsed.value->control + "\"");
            continue;
        }
        if (!c->enabled || !c->visible) {
            reject("\"" + shownName(*c) + "\" is disabled");
            continue;
        }
        if (parsed.value->press) {
            if (c->kind != ControlKind::Button) {
                reject("\"" + shownName(*c) + "\" is not a button");
                continue;
            }
            int restoredBefore = restored_;
            dialog.onButton(c->id);
            // A button that hid the dialog for picks has shown it again already.
            if (restored_ != restoredBefore) continue;
        } else {
            Control before = *c;
            std::string why = applyValue(*c, parsed.value->value);
            if (!why.empty()) {
                reject(why);
                continue;
            }
            int id = c->id;
            if (!dialog.onChange(id))
                if (Control* again = dialog.control(id)) *again = before;
        }
        if (!dialog.ended()) printDialog(dialog);
    }
    dialogs_.pop_back();
    return dialog.result();
}

void HeadlessHost::hideDialog(Dialog& dialog) {
    out_ << "\n(" << dialog.title() << " hidden)";
}

void HeadlessHost::restoreDialog(Dialog& dialog) {
    ++restored_;
    if (!dialog.ended() && !failed_ && !ended_) printDialog(dialog);
}

}  // namespace wendu::host
