// What the decoders of entities, hatches, objects and table records share: tag values, the
// common fields every object carries, and the walk over an object's body.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "host/dxf/dxf_object_codec.h"

namespace wendu::host::decoding {

class ExtraSink {
  public:
    // The tags go to `owner`'s unmodelled tags, whose block is made only when one comes.
    explicit ExtraSink(Object& owner) : owner_(owner) {}
    // Out of line: inlined into every decoder it only grows them (and trips a false warning
    // of the compiler about overlapping copies).
    void add(std::string_view subclass, const Tag& t);

  private:
    Object& owner_;
    std::string_view marker_;
};

;

;

// ---- defined in the topic files --------------------------------------------------------

double real(const Tag& t, double fallback = 0);

int integer(const Tag& t, int fallback = 0);

Handle handle(const Tag& t);

TagSpan splitCommon(Object& o, TagSpan tags);

bool takeEntityCommon(Entity& e, const Tag& t);

void decode(Line& e, TagSpan body);

void decode(Circle& e, TagSpan body);

void decode(Arc& e, TagSpan body);

void decode(Ellipse& e, TagSpan body);

void decode(PointEntity& e, TagSpan body);

void decode(LwPolyline& e, TagSpan body);

void decode(Polyline& e, TagSpan body);

void decode(Vertex& e, TagSpan body);

void decode(Spline& e, TagSpan body);

void decode(Text& e, TagSpan body);

void decode(MText& e, TagSpan body);

void decode(Insert& e, TagSpan body);

void decode(Leader& e, TagSpan body);

void decode(SeqEnd& e, TagSpan body);

void decode(Ray& e, TagSpan body);

void decode(XLine& e, TagSpan body);

void decode(Attrib& e, TagSpan body);

void decode(AttDef& e, TagSpan body);

void decode(Hatch& e, TagSpan body);

void decode(Dictionary& d, TagSpan body);

void decode(Group& g, TagSpan body);

void decode(XRecord& x, TagSpan body);

void decode(Layer& r, TagSpan body);

void decode(Linetype& r, TagSpan body);

void decode(TextStyle& r, TagSpan body);

void decode(AppId& r, TagSpan body);

void decode(BlockRecord& r, TagSpan body);

std::unique_ptr<Object> makeOtherEntity(const std::string& type, TagSpan tags);

std::unique_ptr<Object> makeOtherRecord(const std::string& type, TagSpan tags);

template <class Take>
void walkBody(TagSpan body, Object& owner, Take&& take) {
    ExtraSink sink(owner);
    std::string_view subclass;
    bool embedded = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const Tag& t = body[i];
        if (t.code == 100) {
            subclass = t.value;
            embedded = false;
            continue;
        }
        if (t.code == 102 && !t.value.empty() && t.value[0] == '{') {
            for (; i < body.size(); ++i) {
                sink.add(subclass, body[i]);
                if (body[i].code == 102 && body[i].value == "}") break;
            }
            continue;
        }
        if (t.code == 101) embedded = true;
        if (embedded || !take(subclass, t)) sink.add(subclass, t);
    }
}

template <class E, class Take>
void decodeEntity(E& e, TagSpan body, Take&& take) {
    bool hasMarkers = false;
    for (const Tag& t : body)
        if (t.code == 100) {
            hasMarkers = true;
            break;
        }
    walkBody(body, e, [&](std::string_view subclass, const Tag& t) {
        if (subclass == "AcDbEntity") {
            if (!takeEntityCommon(e, t)) e.editEntityExtra().push_back(t);
            return true;
        }
        if (!hasMarkers && takeEntityCommon(e, t)) return true;
        return take(subclass, t);
    });
    if (e.layer.empty()) e.layer.assign(1, '0');  // not = "0": a false overlap warning of GCC 12
}

template <class T>
std::unique_ptr<Object> make(const std::string& type, TagSpan tags) {
    auto o = std::make_unique<T>();
    o->type = type;
    TagSpan body = splitCommon(*o, tags);
    decode(*o, body);
    return o;
}

}  // namespace wendu::host::decoding
