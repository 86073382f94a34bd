// The desktop window driven as a user drives it, under QT_QPA_PLATFORM=offscreen: commands typed
// on the command line, points clicked on the canvas with object snaps, entities picked, windows
// dragged, the drawing saved. Each scenario's drawing must equal what the same answers give as a
// `wendu run` script (read with ezdxf), and lie where the clicks put it.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>

#include "host/dxf/dxf_reader.h"
#include "tests/desktop/window_driver.h"

using namespace wendu;
using namespace wendu::desktop;

namespace {

constexpr const char* kRoadEdges =
    "LINE\n0,0\n140,0\n\nLINE\n50,0\n70,34.641\n\nLINE\n58,0\n78,34.641\n\n";

// The drawing opened in the window, shown and active, as a user has it before the first click.
bool openActive(MainWindow& w, const QString& path) {
    if (!w.openDrawing(path)) return false;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(dir_.isValid()); }

    // W_Koszowa: the radius typed, the first edge clicked with the nearest-point snap, the
    // corner and the second edge with the endpoint snap.
    void basketCurveFromClicks() {
        QString setup = dir_.path() + "/edges.dxf", reference = dir_.path() + "/reference.dxf",
                clicked = dir_.path() + "/clicked.dxf";
        QVERIFY(runScript(dir_.path(), "edges", kRoadEdges, {}, setup));
        QVERIFY(runScript(dir_.path(), "curve", "W_Koszowa\n8\n20,0\n50,0\n70,34.641\n", setup,
                          reference));
        host::Database db;
        MainWindow w(db, options());
        QVERIFY(openActive(w, setup));
        QStringList problems = drive(w, {{"Command", typing("W_Koszowa")},
                                         {"", typing("8")},
                                         {"", snapClick("nea", {20, 0, 0}, {0.3, 0.4, 0})},
                                         {"intersection", snapClick("end", {50, 0, 0})},
                                         {"", snapClick("end", {70, 34.641, 0}, {-0.3, 0.2, 0})},
                                         {"Command", saveAndClose(clicked)}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QString diff = compare(reference, clicked);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The curve runs from the first edge to the second, where the clicks put it.
        host::Database saved;
        QVERIFY(host::readDxfFile(clicked.toStdString(), saved).ok);
        const LwPolyline* curve = lastPolyline(saved);
        QVERIFY(curve && curve->vertices.size() >= 2);
        const LwVertex &a = curve->vertices.front(), &b = curve->vertices.back();
        QVERIFY(std::fabs(a.y) < 1e-9 && a.x < 50);
        QVERIFY(distanceToSegment(b.x, b.y, 50, 0, 70, 34.641) < 1e-6);
    }

    // Ctrl+Z after a command gives back the drawing as it was; Redo brings the command back.
    void undoGivesBackTheDrawing() {
        QString setup = dir_.path() + "/edges.dxf", undone = dir_.path() + "/undone.dxf",
                redone = dir_.path() + "/redone.dxf";
        QVERIFY(runScript(dir_.path(), "edges", kRoadEdges, {}, setup));
        host::Database db;
        MainWindow w(db, options());
        QVERIFY(openActive(w, setup));
        std::size_t before = 0, after = 0;
        auto count = [&db] { return db.getAs<BlockRecord>(db.modelSpace())->entities.size(); };
        QStringList problems =
            drive(w, {{"Command", [&](MainWindow& m) { before = count(), type(m, "W_Koszowa"); }},
                      {"", typing("8")},
                      {"", typing("20,0")},
                      {"intersection", typing("50,0")},
                      {"", typing("70,34.641")},
                      {"Command",
                       [&](MainWindow& m) {
                           after = count();
                           QTest::keyClick(m.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
                       }},
                      {"Command",
                       [&](MainWindow& m) {
                           QVERIFY(m.saveDrawing(undone));
                           QTest::keyClick(m.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
                       }},
                      {"Command", saveAndClose(redone)}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QCOMPARE(after, before + 1);
        QString diff = compare(setup, undone);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        host::Database back;
        QVERIFY(host::readDxfFile(redone.toStdString(), back).ok);
        QCOMPARE(back.getAs<BlockRecord>(back.modelSpace())->entities.size(), after);
    }

    // Del on the empty command line erases: a window dragged around the side street's first
    // edge takes only that line; Ctrl+Z brings it back.
    void eraseByKeyAndUndo() {
        QString setup = dir_.path() + "/edges.dxf";
        QVERIFY(runScript(dir_.path(), "edges", kRoadEdges, {}, setup));
        host::Database db;
        MainWindow w(db, options());
        QVERIFY(openActive(w, setup));
        auto lines = [&db] {
            std::vector<std::pair<double, double>> starts;
            for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
                if (auto* l = db.getAs<Line>(h)) starts.emplace_back(l->start.x, l->start.y);
            return starts;
        };
        std::vector<std::pair<double, double>> afterErase, afterUndo;
        QStringList problems = drive(
            w,
            {{"Command", [](MainWindow& m) { QTest::keyClick(m.windowHandle(), Qt::Key_Delete); }},
             {"Select objects",
              [](MainWindow& m) {
                  drag(m, {45, -2, 0}, {72, 36, 0});
              }},  // left to right
             {"Select objects", [](MainWindow& m) { rightClick(m); }},
             {"Command",
              [&](MainWindow& m) {
                  afterErase = lines();
                  QTest::keyClick(m.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
              }},
             {"Command", [&](MainWindow& m) {
                  afterUndo = lines();
                  m.questions().close();
              }}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        using Starts = std::vector<std::pair<double, double>>;
        QCOMPARE(afterErase, (Starts{{0, 0}, {58, 0}}));
        QCOMPARE(afterUndo, (Starts{{0, 0}, {50, 0}, {58, 0}}));
    }

    // W_Kilometraz: the axis picked on the canvas (it is highlighted under the cursor first),
    // the posts selected, the start typed and the direction clicked among the keywords.
    void chainageFromAPick() {
        QString setup = dir_.path() + "/posts.dxf", reference = dir_.path() + "/reference.dxf",
                clicked = dir_.path() + "/clicked.dxf";
        QVERIFY(runScript(dir_.path(), "posts", examplePart("chainage.txt", "W_Kilometraz"), {},
                          setup));
        QVERIFY(runScript(dir_.path(), "chainage", "W_Kilometraz\n100,0\nall\n\n2150\nYes\n", setup,
                          reference));
        host::Database db;
        MainWindow w(db, options());
        QVERIFY(openActive(w, setup));
        Handle axis = db.getAs<BlockRecord>(db.modelSpace())->entities.front();
        Handle hovered = 0;
        QString keywords;
        QStringList problems =
            drive(w, {{"Command", typing("W_Kilometraz")},
                      {"",
                       [&](MainWindow& m) {
                           hover(m, {100, 0.1, 0});
                           hovered = m.canvas()->hovered();
                           click(m, {100, 0.1, 0});
                       }},
                      {"Select objects", typing("all")},
                      {"Select objects", [](MainWindow& m) { rightClick(m); }},
                      {"", typing("2150")},
                      {"",
                       [&](MainWindow& m) {
                           keywords = m.commandLine()->keywordBar()->text();
                           emit m.commandLine()->keywordBar()->linkActivated("Yes");
                       }},
                      {"Command", saveAndClose(clicked)}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QCOMPARE(hovered, axis);
        QVERIFY2(keywords.contains(">Yes<"), qPrintable(keywords));
        QString diff = compare(reference, clicked);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // W_Likwidacja: each object taken by a crossing window dragged from right to left.
    void removalByCrossingWindows() {
        QString setup = dir_.path() + "/objects.dxf", reference = dir_.path() + "/reference.dxf",
                clicked = dir_.path() + "/clicked.dxf";
        QVERIFY(runScript(dir_.path(), "objects", examplePart("removal.txt", "W_Likwidacja"), {},
                          setup));
        const std::vector<std::pair<Vec3, Vec3>> windows = {
            {{19, -2.5, 0}, {28, -1, 0}},         {{49, -2.5, 0}, {56, -1, 0}},
            {{27.5, -8.5, 0}, {28.5, -7.5, 0}},   {{79, -7, 0}, {81, -5, 0}},
            {{89.5, -12.5, 0}, {90.5, -11.5, 0}},
        };
        std::string script = "W_Likwidacja\n";
        for (const auto& [a, b] : windows)
            script += "crossing " + std::to_string(a.x) + "," + std::to_string(a.y) + " " +
                      std::to_string(b.x) + "," + std::to_string(b.y) + "\n";
        QVERIFY(runScript(dir_.path(), "removal", script + "\n\n", setup, reference));
        host::Database db;
        MainWindow w(db, options());
        QVERIFY(openActive(w, setup));
        // Near enough to see the small windows.
        ViewTransform view = w.canvas()->view();
        view.cx = 55, view.cy = -6, view.scale = w.canvas()->width() / 90.0;
        w.canvas()->setView(view);
        std::vector<Step> steps = {{"Command", typing("W_Likwidacja")}};
        for (const auto& [a, b] : windows)
            steps.push_back({"Select objects", [a = a, b = b](MainWindow& m) {
                                 drag(m, {b.x, b.y, 0}, {a.x, a.y, 0});  // right to left
                             }});
        steps.push_back({"Select objects", [](MainWindow& m) { rightClick(m); }});
        steps.push_back({"Command", saveAndClose(clicked)});
        QStringList problems = drive(w, steps);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QString diff = compare(reference, clicked);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A drawing whose read left a record out: saving it over its own file asks, and No (the
    // default) leaves the file as it was; Yes replaces it.
    void damagedDrawingIsReplacedOnlyWhenAsked() {
        QString setup = dir_.path() + "/edges.dxf";
        QVERIFY(runScript(dir_.path(), "edges", kRoadEdges, {}, setup));
        QFile file(setup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        qsizetype at = text.indexOf("\n 21\n", text.indexOf("\nLINE\n"));  // an end's Y
        QVERIFY(at > 0);
        text.replace(at, 5, "\nabc\n");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        host::Database db;
        MainWindow w(db, options());
        QVERIFY(openActive(w, setup));
        for (auto button : {QMessageBox::No, QMessageBox::Yes}) {
            QString asked;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                asked = box->text();
                QTest::mouseClick(box->button(button), Qt::LeftButton);
            });
            const bool saved = w.saveDrawing(setup);
            QVERIFY2(asked.contains("damaged"), qPrintable(asked));
            QCOMPARE(saved, button == QMessageBox::Yes);
            QFile after(setup);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll() == text, button == QMessageBox::No);
        }
        host::Database replaced;
        host::ReadResult r = host::readDxfFile(setup.toStdString(), replaced);
        QVERIFY(r.ok && r.repairs.empty());
        QCOMPARE(replaced.getAs<BlockRecord>(replaced.modelSpace())->entities.size(),
                 std::size_t(2));
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
