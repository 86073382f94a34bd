// The entities of model space as the canvas sees them: their boxes in a spatial index, kept in
// step with the drawing as commands add and change entities, and the questions the canvas asks
// of them (what the view shows, what lies under the cursor, what a window takes).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "desktop/view/spatial_index.h"
#include "host/database/database.h"
#include "host/geometry/entity_outline.h"
#include "host/text/text_metrics.h"

namespace wendu::desktop {

class SceneIndex {
  public:
    SceneIndex(const host::Database& db, host::TextMetrics* metrics,
               std::unique_ptr<SpatialIndex> index = std::make_unique<GridIndex>());

    // Everything anew: a drawing was opened or rolled back.
    void rebuild();

    // What changed since the last look, for the picture.
    struct Changes {
        std::vector<Handle> added;  // appended to model space: drawn on top of the picture
        bool redraw = false;        // entities changed or went away: the picture is redrawn
    };
    // Brings the index up to date: entities appended to model space since the last call,
    // `changed` ones (opened for writing, erased) measured again.
    Changes sync(const std::set<Handle>& changed);

    // Entities whose boxes meet `box`, in drawing order.
    std::vector<Handle> inBox(const host::Box& box) const;
    // The entity nearest `p` within `radius` (the one made last among equally near ones), on
    // layers that are on and thawed, as the headless host's pick finds it; 0 if none.
    Handle entityAt(const Vec3& p, double radius) const;
    // Entities wholly inside the window, or inside or crossing it.
    std::vector<Handle> inWindow(const host::Box& window, bool crossing) const;
    std::vector<host::Chain> outline(Handle h) const;
    // The box of everything; empty for an empty drawing.
    host::Box extents() const;
    std::size_t size() const { return items_.size(); }

  private:
    struct Item {
        Handle handle = 0;
        host::Box box;
    };
    host::Box measure(Handle h) const;
    bool visible(const Entity& e) const;

    const host::Database& db_;
    host::TextMetrics* metrics_;
    std::unique_ptr<SpatialIndex> index_;
    std::vector<Item> items_;  // in drawing order
    std::unordered_map<Handle, std::uint32_t> numbers_;
    host::Box indexed_;  // the extents the grid was sized for
};

}  // namespace wendu::desktop
