#include "desktop/desktop_host.h"

namespace wendu::desktop {

Object* DesktopHost::openObject(ObjectId id, OpenMode mode) {
    Object* o = HeadlessHost::openObject(id, mode);
    if (o && mode == OpenMode::Write) changed_.insert(id);
    return o;
}

bool DesktopHost::erase(ObjectId id) {
    bool done = HeadlessHost::erase(id);
    if (done) changed_.insert(id);
    return done;
}

std::vector<ObjectId> DesktopHost::eraseAll(const std::vector<ObjectId>& ids) {
    std::vector<ObjectId> erased = HeadlessHost::eraseAll(ids);
    changed_.insert(erased.begin(), erased.end());
    return erased;
}

bool DesktopHost::transformBy(Entity& e, const Matrix& m) {
    bool done = HeadlessHost::transformBy(e, m);
    if (done && e.handle) changed_.insert(e.handle);
    return done;
}

int DesktopHost::runDialog(Dialog& dialog) {
    if (!windowed()) return HeadlessHost::runDialog(dialog);
    inWindow_.insert(&dialog);
    int result = presenter_->runDialog(dialog);
    inWindow_.erase(&dialog);
    return result;
}

void DesktopHost::hideDialog(Dialog& dialog) {
    if (inWindow_.count(&dialog))
        presenter_->hideDialog(dialog);
    else
        HeadlessHost::hideDialog(dialog);
}

void DesktopHost::restoreDialog(Dialog& dialog) {
    if (inWindow_.count(&dialog))
        presenter_->restoreDialog(dialog);
    else
        HeadlessHost::restoreDialog(dialog);
}

int DesktopHost::messageBox(const std::string& text, const std::string& caption, int flags) {
    if (!windowed()) return HeadlessHost::messageBox(text, caption, flags);
    print("\n[" + caption + "] " + text);
    return presenter_->messageBox(text, caption, flags);
}

int DesktopHost::chooseColor(int& colorIndex) {
    if (!windowed()) return HeadlessHost::chooseColor(colorIndex);
    auto chosen = presenter_->chooseColor(colorIndex);
    if (!chosen) return kCancel;
    colorIndex = *chosen;
    return kNormal;
}

std::optional<std::string> DesktopHost::browseForFolder(const std::string& title) {
    if (!windowed()) return HeadlessHost::browseForFolder(title);
    return presenter_->browseForFolder(title);
}

void DesktopHost::menuLoaded(const std::string& group, const std::string& path) {
    if (presenter_) presenter_->menuLoaded(group, path);
}

void DesktopHost::menuUnloaded(const std::string& group) {
    if (presenter_) presenter_->menuUnloaded(group);
}

}  // namespace wendu::desktop
