// The host commands that tell about the drawing and the commands: LIST and HELP; and ERASE.
#include <algorithm>

#include "host/session/command_help.h"
#include "host/session/entity_listing.h"
#include "host/session/headless_host.h"

namespace wendu::host {

void HeadlessHost::commandErase() {
    auto chosen = askSelection({});
    if (!chosen || chosen->empty()) return;
    int locked = 0;
    std::vector<ObjectId> unlocked;
    unlocked.reserve(chosen->size());
    // Layer names are interned: the layer is looked up again only when the name changes.
    const Layer* layer = nullptr;
    const std::string* layerName = nullptr;
    for (ObjectId id : *chosen) {
        auto* e = db_.getAs<Entity>(id);
        if (!e) continue;
        if (const std::string* name = &e->layer.str(); name != layerName) {
            layer = db_.record<Layer>(TableId::Layer, *name);
            layerName = name;
        }
        if (layer && layer->locked()) {
            ++locked;
            continue;
        }
        unlocked.push_back(id);
    }
    // All in one go: each list they leave is gone through once, not once for each.
    const std::size_t erased = eraseAll(unlocked).size();
    out_ << "\n" << erased << " erased.";
    if (locked) out_ << " " << locked << " on a locked layer.";
}

void HeadlessHost::commandList() {
    for (;;) {
        PickAnswer pick = pickEntity("\nSelect object: ");
        if (pick.status == kError && !failed_) {
            if (!reject("nothing found there")) return;
            continue;
        }
        if (pick.status != kNormal) return;
        if (auto* e = db_.getAs<Entity>(pick.entity)) out_ << describeEntity(db_, *e);
        return;
    }
}

std::vector<std::string> HeadlessHost::commandNames() const {
    std::vector<std::string> names;
    for (const HostCommandHelp& h : hostCommandHelp()) names.push_back(h.name);
    names.push_back("?");
    for (const Command& c : commands_) {
        names.push_back(c.localName);
        if (c.globalName != c.localName) names.push_back("_" + c.globalName);
    }
    return names;
}

void HeadlessHost::commandHelp() {
    // HELP NAME (the name on the same line) tells about one command; HELP alone lists all and
    // asks nothing, so that a script goes on with its next line.
    std::string name;
    if (!pending_.empty()) {
        name = std::string(trim(pending_.front()));
        pending_.pop_front();
    }
    if (!name.empty()) {
        if (name.front() == '_') name.erase(0, 1);
        for (const HostCommandHelp& h : hostCommandHelp())
            if (sameName(h.name, name)) {
                out_ << "\n" << h.name << ": " << h.summary;
                if (*h.prompts)
                    out_ << "\n  asks: " << h.prompts;
                else
                    out_ << "\n  asks nothing";
                return;
            }
        for (const Command& c : commands_)
            if (sameName(c.globalName, name) || sameName(c.localName, name)) {
                std::string summary = pluginCommandSummary(c.globalName);
                out_ << "\n"
                     << c.localName << ": "
                     << (summary.empty() ? "a command of group " + c.group : summary)
                     << "\n  its questions are asked on the command line as it goes; Escape "
                        "or *cancel* ends it, keeping what it drew (UNDO takes it back)";
                return;
            }
        out_ << "\nUnknown command \"" << name << "\".";
        return;
    }
    std::size_t width = 0;
    for (const HostCommandHelp& h : hostCommandHelp())
        width = std::max(width, std::string(h.name).size());
    for (const Command& c : commands_) width = std::max(width, c.localName.size());
    auto row = [&](const std::string& n, const std::string& text) {
        out_ << "\n  " << n << std::string(width + 2 - std::min(width + 1, n.size()), ' ') << text;
    };
    out_ << "\nCommands of this host:";
    for (const HostCommandHelp& h : hostCommandHelp()) row(h.name, h.summary);
    std::string group;
    for (const Command& c : commands_) {
        if (c.group != group) {
            group = c.group;
            out_ << "\nCommands of group " << group << ":";
        }
        std::string summary = pluginCommandSummary(c.globalName);
        row(c.localName, summary.empty() ? "runs its macro" : summary);
    }
    out_ << "\nHELP NAME tells what one command asks. Escape or *cancel* cancels a question; "
            "Tab completes command names at a terminal.";
}

}  // namespace wendu::host
