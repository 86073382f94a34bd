// A drawing of the installation folder being made: its entities in the pen's colours, the road
// text style, centred texts and attributes, and the box of what has been drawn, which becomes
// the drawing's extents when it is saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/text/text_metrics.h"
#include "tools/drawing_kit.h"

namespace wendu::data {

// A new drawing and the box of what has been drawn in it.
class Sheet {
  public:
    explicit Sheet(int insertUnits) : db_(newDrawing(insertUnits)) {}

    void line(double x1, double y1, double x2, double y2) {
        grow(x1, y1);
        grow(x2, y2);
        add(lineEntity(x1, y1, x2, y2));
    }

    void rectangle(double x1, double y1, double x2, double y2) {
        auto p = std::make_unique<LwPolyline>();
        const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (const auto& c : corners) {
            p->vertices.push_back({c[0], c[1]});
            grow(c[0], c[1]);
        }
        p->closed = true;
        add(std::move(p));
    }

    void circle(double cx, double cy, double r) {
        auto c = std::make_unique<Circle>();
        c->center = {cx, cy, 0};
        c->radius = r;
        grow(cx - r, cy - r);
        grow(cx + r, cy + r);
        add(std::move(c));
    }

    // A solid fill of a closed outline given by its vertices (bulge per vertex).
    void fill(const std::vector<LwVertex>& outline, Vec3 seed) { add(solidFill({outline}, seed)); }
    void filledDisc(double cx, double cy, double r) {
        circle(cx, cy, r);
        fill({{cx - r, cy, 0, 0, 1}, {cx + r, cy, 0, 0, 1}}, {cx, cy, 0});
    }
    void filledRectangle(double x1, double y1, double x2, double y2) {
        rectangle(x1, y1, x2, y2);
        fill({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, {(x1 + x2) / 2, (y1 + y2) / 2, 0});
    }

    void text(const std::string& s, double x, double y, double height) {
        auto t = std::make_unique<Text>();
        t->text = s;
        t->position = {x, y, 0};
        t->height = height;
        add(std::move(t));
    }

    void attribute(const std::string& tag, const std::string& prompt, double x, double y,
                   double height) {
        add(attributeDefinition(tag, prompt, "", x, y, height));
    }

    // The colour of what is drawn next: a palette index (what the grey variant of a sign is
    // computed from) and the true colour that is shown and plotted.
    void pen(int index, std::int32_t trueColor) { color_ = index, trueColor_ = trueColor; }

    // A closed outline through vertices with bulges.
    void outline(const std::vector<LwVertex>& vertices) {
        auto p = std::make_unique<LwPolyline>();
        p->vertices = vertices;
        for (const auto& v : vertices) grow(v.x, v.y);
        p->closed = true;
        add(std::move(p));
    }

    // A solid fill of the area inside the first outline and outside the others.
    void fillArea(const std::vector<std::vector<LwVertex>>& outlines, Vec3 seed) {
        add(solidFill(outlines, seed));
    }

    // A one-line text in the road text style, centred on (x, y).
    void centredText(const std::string& s, double x, double y, double height) {
        auto t = std::make_unique<Text>();
        centre(*t, s, x, y, height);
        add(std::move(t));
    }

    // An attribute whose default value shows centred on (x, y). The references made of the
    // block take the definition's position but not its justification, so the definition is
    // left aligned on its baseline where the centred value starts; its width is measured as
    // the renderer lays the text out.
    void centredAttribute(const std::string& tag, const std::string& prompt,
                          const std::string& value, double x, double y, double height) {
        auto a = attributeDefinition(tag, prompt, value, x, y - height / 2, height);
        a->style = "Drogowy";
        static host::TextMetrics metrics;
        const host::TextLayout layout = metrics.layoutText(db_, *a, value);
        const double middle = layout.empty() ? 0.4 * height * static_cast<double>(value.size())
                                             : (layout.box.minX + layout.box.maxX) / 2;
        a->position.x = x - middle;
        add(std::move(a));
    }

    // The road text style, as the plug-in makes it, but without a fixed height so that the
    // heights of the sign's texts hold.
    void roadTextStyle() {
        auto style = std::make_unique<TextStyle>();
        style->name = "Drogowy";
        style->font = "Drogowa.ttf";
        db_.addRecord(host::TableId::Style, std::move(style));
    }

    bool save(const std::filesystem::path& file) {
        return saveDrawing(db_, box_, (box_.maxX - box_.minX + box_.maxY - box_.minY) * 0.05, file);
    }

  private:
    static void centre(Text& t, const std::string& s, double x, double y, double height) {
        t.text = s;
        t.position = t.alignPoint = {x, y, 0};
        t.hasAlignPoint = true;
        t.height = height;
        t.halign = 1;  // centre
        t.valign = 2;  // middle
        t.style = "Drogowy";
    }

    void add(std::unique_ptr<Entity> e) {
        e->color = color_;
        e->trueColor = trueColor_;
        db_.appendToModelSpace(std::move(e));
    }

    void grow(double x, double y) { box_.grow(x, y); }

    host::Database db_;
    int color_ = 256;
    std::int32_t trueColor_ = -1;
    DrawingBox box_;
};

}  // namespace wendu::data
