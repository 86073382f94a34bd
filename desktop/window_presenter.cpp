#include "desktop/window_presenter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "desktop/view/menu_file.h"
#include "host/database/palette.h"
#include "resources/island_pictures.h"

namespace wendu::desktop {

namespace {

// Message-box flags of the plug-in: the buttons, the icon and the default button.
constexpr int kButtonsMask = 0x0F, kIconMask = 0xF0, kDefaultMask = 0xF00;
enum Answer { kOk = 1, kCancelled = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

QColor paletteQColor(int index) {
    return QColor::fromRgb(host::paletteColor(index) & 0xFFFFFF);
}

void addMenuItems(QMenu* menu, const std::vector<MenuItem>& items, WindowPresenter* presenter) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.submenu) {
            addMenuItems(menu->addMenu(QString::fromStdString(item.label)), item.items, presenter);
        } else {
            QStringList lines;
            for (const std::string& l : item.lines) lines << QString::fromStdString(l);
            menu->addAction(QString::fromStdString(item.label), presenter,
                            [presenter, lines] { emit presenter->menuCommand(lines); });
        }
    }
}

}  // namespace

WindowPresenter::WindowPresenter(QMainWindow& window, host::HeadlessHost& host)
    : QObject(&window), window_(window), host_(host) {}

// A vector picture of the plug-in's resources drawn into a pixmap: its paths in black, its
// labels in blue, the frame fitted with a margin.
QPixmap drawVectorPicture(const VectorPicture& picture, QSize size) {
    QPixmap p(size);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    double w = picture.right - picture.left, h = picture.top - picture.bottom;
    if (!(w > 0) || !(h > 0)) return p;
    double scale = std::min((size.width() - 8) / w, (size.height() - 8) / h);
    double ox = (size.width() - w * scale) / 2, oy = (size.height() - h * scale) / 2;
    auto at = [&](double x, double y) {
        return QPointF(ox + (x - picture.left) * scale,
                       size.height() - oy - (y - picture.bottom) * scale);
    };
    painter.setPen(QPen(Qt::black, 1.2));
    for (const PicturePath& path : picture.paths) {
        QPainterPath qp;
        const auto& v = path.vertices;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i == 0) qp.moveTo(at(v[0].x, v[0].y));
            if (i + 1 >= v.size() && !path.closed) break;
            const PictureVertex& a = v[i];
            const PictureVertex& b = v[(i + 1) % v.size()];
            if (a.bulge == 0) {
                qp.lineTo(at(b.x, b.y));
                continue;
            }
            // An arc segment, sampled.
            double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
            double theta = 4 * std::atan(a.bulge), r = chord / (2 * std::sin(theta / 2));
            double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, d = r * std::cos(theta / 2);
            double cx = mx - d * dy / chord, cy = my + d * dx / chord;
            double start = std::atan2(a.y - cy, a.x - cx);
            for (int k = 1; k <= 24; ++k) {
                double t = start + theta * k / 24;
                qp.lineTo(at(cx + std::fabs(r) * std::cos(t), cy + std::fabs(r) * std::sin(t)));
            }
        }
        if (path.closed) qp.closeSubpath();
        painter.drawPath(qp);
    }
    painter.setPen(QColor(20, 60, 200));
    for (const PictureLabel& l : picture.labels)
        painter.drawText(at(l.x, l.y), QString::fromStdString(l.text));
    return p;
}

QPixmap WindowPresenter::picture(const std::string& icon) {
    if (auto it = pictures_.find(icon); it != pictures_.end()) return it->second;
    QPixmap p;
    if (icon.rfind("picture:", 0) == 0) {
        if (const VectorPicture* v = FindPicture(std::atoi(icon.c_str() + 8)))
            p = drawVectorPicture(*v, QSize(360, 300));
        pictures_[icon] = p;
        return p;
    }
    std::string path = host::HeadlessHost::localPath(icon);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        p = QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(64, 64);
    } else if (Host::Bitmap b; host_.drawingPreview(icon, b) && b.width > 0 && b.height > 0) {
        QImage image(b.width, b.height, QImage::Format_RGB32);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                image.setPixel(x, y,
                               0xFF000000u | b.pixels[static_cast<std::size_t>(y) * b.width + x]);
        p = QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    pictures_[icon] = p;
    return p;
}

int WindowPresenter::runDialog(Dialog& dialog) {
    dialog.onInit();
    if (dialog.ended()) return dialog.result();
    DialogWindow window(
        dialog, [this](const std::string& icon) { return picture(icon); }, &window_);
    open_[&dialog] = &window;
    if (onDialogs) onDialogs(true);
    QTimer::singleShot(0, this, [this, w = QPointer<DialogWindow>(&window)] {
        if (w && w->isVisible()) emit dialogShown(w);
    });
    int result = window.runModal();
    open_.erase(&dialog);
    if (onDialogs) onDialogs(!open_.empty());
    return result;
}

void WindowPresenter::hideDialog(Dialog& dialog) {
    if (auto it = open_.find(&dialog); it != open_.end()) it->second->hideForPicks();
}

void WindowPresenter::restoreDialog(Dialog& dialog) {
    if (auto it = open_.find(&dialog); it != open_.end()) {
        if (onDialogs) onDialogs(true);
        it->second->restoreAfterPicks();
        // Told once it shows again, if it still does then (a handler may end it first).
        QTimer::singleShot(0, this, [this, w = QPointer<DialogWindow>(it->second)] {
            if (w && w->isVisible() && !w->model().ended()) emit dialogShown(w);
        });
    }
}

int WindowPresenter::messageBox(const std::string& text, const std::string& caption, int flags) {
    QMessageBox box(&window_);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (flags & kIconMask) {
        case 0x10:
            box.setIcon(QMessageBox::Critical);
            break;
        case 0x20:
            box.setIcon(QMessageBox::Question);
            break;
        case 0x30:
            box.setIcon(QMessageBox::Warning);
            break;
        case 0x40:
            box.setIcon(QMessageBox::Information);
            break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    switch (flags & kButtonsMask) {
        case 1:
            buttons = {{QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancelled}};
            break;
        case 2:
            buttons = {{QMessageBox::Abort, kAbort},
                       {QMessageBox::Retry, kRetry},
                       {QMessageBox::Ignore, kIgnore}};
            break;
        case 3:
            buttons = {{QMessageBox::Yes, kYes},
                       {QMessageBox::No, kNo},
                       {QMessageBox::Cancel, kCancelled}};
            break;
        case 4:
            buttons = {{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}};
            break;
        case 5:
            buttons = {{QMessageBox::Retry, kRetry}, {QMessageBox::Cancel, kCancelled}};
            break;
        default:
            buttons = {{QMessageBox::Ok, kOk}};
    }
    for (const Button& b : buttons) box.addButton(b.button);
    std::size_t defaultIndex = static_cast<std::size_t>((flags & kDefaultMask) >> 8);
    box.setDefaultButton(buttons[std::min(defaultIndex, buttons.size() - 1)].button);
    QTimer::singleShot(0, this, [this, b = &box] { emit hostDialogShown(b); });
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (clicked == box.button(b.button)) return b.answer;
    // Closed without a button: Cancel where there is one, else the only answer.
    for (const Button& b : buttons)
        if (b.answer == kCancelled) return kCancelled;
    return buttons.size() == 1 ? buttons[0].answer : kCancelled;
}

std::optional<int> WindowPresenter::chooseColor(int current) {
    QDialog dialog(&window_);
    dialog.setWindowTitle(tr("Select colour"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    int chosen = current;
    auto* shown = new QLabel(&dialog);
    auto show = [&] {
        QColor c = paletteQColor(chosen);
        shown->setText(tr("Colour %1  (RGB %2, %3, %4)")
                           .arg(chosen)
                           .arg(c.red())
                           .arg(c.green())
                           .arg(c.blue()));
    };
    // The 255 palette colours in rows of 15 (the 24 tints of each hue after the basic nine).
    for (int index = 1; index <= 255; ++index) {
        auto* b = new QToolButton(&dialog);
        b->setObjectName(QString("colour%1").arg(index));
        b->setFixedSize(18, 18);
        b->setToolTip(QString::number(index));
        b->setStyleSheet(QString("background-color: %1; border: 1px solid #888;")
                             .arg(paletteQColor(index).name()));
        QObject::connect(b, &QToolButton::clicked, &dialog, [&, index] {
            chosen = index;
            show();
        });
        grid->addWidget(b, (index - 1) / 15, (index - 1) % 15);
    }
    layout->addLayout(grid);
    show();
    layout->addWidget(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    QTimer::singleShot(0, this, [this, d = &dialog] { emit hostDialogShown(d); });
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return chosen;
}

std::optional<std::string> WindowPresenter::browseForFolder(const std::string& title) {
    QString folder = QFileDialog::getExistingDirectory(&window_, QString::fromStdString(title));
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

void WindowPresenter::menuLoaded(const std::string& group, const std::string& path) {
    menuUnloaded(group);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    MenuFile menus = parseMenuFile(file.readAll().toStdString());
    for (const MenuItem& popup : menus.popups) {
        auto* menu = new QMenu(QString::fromStdString(popup.label), &window_);
        addMenuItems(menu, popup.items, this);
        menus_[group].push_back(window_.menuBar()->addMenu(menu));
    }
    emit menusChanged();
}

void WindowPresenter::menuUnloaded(const std::string& group) {
    auto it = menus_.find(group);
    if (it == menus_.end()) return;
    for (QAction* a : it->second) {
        window_.menuBar()->removeAction(a);
        a->menu()->deleteLater();
    }
    menus_.erase(it);
    emit menusChanged();
}

}  // namespace wendu::desktop
