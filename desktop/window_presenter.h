// What the window shows for the plug-in beyond the command line: its dialogs as real windows
// (with the pictures of their items), message boxes with the plug-in's flags, the colour
// dialog of the 255 palette colours, the folder browser, and the menus of menu files.
#pragma once

#include <QObject>
#include <QPixmap>
#include <functional>
#include <map>

#include "desktop/desktop_host.h"
#include "desktop/dialog_window.h"

class QMainWindow;

namespace wendu::desktop {

class WindowPresenter : public QObject, public Presenter {
    Q_OBJECT
  public:
    WindowPresenter(QMainWindow& window, host::HeadlessHost& host);

    int runDialog(Dialog& dialog) override;
    void hideDialog(Dialog& dialog) override;
    void restoreDialog(Dialog& dialog) override;
    int messageBox(const std::string& text, const std::string& caption, int flags) override;
    std::optional<int> chooseColor(int current) override;
    std::optional<std::string> browseForFolder(const std::string& title) override;
    void menuLoaded(const std::string& group, const std::string& path) override;
    void menuUnloaded(const std::string& group) override;

    // The 64 x 64 picture of an item's icon: a folder, or a drawing's preview.
    QPixmap picture(const std::string& icon);
    // Called when a dialog shows or shows again, and when the last one closes: the window
    // brings its picture up to date and keeps it so without the background thread.
    std::function<void(bool open)> onDialogs;
    DialogWindow* shownDialog() const { return open_.empty() ? nullptr : open_.rbegin()->second; }

  signals:
    // A dialog window shows, or shows again after picks (tests drive it from here).
    void dialogShown(DialogWindow* window);
    // A message box or the colour dialog is about to wait for its answer.
    void hostDialogShown(QDialog* dialog);
    // The menus of a group were added to or removed from the menu bar.
    void menusChanged();
    // An item of a loaded menu was chosen: its lines, to be typed.
    void menuCommand(const QStringList& lines);

  private:
    QMainWindow& window_;
    host::HeadlessHost& host_;
    std::map<Dialog*, DialogWindow*> open_;
    std::map<std::string, QPixmap> pictures_;
    std::map<std::string, std::vector<QAction*>> menus_;  // by group: the menu bar's entries
};

}  // namespace wendu::desktop
