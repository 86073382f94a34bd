#include "markings/line_catalogue.h"

#include <array>

#include "resources/string_table.h"

namespace wendu {

namespace {

struct Row {
    const char* code;
    int descriptionId;
    double areaPerMetre;
    const char* firstLinetype;
    const char* secondLinetype;
    double firstWidth;
    double secondWidth;
    int icon;
};

constexpr const char* kC = kContinuousLinetype;  // short, for the table below

// The painted area per running metre is what the marking paints: each line's width times the
// painted fraction of its line type in Wendu.lin (dash over pattern), summed over the lines of
// a double marking. P-12 is one continuous line 0.5 wide; P-5 is two warning lines P-6 (dash
// 8 m, gap 4 m) 0.12 wide; P-6a is the warning line in which every third dash gives its place
// to a guide arrow P-9 (placed with the arrows), so it paints two dashes of 8 m in 36 m. The
// triangles of P-13 and P-25 are marks, not a painted width: their areas are those of the
// triangles.
constexpr double kWarningLeadArea = 0.12 * 16.0 / 36.0;

constexpr std::array<Row, 22> kRows{{
    {"P-1A", 64075, 0.04, "P-1A", kC, 0.12, 0, 64025},
    {"P-1B", 64076, 0.04, "P-1B", kC, 0.12, 0, 64026},
    {"P-1C", 64077, 0.12, "P-1C", kC, 0.24, 0, 64027},
    {"P-1D", 64078, 0.06, "P-1D", kC, 0.12, 0, 64028},
    {"P-1E", 64079, 0.12, "P-1E", kC, 0.24, 0, 64029},
    {"P-2A", 64080, 0.12, kC, kC, 0.12, 0, 64030},
    {"P-2B", 64081, 0.24, kC, kC, 0.24, 0, 64031},
    {"P-3A", 64082, 0.2, kC, "P-6", 0.12, 0.12, 64032},
    {"P-3B", 64083, 0.18, kC, "P-1D", 0.12, 0.12, 64033},
    {"P-4", 64084, 0.24, kC, kC, 0.12, 0.12, 64024},
    {"P-5", 64085, 0.16, "P-6", "P-6", 0.12, 0.12, 64034},
    {"P-6", 64086, 0.08, "P-6", kC, 0.12, 0, 64035},
    {"P-6a", 64129, kWarningLeadArea, "P-6a", kC, 0.12, 0, 64098},
    {"P-7A", 64087, 0.12, "P-7A", kC, 0.24, 0, 64036},
    {"P-7B", 64088, 0.24, "P-7B", kC, 0.24, 0, 64037},
    {"P-7C", 64089, 0.06, "P-7C", kC, 0.12, 0, 64040},
    {"P-7D", 64090, 0.12, "P-7D", kC, 0.12, 0, 64039},
    {"P-12", 64109, 0.5, "P-12", kC, 0.5, 0, 64106},
    {"P-13", 64110, 0.2625, "P-13", kC, 0, 0, 64105},
    {"P-14", 64128, 0.375, "P-14", kC, 0.5, 0, 64115},
    {"P-19", 64091, 0.12, "P-19", kC, 0.24, 0, 64041},
    {"P-25", 64112, 0.232, "P-25", kC, 0, 0, 64109},
}};

}  // namespace

LineMarkingCatalogue BuildLineMarkingCatalogue() {
    LineMarkingCatalogue catalogue;
    catalogue.reserve(kRows.size());
    for (const Row& row : kRows) {
        W_Linetype item;
        item.code = row.code;
        item.description = LoadText(row.descriptionId);
        item.areaPerMetre = row.areaPerMetre;
        item.firstLinetype = row.firstLinetype;
        item.secondLinetype = row.secondLinetype;
        item.icon = row.icon;
        item.firstWidth = row.firstWidth;
        item.secondWidth = row.secondWidth;
        catalogue.push_back(std::move(item));
    }
    return catalogue;
}

bool IsDoubleMarking(const std::string& code) {
    return code == "P-3A" || code == "P-3B" || code == "P-4" || code == "P-5";
}

bool HasDashedSide(const std::string& code) {
    return code == "P-3A" || code == "P-3B";
}

bool HasLimitedSide(const std::string& code) {
    return code == "P-13" || code == "P-25";
}

}  // namespace wendu
