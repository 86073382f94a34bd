// How far an entity's ink reaches beyond the box of its outline (host/geometry/entity_outline.h)
// in a picture: half a line's width, a dot, antialiasing, the chords of sampled arcs, the bands
// of wide polylines, arrow heads, the stroke standing for a tiny text. Entities whose ink may
// lie anywhere (rays and xlines, arrays of blocks, fitted splines, entities kept as their tags,
// line types with texts or shapes, ...) and those that reach too far are drawn by every part of
// a picture drawn in parts.
#pragma once

#include <memory>
#include <optional>

#include "host/database/database.h"
#include "host/geometry/entity_outline.h"

namespace wendu::host::render {

class ReachOf;

// What one entity of model space needs of a part of a picture that may draw it.
struct EntityReach {
    bool everywhere = false;  // every part draws it
    double reach = 0;         // world units beyond its box (when not everywhere)
};

// Works out reaches for one thread (it keeps what it learnt of blocks and line types).
class EntityReaches {
  public:
    // `pxPerUnit`: device units a world unit in the picture.
    EntityReaches(const Database& db, double pxPerUnit);
    ~EntityReaches();
    EntityReaches(const EntityReaches&) = delete;
    EntityReaches& operator=(const EntityReaches&) = delete;

    // `box`: the box of the entity's outline; none when it has no outline.
    EntityReach of(const Entity& e, const std::optional<Box>& box);

  private:
    std::unique_ptr<ReachOf> reachOf_;
    double pxPerUnit_;
};

}  // namespace wendu::host::render
