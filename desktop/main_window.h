// The desktop window: the canvas, the command line docked below it, the status bar with the
// cursor's coordinates and the toggles, and the File, Edit and View menus. It owns the desktop
// host over the drawing it is given, and answers the host's questions through its question loop.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QToolButton>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "desktop/canvas.h"
#include "desktop/command_line.h"
#include "desktop/desktop_host.h"
#include "desktop/question_loop.h"
#include "desktop/window_presenter.h"

class QMenu;

namespace wendu::desktop {

// What the host prints, into the command line's history.
class HistoryBuffer : public std::streambuf {
  public:
    explicit HistoryBuffer(std::function<void(const std::string&)> sink) : sink_(std::move(sink)) {}

  protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    std::function<void(const std::string&)> sink_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(host::Database& db, host::HostOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the plug-in's commands until the window closes: the entry point is called, the
    // command prompt asked again and again, and the plug-in unloaded at the end.
    void run();

    DesktopHost& host() { return *host_; }
    host::Database& database() { return db_; }
    Canvas* canvas() const { return canvas_; }
    CommandLine* commandLine() const { return commandLine_; }
    QuestionLoop& questions() { return questions_; }
    WindowPresenter* presenter() const { return presenter_; }
    // Types lines at the command prompt as the user would (menu items, toolbar buttons).
    void typeLines(const QStringList& lines);
    const QString& path() const { return path_; }

    // File operations (the menu items ask for the name, then call these).
    bool openDrawing(const QString& path);
    bool saveDrawing(const QString& path);
    void newDrawing();
    // Edit operations, steps of the host's undo journal; at the command prompt (a command in
    // progress is cancelled first).
    void undo();
    void redo();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildStatusBar();
    void buildToolBar();
    void questionStarting(const std::string& prompt, const host::Question& question);
    void answered(const std::string& line);
    void typed(const QString& line);
    void clicked(const Vec3& world);
    QString pointText(const Vec3& world);
    // The database's contents were replaced (opened, new): the host and the canvas start anew.
    void drawingReplaced(const std::string& path, std::size_t dropped = 0);
    void updateTitle();
    bool confirmDiscard();
    void addRecent(const QString& path);
    void fillRecent();
    void showSnapMenu(const QPoint& global);

    host::Database& db_;
    QuestionLoop questions_;
    HistoryBuffer historyBuffer_;
    std::ostream out_;
    std::unique_ptr<DesktopHost> host_;
    Canvas* canvas_ = nullptr;
    WindowPresenter* presenter_ = nullptr;
    CommandLine* commandLine_ = nullptr;
    QLabel* coordinates_ = nullptr;
    QToolButton* snapButton_ = nullptr;
    QToolButton* orthoButton_ = nullptr;
    QAction* snapAction_ = nullptr;
    QAction* orthoAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QString path_;
    std::string lastCommand_;
    bool rebuild_ = false;  // a host command changed the drawing behind the canvas's back
};

}  // namespace wendu::desktop
