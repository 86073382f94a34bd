// Every example script, dialogs included, run twice: by `wendu run`, whose dialogs are driven
// as text, and in the window, whose dialogs are real windows. In the window the command lines
// are typed and each dialog line is done as a user does it: "Marking = P-4" clicks that row,
// "State = Designed" chooses that entry, "Text = ..." types into the field, "Grey Hatches = on"
// clicks the check box, "press Draw" clicks the button; a colour question is answered in the
// colour dialog, message boxes are acknowledged. Both drawings must be the same.
#include <QDir>
#include <QMessageBox>
#include <QRadioButton>
#include <QToolButton>
#include <deque>

#include "annotations/scarp.h"
#include "core/install_paths.h"
#include "host/session/input_language.h"
#include "islands/island_settings.h"
#include "records/dialog_memory.h"
#include "tests/desktop/window_driver.h"

namespace {

std::deque<std::string> scriptLines(const QString& path) {
    std::ifstream in(path.toStdString());
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (!host::isComment(line)) lines.push_back(line);
    return lines;
}

// A control as the text driver finds it: id, caption, label, caption without "&".
const Control* findControl(DialogWindow& d, const std::string& name) {
    if (auto n = host::parseNumber(name))
        if (const Control* c = d.model().control(static_cast<int>(*n))) return c;
    for (const Control& c : d.model().controls())
        if (!c.caption.empty() && host::sameName(c.caption, name)) return &c;
    for (const Control& c : d.model().controls())
        if (!c.label.empty() && host::sameName(c.label, name)) return &c;
    return controlNamed(d, QString::fromStdString(name));
}

// Typed into a field as the keyboard types it (text beyond Latin-1 keys arrives as input, as an
// input method gives it), then the field is left.
void typeText(QLineEdit* e, const QString& value) {
    e->setFocus();
    e->selectAll();
    bool keys = true;
    for (QChar ch : value) keys = keys && ch.unicode() < 128 && ch.isPrint();
    if (keys)
        QTest::keyClicks(e, value);
    else
        e->insert(value);
    emit e->editingFinished();
}

class ScriptInWindow {
  public:
    ScriptInWindow(MainWindow& w, std::deque<std::string> lines) : w_(w), lines_(std::move(lines)) {
        QObject::connect(&w.questions(), &QuestionLoop::asked, &w,
                         [this](const QString&, int kind) { question(kind); });
        QObject::connect(w.presenter(), &WindowPresenter::dialogShown, &w,
                         [this](DialogWindow* d) { dialog(*d); });
        QObject::connect(w.presenter(), &WindowPresenter::hostDialogShown, &w,
                         [this](QDialog* d) { hostDialog(d); });
    }
    QStringList problems;

  private:
    void question(int kind) {
        // At the command prompt a blank line does nothing, as in a script.
        while (kind == host::Question::Command && !lines_.empty() &&
               host::trim(lines_.front()).empty())
            lines_.pop_front();
        if (lines_.empty()) {
            w_.questions().close();
            return;
        }
        std::string line = lines_.front();
        lines_.pop_front();
        type(w_, QString::fromStdString(line));
    }

    void dialog(DialogWindow& d) {
        while (!lines_.empty() && !d.model().ended()) {
            std::string line = lines_.front();
            if (host::trim(line).empty()) {  // blank lines in a dialog change nothing
                lines_.pop_front();
                continue;
            }
            auto parsed = host::parseDialogLine(line);
            if (!parsed.value) {
                problems << QString("not a dialog line: %1").arg(QString::fromStdString(line));
                d.reject();
                return;
            }
            lines_.pop_front();
            const Control* c = findControl(d, parsed.value->control);
            if (!c) {
                problems
                    << QString("no control %1").arg(QString::fromStdString(parsed.value->control));
                continue;
            }
            if (parsed.value->press) {
                int picksBefore = d.picks();
                QTest::mouseClick(qobject_cast<QPushButton*>(d.widget(c->id)), Qt::LeftButton);
                // A button that handed the drawing to the user for picks brought the dialog
                // back, and its showing again goes on with the lines.
                if (d.picks() != picksBefore || d.model().ended()) return;
                continue;
            }
            apply(d, *c, QString::fromStdString(parsed.value->value));
        }
    }

    void apply(DialogWindow& d, const Control& c, const QString& value) {
        QWidget* widget = d.widget(c.id);
        QString name = QString::fromStdString(!c.caption.empty() ? c.caption : c.label).remove('&');
        switch (c.kind) {
            case ControlKind::Edit: {
                typeText(qobject_cast<QLineEdit*>(widget), value);
                return;
            }
            case ControlKind::Check:
            case ControlKind::Radio: {
                bool on = value.compare("on", Qt::CaseInsensitive) == 0 || value == "1";
                auto* b = qobject_cast<QAbstractButton*>(widget);
                if (b->isChecked() != on)
                    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                return;
            }
            default:
                break;
        }
        // Lists, trees and combos: the item by its text or "#n".
        int index = -1;
        if (value.startsWith('#')) index = value.mid(1).toInt();
        for (std::size_t i = 0; index < 0 && i < c.items.size(); ++i)
            if (!c.items[i].empty() && host::sameName(c.items[i][0], value.toStdString()))
                index = static_cast<int>(i);
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            if (index < 0 && box->isEditable()) {
                typeText(box->lineEdit(), value);
                return;
            }
            box->setCurrentIndex(index);
            emit box->activated(index);
            return;
        }
        if (index < 0) {
            problems << QString("%1 has no item %2").arg(name, value);
            return;
        }
        QRect where;
        QWidget* viewport = nullptr;
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            list->scrollToItem(list->item(index));
            where = list->visualItemRect(list->item(index)), viewport = list->viewport();
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            QTreeWidgetItem* item = nullptr;
            if (c.kind == ControlKind::List)  // a report list: one row per item
                item = tree->topLevelItem(index);
            else
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->data(0, Qt::UserRole).toInt() == index) item = *it;
            if (!item) {
                problems << QString("%1 shows no item %2").arg(name, value);
                return;
            }
            tree->scrollToItem(item);
            where = tree->visualItemRect(item), viewport = tree->viewport();
        }
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, where.center());
    }

    void hostDialog(QDialog* d) {
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            box->defaultButton()->click();  // the text driver answers them with their default
            return;
        }
        // The colour dialog answers the colour question: the next line is its number.
        std::string line = lines_.empty() ? std::string() : lines_.front();
        if (!lines_.empty()) lines_.pop_front();
        if (host::trim(line).empty()) {
            d->accept();  // Enter keeps the colour
            return;
        }
        auto* swatch = d->findChild<QToolButton*>(
            QString("colour%1").arg(QString::fromStdString(std::string(host::trim(line)))));
        if (!swatch) {
            problems << QString("no colour %1").arg(QString::fromStdString(line));
            d->reject();
            return;
        }
        QTest::mouseClick(swatch, Qt::LeftButton);
        d->accept();
    }

    MainWindow& w_;
    std::deque<std::string> lines_;
};

}  // namespace

class TwoDriversTest : public QObject {
    Q_OBJECT

  private slots:
    void exampleScript_data() {
        QTest::addColumn<QString>("script");
        for (const QString& name : QDir(kSource + "/examples").entryList({"*.txt"}, QDir::Files))
            QTest::newRow(qPrintable(name)) << name;
    }

    void exampleScript() {
        QFETCH(QString, script);
        // Each script in a session of its own, as `wendu run` gives it: the dialogs remember
        // nothing of the scripts before.
        ReplaceDialogMemory(nullptr);
        ForgetInstallPaths();
        ForgetIslandSettings();
        ForgetScarpMemory();
        // A folder of its own, with its own registry file: the settings one script stores are
        // not the next one's.
        QTemporaryDir dir_;
        QVERIFY(dir_.isValid());
        QString path = kSource + "/examples/" + script;
        QString reference = dir_.path() + "/reference.dxf", windowed = dir_.path() + "/window.dxf";
        {
            std::ifstream in(path.toStdString());
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            QVERIFY(runScript(dir_.path(), "script", text, {}, reference));
        }
        host::Database db = host::Database::makeNew();
        MainWindow w(db, options());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ScriptInWindow driver(w, scriptLines(path));
        QTimer::singleShot(120000, &w, [&] {
            driver.problems << "timed out";
            if (DialogWindow* d = w.presenter()->shownDialog()) d->reject();
            w.questions().close();
        });
        w.run();
        QVERIFY2(driver.problems.isEmpty(), qPrintable(driver.problems.join("\n")));
        QVERIFY(w.saveDrawing(windowed));
        QString diff = compare(reference, windowed);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(TwoDriversTest)
#include "two_drivers_test.moc"
