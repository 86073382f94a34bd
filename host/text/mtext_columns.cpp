#include "host/text/mtext_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace wendu::host {

namespace {

constexpr std::size_t kMaxHeights = static_cast<std::size_t>(kMaxMTextColumns);

double number(const Tag& t) {
    const char* s = t.value.c_str();
    char* stop = nullptr;
    double d = std::strtod(s, &stop);
    return stop != s && std::isfinite(d) ? d : 0;
}

long integer(const Tag& t) {
    double d = number(t);
    return d >= -1e9 && d <= 1e9 ? static_cast<long>(std::lround(d)) : 0;
}

double length(const Tag& t) {
    return std::max(0.0, number(t));
}

// One source of column data: what it gave.
struct Found {
    MTextColumns columns;
    bool type = false, definedHeight = false;
};

// The settings of the subclass (75, 76, 78, 79, 48, 49, 50, 46) up to the embedded object,
// and those of the embedded object (71, 72, 73, 74, 44, 45, 46, 41) after it.
void readSubclass(const Tags& extra, Found& own, Found& embedded) {
    std::string_view subclass;
    bool inEmbedded = false, heightsCounted = false, typeSeen = false;
    std::size_t heightsLeft = 0, embeddedHeightsLeft = 0;
    for (const Tag& t : extra) {
        if (t.code == 100) {
            subclass = t.value;
            inEmbedded = false;
            continue;
        }
        if (!subclass.empty() && subclass != "AcDbMText") continue;
        if (t.code == 101) {
            inEmbedded = true;
            continue;
        }
        MTextColumns& c = inEmbedded ? embedded.columns : own.columns;
        if (inEmbedded) {
            switch (t.code) {
                case 71:
                    c.type = static_cast<int>(integer(t));
                    embedded.type = true;
                    break;
                case 72:
                    c.count = static_cast<int>(std::clamp(integer(t), 0L, 100000L));
                    embeddedHeightsLeft = static_cast<std::size_t>(c.count);
                    break;
                case 73:
                    c.autoHeight = integer(t) != 0;
                    break;
                case 74:
                    c.flowReversed = integer(t) != 0;
                    break;
                case 44:
                    c.width = length(t);
                    break;
                case 45:
                    c.gutter = length(t);
                    break;
                case 41:
                    if (!embedded.definedHeight) c.definedHeight = length(t);
                    embedded.definedHeight = true;
                    break;
                case 46:
                    if (embeddedHeightsLeft > 0 && c.heights.size() < kMaxHeights) {
                        c.heights.push_back(length(t));
                        --embeddedHeightsLeft;
                    }
                    break;
            }
            continue;
        }
        switch (t.code) {
            case 75:
                c.type = static_cast<int>(integer(t));
                own.type = typeSeen = true;
                break;
            case 76:
                c.count = static_cast<int>(std::clamp(integer(t), 0L, 100000L));
                break;
            case 78:
                c.flowReversed = integer(t) != 0;
                break;
            case 79:
                c.autoHeight = integer(t) != 0;
                break;
            case 48:
                c.width = length(t);
                break;
            case 49:
                c.gutter = length(t);
                break;
            case 46:
                c.definedHeight = length(t);
                own.definedHeight = true;
                break;
            case 50:  // after the column type: the count of heights, then the heights
                if (!typeSeen) break;
                if (!heightsCounted) {
                    heightsCounted = true;
                    heightsLeft = static_cast<std::size_t>(std::clamp(integer(t), 0L, 100000L));
                } else if (heightsLeft > 0 && c.heights.size() < kMaxHeights) {
                    c.heights.push_back(length(t));
                    --heightsLeft;
                }
                break;
        }
    }
}

// The extended data of older files: ACAD_MTEXT_COLUMN_INFO_BEGIN ... _END holds pairs of a
// 1070 code and its value (50: a 1070 count and that many 1040 heights);
// ACAD_MTEXT_DEFINED_HEIGHT_BEGIN ... _END holds 1070 46 and the 1040 height.
void readXData(const std::vector<XDataApp>& xdata, Found& found) {
    MTextColumns& c = found.columns;
    for (const XDataApp& app : xdata) {
        if (app.app != "ACAD") continue;
        const Tags& tags = app.tags;
        enum { kOutside, kInfo, kDefinedHeight } block = kOutside;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const Tag& t = tags[i];
            if (t.code == 1000) {
                if (t.value == "ACAD_MTEXT_COLUMN_INFO_BEGIN")
                    block = kInfo;
                else if (t.value == "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN")
                    block = kDefinedHeight;
                else
                    block = kOutside;
                continue;
            }
            if (block == kOutside || t.code != 1070 || i + 1 >= tags.size()) continue;
            long code = integer(t);
            const Tag& v = tags[i + 1];
            if (v.code == 1000) continue;
            ++i;
            if (block == kDefinedHeight) {
                if (code == 46) c.definedHeight = length(v), found.definedHeight = true;
                continue;
            }
            switch (code) {
                case 75:
                    c.type = static_cast<int>(integer(v));
                    found.type = true;
                    break;
                case 76:
                    c.count = static_cast<int>(std::clamp(integer(v), 0L, 100000L));
                    break;
                case 78:
                    c.flowReversed = integer(v) != 0;
                    break;
                case 79:
                    c.autoHeight = integer(v) != 0;
                    break;
                case 48:
                    c.width = length(v);
                    break;
                case 49:
                    c.gutter = length(v);
                    break;
                case 46:
                    c.definedHeight = length(v);
                    found.definedHeight = true;
                    break;
                case 50: {
                    long n = std::clamp(integer(v), 0L, 100000L);
                    for (long k = 0; k < n && i + 1 < tags.size() && tags[i + 1].code == 1040;
                         ++k) {
                        ++i;
                        if (c.heights.size() < kMaxHeights) c.heights.push_back(length(tags[i]));
                    }
                    break;
                }
            }
        }
    }
}

}  // namespace

double MTextColumns::heightOf(std::size_t i) const {
    if (type == kDynamic && !autoHeight) {
        if (i < heights.size()) return heights[i];
        return heights.empty() ? definedHeight : 0;
    }
    return definedHeight;
}

bool MTextColumns::lastColumn(std::size_t i) const {
    std::size_t cap = static_cast<std::size_t>(kMaxMTextColumns);
    if (type == kStatic) cap = static_cast<std::size_t>(std::clamp(count, 1, kMaxMTextColumns));
    return i + 1 >= cap;
}

MTextColumns readMTextColumns(const MText& text) {
    Found own, embedded, xdata;
    readSubclass(text.extra(), own, embedded);
    readXData(text.xdata(), xdata);
    const Found* pick = own.type ? &own : xdata.type ? &xdata : embedded.type ? &embedded : nullptr;
    if (!pick) return {};
    MTextColumns c = pick->columns;
    if (!pick->definedHeight) {
        for (const Found* f : {&own, &xdata, &embedded})
            if (f->definedHeight) {
                c.definedHeight = f->columns.definedHeight;
                break;
            }
    }
    if (!c.active()) return MTextColumns{};
    c.count = std::clamp(c.count, 1, kMaxMTextColumns);
    return c;
}

}  // namespace wendu::host
