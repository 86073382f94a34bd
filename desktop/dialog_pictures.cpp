// `wendu-dialog-pictures DRAWING OUT_DIR [--window x1,y1,x2,y2]`: the picture of every dialog
// of the product as the window shows it, and of the window with the signs dialog open over the
// drawing. Run under an X server (make dialog-pictures starts a virtual one): each dialog
// command is typed, its window taken from the screen into OUT_DIR/COMMAND.png and cancelled;
// a command that asks a question before its dialog has no picture here (Spadek asks for the
// slope's points first).
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "desktop/main_window.h"
#include "host/session/registry_file.h"
#include "host/session/shipped_data.h"

namespace {

// The commands that open a dialog, in the order of the menu.
const char* const kDialogCommands[] = {
    "OWendu", "Ustawienia", "W_Linie", "W_Strzalki", "W_Wyspy", "Znaki",  "W_Swiatla", "E4",
    "E5",     "E17a",       "E18a",    "E21",        "Koty",    "Skarpa", "W_InfoTab", "P10"};

QPixmap screenPart(const QRect& r) {
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--window")) {
        std::fprintf(stderr,
                     "usage: wendu-dialog-pictures DRAWING OUT_DIR [--window x1,y1,x2,y2]\n");
        return 2;
    }
    QString out = args[2];
    QDir().mkpath(out);
    wendu::host::HostOptions options;
    options.shippedDataDir = wendu::host::shippedDataDir(WENDU_SHIPPED_DATA);
    wendu::host::Database db = wendu::host::Database::makeNew();
    wendu::desktop::MainWindow w(db, options);
    if (!w.openDrawing(args[1])) return 2;
    w.resize(1200, 800);
    w.move(0, 0);
    w.show();
    if (args.size() == 5) {
        QStringList n = args[4].split(',');
        wendu::host::Box box;
        box.add({n.value(0).toDouble(), n.value(1).toDouble(), 0});
        box.add({n.value(2).toDouble(), n.value(3).toDouble(), 0});
        QApplication::processEvents();
        w.canvas()->zoomTo(box);
    }
    std::size_t next = 0;
    int failures = 0;
    QObject::connect(&w.questions(), &wendu::desktop::QuestionLoop::asked, &w,
                     [&](const QString& prompt, int kind) {
                         if (kind != wendu::host::Question::Command) {
                             std::printf("%s: cancelled \"%s\"\n", kDialogCommands[next - 1],
                                         qPrintable(prompt.trimmed()));
                             ++failures;
                             w.questions().deliver("*Cancel*");
                             return;
                         }
                         if (next >= std::size(kDialogCommands)) {
                             w.questions().close();
                             return;
                         }
                         w.typeLines({kDialogCommands[next++]});
                     });
    QObject::connect(w.presenter(), &wendu::desktop::WindowPresenter::dialogShown, &w,
                     [&](wendu::desktop::DialogWindow* d) {
                         QString name = kDialogCommands[next - 1];
                         // Painted first, then taken from the screen.
                         QTimer::singleShot(600, d, [&, d, name] {
                             QRect frame = d->frameGeometry();
                             screenPart(frame).save(out + "/" + name + ".png");
                             std::printf("%s: %s.png (%dx%d)\n", qPrintable(d->windowTitle()),
                                         qPrintable(name), frame.width(), frame.height());
                             if (name == "Znaki") {
                                 QRect all = w.frameGeometry().united(frame);
                                 screenPart(all).save(out + "/window-with-signs.png");
                             }
                             d->reject();
                         });
                     });
    w.run();
    return failures ? 1 : 0;
}
