#include "desktop/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace wendu::desktop {

namespace {

constexpr double kDragPx = 4;       // a press that moves less is a click
constexpr double kWheelStep = 1.2;  // zoom of one wheel notch
constexpr int kSettleMs = 120;      // the exact picture once zooming rests

}  // namespace

Canvas::Canvas(const host::Database& db, host::HeadlessHost& host, QWidget* parent)
    : QWidget(parent),
      db_(db),
      host_(host),
      scene_(host),
      renderMetrics_(host.newTextMetrics()),
      painter_(db, &host.textMetrics()),
      backgroundPainter_(db, renderMetrics_.get()) {
    setMouseTracking(true);
    // The keyboard stays with the command line: typing goes there wherever the mouse is.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::CrossCursor);
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &Canvas::startRender);
}

Canvas::~Canvas() {
    stopRender();
}

// ---- the picture ---------------------------------------------------------------------------

void Canvas::stopRender() {
    ++generation_;  // a picture the worker posted already is no longer wanted
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    cancel_ = false;
}

void Canvas::setSynchronous(bool on) {
    stopRender();
    synchronous_ = on;
    if (on && picture_.view != view_) startRender();
}

void Canvas::startRender() {
    stopRender();
    settle_.stop();
    if (synchronous_) {
        painter_.draw(picture_, view_, scene_.inBox(view_.visibleBox(4)));
        everDrawn_ = true;
        update();
        return;
    }
    int generation = generation_;
    ViewTransform view = view_;
    std::vector<Handle> handles = scene_.inBox(view.visibleBox(4));
    worker_ = std::thread([this, view, handles = std::move(handles), generation] {
        auto picture = std::make_shared<Picture>();
        if (!backgroundPainter_.draw(*picture, view, handles, &cancel_)) return;
        QMetaObject::invokeMethod(
            this, [this, picture, generation] { finishRender(picture, generation); },
            Qt::QueuedConnection);
    });
}

void Canvas::finishRender(std::shared_ptr<Picture> picture, int generation) {
    if (generation != generation_) return;
    if (worker_.joinable()) worker_.join();
    picture_ = std::move(*picture);
    everDrawn_ = true;
    update();
}

QImage Canvas::finishedImage() {
    stopRender();
    if (picture_.view != view_ || !picture_.valid())
        painter_.draw(picture_, view_, scene_.inBox(view_.visibleBox(4)));
    everDrawn_ = true;
    update();
    return QImage(reinterpret_cast<const uchar*>(picture_.pixels.data()), picture_.width,
                  picture_.height, picture_.width * 4, QImage::Format_RGB32)
        .copy();
}

bool Canvas::syncDrawing(const std::set<Handle>& changed) {
    stopRender();
    SceneIndex::Changes c = scene_.sync(changed);
    bool any = c.redraw || !c.added.empty();
    if (!picture_.valid() || picture_.view != view_ || c.redraw) {
        if (any || !picture_.valid() || picture_.view != view_) startRender();
    } else if (!c.added.empty()) {
        // Only the new entities are drawn, over the picture as it is.
        painter_.paint(picture_, c.added, {}, false);
        update();
    }
    return any;
}

void Canvas::drawingReplaced(bool zoomToExtents) {
    stopRender();
    scene_.rebuild();
    hover_ = 0;
    snap_.reset();
    if (zoomToExtents)
        zoomExtents();
    else
        startRender();
}

void Canvas::setDark(bool dark) {
    stopRender();
    painter_.setDark(dark);
    backgroundPainter_.setDark(dark);
    picture_ = {};
    startRender();
    update();
}

// ---- the view ------------------------------------------------------------------------------

void Canvas::setView(const ViewTransform& view) {
    view_ = view;
    view_.width = width();
    view_.height = height();
    startRender();
    update();
    emit viewChanged();
}

void Canvas::zoomExtents() {
    host::Box box = scene_.extents();
    ViewTransform v = view_;
    v.width = width();
    v.height = height();
    if (!box.empty) v.fit(box, 16);
    setView(v);
}

void Canvas::zoomTo(const host::Box& window) {
    ViewTransform v = view_;
    v.width = width();
    v.height = height();
    v.fit(window, 0);
    setView(v);
}

void Canvas::startZoomWindow() {
    zoomWindow_ = true;
    windowFrom_.reset();
}

void Canvas::viewMoved() {
    update();
    emit viewChanged();
}

void Canvas::resizeEvent(QResizeEvent*) {
    view_.width = width();
    view_.height = height();
    if (!everDrawn_) {
        zoomExtents();
        everDrawn_ = true;
    } else {
        startRender();
    }
}

QPoint Canvas::toPixel(const Vec3& world) const {
    ScreenPoint s = view_.toScreen(world);
    return QPoint(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
}

double Canvas::ucsAngle() const {
    Vec3 o = host_.ucsToWcs({0, 0, 0}), x = host_.ucsToWcs({1, 0, 0});
    return std::atan2(x.y - o.y, x.x - o.x);
}

// ---- questions -----------------------------------------------------------------------------

void Canvas::setQuestion(host::Question::Kind kind, const std::optional<Vec3>& base) {
    switch (kind) {
        case host::Question::Point:
        case host::Question::Distance:
            clicks_ = Clicks::Point;
            break;
        case host::Question::Pick:
            clicks_ = Clicks::Pick;
            break;
        case host::Question::Selection:
            clicks_ = Clicks::Selection;
            break;
        default:
            clicks_ = Clicks::None;
    }
    base_ = base;
    windowFrom_.reset();
    hover_ = 0;
    snap_.reset();
    if (inside_) updateHover(cursor_);
    update();
}

void Canvas::setRunningSnaps(bool on) {
    runningSnaps_ = on;
    snap_.reset();
    update();
}

Vec3 Canvas::answerPoint(const QPointF& pixel) {
    Vec3 world = view_.toWorld(pixel.x(), pixel.y());
    int modes = oneOff_ ? oneOff_ : (runningSnaps_ ? snapModes_ : 0);
    snap_ = clicks_ == Clicks::Point
                ? findSnap(scene_, db_, host_, world, kAperturePx / view_.scale, modes, base_)
                : std::nullopt;
    if (snap_) return snap_->point;
    if (ortho_ && base_) return orthoPoint(*base_, world, ucsAngle());
    return world;
}

void Canvas::updateHover(const QPointF& pixel) {
    Vec3 world = view_.toWorld(pixel.x(), pixel.y());
    if (clicks_ == Clicks::Pick || clicks_ == Clicks::Selection)
        hover_ = scene_.entityAt(world, pickRadius());
    else
        hover_ = 0;
    if (clicks_ == Clicks::Point)
        world = answerPoint(pixel);
    else
        snap_.reset();
    emit cursorMoved(world);
}

// ---- the mouse -----------------------------------------------------------------------------

void Canvas::mousePressEvent(QMouseEvent* e) {
    QPointF at = e->position();
    if (e->button() == Qt::MiddleButton ||
        (e->button() == Qt::LeftButton && (spaceHeld_ || panMode_))) {
        panning_ = true;
        lastPan_ = at;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (e->button() == Qt::RightButton) {
        if (e->modifiers() & Qt::ShiftModifier)
            emit snapMenuRequested(e->globalPosition().toPoint());
        else
            emit enterClicked();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        leftDown_ = true;
        pressAt_ = at;
    }
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
    QPointF at = e->position();
    cursor_ = at;
    inside_ = true;
    if (panning_) {
        QPointF d = at - lastPan_;
        int dx = static_cast<int>(std::lround(d.x())), dy = static_cast<int>(std::lround(d.y()));
        if (dx || dy) {
            lastPan_ += QPointF(dx, dy);
            view_.panPixels(dx, dy);
            if (picture_.valid() && picture_.view.scale == view_.scale &&
                picture_.width == view_.width && picture_.height == view_.height &&
                !worker_.joinable()) {
                painter_.pan(picture_, view_, scene_);
                view_ = picture_.view;
            } else {
                settle_.start();
            }
            viewMoved();
        }
        return;
    }
    updateHover(at);
    update();
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
    QPointF at = e->position();
    if (panning_ && (e->button() == Qt::MiddleButton || e->button() == Qt::LeftButton)) {
        panning_ = false;
        setCursor(Qt::CrossCursor);
        if (picture_.view != view_) startRender();
        return;
    }
    if (e->button() != Qt::LeftButton || !leftDown_) return;
    leftDown_ = false;
    QPointF d = at - pressAt_;
    bool dragged = std::hypot(d.x(), d.y()) > kDragPx;
    auto finishWindow = [&](QPointF from, QPointF to) {
        windowFrom_.reset();
        Vec3 a = view_.toWorld(from.x(), from.y()), b = view_.toWorld(to.x(), to.y());
        if (zoomWindow_) {
            zoomWindow_ = false;
            host::Box box;
            box.add(a);
            box.add(b);
            zoomTo(box);
            return;
        }
        // Left to right: a window (wholly inside); right to left: crossing.
        emit windowDragged(a, b, to.x() < from.x());
    };
    if (zoomWindow_ || clicks_ == Clicks::Selection) {
        if (dragged) return finishWindow(pressAt_, at);
        if (windowFrom_) return finishWindow(*windowFrom_, at);
        if (clicks_ == Clicks::Selection && !zoomWindow_ &&
            scene_.entityAt(view_.toWorld(at.x(), at.y()), pickRadius())) {
            emit pointClicked(view_.toWorld(at.x(), at.y()));
            return;
        }
        windowFrom_ = at;  // a click on nothing starts a window; the next click ends it
        update();
        return;
    }
    if (clicks_ == Clicks::Point) {
        Vec3 p = answerPoint(at);
        oneOff_ = 0;
        emit pointClicked(p);
        return;
    }
    if (clicks_ == Clicks::Pick) emit pointClicked(view_.toWorld(at.x(), at.y()));
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        zoomExtents();
        return;
    }
    mousePressEvent(e);
}

void Canvas::wheelEvent(QWheelEvent* e) {
    double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) return;
    view_.zoomAbout(e->position().x(), e->position().y(), std::pow(kWheelStep, notches));
    settle_.start();
    viewMoved();
}

void Canvas::leaveEvent(QEvent*) {
    inside_ = false;
    hover_ = 0;
    snap_.reset();
    update();
}

// ---- painting ------------------------------------------------------------------------------

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    std::uint32_t bg = painter_.background();
    p.fillRect(rect(), QColor::fromRgb(bg));
    if (picture_.valid()) {
        QImage image(reinterpret_cast<const uchar*>(picture_.pixels.data()), picture_.width,
                     picture_.height, picture_.width * 4, QImage::Format_RGB32);
        if (picture_.view == view_) {
            p.drawImage(0, 0, image);
        } else {
            // The picture of another view, moved and scaled to this one until the exact one
            // is drawn.
            ScreenPoint tl = view_.toScreen(picture_.view.toWorld(0, 0));
            double k = view_.scale / picture_.view.scale;
            p.setRenderHint(QPainter::SmoothPixmapTransform, k < 1);
            p.drawImage(QRectF(tl.x, tl.y, picture_.width * k, picture_.height * k), image);
        }
    }
    drawOverlay(p);
}

void Canvas::drawOverlay(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = dark() ? QColor(240, 240, 240) : QColor(20, 20, 20);
    if (hover_) {
        QPen pen(QColor(255, 140, 0), 2, Qt::DashLine);
        p.setPen(pen);
        for (const host::Chain& chain : scene_.outline(hover_)) {
            QPolygonF poly;
            for (const Vec3& v : chain) {
                ScreenPoint s = view_.toScreen(v);
                poly << QPointF(s.x, s.y);
            }
            if (poly.size() == 1)
                p.drawEllipse(poly[0], 3, 3);
            else
                p.drawPolyline(poly);
        }
    }
    if (!inside_) return;
    // The selection or zoom window being drawn.
    std::optional<QPointF> from = windowFrom_;
    if (!from && leftDown_ && (clicks_ == Clicks::Selection || zoomWindow_)) from = pressAt_;
    if (from) {
        bool crossing = cursor_.x() < from->x();
        QRectF r = QRectF(*from, cursor_).normalized();
        p.setPen(QPen(crossing ? QColor(0, 160, 60) : QColor(30, 90, 230), 1,
                      crossing ? Qt::DashLine : Qt::SolidLine));
        p.setBrush(crossing ? QColor(0, 160, 60, 40) : QColor(30, 90, 230, 40));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    }
    // The rubber band from the base point.
    Vec3 at = snap_ ? snap_->point : view_.toWorld(cursor_.x(), cursor_.y());
    if (clicks_ == Clicks::Point && ortho_ && base_ && !snap_)
        at = orthoPoint(*base_, at, ucsAngle());
    if (clicks_ == Clicks::Point && base_) {
        p.setPen(QPen(ink, 1, Qt::DashLine));
        ScreenPoint a = view_.toScreen(*base_), b = view_.toScreen(at);
        p.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    // The pick box.
    if (clicks_ == Clicks::Pick || clicks_ == Clicks::Selection) {
        p.setPen(QPen(ink, 1));
        p.drawRect(QRectF(cursor_.x() - kPickPx, cursor_.y() - kPickPx, 2 * kPickPx, 2 * kPickPx));
    }
    // The snap marker: a shape for each kind, and its name.
    if (snap_) {
        ScreenPoint s = view_.toScreen(snap_->point);
        QPointF c(s.x, s.y);
        const double r = 6;
        p.setPen(QPen(QColor(230, 170, 0), 2));
        switch (snap_->mode) {
            case kSnapEnd:
                p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
                break;
            case kSnapMiddle:
                p.drawPolygon(
                    QPolygonF({c + QPointF(0, -r), c + QPointF(r, r), c + QPointF(-r, r)}));
                break;
            case kSnapCentre:
                p.drawEllipse(c, r, r);
                break;
            case kSnapIntersection:
                p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
                p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
                break;
            case kSnapPerpendicular:
                p.drawLine(c + QPointF(-r, r), c + QPointF(r, r));
                p.drawLine(c + QPointF(0, r), c + QPointF(0, -r));
                break;
            case kSnapNearest:
                p.drawPolygon(QPolygonF({c + QPointF(-r, -r), c + QPointF(r, -r),
                                         c + QPointF(-r, r), c + QPointF(r, r)}));
                break;
            case kSnapQuadrant:
                p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r),
                                         c + QPointF(-r, 0)}));
                break;
            case kSnapInsertion:
                p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
                p.drawRect(QRectF(c.x() - r / 2, c.y() - r / 2, r, r));
                break;
        }
        p.drawText(c + QPointF(r + 4, -r - 2), snapName(snap_->mode));
    }
}

}  // namespace wendu::desktop
