#include "desktop/dialog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

namespace wendu::desktop {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

constexpr int kIconPx = 64;  // pictures of drawings and folders
constexpr int kRowIconPx = 32;

}  // namespace

DialogWindow::DialogWindow(Dialog& model, PictureSource pictures, QWidget* parent)
    : QDialog(parent), model_(model), pictures_(std::move(pictures)) {
    setWindowTitle(text(model.title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The base units of the dialog font: the average width of the Latin letters and the
    // font's height; a dialog unit is a quarter of the one and an eighth of the other.
    QFontMetrics fm(font());
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    double baseX = (fm.horizontalAdvance(letters) / 26.0 + 1) / 2.0;
    unitX_ = baseX / 4.0;
    unitY_ = fm.height() / 8.0;
    build();
}

QRect DialogWindow::place(const Control& c) const {
    return QRect(qRound(c.x * unitX_), qRound(c.y * unitY_), qRound(c.width * unitX_),
                 qRound(c.height * unitY_));
}

QWidget* DialogWindow::widget(int controlId) const {
    auto it = widgets_.find(controlId);
    return it == widgets_.end() ? nullptr : it->second;
}

void DialogWindow::build() {
    int right = 0, bottom = 0;
    std::vector<QWidget*> groups;
    for (const Control& c : model_.controls()) {
        QRect r = place(c);
        QWidget* w = nullptr;
        const int id = c.id;
        switch (c.kind) {
            case ControlKind::Group: {
                auto* g = new QGroupBox(text(c.caption), this);
                groups.push_back(g);
                w = g;
                break;
            }
            case ControlKind::Label: {
                auto* l = new QLabel(text(c.caption), this);
                l->setWordWrap(true);
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = l;
                break;
            }
            case ControlKind::Picture: {
                auto* l = new QLabel(this);
                l->setAlignment(Qt::AlignCenter);
                l->setFrameShape(QFrame::StyledPanel);
                w = l;
                break;
            }
            case ControlKind::Edit: {
                auto* e = new QLineEdit(this);
                connect(e, &QLineEdit::editingFinished, this, [this, id, e] {
                    Control* c = model_.control(id);
                    if (!c || c->value == e->text().toStdString()) return;
                    changed(id, [e](Control& c) { c.value = e->text().toStdString(); });
                });
                w = e;
                break;
            }
            case ControlKind::Button: {
                auto* b = new QPushButton(text(c.caption), this);
                b->setAutoDefault(false);
                if (id == Dialog::kIdOk) b->setDefault(true);
                connect(b, &QPushButton::clicked, this, [this, id] { pressed(id); });
                w = b;
                break;
            }
            case ControlKind::Check: {
                auto* b = new QCheckBox(text(c.caption), this);
                connect(b, &QCheckBox::toggled, this, [this, id](bool on) {
                    changed(id, [on](Control& c) { c.value = on ? "1" : "0"; });
                });
                w = b;
                break;
            }
            case ControlKind::Radio: {
                auto* b = new QRadioButton(text(c.caption), this);
                b->setAutoExclusive(false);  // the model turns the others off
                connect(b, &QRadioButton::toggled, this, [this, id](bool on) {
                    changed(id, [on](Control& c) { c.value = on ? "1" : "0"; });
                });
                w = b;
                break;
            }
            case ControlKind::Combo: {
                auto* box = new QComboBox(this);
                box->setEditable(c.editable);
                // A combo's height in the template includes its drop-down list.
                r.setHeight(std::max(box->sizeHint().height(), qRound(12 * unitY_)));
                connect(box, qOverload<int>(&QComboBox::activated), this, [this, id](int index) {
                    changed(id, [index](Control& c) {
                        if (index < 0 || index >= static_cast<int>(c.items.size())) return;
                        c.selected = index;
                        c.value = c.items[static_cast<std::size_t>(index)].empty()
                                      ? std::string()
                                      : c.items[static_cast<std::size_t>(index)][0];
                    });
                });
                if (c.editable)
                    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, id, box] {
                        Control* c = model_.control(id);
                        std::string typed = box->currentText().toStdString();
                        if (!c || c->value == typed) return;
                        changed(id, [typed](Control& c) {
                            c.value = typed;
                            c.selected = -1;
                            for (std::size_t i = 0; i < c.items.size(); ++i)
                                if (!c.items[i].empty() && c.items[i][0] == typed)
                                    c.selected = static_cast<int>(i);
                        });
                    });
                w = box;
                break;
            }
            case ControlKind::Tree: {
                auto* tree = new QTreeWidget(this);
                tree->setHeaderHidden(true);
                connect(tree, &QTreeWidget::currentItemChanged, this,
                        [this, id](QTreeWidgetItem* item) {
                            if (refreshing_ || !item) return;
                            int index = item->data(0, Qt::UserRole).toInt();
                            changed(id, [index](Control& c) {
                                c.selected = index;
                                c.value = c.items[static_cast<std::size_t>(index)][0];
                            });
                        });
                connect(tree, &QTreeWidget::itemDoubleClicked, this,
                        [this, id](QTreeWidgetItem* item) {
                            model_.onDoubleClick(id, item->data(0, Qt::UserRole).toInt());
                            finishIfEnded();
                        });
                w = tree;
                break;
            }
            case ControlKind::List: {
                auto select = [this, id](int index) {
                    if (refreshing_ || index < 0) return;
                    changed(id, [index](Control& c) {
                        if (index >= static_cast<int>(c.items.size())) return;
                        c.selected = index;
                        c.value = c.items[static_cast<std::size_t>(index)].empty()
                                      ? std::string()
                                      : c.items[static_cast<std::size_t>(index)][0];
                    });
                };
                if (c.iconView) {
                    auto* list = new QListWidget(this);
                    list->setViewMode(QListView::IconMode);
                    list->setIconSize(QSize(kIconPx, kIconPx));
                    list->setGridSize(QSize(100, 100));  // the icon spacing of the template
                    list->setResizeMode(QListView::Adjust);
                    list->setMovement(QListView::Static);
                    connect(list, &QListWidget::currentRowChanged, this, select);
                    connect(list, &QListWidget::itemDoubleClicked, this,
                            [this, id, list](QListWidgetItem* item) {
                                model_.onDoubleClick(id, list->row(item));
                                finishIfEnded();
                            });
                    w = list;
                } else {
                    auto* table = new QTreeWidget(this);
                    table->setRootIsDecorated(false);
                    table->setHeaderHidden(true);
                    table->setIconSize(QSize(kRowIconPx, kRowIconPx));
                    connect(table, &QTreeWidget::currentItemChanged, this,
                            [table, select](QTreeWidgetItem* item) {
                                if (item) select(table->indexOfTopLevelItem(item));
                            });
                    connect(table, &QTreeWidget::itemDoubleClicked, this,
                            [this, id, table](QTreeWidgetItem* item) {
                                model_.onDoubleClick(id, table->indexOfTopLevelItem(item));
                                finishIfEnded();
                            });
                    w = table;
                }
                break;
            }
        }
        if (!w) continue;
        w->setGeometry(r);
        w->setObjectName(QString("control%1").arg(id));
        widgets_[id] = w;
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    // An edit or combo named by a label that no label or frame of the template shows gets it
    // where the template's static text stood: above the control when there is room between it
    // and what lies above, else to its left (the dialog widened when that runs off its edge).
    int leftmost = 0;
    for (const Control& c : model_.controls()) {
        if ((c.kind != ControlKind::Edit && c.kind != ControlKind::Combo) || c.label.empty())
            continue;
        bool shown = false;
        for (const Control& other : model_.controls())
            if ((other.kind == ControlKind::Label || other.kind == ControlKind::Group) &&
                QString::fromStdString(other.caption).remove('&') == text(c.label))
                shown = true;
        if (shown) continue;
        QRect r = widgets_[c.id]->geometry();
        auto* l = new QLabel(text(c.label), this);
        QSize hint = l->sizeHint();
        int above = 0;  // the lowest bottom of the controls above that overlap it sideways
        for (const auto& [id, w] : widgets_) {
            QRect o = w->geometry();
            if (id != c.id && o.bottom() < r.top() && o.right() >= r.left() &&
                o.left() <= r.right())
                above = std::max(above, o.bottom());
        }
        QRect left(r.x() - hint.width() - qRound(3 * unitX_), r.y(), hint.width(),
                   std::max(hint.height(), r.height()));
        bool leftFree = true;
        for (const auto& [id, w] : widgets_)
            if (id != c.id && !qobject_cast<QGroupBox*>(w) && w->geometry().intersects(left))
                leftFree = false;
        if (r.top() - above >= hint.height() + 2) {
            l->setGeometry(r.x(), r.y() - hint.height() - 1, std::max(hint.width(), r.width()),
                           hint.height());
        } else if (leftFree && (c.visible || left.x() >= 0)) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setGeometry(left);
            leftmost = std::min(leftmost, left.x() - qRound(2 * unitX_));
        } else {
            // No room: the template showed none either; the name is the tooltip.
            delete l;
            continue;
        }
        besideLabels_[c.id] = l;
    }
    if (leftmost < 0) {
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            w->move(w->x() - leftmost, w->y());
        right -= leftmost;
    }
    for (QWidget* g : groups) g->lower();  // frames behind what they frame
    setFixedSize(right + qRound(4 * unitX_), bottom + qRound(4 * unitY_));
}

void DialogWindow::fillTree(QTreeWidget* tree, const Control& c) {
    // Items depth first, each the captions from its root down joined by "/": an item's parent
    // is the nearest item before it whose text begins its own.
    tree->clear();
    std::vector<std::pair<std::string, QTreeWidgetItem*>> open;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        std::string full = c.items[i].empty() ? std::string() : c.items[i][0];
        while (!open.empty() && full.rfind(open.back().first + "/", 0) != 0) open.pop_back();
        std::string caption = open.empty() ? full : full.substr(open.back().first.size() + 1);
        auto* item =
            open.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(open.back().second);
        item->setText(0, text(caption));
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        open.emplace_back(full, item);
    }
    tree->expandToDepth(0);
}

void DialogWindow::fillList(QWidget* widget, const Control& c) {
    auto icon = [&](std::size_t i) {
        return i < c.icons.size() && !c.icons[i].empty() && pictures_ ? pictures_(c.icons[i])
                                                                      : QPixmap();
    };
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        list->clear();
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            auto* item = new QListWidgetItem(text(c.items[i].empty() ? "" : c.items[i][0]), list);
            QPixmap p = icon(i);
            if (!p.isNull()) item->setIcon(QIcon(p));
        }
        return;
    }
    auto* table = static_cast<QTreeWidget*>(widget);
    table->clear();
    int columns = std::max(1, static_cast<int>(c.columns.size()));
    for (const auto& row : c.items) columns = std::max(columns, static_cast<int>(row.size()));
    table->setColumnCount(columns);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        auto* item = new QTreeWidgetItem(table);
        for (std::size_t k = 0; k < c.items[i].size(); ++k)
            item->setText(static_cast<int>(k), text(c.items[i][k]));
        QPixmap p = icon(i);
        if (!p.isNull()) item->setIcon(0, QIcon(p));
    }
    // The dialog's columns: their headings and widths, a column of width 0 hidden (the
    // arrow list keeps its areas there); without them every text is shown, sized to fit.
    bool headings = false;
    for (int k = 0; k < columns; ++k) {
        const auto at = static_cast<std::size_t>(k);
        if (at >= c.columns.size()) {
            table->setColumnHidden(k, false);
            table->resizeColumnToContents(k);
            continue;
        }
        const ListColumn& column = c.columns[at];
        table->setColumnHidden(k, column.width == 0);
        if (column.width > 0) table->setColumnWidth(k, column.width);
        table->headerItem()->setText(k, text(column.caption));
        headings = headings || !column.caption.empty();
    }
    table->setHeaderHidden(!headings);
}

void DialogWindow::refresh() {
    refreshing_ = true;
    for (const Control& c : model_.controls()) {
        QWidget* w = widget(c.id);
        if (!w) continue;
        QSignalBlocker block(w);
        if (auto it = besideLabels_.find(c.id); it != besideLabels_.end())
            it->second->setVisible(c.visible);
        w->setVisible(c.visible);
        w->setEnabled(c.enabled);
        w->setToolTip(text(!c.tooltip.empty() || besideLabels_.count(c.id) ? c.tooltip : c.label));
        switch (c.kind) {
            case ControlKind::Edit:
                if (!w->hasFocus() || static_cast<QLineEdit*>(w)->text().toStdString() != c.value)
                    static_cast<QLineEdit*>(w)->setText(text(c.value));
                break;
            case ControlKind::Check:
                static_cast<QCheckBox*>(w)->setChecked(c.value == "1");
                break;
            case ControlKind::Radio:
                static_cast<QRadioButton*>(w)->setChecked(c.value == "1");
                break;
            case ControlKind::Label:
            case ControlKind::Group:
            case ControlKind::Button:
                if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text(c.caption));
                if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text(c.caption));
                if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(text(c.caption));
                break;
            case ControlKind::Picture: {
                auto* l = static_cast<QLabel*>(w);
                QPixmap p = pictures_ ? pictures_("picture:" + c.value) : QPixmap();
                if (p.isNull())
                    l->setText(text(c.value));
                else
                    l->setPixmap(p.scaled(l->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
                break;
            }
            case ControlKind::Combo: {
                auto* box = static_cast<QComboBox*>(w);
                if (shownItems_[c.id] != c.items) {
                    box->clear();
                    for (const auto& row : c.items) box->addItem(text(row.empty() ? "" : row[0]));
                    shownItems_[c.id] = c.items;
                }
                box->setCurrentIndex(c.selected);
                if (c.editable && (c.selected < 0 || box->currentText().toStdString() != c.value))
                    box->setEditText(text(c.value));
                break;
            }
            case ControlKind::Tree: {
                auto* tree = static_cast<QTreeWidget*>(w);
                if (shownItems_[c.id] != c.items) {
                    fillTree(tree, c);
                    shownItems_[c.id] = c.items;
                }
                QTreeWidgetItemIterator it(tree);
                QTreeWidgetItem* current = nullptr;
                for (; *it; ++it)
                    if ((*it)->data(0, Qt::UserRole).toInt() == c.selected) current = *it;
                tree->setCurrentItem(current);
                break;
            }
            case ControlKind::List: {
                if (shownItems_[c.id] != c.items) {
                    fillList(w, c);
                    shownItems_[c.id] = c.items;
                }
                if (auto* list = qobject_cast<QListWidget*>(w))
                    list->setCurrentRow(c.selected);
                else if (auto* table = qobject_cast<QTreeWidget*>(w))
                    table->setCurrentItem(c.selected >= 0 ? table->topLevelItem(c.selected)
                                                          : nullptr);
                break;
            }
        }
    }
    refreshing_ = false;
}

void DialogWindow::changed(int id, const std::function<void(Control&)>& apply) {
    if (refreshing_) return;
    Control* c = model_.control(id);
    if (!c) return;
    Control before = *c;
    apply(*c);
    // A refused value is put back, as the text driver does.
    if (!model_.onChange(id))
        if (Control* again = model_.control(id)) *again = before;
    finishIfEnded();
}

void DialogWindow::pressed(int id) {
    if (Control* c = model_.control(id); !c || !c->enabled) return;
    // Edits whose editing has not finished count first.
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget())) emit e->editingFinished();
    model_.onButton(id);
    finishIfEnded();
}

void DialogWindow::finishIfEnded() {
    if (model_.ended()) {
        if (loop_) loop_->quit();
        return;
    }
    refresh();
}

void DialogWindow::reject() {
    model_.onCancel();
    if (!model_.ended()) model_.endDialog(Dialog::kIdCancel);
    finishIfEnded();
}

int DialogWindow::runModal() {
    refresh();
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    loop_ = &loop;
    while (!model_.ended()) loop.exec();
    loop_ = nullptr;
    hide();
    return model_.result();
}

void DialogWindow::hideForPicks() {
    placeBeforePicks_ = geometry();
    ++picks_;
    hide();
}

void DialogWindow::restoreAfterPicks() {
    if (model_.ended()) return;
    show();
    if (placeBeforePicks_.isValid()) setGeometry(placeBeforePicks_);
    raise();
    activateWindow();
    refresh();
}

}  // namespace wendu::desktop
