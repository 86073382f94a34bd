// Tags of one object to the database's typed objects. Whatever a decoder does not take is
// kept in the object's `extra` under the subclass it was read in, so nothing is lost.
#include <cmath>

#include "host/dxf/dxf_decoding.h"
#include "host/dxf/dxf_object_codec.h"

namespace wendu::host {

using namespace decoding;
// namespace

std::unique_ptr<Object> decodeObject(const std::string& type, TagSpan tags, Section section) {
    switch (section) {
        case Section::Tables:
            if (type == "LAYER") return make<Layer>(type, tags);
            if (type == "LTYPE") return make<Linetype>(type, tags);
            if (type == "STYLE") return make<TextStyle>(type, tags);
            if (type == "APPID") return make<AppId>(type, tags);
            if (type == "BLOCK_RECORD") return make<BlockRecord>(type, tags);
            return makeOtherRecord(type, tags);
        case Section::Objects: {
            if (type == "DICTIONARY") return make<Dictionary>(type, tags);
            if (type == "GROUP") return make<Group>(type, tags);
            if (type == "XRECORD") return make<XRecord>(type, tags);
            auto o = std::make_unique<OtherObject>(type);
            TagSpan body = splitCommon(*o, tags);
            if (!body.empty()) o->editExtra().assign(body.begin(), body.end());
            return o;
        }
        case Section::Blocks:
        case Section::Entities:
            break;
    }
    if (type == "LINE") return make<Line>(type, tags);
    if (type == "ARC") return make<Arc>(type, tags);
    if (type == "CIRCLE") return make<Circle>(type, tags);
    if (type == "ELLIPSE") return make<Ellipse>(type, tags);
    if (type == "LWPOLYLINE") return make<LwPolyline>(type, tags);
    if (type == "POLYLINE") return make<Polyline>(type, tags);
    if (type == "VERTEX") return make<Vertex>(type, tags);
    if (type == "SEQEND") return make<SeqEnd>(type, tags);
    if (type == "SPLINE") return make<Spline>(type, tags);
    if (type == "RAY") return make<Ray>(type, tags);
    if (type == "XLINE") return make<XLine>(type, tags);
    if (type == "POINT") return make<PointEntity>(type, tags);
    if (type == "TEXT") return make<Text>(type, tags);
    if (type == "MTEXT") return make<MText>(type, tags);
    if (type == "HATCH") return make<Hatch>(type, tags);
    if (type == "LEADER") return make<Leader>(type, tags);
    if (type == "INSERT") return make<Insert>(type, tags);
    if (type == "ATTRIB") return make<Attrib>(type, tags);
    if (type == "ATTDEF") return make<AttDef>(type, tags);
    return makeOtherEntity(type, tags);
}

}  // namespace wendu::host
