#include "signals/signal_insertion.h"

#include <cmath>
#include <optional>

#include "core/input.h"
#include "drawing/block_library.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "signals/signal_catalogue.h"
#include "records/drawing_settings.h"
#include "signs/road_sign.h"

namespace wendu {

namespace {

constexpr int kInsertionPointText = 64023;  // "\nPick insertion point"
constexpr int kDirectionText = 64025;       // "\nSelect direction"
constexpr double kHeadScale = 5;            // heads are drawn in millimetres at 1:5
constexpr double kDescriptionScale = 1000;  // descriptions are drawn in metres

std::optional<Point3> lastVertex(ObjectId leader) {
    auto opened = currentHost().open<Leader>(leader);
    if (!opened || opened->vertices.empty()) return std::nullopt;
    return opened->vertices.back();
}

}  // namespace

SignalInsertion InsertSignalHead(const std::string& name) {
    SignalInsertion made;
    if (name.empty()) return made;

    const PointAnswer position = GetPointWcs(kInsertionPointText);
    if (position.status != kNormal) return made;
    const Point3 p = position.point;
    const PointAnswer direction = GetPointWcs(kDirectionText, &p);
    if (direction.status != kNormal) return made;

    // The head's block: in the drawing, or read from its drawing in the signal folder (the
    // block library prints why when it cannot be read).
    const BlockDefinitionRef headBlock(name, SignalFolder());
    if (!headBlock.definition()) return made;

    const DrawingSettings settings = ReadDrawingSettings();
    W_RoadSign step;
    // The head faces the direction picked: its bottom edge towards it.
    const double theta = angleOf(p, direction.point) + piValue() / 2;

    const double s = settings.signFactor * kHeadScale * settings.unitFactor;
    made.head = InsertBlockReference(name, p, Vec3{s, s, s}, 0);
    if (!made.head) {
        PromptText("\nThe signal head cannot be inserted at this scale.");
        return made;
    }
    // The description's place is taken from the head as it stands before it is turned; a head
    // without extents has its description at its insertion point.
    const std::optional<DescriptionAnchor> anchor = W_RoadSign::descriptionAnchor(made.head);
    const Point3 a = anchor ? anchor->point : p;
    step.setSettings(settings);
    step.addId(made.head);
    RotateReference(made.head, theta, p);

    const BlockDefinitionRef descriptionBlock(settings.signalDescriptionBlock,
                                              step.descriptionFolder());
    if (!descriptionBlock.definition()) return made;
    const double d = settings.unitFactor * kDescriptionScale * settings.descriptionScale;
    made.description = InsertBlockReference(settings.signalDescriptionBlock, a, Vec3{d, d, d}, 0);
    if (!made.description) return made;  // the head stays, ungrouped
    RotateReference(made.description, theta, p);

    made.leader = step.leaderFromPoint(p, true);
    if (made.leader)
        if (const std::optional<Point3> end = lastVertex(made.leader))
            MoveReferenceTo(made.description, end->x, end->y, end->z);

    TagValueTable texts;
    texts.add(settings.signalTag, name);
    SetAttributesFromTable(made.description, texts);

    step.addId(made.description);
    made.group = step.group();
    return made;
}

}  // namespace wendu
