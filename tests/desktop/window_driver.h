// What the window tests share: running the plug-in in the window with a scenario of answers
// (one step per question or dialog shown), doing what a user does (typing, clicking, dragging,
// clicking in dialogs), and the equivalent `wendu run` script with the comparison of the two
// drawings by an independent reader.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <fstream>
#include <functional>

#include "desktop/main_window.h"

using namespace wendu;
using namespace wendu::desktop;

namespace window_driver {

const QString kSource = WENDU_SOURCE_DIR;
const QString kData = kSource + "/data";

// The answers of a scenario: one step for each question the window asks, in order. A step names
// a piece of the prompt it expects and acts as the user would.
struct Step {
    QString expect;
    std::function<void(MainWindow&)> act;
};

// Runs the plug-in in the window on `drawing` and answers with `steps`; the window closes after
// the last step's question is answered. Returns the prompts that did not match.
inline QStringList drive(MainWindow& w, const std::vector<Step>& steps) {
    QStringList problems;
    std::size_t next = 0;
    auto answer = [&](const QString& prompt) {
        if (next >= steps.size()) {
            // Past the scenario: the window closes (a dialog still open is cancelled).
            if (DialogWindow* d = w.presenter()->shownDialog()) d->reject();
            w.questions().close();
            return;
        }
        const Step& step = steps[next++];
        qDebug() << "asked" << prompt.trimmed();
        if (!prompt.contains(step.expect, Qt::CaseInsensitive))
            problems << QString("step %1: expected \"%2\", asked \"%3\"")
                            .arg(next)
                            .arg(step.expect, prompt.trimmed());
        step.act(w);
    };
    QObject::connect(&w.questions(), &QuestionLoop::asked, &w,
                     [&](const QString& prompt, int) { answer(prompt); });
    // Dialogs count as questions: "[dialog] TITLE".
    QObject::connect(w.presenter(), &WindowPresenter::dialogShown, &w,
                     [&](DialogWindow* d) { answer("[dialog] " + d->windowTitle()); });
    QObject::connect(w.presenter(), &WindowPresenter::hostDialogShown, &w,
                     [&](QDialog* d) { answer("[host dialog] " + d->windowTitle()); });
    // A scenario that waits for a question that never comes fails instead of hanging.
    QTimer::singleShot(90000, &w, [&] {
        problems << "timed out";
        if (DialogWindow* d = w.presenter()->shownDialog()) d->reject();
        w.questions().close();
    });
    w.run();
    if (next < steps.size())
        problems << QString("stopped after %1 of %2 steps").arg(next).arg(steps.size());
    return problems;
}

// Typed on the command line and entered. Text beyond the keyboard's ASCII keys arrives as
// input, as an input method gives it.
inline void type(MainWindow& w, const QString& text) {
    bool keys = true;
    for (QChar ch : text) keys = keys && ch.unicode() < 128 && ch.isPrint();
    if (keys)
        QTest::keyClicks(w.commandLine()->input(), text);
    else
        w.commandLine()->input()->insert(text);
    QTest::keyClick(w.commandLine()->input(), Qt::Key_Return);
}

inline auto typing(const QString& text) {
    return [text](MainWindow& w) { type(w, text); };
}

inline void hover(MainWindow& w, const Vec3& at) {
    QTest::mouseMove(w.canvas(), w.canvas()->toPixel(at));
}

inline void click(MainWindow& w, const Vec3& at) {
    QPoint p = w.canvas()->toPixel(at);
    QTest::mouseMove(w.canvas(), p);
    QTest::mouseClick(w.canvas(), Qt::LeftButton, Qt::NoModifier, p);
}

// A snap typed at the point question, then the click near the point.
inline auto snapClick(const QString& snap, Vec3 at, Vec3 offset = {0.2, 0.15, 0}) {
    return [snap, at, offset](MainWindow& w) {
        type(w, snap);
        click(w, {at.x + offset.x, at.y + offset.y, 0});
    };
}

inline void rightClick(MainWindow& w) {
    QTest::mouseClick(w.canvas(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
}

inline void drag(MainWindow& w, const Vec3& from, const Vec3& to) {
    QPoint a = w.canvas()->toPixel(from), b = w.canvas()->toPixel(to);
    QTest::mousePress(w.canvas(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(w.canvas(), (a + b) / 2);
    QTest::mouseMove(w.canvas(), b);
    QTest::mouseRelease(w.canvas(), Qt::LeftButton, Qt::NoModifier, b);
}

inline auto saveAndClose(const QString& path) {
    return [path](MainWindow& w) {
        QVERIFY(w.saveDrawing(path));
        w.questions().close();
    };
}

// `wendu run SCRIPT` on `drawing` into `out`; the script's text is written to a file first.
inline bool runScript(const QString& dir, const QString& name, const std::string& text,
                      const QString& drawing, const QString& out) {
    QString script = dir + "/" + name + ".txt";
    std::ofstream(script.toStdString()) << text;
    QStringList args{"run",           script, "--out",      out,
                     "--install-dir", kData,  "--registry", dir + "/registry.txt"};
    if (!drawing.isEmpty()) args << "--drawing" << drawing;
    QProcess p;
    p.start(WENDU_BINARY, args);
    p.waitForFinished(120000);
    if (p.exitCode() != 0) qWarning() << p.readAllStandardError() << p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The lines of an example script before the first line that starts with `stop`.
inline std::string examplePart(const QString& example, const std::string& stop) {
    std::ifstream in((kSource + "/examples/" + example).toStdString());
    std::string line, text;
    while (std::getline(in, line) && line.rfind(stop, 0) != 0) text += line + "\n";
    return text;
}

inline QString compare(const QString& a, const QString& b) {
    QProcess p;
    p.start("/usr/bin/python3", {kSource + "/tests/desktop/compare_drawings.py", a, b});
    p.waitForFinished(120000);
    QString out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode() == 0 ? QString() : out;
}

inline host::HostOptions options() {
    host::HostOptions o;
    o.installDir = kData.toStdString();
    return o;  // no registry file: the tests keep it in memory
}

inline double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

inline const LwPolyline* lastPolyline(host::Database& db) {
    auto* space = db.getAs<BlockRecord>(db.modelSpace());
    for (auto it = space->entities.rbegin(); it != space->entities.rend(); ++it)
        if (auto* p = db.getAs<LwPolyline>(*it)) return p;
    return nullptr;
}

// ---- dialogs ----

// The control named as the text driver names it: caption (without "&") or label.
inline const Control* controlNamed(DialogWindow& d, const QString& name) {
    for (const Control& c : d.model().controls()) {
        QString caption = QString::fromStdString(c.caption).remove('&');
        if (caption.compare(name, Qt::CaseInsensitive) == 0 ||
            QString::fromStdString(c.label).compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

inline DialogWindow& shownDialog(MainWindow& w) {
    DialogWindow* d = w.presenter()->shownDialog();
    if (!d) qFatal("no dialog is shown");
    return *d;
}

template <class T>
inline T* controlWidget(MainWindow& w, const QString& name) {
    DialogWindow& d = shownDialog(w);
    const Control* c = controlNamed(d, name);
    if (!c) qFatal("the dialog has no control %s", qPrintable(name));
    T* widget = qobject_cast<T*>(d.widget(c->id));
    if (!widget) qFatal("control %s is not of the kind expected", qPrintable(name));
    return widget;
}

inline void pressButton(MainWindow& w, const QString& caption) {
    QTest::mouseClick(controlWidget<QPushButton>(w, caption), Qt::LeftButton);
}

// Clicks the row (report list), item (picture list) or tree item whose text is `item`;
// `twice`: a double click.
inline void clickItem(MainWindow& w, const QString& list, const QString& item, bool twice = false) {
    DialogWindow& d = shownDialog(w);
    QWidget* widget = d.widget(controlNamed(d, list)->id);
    QRect where;
    QWidget* viewport = nullptr;
    if (auto* pictures = qobject_cast<QListWidget*>(widget)) {
        auto found = pictures->findItems(item, Qt::MatchExactly);
        if (found.isEmpty()) qFatal("no item %s", qPrintable(item));
        pictures->scrollToItem(found[0]);
        where = pictures->visualItemRect(found[0]), viewport = pictures->viewport();
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        auto found = tree->findItems(item, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) qFatal("no item %s", qPrintable(item));
        tree->scrollToItem(found[0]);
        where = tree->visualItemRect(found[0]), viewport = tree->viewport();
    }
    if (!viewport) qFatal("%s is not a list", qPrintable(list));
    if (twice)
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, where.center());
    else
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, where.center());
}

// Chooses an entry of a combo box by its text, as a click on it in the drop-down list does.
inline void chooseEntry(MainWindow& w, const QString& combo, const QString& entry) {
    auto* box = controlWidget<QComboBox>(w, combo);
    int index = box->findText(entry);
    if (index < 0) qFatal("no entry %s", qPrintable(entry));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Types into an edit field, or the edit field of a combo box that takes any text.
inline void typeInto(MainWindow& w, const QString& edit, const QString& text) {
    DialogWindow& d = shownDialog(w);
    QWidget* widget = d.widget(controlNamed(d, edit)->id);
    auto* e = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) e = combo->lineEdit();
    if (!e) qFatal("%s takes no typing", qPrintable(edit));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);  // leaving the field ends the editing
    emit e->editingFinished();
}

}  // namespace window_driver
using namespace window_driver;
