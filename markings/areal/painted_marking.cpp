#include "markings/areal/painted_marking.h"

#include <cmath>
#include <cstdio>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "records/object_states.h"

namespace wendu {

namespace {

constexpr char kNothingDrawnText[] = "\nThe marking has no area here: nothing is drawn.";

ObjectId drawOutline(const PaintOutline& outline) {
    std::vector<Point2> points;
    for (const LwVertex& v : outline.vertices) points.push_back({v.x, v.y});
    const ObjectId id = CreatePolyline(points);
    if (!id) return 0;
    auto polyline = currentHost().open<LwPolyline>(id, OpenMode::Write);
    if (!polyline) return id;
    polyline->closed = true;
    for (std::size_t i = 0; i < polyline->vertices.size() && i < outline.vertices.size(); ++i)
        polyline->vertices[i].bulge = outline.vertices[i].bulge;
    return id;
}

}  // namespace

std::string AreaText(double area) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", std::isfinite(area) ? area : 0.0);
    return text;
}

std::string MetresText(double metres) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::isfinite(metres) ? metres : 0.0);
    return text;
}

std::optional<PaintedResult> DrawPaintedMarking(const PaintedMarking& marking,
                                                const MarkingState& state,
                                                const DrawingSettings& settings) {
    bool drawable = !marking.outlines.empty() && std::isfinite(marking.rotation);
    for (const PaintOutline& outline : marking.outlines) drawable = drawable && IsDrawable(outline);
    const double area = PaintedArea(marking.outlines);
    if (!drawable || !(area > 0) || !std::isfinite(area)) {
        PromptText(kNothingDrawnText);
        return std::nullopt;
    }

    PaintedResult result;
    result.area = area;
    const std::string layer = StateLayerAt(settings, state.index);
    std::vector<ObjectId> outer, inner;
    for (const PaintOutline& outline : marking.outlines) {
        const ObjectId id = drawOutline(outline);
        if (!id) continue;
        PutOnLayer(id, layer);
        result.drawn.push_back(id);
        (SignedArea(outline) > 0 ? outer : inner).push_back(id);
    }
    result.hatch = CreateSolidHatch(outer, inner);
    if (result.hatch) {
        PutOnLayer(result.hatch, layer);
        result.drawn.push_back(result.hatch);
    }

    DescriptionLabel label;
    label.layer = layer;
    label.rotation = marking.rotation;
    label.scale = settings.descriptionScale * settings.unitFactor * 1000;
    label.texts.add(settings.horizontalSymbolTag, marking.symbol);
    label.texts.add(settings.horizontalLengthTag, marking.sizeText);
    label.texts.add(settings.horizontalAreaTag, AreaText(area));
    label.texts.add(settings.horizontalAreaPerMetreTag, "");
    // The state tag of the vertical description, which the horizontal one shares by default.
    label.texts.add(settings.verticalStateTag, StateAbbreviation(state.text));
    result.described = DrawDescriptionLabel(label, result.drawn);
    if (settings.groupElements) result.group = GroupDrawnEntities(result.drawn);
    return result;
}

}  // namespace wendu
