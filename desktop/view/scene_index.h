// The entities of model space as the canvas sees them: the questions the canvas asks (what the
// view shows, what lies under the cursor, what a window takes, what snaps are near) answered
// by the host's spatial index of model space (host/index), and what changed since the canvas
// last looked, so that its picture is drawn again only when it must be.
//
// The host's index follows every edit by itself (additions, erasures, objects opened for
// writing, transformations, block definitions that change under their references), so the
// canvas keeps no boxes of its own: one index of the drawing serves the command line's picks
// and the window's hover alike. The host makes its index again when the drawing is replaced
// or rolled back by undo, so it is asked for at every question instead of being kept here.
#pragma once

#include <set>
#include <vector>

#include "host/geometry/entity_outline.h"
#include "host/index/spatial_index.h"
#include "host/session/headless_host.h"

namespace wendu::desktop {

class SceneIndex {
  public:
    explicit SceneIndex(host::HeadlessHost& host);

    // Everything anew: a drawing was opened or rolled back.
    void rebuild();

    // What changed since the last look, for the picture.
    struct Changes {
        std::vector<Handle> added;  // appended to model space: drawn on top of the picture
        bool redraw = false;        // entities changed or went away: the picture is redrawn
    };
    // What the canvas must draw again: entities appended to model space since the last call,
    // and whether the `changed` objects (opened for writing, erased) change the picture.
    Changes sync(const std::set<Handle>& changed);

    // Entities whose boxes meet `box`, in drawing order.
    std::vector<Handle> inBox(const host::Box& box) const;
    // The entity nearest `p` within `radius` (the one made last among equally near ones), on
    // layers that are on and thawed, as the headless host's pick finds it; 0 if none.
    Handle entityAt(const Vec3& p, double radius) const;
    // Entities on shown layers whose boxes meet the square of `radius` about `p`, with the
    // distance of their outlines from `p` and their boxes, nearest first: the candidates of
    // object snaps (an end or a centre may lie within the square while the outline passes
    // farther off).
    struct Near {
        Handle handle = 0;
        double distance = 0;
        host::Box box;
    };
    std::vector<Near> snapCandidates(const Vec3& p, double radius) const;
    // Entities wholly inside the window, or inside or crossing it.
    std::vector<Handle> inWindow(const host::Box& window, bool crossing) const;
    std::vector<host::Chain> outline(Handle h) const;
    // The box of everything; empty for an empty drawing.
    host::Box extents() const;
    std::size_t size() const;

  private:
    host::SpatialIndex& index() const { return host_.spatialIndex(); }
    bool shown(const Entity& e) const;

    host::HeadlessHost& host_;
    // Where model space ended at the last look: entities after it are new.
    std::size_t seenCount_ = 0;
    Handle seenLast_ = 0;
};

}  // namespace wendu::desktop
