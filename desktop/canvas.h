// The drawing canvas: model space drawn by the renderer's painter into a cached picture that is
// kept while nothing changes, shifted for pans, scaled at once for zooms while the exact picture
// is drawn on a background thread, and painted over where commands add entities. Over it: the
// cursor, the entity under it, the snap marker, rubber bands and selection windows. Clicks
// answer the question being asked.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "core/host.h"
#include "desktop/view/object_snaps.h"
#include "desktop/view/scene_index.h"
#include "desktop/view/view_picture.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"

namespace wendu::desktop {

class Canvas : public QWidget {
    Q_OBJECT
  public:
    Canvas(const host::Database& db, host::HeadlessHost& host, QWidget* parent = nullptr);
    ~Canvas() override;

    // What clicks answer now.
    void setQuestion(host::Question::Kind kind, const std::optional<Vec3>& base);
    // The drawing changed under the canvas: `changed` entities (opened for writing or erased)
    // and whatever was appended to model space are drawn again; returns whether anything did.
    bool syncDrawing(const std::set<Handle>& changed);
    // A new or rolled-back drawing: everything anew.
    void drawingReplaced(bool zoomToExtents);
    // No drawing happens on the background thread after this returns (the plug-in may change
    // the drawing then).
    void stopRender();
    // While the plug-in may change the drawing at any event (a dialog is open), pictures are
    // drawn at once on this thread instead of in the background.
    void setSynchronous(bool on);

    const ViewTransform& view() const { return view_; }
    void setView(const ViewTransform& view);
    void zoomExtents();
    void zoomTo(const host::Box& window);
    // The next two clicks (or a drag) give the window to show.
    void startZoomWindow();
    void setPanMode(bool on) { panMode_ = on; }
    void setDark(bool dark);
    bool dark() const { return painter_.dark(); }
    void setRunningSnaps(bool on);
    bool runningSnaps() const { return runningSnaps_; }
    void setSnapModes(int modes) { snapModes_ = modes; }
    int snapModes() const { return snapModes_; }
    // A snap for the next point only.
    void setOneOffSnap(int mode) { oneOff_ = mode; }
    void setOrtho(bool on) { ortho_ = on; }
    bool ortho() const { return ortho_; }
    void setSpaceHeld(bool held) { spaceHeld_ = held; }

    // In drawing units: the pick box and the snap aperture at the present zoom.
    double pickRadius() const { return kPickPx / view_.scale; }
    QPoint toPixel(const Vec3& world) const;
    Handle hovered() const { return hover_; }
    std::optional<Snap> currentSnap() const { return snap_; }
    SceneIndex& scene() { return scene_; }
    // The picture as shown, complete (waits for the background thread).
    QImage finishedImage();

    static constexpr double kPickPx = 5;
    static constexpr double kAperturePx = 10;

  signals:
    void pointClicked(const Vec3& world);
    void windowDragged(const Vec3& a, const Vec3& b, bool crossing);
    void enterClicked();
    void cursorMoved(const Vec3& world);
    void snapMenuRequested(const QPoint& global);
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    enum class Clicks { None, Point, Pick, Selection };
    // Where a click would put the point: snapped, then kept square by ortho.
    Vec3 answerPoint(const QPointF& pixel);
    void updateHover(const QPointF& pixel);
    void startRender();
    void finishRender(std::shared_ptr<Picture> picture, int generation);
    void viewMoved();
    double ucsAngle() const;
    void drawOverlay(class QPainter& p);

    const host::Database& db_;
    Host& host_;
    SceneIndex scene_;
    std::unique_ptr<host::TextMetrics> renderMetrics_;  // the background thread's own
    ViewPainter painter_, backgroundPainter_;
    ViewTransform view_;
    Picture picture_;
    bool everDrawn_ = false;
    bool synchronous_ = false;

    Clicks clicks_ = Clicks::None;
    std::optional<Vec3> base_;
    bool runningSnaps_ = true, ortho_ = false, panMode_ = false, spaceHeld_ = false;
    int snapModes_ = kSnapDefault, oneOff_ = 0;
    std::optional<Snap> snap_;
    Handle hover_ = 0;
    QPointF cursor_{-1, -1};
    bool inside_ = false;

    bool leftDown_ = false, panning_ = false;
    QPointF pressAt_, lastPan_;
    std::optional<QPointF> windowFrom_;  // a selection or zoom window being dragged
    bool zoomWindow_ = false;

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    int generation_ = 0;
    QTimer settle_;  // the exact picture after a zoom, once the wheel rests
};

}  // namespace wendu::desktop
