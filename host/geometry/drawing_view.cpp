#include "host/geometry/drawing_view.h"

#include <algorithm>
#include <cmath>

#include "host/database/dxf_tag.h"
#include "host/geometry/curve_geometry.h"

namespace wendu::host {

namespace {

// Around the content, a part of its size on each side, so that nothing touches the window.
constexpr double kMargin = 0.05;
// The view of a drawing whose content is a point (or a line along an axis): this high.
constexpr double kSmallestView = 1.0;
// Of the paper, what the content fills when printed to fit.
constexpr double kPaperFill = 0.9;

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The value of the first tag of the code in the tags, or the fallback.
double valueOf(const Tags& tags, int code, double fallback) {
    for (const Tag& t : tags)
        if (t.code == code) {
            char* end = nullptr;
            const double v = std::strtod(t.value.c_str(), &end);
            if (end != t.value.c_str() && std::isfinite(v)) return v;
        }
    return fallback;
}

void setValue(Tags& tags, int code, double value) {
    for (Tag& t : tags)
        if (t.code == code) {
            t.value = formatDouble(value);
            return;
        }
}

// The print set-up of the drawing's paper ($PLIMMIN, $PLIMMAX, in drawing units): the scale
// ($PSVPSCALE) that fits the box on the paper and the place of the drawing's origin on the
// paper ($PINSBASE) that centres it there. Readers that print a drawing by these (as they
// open it) would otherwise print the content at scale 1 from the paper's corner, off the
// sheet. Nothing changes without usable paper limits.
void fitPaperTo(Database& db, const Extents& box) {
    const HeaderVar* low = db.headerVar("$PLIMMIN");
    const HeaderVar* high = db.headerVar("$PLIMMAX");
    if (!low || !high) return;
    const double px0 = valueOf(low->tags, 10, NAN), py0 = valueOf(low->tags, 20, NAN);
    const double px1 = valueOf(high->tags, 10, NAN), py1 = valueOf(high->tags, 20, NAN);
    const double paperWidth = px1 - px0, paperHeight = py1 - py0;
    if (!(paperWidth > 0) || !(paperHeight > 0)) return;
    const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    double scale = 1;
    if (width > 0 || height > 0)
        scale = kPaperFill * std::min(width > 0 ? paperWidth / width : HUGE_VAL,
                                      height > 0 ? paperHeight / height : HUGE_VAL);
    if (!(scale > 0) || !std::isfinite(scale)) return;
    const double x = (px0 + px1) / 2 - (box.min.x + box.max.x) / 2 * scale;
    const double y = (py0 + py1) / 2 - (box.min.y + box.max.y) / 2 * scale;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    db.setHeaderVar("$PSVPSCALE", {{40, formatDouble(scale)}});
    db.setHeaderVar("$PINSBASE", {{10, formatDouble(x)}, {20, formatDouble(y)}, {30, "0.0"}});
}

}  // namespace

std::optional<Extents> modelSpaceExtents(const Database& db) {
    const auto* model = db.getAs<BlockRecord>(db.modelSpace());
    if (!model) return std::nullopt;
    std::optional<Extents> box;
    for (Handle h : model->entities) {
        const auto* entity = db.getAs<Entity>(h);
        if (!entity) continue;
        const auto e = entityExtents(db, *entity);
        if (!e || !finite(e->min) || !finite(e->max)) continue;
        if (!box) {
            box = *e;
            continue;
        }
        box->min = {std::min(box->min.x, e->min.x), std::min(box->min.y, e->min.y),
                    std::min(box->min.z, e->min.z)};
        box->max = {std::max(box->max.x, e->max.x), std::max(box->max.y, e->max.y),
                    std::max(box->max.z, e->max.z)};
    }
    return box;
}

bool fitViewTo(Database& db, const Extents& box) {
    if (!finite(box.min) || !finite(box.max)) return false;
    fitPaperTo(db, box);
    db.setHeaderVar("$EXTMIN", {{10, formatDouble(box.min.x)},
                                {20, formatDouble(box.min.y)},
                                {30, formatDouble(box.min.z)}});
    db.setHeaderVar("$EXTMAX", {{10, formatDouble(box.max.x)},
                                {20, formatDouble(box.max.y)},
                                {30, formatDouble(box.max.z)}});
    auto* active = db.record<Record>(TableId::VPort, "*Active");
    if (!active) return true;
    // The view: its centre (12, 22) and height (40); the width is the height times the
    // viewport's aspect ratio (41). Codes 12, 22, 40 and 41 appear once in a viewport record.
    const double aspect = std::max(valueOf(active->extra(), 41, 1.0), 1e-6);
    const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    double view = std::max(height, width / aspect) * (1 + 2 * kMargin);
    if (!(view > 0) || !std::isfinite(view)) view = kSmallestView;
    setValue(active->editExtra().vec(), 12, (box.min.x + box.max.x) / 2);
    setValue(active->editExtra().vec(), 22, (box.min.y + box.max.y) / 2);
    setValue(active->editExtra().vec(), 40, view);
    return true;
}

bool fitViewToModelSpace(Database& db) {
    const auto box = modelSpaceExtents(db);
    return box && fitViewTo(db, *box);
}

}  // namespace wendu::host
