// Dictionaries, groups, extended records and table records from their tags.
#include "host/dxf/dxf_decoding.h"

namespace wendu::host::decoding {

void decode(Dictionary& d, TagSpan body) {
    std::string pendingName;
    bool hasName = false;
    walkBody(body, d, [&](std::string_view subclass, const Tag& t) {
        if (subclass != "AcDbDictionary" && !subclass.empty()) return false;
        switch (t.code) {
            case 280:
                d.hardOwner = integer(t) != 0;
                return true;
            case 281:
                d.cloning = integer(t, 1);
                return true;
            case 3:
                pendingName = t.value;
                hasName = true;
                return true;
            case 350:
            case 360:
                if (!hasName) return false;
                d.entries.push_back({pendingName, handle(t), t.code});
                hasName = false;
                return true;
        }
        return false;
    });
}

void decode(Group& g, TagSpan body) {
    walkBody(body, g, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 300:
                g.description = t.value;
                return true;
            case 70:
                g.unnamed = integer(t) != 0;
                return true;
            case 71:
                g.selectable = integer(t, 1) != 0;
                return true;
            case 340:
                g.entities.push_back(handle(t));
                return true;
        }
        return false;
    });
}

void decode(XRecord& x, TagSpan body) {
    bool first = true;
    bool inRecord = false;
    for (const Tag& t : body) {
        if (!inRecord) {
            if (t.code == 100 && t.value == "AcDbXrecord") {
                inRecord = true;
                continue;
            }
            x.editExtra().push_back(t);
            continue;
        }
        if (first && t.code == 280) {
            x.cloning = integer(t, 1);
        } else {
            x.data.push_back(t);
        }
        first = false;
    }
}

template <class R, class Take>
void decodeRecord(R& r, TagSpan body, Take&& take) {
    walkBody(body, r, [&](std::string_view subclass, const Tag& t) {
        if (subclass == "AcDbSymbolTableRecord") return false;
        if (t.code == 2) return r.name = t.value, true;
        if (t.code == 70) return r.flags = integer(t), true;
        return take(subclass, t);
    });
}

void decode(Layer& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 62:
                r.color = integer(t, 7);
                return true;
            case 420:
                r.trueColor = integer(t, -1);
                return true;
            case 6:
                r.linetype = t.value;
                return true;
            case 370:
                r.lineweight = integer(t, -3);
                return true;
            case 290:
                r.plot = integer(t, 1) != 0;
                return true;
        }
        return false;
    });
}

void decode(Linetype& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 3:
                r.description = t.value;
                return true;
            case 72:
            case 73:
                return true;  // alignment "A" and the count are implied
            case 40:
                r.patternLength = real(t);
                return true;
            case 49: {
                LinetypeElement element;
                element.length = real(t);
                r.elements.push_back(element);
                return true;
            }
        }
        if (r.elements.empty()) return false;
        LinetypeElement& el = r.elements.back();
        switch (t.code) {
            case 74:
                el.type = integer(t);
                return true;
            case 75:
                el.shape = integer(t);
                return true;
            case 340:
                el.style = handle(t);
                return true;
            case 46:
                el.scale = real(t, 1);
                return true;
            case 50:
                el.rotation = real(t);
                return true;
            case 44:
                el.offsetX = real(t);
                return true;
            case 45:
                el.offsetY = real(t);
                return true;
            case 9:
                el.text = t.value;
                return true;
        }
        return false;
    });
}

void decode(TextStyle& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 40:
                r.fixedHeight = real(t);
                return true;
            case 41:
                r.widthFactor = real(t, 1);
                return true;
            case 50:
                r.oblique = real(t);
                return true;
            case 71:
                r.generation = integer(t);
                return true;
            case 42:
                r.lastHeight = real(t);
                return true;
            case 3:
                r.font = t.value;
                return true;
            case 4:
                r.bigFont = t.value;
                return true;
        }
        return false;
    });
}

void decode(AppId& r, TagSpan body) {
    decodeRecord(r, body, [](std::string_view, const Tag&) { return false; });
}

void decode(BlockRecord& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 340:
                r.layout = handle(t);
                return true;
            case 280:
                r.explodable = integer(t, 1) != 0;
                return true;
            case 281:
                r.scalable = integer(t, 1) != 0;
                return true;
        }
        return false;
    });
    // 70 of a block record is its insertion units, not flags.
    r.insertUnits = r.flags;
    r.flags = 0;
}

std::unique_ptr<Object> makeOtherEntity(const std::string& type, TagSpan tags) {
    auto o = std::make_unique<OtherEntity>(type);
    TagSpan body = splitCommon(*o, tags);
    decodeEntity(*o, body, [](std::string_view, const Tag&) { return false; });
    return o;
}

std::unique_ptr<Object> makeOtherRecord(const std::string& type, TagSpan tags) {
    auto o = std::make_unique<OtherRecord>(type);
    TagSpan body = splitCommon(*o, tags);
    for (const Tag& t : body) {
        if (t.code == 2 && o->name.empty()) o->name = t.value;
        if (t.code == 70) o->flags = integer(t);
    }
    if (!body.empty()) o->editExtra().assign(body.begin(), body.end());
    return o;
}

}  // namespace wendu::host::decoding
