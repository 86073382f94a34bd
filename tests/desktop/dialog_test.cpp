// The plug-in's dialogs as real windows, driven with the mouse and keyboard under
// QT_QPA_PLATFORM=offscreen, and the menus of the menu file: each scenario's drawing must
// equal what the same answers give as a `wendu run` script.
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>

#include "tests/desktop/window_driver.h"

namespace {

// The menu bar's menu titled `title` (mnemonic marks ignored); none if it is not there.
QMenu* menuTitled(QWidget* parent, const QList<QAction*>& actions, const QString& title) {
    (void)parent;
    // The ampersands are taken out of the copy that text() returns, so the action keeps its
    // mnemonic. An action with a matching title but no menu behind it is passed over.
    for (QAction* a : actions)
        if (a->menu() && a->text().remove('&') == title) return a->menu();
    return nullptr;
}

// Counts the commands at any depth: a sub-menu adds what is inside it and nothing for itself, a
// separator adds 0, any other action 1. Two commands, a separator and a sub-menu of three commands
// give 5.
int commandsIn(QMenu* menu) {
    int n = 0;
    for (QAction* a : menu->actions()) n += a->menu() ? commandsIn(a->menu()) : !a->isSeparator();
    return n;
}

// Follows the path one menu level per name, starting from the menu bar. Null comes back when a
// name is not found, when a name before the last has no menu under it, or when the path is empty;
// if two actions of a level share a title, the later one is taken.
QAction* menuItem(MainWindow& w, const QStringList& path) {
    QList<QAction*> actions = w.menuBar()->actions();
    for (int i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (a->text().remove('&') == path[i]) found = a;
        if (!found) return nullptr;
        if (i + 1 == path.size()) return found;
        if (!found->menu()) return nullptr;
        actions = found->menu()->actions();
    }
    return nullptr;
}

// Shows a window on the caller's database, with `drawing` loaded first unless the name is empty.
// Failures end the whole run through qFatal, because QVERIFY returns without a value and so cannot
// be used in a function that returns the window. Callers declare the database before the window,
// so the window is destroyed first.
std::unique_ptr<MainWindow> openWindow(host::Database& db, const QString& drawing) {
    auto w = std::make_unique<MainWindow>(db, options());
    if (!drawing.isEmpty() && !w->openDrawing(drawing))
        qFatal("cannot open %s", qPrintable(drawing));
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) qFatal("the window does not show");
    return w;
}

}  // namespace

// QtTest runs the private slots as tests, in the order they are declared. The drawing tests share
// one pattern: a script makes the setup drawing, a second script run on it makes the reference,
// then a window opened on the same setup gets the same answers by mouse and keyboard and saves its
// result for comparison. Each step given to drive() pairs the state it waits for ("Command",
// "[dialog]", "[host dialog]" or an empty text) with the action to take there.
class DialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test; when it fails, QtTest does not run that test, so none goes on without
    // a folder to write to.
    void init() { QVERIFY(dir_.isValid()); }

    // The menu bar has the menu file's pop-up with its seven sub-menus and every command, and
    // W_Menu takes them away and brings them back.
    void menuFileMenusComeAndGoWithTheMenuCommand() {
        host::Database db = host::Database::makeNew();
        auto w = openWindow(db, {});
        // The counts start at -1, which no real count can be, so a menu that was never found
        // cannot pass for one with no entries.
        int submenus = -1, commands = -1;
        bool goneAfterToggle = false, backAfterToggle = false;
        QStringList problems = drive(
            *w, {{"Command",
                  [&](MainWindow& m) {
                      QMenu* wendu = menuTitled(&m, m.menuBar()->actions(), "Wendu");
                      if (wendu) {
                          submenus = 0;
                          // Adds 1 for a direct child that opens a menu and 0 otherwise. Deeper
                          // menus are not counted here, while commandsIn goes down through them.
                          for (QAction* a : wendu->actions()) submenus += a->menu() != nullptr;
                          commands = commandsIn(wendu);
                      }
                      type(m, "W_Menu");
                  }},
                 {"Command",
                  [&](MainWindow& m) {
                      // The effect of the typed W_Menu is read in the following step, once the
                      // window is back at its command prompt, and the same command is then typed
                      // again to bring the menu back.
                      goneAfterToggle = !menuTitled(&m, m.menuBar()->actions(), "Wendu");
                      type(m, "W_Menu");
                  }},
                 {"Command", [&](MainWindow& m) {
                      backAfterToggle = menuTitled(&m, m.menuBar()->actions(), "Wendu") != nullptr;
                      m.questions().close();
                  }}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        // Every item line of the file ("ID_Wnn [label]macro"), counted apart from its reader.
        int fileCommands = 0;
        // A line counts when it starts with "ID_W" and its fifth character is a digit: "ID_W07
        // [x]y" counts, "ID_Wx [x]y" does not. The size test comes first so that line[4] exists,
        // and the cast keeps isdigit defined for bytes above 127.
        std::ifstream in((kData + "/Menu/Wendu.mnu").toStdString());
        for (std::string line; std::getline(in, line);)
            fileCommands += line.size() > 5 && line.rfind("ID_W", 0) == 0 &&
                            std::isdigit(static_cast<unsigned char>(line[4]));
        QCOMPARE(submenus, 7);
        // A file that cannot be opened leaves the count at 0 and fails here, before the two counts
        // are compared.
        QVERIFY(fileCommands >= 53);
        QCOMPARE(commands, fileCommands);
        QVERIFY(goneAfterToggle);
        QVERIFY(backAfterToggle);
    }

    // W_Linie from the menu: P-4 clicked in the list, the state chosen, Draw pressed; the road
    // line picked on the canvas, its ends taken with the endpoint snap, the description's
    // leader typed and ended with a right click; the dialog comes back where it was and Close
    // ends it.
    void lineMarkingFromTheMenuAndTheDialog() {
        QString setup = dir_.path() + "/road.dxf", reference = dir_.path() + "/reference.dxf",
                clicked = dir_.path() + "/clicked.dxf";
        QVERIFY(
            runScript(dir_.path(), "road", examplePart("line_markings.txt", "W_Linie"), {}, setup));
        // The empty line after 28,9 ends the leader's points, which the right click does in the
        // window. The other answers must stay in step with the actions below, or the two drawings
        // differ.
        QVERIFY(runScript(dir_.path(), "marking",
                          "W_Linie\nMarking = P-4\nState = Designed\npress Draw\n50,0\n0,0\n100,0\n"
                          "25,6\n28,9\n\npress Close\n",
                          setup, reference));
        host::Database db;
        auto w = openWindow(db, setup);
        QRect before, after;
        QStringList problems =
            drive(*w, {{"Command",
                        [](MainWindow& m) {
                            // QVERIFY in a step returns from the lambda alone: the failure is
                            // recorded and the null item is not used, but the test function itself
                            // goes on.
                            QAction* item = menuItem(m, {"Wendu", "Markings", "Line markings..."});
                            QVERIFY(item);
                            item->trigger();
                        }},
                       {"[dialog]",
                        [&](MainWindow& m) {
                            before = shownDialog(m).geometry();
                            clickItem(m, "Marking", "P-4");
                            chooseEntry(m, "State", "Designed");
                            pressButton(m, "Draw");
                        }},
                       {"",
                        [](MainWindow& m) {
                            // This pick is 0.1 off the script's 50,0, as a hand-made click would
                            // be. The next two clicks are also off their points, by 0.3 along the
                            // line and 0.2 across it, so the ends match the script's 0,0 and 100,0
                            // only if the endpoint snap works.
                            click(m, {50, 0.1, 0});
                        }},
                       {"", snapClick("end", {0, 0, 0}, {0.3, 0.2, 0})},
                       {"", snapClick("end", {100, 0, 0}, {-0.3, 0.2, 0})},
                       {"", typing("25,6")},
                       {"", typing("28,9")},
                       {"", [](MainWindow& m) { rightClick(m); }},
                       {"[dialog]",
                        [&](MainWindow& m) {
                            after = shownDialog(m).geometry();
                            pressButton(m, "Close");
                        }},
                       {"Command", saveAndClose(clicked)}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QCOMPARE(after, before);
        // The comparison gives a description of the differences; an empty text means the drawings
        // agree.
        QString diff = compare(reference, clicked);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The rows of the line-marking and arrow lists show their icons: each a picture of road
    // surface with white paint on it, drawn from the installation's drawing of the marking;
    // under the dialog's headings, the columns it hides (the arrows' areas) not shown.
    void markingListRowsShowTheirIcons() {
        // The column counts include hidden columns: the arrow list has 4, of which 2 must be
        // visible.
        const struct {
            const char* command;
            const char* list;
            int rows;
            int columns;
        } cases[] = {{"W_Linie", "Marking", 22, 2}, {"W_Strzalki", "Arrow", 11, 4}};
        for (const auto& c : cases) {
            host::Database db = host::Database::makeNew();
            auto w = openWindow(db, {});
            int rows = -1, columns = -1;
            QStringList blank, shown;
            QStringList problems =
                drive(*w, {{"Command", typing(c.command)},
                           {"[dialog]", [&](MainWindow& m) {
                                auto* table = controlWidget<QTreeWidget>(m, c.list);
                                rows = table->topLevelItemCount();
                                columns = table->columnCount();
                                // With the whole header hidden nothing is collected, so the check
                                // for two headings below also demands that the header is shown.
                                if (!table->isHeaderHidden())
                                    for (int k = 0; k < columns; ++k)
                                        if (!table->isColumnHidden(k))
                                            shown << table->headerItem()->text(k);
                                for (int i = 0; i < rows; ++i) {
                                    QTreeWidgetItem* item = table->topLevelItem(i);
                                    const QImage picture =
                                        item->icon(0).pixmap(table->iconSize()).toImage();
                                    // Mostly dark road, and some paint, inside the paper's
                                    // margin round the preview.
                                    constexpr int kMargin = 3;
                                    // Lightness runs from 0 to 255. Pixels from 100 to 200, such
                                    // as softened edges between paint and road, count as neither.
                                    int road = 0, paint = 0;
                                    for (int y = kMargin; y < picture.height() - kMargin; ++y)
                                        for (int x = kMargin; x < picture.width() - kMargin; ++x) {
                                            const QColor p = picture.pixelColor(x, y);
                                            road += p.lightness() < 100;
                                            paint += p.lightness() > 200;
                                        }
                                    // The third is taken of the whole picture although the margin
                                    // is not counted. For a 32 by 32 picture that is 1024 / 3 =
                                    // 341 dark pixels out of the 26 by 26 = 676 examined, about
                                    // half of them.
                                    const int all = picture.width() * picture.height();
                                    // Failing rows are gathered by name, so one run reports all
                                    // the rows of the list that lack a picture.
                                    if (picture.isNull() || road < all / 3 || paint == 0)
                                        blank << item->text(0);
                                }
                                pressButton(m, "Close");
                            }}});
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
            QCOMPARE(rows, c.rows);
            QCOMPARE(columns, c.columns);
            QCOMPARE(shown.size(), 2);  // the symbol and its description
            QVERIFY2(blank.isEmpty(),
                     qPrintable(QString(c.command) + ": no picture of " + blank.join(", ")));
        }
    }

    // W_Wyspy: a width the dialog refuses (its message box answered), corrected, the arm picked
    // by typed points.
    void islandWithARefusedWidthCorrected() {
        QString setup = dir_.path() + "/roundabout.dxf", reference = dir_.path() + "/reference.dxf",
                clicked = dir_.path() + "/clicked.dxf";
        QVERIFY(
            runScript(dir_.path(), "roundabout", examplePart("islands.txt", "W_Wyspy"), {}, setup));
        // The script and the typed steps take the points from the same strings, so the two
        // drawings cannot differ by a rounded digit.
        const QString edge = "510,317.32050807568877", arm = "600,300";
        QVERIFY(runScript(dir_.path(), "island",
                          "W_Wyspy\nS = 7.5\npress OK\nS = 4\npress OK\n" + edge.toStdString() +
                              "\n" + arm.toStdString() + "\n",
                          setup, reference));
        host::Database db;
        auto w = openWindow(db, setup);
        QString refusedText, widthAfterRefusal;
        QStringList problems = drive(
            *w, {{"Command", typing("W_Wyspy")},
                 {"[dialog]",
                  [&](MainWindow& m) {
                      typeInto(m, "S", "7.5");
                      // The message box runs inside this call: the "[host dialog]" step answers it
                      // before the call returns, and the lines after it then work on the dialog
                      // again.
                      pressButton(m, "OK");  // refused: the message box is the next step
                      widthAfterRefusal = controlWidget<QLineEdit>(m, "S")->text();
                      typeInto(m, "S", "4");
                      pressButton(m, "OK");
                  }},
                 {"[host dialog]",
                  [&](MainWindow&) {
                      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                      QVERIFY(box);
                      // The text is copied before the click, which closes the box.
                      refusedText = box->text();
                      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                  }},
                 {"", typing(edge)},
                 {"", typing(arm)},
                 {"Command", saveAndClose(clicked)}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QVERIFY(!refusedText.isEmpty());
        QCOMPARE(widthAfterRefusal, QString("7.5"));  // left for the user to correct
        QString diff = compare(reference, clicked);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // W_InfoTab: the text typed, the two colour buttons answered through the colour dialog by
    // clicking palette colours.
    void infoTableColoursFromTheColourDialog() {
        QString setup = dir_.path() + "/road.dxf", reference = dir_.path() + "/reference.dxf",
                clicked = dir_.path() + "/clicked.dxf";
        QVERIFY(
            runScript(dir_.path(), "road", examplePart("info_table.txt", "W_InfoTab"), {}, setup));
        // In the script the colour number follows the press of its button: 7 for 64012, then 5 for
        // 64011.
        QVERIFY(runScript(dir_.path(), "table",
                          "W_InfoTab\nText = Strefa\nText size = 162\npress 64012\n7\npress "
                          "64011\n5\npress OK\n30,-8\n",
                          setup, reference));
        host::Database db;
        auto w = openWindow(db, setup);
        // Makes a step that picks one colour. The index is captured by value because the step runs
        // after this call has returned.
        auto pickColour = [](int index) {
            return [index](MainWindow&) {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                auto* swatch = dialog->findChild<QToolButton*>(QString("colour%1").arg(index));
                QVERIFY(swatch);
                QTest::mouseClick(swatch, Qt::LeftButton);
                // Clicking the swatch selects the colour; accept() then closes the dialog with
                // that choice.
                static_cast<QDialog*>(dialog)->accept();
            };
        };
        auto pressId = [](int id) {
            return [id](MainWindow& m) {
                QTest::mouseClick(qobject_cast<QPushButton*>(shownDialog(m).widget(id)),
                                  Qt::LeftButton);
            };
        };
        QStringList problems = drive(*w, {{"Command", typing("W_InfoTab")},
                                          {"[dialog]",
                                           [&](MainWindow& m) {
                                               typeInto(m, "Text", "Strefa");
                                               typeInto(m, "Text size", "162");
                                               // The order of the two presses must match the two
                                               // pickColour steps below, so that 7 goes to 64012
                                               // and 5 to 64011. Swapping them would exchange the
                                               // colours and the drawing would differ from the
                                               // reference.
                                               pressId(64012)(m);
                                               pressId(64011)(m);
                                               pressButton(m, "OK");
                                           }},
                                          {"[host dialog]", pickColour(7)},
                                          {"[host dialog]", pickColour(5)},
                                          {"", typing("30,-8")},
                                          {"Command", saveAndClose(clicked)}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QString diff = compare(reference, clicked);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

  private:
    // One folder serves all the tests and is deleted with the test object. Names such as
    // reference.dxf and clicked.dxf are used again by later tests, so each test writes its own
    // files before reading them.
    QTemporaryDir dir_;
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
