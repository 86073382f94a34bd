// W_RoadSign: the context of one drawing step of the sign and signal commands - the drawing
// settings in force, the chosen object state, and every entity the step made, in the order it
// made them. At the end of the step the record moves those entities to the state's layer and
// ties them into a group. The traffic-signal catalogue uses the same record for its items
// (name and icon number only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "records/drawing_settings.h"

namespace wendu {

// Where a block reference's description goes and how it is turned.
struct DescriptionAnchor {
    Point3 point;
    double rotation = 0;  // radians: the reference's rotation - π/2
};

class W_RoadSign {
  public:
    // Texts empty, no entities, the default settings; the description folder of the
    // installation.
    W_RoadSign();

    std::string name;             // a catalogue item's name (traffic signals)
    std::string secondText;       // set by no operation
    std::int32_t iconNumber = 0;  // the item's icon (traffic signals)

    // The settings the step draws with. The record is copied, so the caller's record may go
    // away before the step ends.
    void setSettings(const DrawingSettings& settings) { settings_ = settings; }
    const DrawingSettings& settings() const { return settings_; }

    // The object state as the state list shows it ("Designed", ..., "Deleted").
    void setStateText(std::string stateText) { stateText_ = std::move(stateText); }
    const std::string& stateText() const { return stateText_; }

    // Records an entity the step made; none (0) is ignored.
    void addId(ObjectId id);
    const std::vector<ObjectId>& createdIds() const { return createdIds_; }

    const std::string& descriptionFolder() const { return descriptionFolder_; }

    // A leader picked from `start` (further points asked with "\nPick next point of
    // description line, or press ENTER to end:"), with an arrow head at its start when
    // `arrowHead` is set. The leader is recorded and returned; none when no second point was
    // picked (nothing is drawn then).
    ObjectId leaderFromPoint(const Point3& start, bool arrowHead);

    // The description anchor of a block reference: with h and w the height and width of its
    // extents in drawing axes, P its insertion point and r its rotation, the point 0.75·w at
    // angle r - π/2 from the point h/2 from P along angle r; rotation r - π/2. None when the
    // entity is not a block reference or has no finite extents.
    static std::optional<DescriptionAnchor> descriptionAnchor(ObjectId reference);

    // Moves every recorded entity (an insert with its attributes, a polyline with its
    // vertices) to the layer of the state. Nothing moves when the state has no layer, the
    // drawing has no layer of that name, or the layer is locked or frozen. False then.
    bool applyStateLayer() const;

    // When the settings ask for grouping: appends every recorded entity to `existing`, or to
    // a new selectable anonymous group when `existing` is none. Returns the group (none when
    // grouping is off, nothing is recorded or no group can be made).
    ObjectId group(ObjectId existing = 0) const;

  private:
    DrawingSettings settings_;
    std::string stateText_;
    std::vector<ObjectId> createdIds_;
    std::string descriptionFolder_;
};

}  // namespace wendu
