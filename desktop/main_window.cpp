#include "desktop/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <charconv>

#include "core/entry_point.h"
#include "desktop/toolbar_icons.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/input_language.h"

namespace wendu::desktop {

namespace {

constexpr int kMaxRecent = 8;

// The shortest text that reads back as the same number: a click answers exactly where it is.
std::string exact(double v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Snap overrides typed at a point question, as CAD command lines take them.
struct SnapWord {
    const char* word;
    SnapMode mode;
};
constexpr SnapWord kSnapWords[] = {
    {"END", kSnapEnd},          {"MID", kSnapMiddle},        {"CEN", kSnapCentre},
    {"INT", kSnapIntersection}, {"PER", kSnapPerpendicular}, {"NEA", kSnapNearest},
    {"QUA", kSnapQuadrant},     {"INS", kSnapInsertion},
};

}  // namespace

// ---- the history stream --------------------------------------------------------------------

int HistoryBuffer::overflow(int c) {
    if (c != EOF) sink_(std::string(1, static_cast<char>(c)));
    return c;
}

std::streamsize HistoryBuffer::xsputn(const char* s, std::streamsize n) {
    sink_(std::string(s, static_cast<std::size_t>(n)));
    return n;
}

// ---- the window ----------------------------------------------------------------------------

MainWindow::MainWindow(host::Database& db, host::HostOptions options, QWidget* parent)
    : QMainWindow(parent),
      db_(db),
      historyBuffer_([this](const std::string& text) {
          if (commandLine_) commandLine_->append(QString::fromStdString(text));
      }),
      out_(&historyBuffer_) {
    host_ = std::make_unique<DesktopHost>(db_, questions_, out_, std::move(options));
    canvas_ = new Canvas(db_, *host_, this);
    setCentralWidget(canvas_);
    commandLine_ = new CommandLine(this);
    auto* dock = new QDockWidget(tr("Command line"), this);
    dock->setObjectName("commandLine");
    dock->setWidget(commandLine_);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    commandLine_->setMinimumHeight(100);
    resizeDocks({dock}, {150}, Qt::Vertical);

    questions_.onQuestion = [this](const std::string& p, const host::Question& q) {
        questionStarting(p, q);
    };
    questions_.onAnswer = [this] { canvas_->stopRender(); };

    connect(commandLine_, &CommandLine::lineEntered, this, &MainWindow::typed);
    connect(commandLine_, &CommandLine::keywordClicked, this,
            [this](const QString& k) { answered(k.toStdString()); });
    connect(commandLine_, &CommandLine::escapePressed, this,
            [this] { questions_.deliver("*Cancel*"); });
    connect(commandLine_->input(), &CommandInput::spaceHeld, canvas_, &Canvas::setSpaceHeld);
    connect(canvas_, &Canvas::pointClicked, this, &MainWindow::clicked);
    connect(canvas_, &Canvas::windowDragged, this,
            [this](const Vec3& a, const Vec3& b, bool crossing) {
                answered(std::string(crossing ? "crossing " : "window ") +
                         pointText(a).toStdString() + " " + pointText(b).toStdString());
            });
    connect(canvas_, &Canvas::enterClicked, this, [this] { typed(QString()); });
    connect(canvas_, &Canvas::snapMenuRequested, this, &MainWindow::showSnapMenu);
    connect(canvas_, &Canvas::viewChanged, this,
            [this] { host_->setPickbox(canvas_->pickRadius()); });
    presenter_ = new WindowPresenter(*this, *host_);
    host_->setPresenter(presenter_);
    connect(presenter_, &WindowPresenter::menuCommand, this, &MainWindow::typeLines);
    presenter_->onDialogs = [this](bool open) {
        canvas_->setSynchronous(open);
        if (open) canvas_->syncDrawing(host_->takeChanged());
        updateTitle();
    };
    questions_.onTyped = [this](const std::string& line) {
        commandLine_->append(QString::fromStdString(line));
    };
    buildMenus();
    buildToolBar();
    buildStatusBar();
    connect(canvas_, &Canvas::cursorMoved, this, [this](const Vec3& w) {
        Vec3 u = host_->wcsToUcs(w);
        coordinates_->setText(QString("%1, %2").arg(u.x, 0, 'f', 4).arg(u.y, 0, 'f', 4));
    });
    updateTitle();
    resize(1200, 800);
    commandLine_->input()->setFocus();
}

MainWindow::~MainWindow() {
    canvas_->stopRender();
}

void MainWindow::run() {
    setHost(host_.get());
    static int application = 0;
    zcrxEntryPoint(1, &application);
    canvas_->syncDrawing(host_->takeChanged());
    host_->runCommands();
    canvas_->stopRender();
    zcrxEntryPoint(2, &application);
    setHost(nullptr);
}

// ---- menus and status bar ------------------------------------------------------------------

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New"), QKeySequence::New, this, [this] {
        if (confirmDiscard()) questions_.post([this] { newDrawing(); });
    });
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
        if (!confirmDiscard()) return;
        QString path = QFileDialog::getOpenFileName(
            this, tr("Open drawing"), QFileInfo(path_).path(), tr("Drawings (*.dxf *.DXF)"));
        if (!path.isEmpty()) questions_.post([this, path] { openDrawing(path); });
    });
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
        if (path_.isEmpty()) {
            QString path = QFileDialog::getSaveFileName(this, tr("Save drawing"), QString(),
                                                        tr("Drawings (*.dxf)"));
            if (!path.isEmpty()) saveDrawing(path);
        } else {
            saveDrawing(path_);
        }
    });
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
        QString path = QFileDialog::getSaveFileName(this, tr("Save drawing as"), path_,
                                                    tr("Drawings (*.dxf)"));
        if (!path.isEmpty()) saveDrawing(path);
    });
    recentMenu_ = file->addMenu(tr("Recent files"));
    fillRecent();
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    undoAction_ = edit->addAction(tr("&Undo"), QKeySequence::Undo, this, &MainWindow::undo);
    redoAction_ = edit->addAction(tr("&Redo"), QKeySequence::Redo, this, &MainWindow::redo);
    edit->addAction(tr("&Erase"), QKeySequence::Delete, this, [this] {
        rebuild_ = true;
        typeLines({"_ERASE"});
    });

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("Zoom &extents"), QKeySequence(Qt::CTRL | Qt::Key_E), canvas_,
                    &Canvas::zoomExtents);
    view->addAction(tr("Zoom &window"), QKeySequence(Qt::CTRL | Qt::Key_W), canvas_,
                    &Canvas::startZoomWindow);
    QAction* pan = view->addAction(tr("&Pan"));
    pan->setCheckable(true);
    connect(pan, &QAction::toggled, canvas_, &Canvas::setPanMode);
    view->addAction(tr("&Regen"), this, [this] { canvas_->drawingReplaced(false); });
    QAction* dark = view->addAction(tr("&Dark background"));
    dark->setCheckable(true);
    connect(dark, &QAction::toggled, canvas_, &Canvas::setDark);
    view->addSeparator();
    snapAction_ = view->addAction(tr("Running object &snaps"));
    snapAction_->setShortcut(Qt::Key_F3);
    snapAction_->setCheckable(true);
    snapAction_->setChecked(canvas_->runningSnaps());
    connect(snapAction_, &QAction::toggled, canvas_, &Canvas::setRunningSnaps);
    orthoAction_ = view->addAction(tr("&Ortho"));
    orthoAction_->setShortcut(Qt::Key_F8);
    orthoAction_->setCheckable(true);
    connect(orthoAction_, &QAction::toggled, canvas_, &Canvas::setOrtho);
    QMenu* modes = view->addMenu(tr("Snap &modes"));
    for (int bit = 1; bit <= kSnapInsertion; bit <<= 1) {
        QAction* a = modes->addAction(snapName(static_cast<SnapMode>(bit)));
        a->setCheckable(true);
        a->setChecked(canvas_->snapModes() & bit);
        connect(a, &QAction::toggled, this, [this, bit](bool on) {
            canvas_->setSnapModes(on ? canvas_->snapModes() | bit : canvas_->snapModes() & ~bit);
        });
    }
}

void MainWindow::buildToolBar() {
    QToolBar* bar = addToolBar(tr("Wendu"));
    bar->setObjectName("commands");
    bar->setIconSize(QSize(24, 24));
    for (const ToolbarCommand& c : toolbarCommands()) {
        QAction* a = bar->addAction(c.icon, c.tip);
        a->setObjectName(c.command);
        a->setToolTip(c.tip + " (" + c.command + ")");
        connect(a, &QAction::triggered, this,
                [this, command = c.command] { typeLines({command}); });
    }
}

void MainWindow::typeLines(const QStringList& lines) {
    std::vector<std::string> typed;
    for (const QString& l : lines) typed.push_back(l.toStdString());
    if (!typed.empty()) lastCommand_ = typed.front();
    questions_.type(typed);
}

void MainWindow::buildStatusBar() {
    coordinates_ = new QLabel("0.0000, 0.0000", this);
    coordinates_->setMinimumWidth(220);
    statusBar()->addWidget(coordinates_);
    snapButton_ = new QToolButton(this);
    snapButton_->setDefaultAction(snapAction_);
    snapButton_->setText("SNAP");
    orthoButton_ = new QToolButton(this);
    orthoButton_->setDefaultAction(orthoAction_);
    orthoButton_->setText("ORTHO");
    statusBar()->addPermanentWidget(snapButton_);
    statusBar()->addPermanentWidget(orthoButton_);
}

void MainWindow::showSnapMenu(const QPoint& global) {
    QMenu menu(this);
    for (int bit = 1; bit <= kSnapInsertion; bit <<= 1)
        menu.addAction(snapName(static_cast<SnapMode>(bit)))->setData(bit);
    if (QAction* chosen = menu.exec(global)) canvas_->setOneOffSnap(chosen->data().toInt());
}

// ---- questions and answers -----------------------------------------------------------------

void MainWindow::questionStarting(const std::string& prompt, const host::Question& question) {
    if (std::exchange(rebuild_, false)) {
        // Undone, redone or changed by a host command: objects were put back in place.
        host_->takeChanged();
        canvas_->drawingReplaced(false);
    } else {
        canvas_->syncDrawing(host_->takeChanged());
    }
    updateTitle();
    undoAction_->setEnabled(host_->journal().canUndo());
    redoAction_->setEnabled(host_->journal().canRedo());
    host_->setPickbox(canvas_->pickRadius());
    canvas_->setQuestion(question.kind, question.base);
    commandLine_->append(QString::fromStdString(prompt));
    QStringList keywords;
    for (const std::string& k : question.keywords) keywords << QString::fromStdString(k);
    commandLine_->setPrompt(QString::fromStdString(prompt), keywords);
}

void MainWindow::answered(const std::string& line) {
    commandLine_->append(QString::fromStdString(line));
    questions_.deliver(line);
}

QString MainWindow::pointText(const Vec3& world) {
    Vec3 u = host_->wcsToUcs(world);
    return QString::fromStdString(exact(u.x) + "," + exact(u.y));
}

void MainWindow::clicked(const Vec3& world) {
    answered(pointText(world).toStdString());
}

void MainWindow::typed(const QString& text) {
    std::string line = text.toStdString();
    std::string word(host::trim(line));
    host::Question::Kind kind = questions_.question().kind;
    if (kind == host::Question::Command) {
        // Enter at the command prompt repeats the last command.
        if (word.empty()) {
            if (lastCommand_.empty()) return;
            word = line = lastCommand_;
        }
        lastCommand_ = word;
        // The host's own commands (UNDO, OPEN, -LAYER, ...) change objects and tables without
        // opening them: the canvas starts anew after them.
        bool plugin = false;
        std::string bare = !word.empty() && word[0] == '_' ? word.substr(1) : word;
        for (const auto& c : host_->commands())
            if (host::sameName(c.localName, bare) || host::sameName(c.globalName, bare))
                plugin = true;
        if (!plugin) rebuild_ = true;
    }
    if ((kind == host::Question::Point || kind == host::Question::Distance) && word.size() >= 3)
        for (const SnapWord& s : kSnapWords)
            if (host::sameName(std::string_view(word).substr(0, 3), s.word)) {
                canvas_->setOneOffSnap(s.mode);
                commandLine_->append(QString::fromStdString(word + " (" + snapName(s.mode) + ")"));
                return;
            }
    answered(line);
}

// ---- drawings ------------------------------------------------------------------------------

void MainWindow::drawingReplaced(const std::string& path, std::size_t dropped) {
    host_->drawingReplaced(path, dropped);
    host_->takeChanged();
    canvas_->drawingReplaced(true);
    updateTitle();
}

bool MainWindow::openDrawing(const QString& path) {
    host::Database read;
    host::ReadResult r = host::readDxfFile(path.toStdString(), read);
    if (!r.ok) {
        out_ << "\n" << path.toStdString() << ": " << r.error;
        statusBar()->showMessage(QString::fromStdString(r.error), 8000);
        return false;
    }
    canvas_->stopRender();
    db_ = std::move(read);
    for (const std::string& repair : r.repairs) out_ << "\nrepaired: " << repair;
    path_ = path;
    drawingReplaced(path.toStdString(), r.dropped);
    addRecent(path);
    return true;
}

void MainWindow::newDrawing() {
    canvas_->stopRender();
    db_ = host::Database::makeNew();
    path_.clear();
    drawingReplaced({});
}

bool MainWindow::saveDrawing(const QString& path) {
    // Replacing the damaged file the drawing came from loses what its repairs left out.
    const bool replaceDamaged = host_->isDamagedSource(path.toStdString());
    if (replaceDamaged &&
        QMessageBox::warning(this, tr("Wendu"),
                             tr("%1 was damaged: records were left out when it was read. "
                                "Replace it with what was read?")
                                 .arg(QFileInfo(path).fileName()),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (!host_->saveTo(path.toStdString(), replaceDamaged)) {
        statusBar()->showMessage(tr("The drawing was not saved"), 8000);
        return false;
    }
    path_ = path;
    updateTitle();
    addRecent(path);
    return true;
}

void MainWindow::undo() {
    rebuild_ = true;
    typeLines({"_U"});
}

void MainWindow::redo() {
    rebuild_ = true;
    typeLines({"_REDO"});
}

void MainWindow::updateTitle() {
    QString name = path_.isEmpty() ? QStringLiteral("Drawing1.dxf") : QFileInfo(path_).fileName();
    setWindowTitle(name + "[*] - Wendu");
    setWindowModified(host_->modified());
}

bool MainWindow::confirmDiscard() {
    if (!host_->modified()) return true;
    auto answer = QMessageBox::question(
        this, tr("Wendu"),
        tr("Save changes to %1?")
            .arg(path_.isEmpty() ? "Drawing1.dxf" : QFileInfo(path_).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) return true;
    QString path = path_;
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(this, tr("Save drawing"), QString(),
                                            tr("Drawings (*.dxf)"));
    return !path.isEmpty() && saveDrawing(path);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!questions_.closed() && !confirmDiscard()) {
        event->ignore();
        return;
    }
    questions_.close();
    event->accept();
}

void MainWindow::addRecent(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value("recent").toStringList();
    QString full = QFileInfo(path).absoluteFilePath();
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > kMaxRecent) recent.removeLast();
    settings.setValue("recent", recent);
    fillRecent();
}

void MainWindow::fillRecent() {
    recentMenu_->clear();
    QSettings settings;
    for (const QString& path : settings.value("recent").toStringList())
        recentMenu_->addAction(path, this, [this, path] {
            if (confirmDiscard()) questions_.post([this, path] { openDrawing(path); });
        });
    recentMenu_->setEnabled(!recentMenu_->isEmpty());
}

}  // namespace wendu::desktop
