#include "host/render/entity_reach.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/database/name_case.h"
#include "host/render/drawing_values.h"

namespace wendu::host::render {

namespace {

// Reaches beyond this many device units make an entity one that every part draws, so that
// one wide band does not make every part ask for far more than it shows.
constexpr double kMaxReachPx = 64;
// The outlines sample arcs with 64 chords a circle (under 0.0013 of the radius inside the
// arc); a hundredth of the box covers that whatever the arc.
constexpr double kChordSlack = 0.01;
constexpr int kMaxDepth = 16;

// How far the ink of entities reaches beyond their outlines, in their own units; the parts
// of a block's reach are kept apart because a reference scales them.
struct Reach {
    bool anywhere = false;  // no box holds it
    double width = 0;       // half the widest band, an arrow head
    double text = 0;        // the longest stroke of a tiny text (drawn from an estimate)
    double textHeight = 0;  // the lowest text that may be drawn as such a stroke
    bool hasText = false;
    void add(const Reach& o, double scale) {
        anywhere = anywhere || o.anywhere;
        width = std::max(width, o.width * scale);
        if (o.hasText) {
            text = std::max(text, o.text * scale);
            textHeight =
                hasText ? std::min(textHeight, o.textHeight * scale) : o.textHeight * scale;
            hasText = true;
        }
    }
};

}  // namespace

class ReachOf {
  public:
    ReachOf(const Database& db) : db_(db) {
        arrow_ = std::fabs(headerNumber(db, "$DIMASZ", 0.18) *
                           std::max(headerNumber(db, "$DIMSCALE", 1), 1e-9));
        for (Handle h : db.table(TableId::Linetype).records)
            if (auto* type = db.getAs<Linetype>(h))
                for (const LinetypeElement& el : type->elements)
                    if (el.type & (2 | 4)) marked_.insert(upper(type->name));
    }

    // The reach of one entity of model space (or of a block, at `depth`).
    Reach of(const Entity& e, int depth) {
        Reach r;
        if (!marked_.empty() && (e.kind == Kind::Insert || marks(e))) r.anywhere = true;
        switch (e.kind) {
            case Kind::Line:
            case Kind::Point:
            case Kind::Circle:
            case Kind::Arc:
            case Kind::Ellipse:
            case Kind::MText:
                break;
            case Kind::LwPolyline: {
                const auto& p = static_cast<const LwPolyline&>(e);
                double w = p.hasConstantWidth ? std::fabs(p.constantWidth) : 0;
                for (const LwVertex& v : p.vertices)
                    w = std::max({w, std::fabs(v.startWidth), std::fabs(v.endWidth)});
                r.width = w / 2;
                break;
            }
            case Kind::Polyline: {
                const auto& p = static_cast<const Polyline&>(e);
                double w = std::max(std::fabs(p.defaultStartWidth), std::fabs(p.defaultEndWidth));
                for (Handle h : p.vertices)
                    if (auto* v = db_.getAs<Vertex>(h))
                        w = std::max({w, std::fabs(v->startWidth), std::fabs(v->endWidth)});
                r.width = w / 2;
                break;
            }
            case Kind::Spline:
                // A curve through fit points may swing out of their box.
                if (static_cast<const Spline&>(e).fitPoints.size() >= 2) r.anywhere = true;
                break;
            case Kind::Hatch:
                // Elliptic and spline edges are not in the outline.
                for (const HatchPath& path : static_cast<const Hatch&>(e).paths)
                    for (const HatchEdge& edge : path.edges)
                        if (edge.type == 3 || edge.type == 4) r.anywhere = true;
                break;
            case Kind::Leader:
                r.width = arrow_;
                break;
            case Kind::Text:
            case Kind::Attrib:
            case Kind::AttDef:
                addText(r, static_cast<const Text&>(e));
                break;
            case Kind::Insert:
                addInsert(r, static_cast<const Insert&>(e), depth);
                break;
            default:  // rays, xlines and entities kept as their tags
                r.anywhere = true;
                break;
        }
        return r;
    }

  private:
    bool marks(const Entity& e) {
        std::string lt = upper(e.linetype);
        if (lt.empty() || lt == "BYLAYER") {
            auto* layer = db_.record<Layer>(TableId::Layer, e.layer);
            lt = layer ? upper(layer->linetype) : std::string();
        }
        return lt == "BYBLOCK" || marked_.count(lt) > 0;
    }

    // A text is drawn as a stroke of an estimated length when under two pixels high.
    static void addText(Reach& r, const Text& t) {
        std::size_t letters = 0;
        for (unsigned char c : t.text) letters += (c & 0xC0) != 0x80;
        double width = t.widthFactor > 0 && std::isfinite(t.widthFactor) ? t.widthFactor : 1;
        double length = static_cast<double>(letters) * 0.6 * std::fabs(t.height) * width;
        if (!std::isfinite(length)) {
            r.anywhere = true;
            return;
        }
        r.text = std::max(r.text, length);
        r.textHeight =
            r.hasText ? std::min(r.textHeight, std::fabs(t.height)) : std::fabs(t.height);
        r.hasText = true;
    }

    void addInsert(Reach& r, const Insert& ins, int depth) {
        bool array =
            (ins.columns > 1 && ins.columnSpacing != 0) || (ins.rows > 1 && ins.rowSpacing != 0);
        bool flat = ins.normal.x == 0 && ins.normal.y == 0;
        if (array || !flat || depth > kMaxDepth) {
            r.anywhere = true;
            return;
        }
        double scale = std::max(std::fabs(ins.scale.x), std::fabs(ins.scale.y));
        if (!std::isfinite(scale)) {
            r.anywhere = true;
            return;
        }
        if (const BlockRecord* block = db_.block(ins.block))
            r.add(blockReach(*block, depth), scale);
        for (Handle h : ins.attribs)
            if (auto* a = db_.getAs<Attrib>(h)) addText(r, *a);
    }

    const Reach& blockReach(const BlockRecord& block, int depth) {
        auto [it, fresh] = blocks_.try_emplace(&block);
        if (!fresh) return it->second;
        it->second.anywhere = true;  // while it is worked out: a block inside itself
        Reach r;
        for (Handle h : block.entities)
            if (auto* e = db_.getAs<Entity>(h)) r.add(of(*e, depth + 1), 1);
        return blocks_[&block] = r;
    }

    const Database& db_;
    double arrow_ = 0;
    std::unordered_set<std::string> marked_;  // line types with texts or shapes
    std::unordered_map<const BlockRecord*, Reach> blocks_;
};

EntityReaches::EntityReaches(const Database& db, double pxPerUnit)
    : reachOf_(std::make_unique<ReachOf>(db)), pxPerUnit_(pxPerUnit) {}

EntityReaches::~EntityReaches() = default;

EntityReach EntityReaches::of(const Entity& e, const std::optional<Box>& box) {
    Reach r = reachOf_->of(e, 0);
    double reach = r.width;
    if (r.hasText && r.textHeight * pxPerUnit_ < 2) reach = std::max(reach, r.text);
    if (box) {
        double size = std::max(box->max.x - box->min.x, box->max.y - box->min.y);
        reach += kChordSlack * size;
    }
    if (!box || r.anywhere || !(reach * pxPerUnit_ <= kMaxReachPx)) return {true, 0};
    return {false, reach};
}

}  // namespace wendu::host::render
