// Dictionaries, groups, extended records and table records to their tags.
#include "host/dxf/dxf_encoding.h"

namespace wendu::host::encoding {

template <class O, class Body>
void writeObject(const O& o, DxfOut& out, Body&& body) {
    writeHead(o, out);
    ExtraSegments extras(o.extra());
    body(extras);
    extras.writeRest(out);
    writeXData(o, out);
}

void encode(const Dictionary& d, DxfOut& out) {
    writeObject(d, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbDictionary");
        if (d.hardOwner) out.integer(280, 1);
        out.integer(281, d.cloning);
        for (const auto& e : d.entries) {
            out.tag(3, e.name);
            out.handle(e.code, e.value);
        }
        x.write(out, "AcDbDictionary", true);
    });
}

void encode(const Group& g, DxfOut& out) {
    writeObject(g, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbGroup");
        out.tag(300, g.description);
        out.integer(70, g.unnamed ? 1 : 0);
        out.integer(71, g.selectable ? 1 : 0);
        for (Handle h : g.entities) out.handle(340, h);
        x.write(out, "AcDbGroup", true);
    });
}

void encode(const XRecord& r, DxfOut& out) {
    writeHead(r, out);
    out.tags(r.extra());
    out.tag(100, "AcDbXrecord");
    out.integer(280, r.cloning);
    out.tags(r.data);
    writeXData(r, out);
}

void encode(const OtherObject& o, DxfOut& out) {
    writeHead(o, out);
    out.tags(o.extra());
    writeXData(o, out);
}

template <class R, class Body>
void writeRecord(const R& r, DxfOut& out, const char* subclass, Body&& body) {
    writeHead(r, out);
    out.tag(100, "AcDbSymbolTableRecord");
    out.tag(100, subclass);
    out.tag(2, r.name);
    ExtraSegments extras(r.extra());
    body(extras);
    extras.write(out, "AcDbSymbolTableRecord");
    extras.write(out, subclass, true);
    extras.writeRest(out);
    writeXData(r, out);
}

void encode(const Layer& r, DxfOut& out) {
    writeRecord(r, out, "AcDbLayerTableRecord", [&](ExtraSegments&) {
        out.integer(70, r.flags);
        out.integer(62, r.color);
        if (r.trueColor >= 0) out.integer(420, r.trueColor);
        out.tag(6,
                r.linetype.empty() ? std::string_view("Continuous") : std::string_view(r.linetype));
        if (!r.plot) out.integer(290, 0);
        out.integer(370, r.lineweight);
    });
}

void encode(const Linetype& r, DxfOut& out) {
    writeRecord(r, out, "AcDbLinetypeTableRecord", [&](ExtraSegments&) {
        out.integer(70, r.flags);
        out.tag(3, r.description);
        out.integer(72, 65);
        out.integer(73, static_cast<long long>(r.elements.size()));
        out.real(40, r.patternLength);
        for (const auto& el : r.elements) {
            out.real(49, el.length);
            out.integer(74, el.type);
            if (el.type != 0) {
                out.integer(75, el.shape);
                out.handle(340, el.style);
                out.real(46, el.scale);
                out.real(50, el.rotation);
                out.real(44, el.offsetX);
                out.real(45, el.offsetY);
                if (el.type & 2) out.tag(9, el.text);
            }
        }
    });
}

void encode(const TextStyle& r, DxfOut& out) {
    writeRecord(r, out, "AcDbTextStyleTableRecord", [&](ExtraSegments&) {
        out.integer(70, r.flags);
        out.real(40, r.fixedHeight);
        out.real(41, r.widthFactor);
        out.real(50, r.oblique);
        out.integer(71, r.generation);
        out.real(42, r.lastHeight);
        out.tag(3, r.font);
        out.tag(4, r.bigFont);
    });
}

void encode(const AppId& r, DxfOut& out) {
    writeRecord(r, out, "AcDbRegAppTableRecord", [&](ExtraSegments&) { out.integer(70, r.flags); });
}

void encode(const BlockRecord& r, DxfOut& out) {
    writeRecord(r, out, "AcDbBlockTableRecord", [&](ExtraSegments&) {
        out.handle(340, r.layout);
        out.integer(70, r.insertUnits);
        out.integer(280, r.explodable ? 1 : 0);
        out.integer(281, r.scalable ? 1 : 0);
    });
}

const char* recordSubclass(const std::string& type) {
    if (type == "VPORT") return "AcDbViewportTableRecord";
    if (type == "VIEW") return "AcDbViewTableRecord";
    if (type == "UCS") return "AcDbUCSTableRecord";
    if (type == "DIMSTYLE") return "AcDbDimStyleTableRecord";
    return nullptr;
}

void encode(const OtherRecord& r, DxfOut& out) {
    writeHead(r, out, r.type == "DIMSTYLE" ? 105 : 5);
    bool hasMarkers = false;
    for (const Tag& t : r.extra())
        if (t.code == 100) {
            hasMarkers = true;
            break;
        }
    if (!hasMarkers) {
        // Read from a file without subclasses.
        out.tag(100, "AcDbSymbolTableRecord");
        if (const char* subclass = recordSubclass(r.type)) out.tag(100, subclass);
    }
    out.tags(r.extra());
    writeXData(r, out);
}

}  // namespace wendu::host::encoding
