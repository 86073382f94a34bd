// Hatches from their tags: boundary paths with their edges, pattern lines and seed points.
#include "host/dxf/dxf_decoding.h"

namespace wendu::host::decoding {

class HatchParser {
  public:
    HatchParser(Hatch& h, TagSpan tags) : h_(h), t_(tags) {}

    // Parses the hatch subclass; returns the index of the first tag it did not take.
    void run(Tags& unknown) {
        while (i_ < t_.size()) {
            const Tag& t = t_[i_];
            switch (t.code) {
                case 10:
                    h_.elevation = 0;
                    ++i_;
                    continue;
                case 20:
                    ++i_;
                    continue;
                case 30:
                    h_.elevation = real(t);
                    ++i_;
                    continue;
                case 210:
                    h_.normal.x = real(t);
                    ++i_;
                    continue;
                case 220:
                    h_.normal.y = real(t);
                    ++i_;
                    continue;
                case 230:
                    h_.normal.z = real(t);
                    ++i_;
                    continue;
                case 2:
                    h_.pattern = t.value;
                    ++i_;
                    continue;
                case 70:
                    h_.solid = integer(t) != 0;
                    ++i_;
                    continue;
                case 71:
                    h_.associative = integer(t) != 0;
                    ++i_;
                    continue;
                case 91:
                    ++i_;
                    paths(integer(t));
                    continue;
                case 75:
                    h_.style = integer(t);
                    ++i_;
                    continue;
                case 76:
                    h_.patternType = integer(t, 1);
                    ++i_;
                    continue;
                case 52:
                    h_.patternAngle = real(t);
                    h_.hasPatternData = true;
                    ++i_;
                    continue;
                case 41:
                    h_.patternScale = real(t, 1);
                    h_.hasPatternData = true;
                    ++i_;
                    continue;
                case 77:
                    h_.patternDouble = integer(t) != 0;
                    h_.hasPatternData = true;
                    ++i_;
                    continue;
                case 78:
                    ++i_;
                    h_.hasPatternData = true;
                    patternLines(integer(t));
                    continue;
                case 47:
                    h_.pixelSize = real(t);
                    h_.hasPixelSize = true;
                    ++i_;
                    continue;
                case 98:
                    ++i_;
                    seeds(integer(t));
                    continue;
            }
            // Everything from here on (pixel size, gradient, ...) is kept as read.
            for (; i_ < t_.size(); ++i_) unknown.push_back(t_[i_]);
        }
    }

  private:
    bool at(int code) const { return i_ < t_.size() && t_[i_].code == code; }
    double realAt(int code) { return at(code) ? real(t_[i_++]) : 0; }
    int intAt(int code) { return at(code) ? integer(t_[i_++]) : 0; }

    void paths(int count) {
        for (int n = 0; n < count && at(92); ++n) {
            HatchPath p;
            p.flags = intAt(92);
            if (p.isPolyline()) {
                p.hasBulge = intAt(72) != 0;
                p.closed = intAt(73) != 0;
                int vertices = intAt(93);
                for (int k = 0; k < vertices && at(10); ++k) {
                    LwVertex v;
                    v.x = realAt(10);
                    v.y = realAt(20);
                    if (at(42)) v.bulge = realAt(42);
                    p.vertices.push_back(v);
                }
            } else {
                int edges = intAt(93);
                for (int k = 0; k < edges && at(72); ++k) p.edges.push_back(edge());
            }
            int sources = intAt(97);
            for (int k = 0; k < sources && at(330); ++k) p.sources.push_back(handle(t_[i_++]));
            h_.paths.push_back(std::move(p));
        }
    }

    HatchEdge edge() {
        HatchEdge e;
        e.type = intAt(72);
        switch (e.type) {
            case 1:
                e.ax = realAt(10), e.ay = realAt(20), e.bx = realAt(11), e.by = realAt(21);
                break;
            case 2:
                e.ax = realAt(10), e.ay = realAt(20), e.r = realAt(40);
                e.s = realAt(50), e.e = realAt(51), e.ccw = intAt(73) != 0;
                break;
            case 3:
                e.ax = realAt(10), e.ay = realAt(20), e.bx = realAt(11), e.by = realAt(21);
                e.r = realAt(40), e.s = realAt(50), e.e = realAt(51), e.ccw = intAt(73) != 0;
                break;
            default:
                // A spline edge: its tags up to the next edge, the source count or the end
                // of the path.
                while (i_ < t_.size() && t_[i_].code != 72 && t_[i_].code != 97 &&
                       t_[i_].code != 92 && t_[i_].code != 75)
                    e.splineTags.push_back(t_[i_++]);
        }
        return e;
    }

    void patternLines(int count) {
        for (int n = 0; n < count && at(53); ++n) {
            HatchPatternLine l;
            l.angle = realAt(53), l.baseX = realAt(43), l.baseY = realAt(44);
            l.offsetX = realAt(45), l.offsetY = realAt(46);
            int dashes = intAt(79);
            for (int k = 0; k < dashes && at(49); ++k) l.dashes.push_back(realAt(49));
            h_.patternLines.push_back(std::move(l));
        }
    }

    void seeds(int count) {
        for (int n = 0; n < count && at(10); ++n) {
            Vec3 s;
            s.x = realAt(10), s.y = realAt(20);
            h_.seeds.push_back(s);
        }
    }

    Hatch& h_;
    TagSpan t_;
    std::size_t i_ = 0;
};

void decode(Hatch& e, TagSpan body) {
    // The hatch subclass is a sequence (paths, edges, pattern lines), so it is parsed in one
    // piece; the entity part and any other subclass go the common way.
    Tags hatchTags, rest;
    bool inHatch = false, hasMarkers = false;
    for (const Tag& t : body) {
        if (t.code == 100) {
            hasMarkers = true;
            inHatch = t.value == "AcDbHatch";
            if (!inHatch) rest.push_back(t);
            continue;
        }
        (inHatch ? hatchTags : rest).push_back(t);
    }
    if (!hasMarkers) {
        // Without subclasses: the common tags come before the elevation point.
        rest.clear();
        hatchTags.clear();
        bool started = false;
        for (const Tag& t : body) {
            if (t.code == 10) started = true;
            (started ? hatchTags : rest).push_back(t);
        }
    }
    decodeEntity(e, rest, [](std::string_view, const Tag&) { return false; });
    HatchParser(e, hatchTags).run(e.tail);
}

}  // namespace wendu::host::decoding
