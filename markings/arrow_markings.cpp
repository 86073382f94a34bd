#include "markings/arrow_markings.h"

#include "core/input.h"
#include "drawing/block_library.h"
#include "geometry/toolkit.h"
#include "markings/arrow_blocks.h"
#include "records/object_states.h"

namespace wendu {

namespace {

constexpr int kFirstAxisPointText = 64026;   // "\nPick first point parallel to road axis:"
constexpr int kSecondAxisPointText = 64027;  // "\nPick second point parallel to road axis:"
constexpr int kInsertionPointText = 64023;   // "\nPick insertion point"

}  // namespace

std::optional<ArrowMarkingResult> InsertArrowMarking(const W_Arrow& row, int formIndex,
                                                     int stateIndex, const std::string& stateText,
                                                     const DrawingSettings& settings) {
    const ArrowChoice choice = ChooseArrow(row, formIndex);
    const std::string layer = StateLayerAt(settings, stateIndex);

    const PointAnswer first = GetPointWcs(kFirstAxisPointText);
    if (first.status != kNormal) return std::nullopt;
    const PointAnswer second = GetPointWcs(kSecondAxisPointText, &first.point);
    if (second.status != kNormal) return std::nullopt;
    const PointAnswer insertion = GetPointWcs(kInsertionPointText);
    if (insertion.status != kNormal) return std::nullopt;

    ArrowMarkingResult result;
    DrawnEntities drawn;
    // Two equal points give no direction: the arrow then points along the X axis.
    const double rotation = angleOf(first.point, second.point);
    if (EnsureArrowBlock(choice.blockName))
        result.arrow =
            InsertBlockReference(choice.blockName, insertion.point, Vec3{1, 1, 1}, rotation);
    if (result.arrow) {
        PutOnLayer(result.arrow, layer);
        drawn.push_back(result.arrow);

        DescriptionLabel label;
        label.layer = layer;
        label.rotation = rotation;
        label.scale = settings.descriptionScale;
        label.texts.add(settings.horizontalSymbolTag, row.code);
        label.texts.add(settings.horizontalAreaTag, choice.areaText);
        label.texts.add(settings.horizontalLengthTag, choice.formText);
        // The state tag of the vertical description, which the horizontal one shares by default.
        label.texts.add(settings.verticalStateTag, StateAbbreviation(stateText));
        label.texts.add(settings.horizontalAreaPerMetreTag, "");
        result.described = DrawDescriptionLabel(label, drawn);
    }
    if (settings.groupElements) result.group = GroupDrawnEntities(drawn);
    return result;
}

}  // namespace wendu
