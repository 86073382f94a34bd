// The desktop host: the headless host's database, plug-in loading, curve queries and input
// language, with the questions answered in the window (its line source), the dialogs, message
// boxes, colours, folders and menus shown by the window (its presenter), and a record of what
// the plug-in changed, so the canvas redraws only that and the window knows the drawing changed.
#pragma once

#include <optional>
#include <set>
#include <utility>

#include "host/session/headless_host.h"

namespace wendu::desktop {

// What the window shows for the plug-in beyond the command line.
class Presenter {
  public:
    virtual ~Presenter() = default;
    virtual int runDialog(Dialog& dialog) = 0;
    virtual void hideDialog(Dialog& dialog) = 0;
    virtual void restoreDialog(Dialog& dialog) = 0;
    virtual int messageBox(const std::string& text, const std::string& caption, int flags) = 0;
    // The chosen palette colour, none when cancelled.
    virtual std::optional<int> chooseColor(int current) = 0;
    virtual std::optional<std::string> browseForFolder(const std::string& title) = 0;
    virtual void menuLoaded(const std::string& group, const std::string& path) = 0;
    virtual void menuUnloaded(const std::string& group) = 0;
};

class DesktopHost : public host::HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;

    // Without a presenter (or with its dialogs off) dialogs are driven as text in the command
    // line, as `wendu shell` drives them.
    void setPresenter(Presenter* presenter) { presenter_ = presenter; }
    void setWindowDialogs(bool on) { windowDialogs_ = on; }
    bool windowDialogs() const { return windowDialogs_; }

    // Objects opened for writing or erased since the last call.
    std::set<Handle> takeChanged() { return std::exchange(changed_, {}); }

    Object* openObject(ObjectId id, OpenMode mode) override;
    bool erase(ObjectId id) override;
    std::vector<ObjectId> eraseAll(const std::vector<ObjectId>& ids) override;
    bool transformBy(Entity& e, const Matrix& m) override;

    int runDialog(Dialog& dialog) override;
    void hideDialog(Dialog& dialog) override;
    void restoreDialog(Dialog& dialog) override;
    int messageBox(const std::string& text, const std::string& caption, int flags) override;
    int chooseColor(int& colorIndex) override;
    std::optional<std::string> browseForFolder(const std::string& title) override;

  protected:
    void menuLoaded(const std::string& group, const std::string& path) override;
    void menuUnloaded(const std::string& group) override;

  private:
    bool windowed() const { return presenter_ && windowDialogs_; }
    Presenter* presenter_ = nullptr;
    bool windowDialogs_ = true;
    std::set<Dialog*> inWindow_;  // dialogs the window shows (the others are text)
    std::set<Handle> changed_;
};

}  // namespace wendu::desktop
