#include "desktop/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace wendu::desktop {

namespace {

constexpr int kSize = 32;

QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(p);
}

void road(QPainter& p) {
    p.fillRect(QRectF(2, 8, 28, 16), QColor(90, 90, 90));
}

}  // namespace

std::vector<ToolbarCommand> toolbarCommands() {
    return {
        {"W_Linie", "Line markings", drawn([](QPainter& p) {
             road(p);
             p.setPen(QPen(Qt::white, 2));
             p.drawLine(QPointF(3, 14), QPointF(29, 14));
             p.setPen(QPen(Qt::white, 2, Qt::DashLine));
             p.drawLine(QPointF(3, 18), QPointF(29, 18));
         })},
        {"W_Strzalki", "Arrows", drawn([](QPainter& p) {
             road(p);
             QPainterPath arrow;
             arrow.moveTo(5, 14), arrow.lineTo(18, 14), arrow.lineTo(18, 10), arrow.lineTo(27, 16);
             arrow.lineTo(18, 22), arrow.lineTo(18, 18), arrow.lineTo(5, 18), arrow.closeSubpath();
             p.fillPath(arrow, Qt::white);
         })},
        {"W_Wyspy", "Traffic islands", drawn([](QPainter& p) {
             road(p);
             QPainterPath island;
             island.moveTo(4, 16), island.lineTo(28, 11), island.lineTo(28, 21),
                 island.closeSubpath();
             p.setPen(QPen(Qt::white, 1.5));
             p.setBrush(QColor(210, 210, 210));
             p.drawPath(island);
         })},
        {"W_Koszowa", "Basket curve", drawn([](QPainter& p) {
             p.setPen(QPen(QColor(30, 30, 30), 2));
             p.drawLine(QPointF(2, 28), QPointF(14, 28));
             p.drawLine(QPointF(28, 2), QPointF(28, 14));
             QPainterPath curve;
             curve.moveTo(14, 28);
             curve.cubicTo(22, 28, 28, 22, 28, 14);
             p.setPen(QPen(QColor(200, 30, 30), 2.5));
             p.drawPath(curve);
         })},
        {"Znaki", "Road signs", drawn([](QPainter& p) {
             QPolygonF sign({QPointF(16, 3), QPointF(29, 26), QPointF(3, 26)});
             p.setPen(QPen(QColor(200, 20, 20), 3));
             p.setBrush(QColor(250, 210, 30));
             p.drawPolygon(sign);
         })},
        {"W_Swiatla", "Traffic signals", drawn([](QPainter& p) {
             p.setBrush(QColor(40, 40, 40));
             p.setPen(Qt::NoPen);
             p.drawRoundedRect(QRectF(10, 2, 12, 28), 3, 3);
             const QColor lights[] = {QColor(220, 30, 30), QColor(240, 180, 20),
                                      QColor(40, 190, 60)};
             for (int i = 0; i < 3; ++i) {
                 p.setBrush(lights[i]);
                 p.drawEllipse(QPointF(16, 7 + i * 9), 3.2, 3.2);
             }
         })},
        {"E4", "Direction plate E-4", drawn([](QPainter& p) {
             QPolygonF plate({QPointF(2, 10), QPointF(24, 10), QPointF(30, 16), QPointF(24, 22),
                              QPointF(2, 22)});
             p.setPen(QPen(Qt::white, 1));
             p.setBrush(QColor(0, 140, 60));
             p.drawPolygon(plate);
         })},
        {"W_Kilometraz", "Chainage", drawn([](QPainter& p) {
             p.setPen(QPen(QColor(30, 30, 30), 2));
             p.drawLine(QPointF(2, 24), QPointF(30, 24));
             for (int x = 4; x <= 28; x += 8) p.drawLine(QPointF(x, 20), QPointF(x, 28));
             QFont f = p.font();
             f.setPixelSize(11);
             f.setBold(true);
             p.setFont(f);
             p.drawText(QRectF(0, 2, 32, 16), Qt::AlignCenter, "km");
         })},
        {"W_Likwidacja", "Removal marking", drawn([](QPainter& p) {
             p.setPen(QPen(QColor(60, 60, 60), 1.5));
             p.drawRect(QRectF(6, 6, 20, 20));
             p.setPen(QPen(QColor(220, 20, 20), 3));
             p.drawLine(QPointF(4, 4), QPointF(28, 28));
             p.drawLine(QPointF(28, 4), QPointF(4, 28));
         })},
        {"W_InfoTab", "Information table", drawn([](QPainter& p) {
             p.setPen(QPen(Qt::white, 1));
             p.setBrush(QColor(20, 60, 170));
             p.drawRoundedRect(QRectF(2, 7, 28, 18), 2, 2);
             p.setPen(QPen(Qt::white, 1.5));
             p.drawLine(QPointF(6, 13), QPointF(26, 13));
             p.drawLine(QPointF(6, 19), QPointF(20, 19));
         })},
    };
}

}  // namespace wendu::desktop
