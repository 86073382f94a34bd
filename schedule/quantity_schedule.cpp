#include "schedule/quantity_schedule.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <tuple>

#include "markings/arrow_catalogue.h"
#include "markings/line_catalogue.h"

namespace wendu {

namespace {

// The sections in the order the schedule lists them.
struct SectionKind {
    ScheduleKind kind;
    const char* title;
};
constexpr SectionKind kSections[] = {
    {ScheduleKind::Marking, "Oznakowanie poziome"},
    {ScheduleKind::Arrow, "Strzałki kierunkowe"},
    {ScheduleKind::Sign, "Znaki pionowe"},
    {ScheduleKind::Plate, "Tablice informacyjne"},
    {ScheduleKind::Mounting, "Konstrukcje wsporcze"},
    {ScheduleKind::SignalHead, "Sygnalizatory"},
};

constexpr ScheduleUnit kUnitOrder[] = {ScheduleUnit::SquareMetres, ScheduleUnit::Metres,
                                       ScheduleUnit::Pieces};

// What makes two entries one row: the kind, the code and the variant texts.
struct RowKey {
    ScheduleKind kind;
    std::string code, size, irradiation, text, perMetre;

    bool operator<(const RowKey& o) const {
        if (kind != o.kind) return kind < o.kind;
        if (code != o.code) return NaturalLess(code, o.code);
        return std::tie(size, irradiation, text, perMetre) <
               std::tie(o.size, o.irradiation, o.text, o.perMetre);
    }
};

// The sums of one row key, per state.
struct Sums {
    StateQuantities count{}, length{}, area{};
    bool hasLength = false;
};

std::string fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The catalogue's names of the markings and arrows, by code.
const std::map<std::string, std::string>& catalogueNames() {
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> out;
        for (const W_Linetype& line : BuildLineMarkingCatalogue())
            out.emplace(line.code, line.description);
        for (const W_Arrow& arrow : BuildArrowList()) out.emplace(arrow.code, arrow.description);
        return out;
    }();
    return names;
}

std::string nameOf(const std::string& code, const char* otherwise) {
    auto found = catalogueNames().find(code);
    return found != catalogueNames().end() && !found->second.empty() ? found->second : otherwise;
}

std::string joined(std::string head, const std::string& label, const std::string& value) {
    if (value.empty()) return head;
    return head + ", " + label + value;
}

ScheduleRow row(const RowKey& key, std::string description, ScheduleUnit unit,
                const StateQuantities& q) {
    ScheduleRow r;
    r.kind = key.kind;
    r.symbol = key.code;
    r.description = std::move(description);
    r.unit = unit;
    r.quantities = q;
    return r;
}

// The rows of one key, in the order area, length, count where the kind has them.
void addRows(const RowKey& key, const Sums& sums, std::vector<ScheduleRow>& rows) {
    switch (key.kind) {
        case ScheduleKind::Marking: {
            std::string name = nameOf(key.code, "Oznakowanie poziome");
            if (!key.size.empty()) name += ", " + key.size;
            const std::string perMetre = key.perMetre.empty() ? "" : " (" + key.perMetre + " m²/m)";
            rows.push_back(row(key, name + perMetre, ScheduleUnit::SquareMetres, sums.area));
            if (sums.hasLength)
                rows.push_back(row(key, name + ", długość", ScheduleUnit::Metres, sums.length));
            // A marking given by its size is counted by the piece as well.
            if (!key.size.empty())
                rows.push_back(row(key, name + ", liczba", ScheduleUnit::Pieces, sums.count));
            break;
        }
        case ScheduleKind::Arrow: {
            std::string name = nameOf(key.code, "Strzałka");
            if (!key.size.empty()) name += ", " + key.size;
            rows.push_back(row(key, name, ScheduleUnit::Pieces, sums.count));
            rows.push_back(
                row(key, name + ", powierzchnia", ScheduleUnit::SquareMetres, sums.area));
            break;
        }
        case ScheduleKind::Sign:
            rows.push_back(row(
                key,
                joined(joined("Znak pionowy", "wielkość ", key.size), "folia ", key.irradiation),
                ScheduleUnit::Pieces, sums.count));
            break;
        case ScheduleKind::Plate:
            rows.push_back(row(key, joined("Tablica „" + key.text + "”", "wielkość ", key.size),
                               ScheduleUnit::Pieces, sums.count));
            break;
        case ScheduleKind::Mounting: {
            std::string name = key.code;
            std::replace(name.begin(), name.end(), '_', ' ');
            rows.push_back(row(key, name, ScheduleUnit::Pieces, sums.count));
            break;
        }
        case ScheduleKind::SignalHead:
            rows.push_back(row(key, "Sygnalizator", ScheduleUnit::Pieces, sums.count));
            break;
    }
}

void add(StateQuantities& into, const StateQuantities& q) {
    for (int s = 0; s < kScheduleStates; ++s) into[s] += q[s];
}

// The totals of a section: one per unit its rows use, in the order m², m, szt.
std::vector<ScheduleRow> totalsOf(const ScheduleSection& section) {
    std::vector<ScheduleRow> out;
    std::vector<ScheduleUnit> used;
    for (ScheduleUnit unit : kUnitOrder)
        if (std::any_of(section.rows.begin(), section.rows.end(),
                        [&](const ScheduleRow& r) { return r.unit == unit; }))
            used.push_back(unit);
    for (ScheduleUnit unit : used) {
        ScheduleRow total;
        total.kind = section.kind;
        total.unit = unit;
        total.isTotal = true;
        total.description = "Razem";
        if (used.size() > 1) total.description += " [" + UnitText(unit) + "]";
        for (const ScheduleRow& r : section.rows)
            if (r.unit == unit) add(total.quantities, r.quantities);
        out.push_back(std::move(total));
    }
    return out;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // Leading zeros do not count; then the longer run is the larger number.
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            const std::string_view na(a.data() + si, ei - si), nb(b.data() + sj, ej - sj);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei, j = ej;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i, ++j;
        }
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;  // equal as read ("P-04" and "P-4"): a fixed order all the same
}

Schedule BuildSchedule(const DrawingDescriptions& descriptions) {
    std::map<RowKey, Sums> sums;
    for (const ScheduleEntry& e : descriptions.entries) {
        if (e.state < 0 || e.state >= kScheduleStates) continue;
        RowKey key{e.kind, e.code, e.size, e.irradiation, e.text, ""};
        if (e.kind == ScheduleKind::Marking && e.areaPerMetre)
            key.perMetre = fixed2(*e.areaPerMetre);
        Sums& s = sums[key];
        s.count[e.state] += 1;
        if (e.area) s.area[e.state] += *e.area;
        if (e.length) {
            s.length[e.state] += *e.length;
            s.hasLength = true;
        }
    }

    Schedule schedule;
    schedule.problems = descriptions.problems;
    schedule.paintedArea.kind = ScheduleKind::Marking;
    schedule.paintedArea.unit = ScheduleUnit::SquareMetres;
    schedule.paintedArea.isTotal = true;
    schedule.paintedArea.description = "Razem powierzchnia oznakowania poziomego";
    for (const SectionKind& kind : kSections) {
        ScheduleSection section;
        section.kind = kind.kind;
        section.title = kind.title;
        for (const auto& [key, s] : sums)
            if (key.kind == kind.kind) {
                addRows(key, s, section.rows);
                for (int state = 0; state < kScheduleStates; ++state)
                    schedule.counted += static_cast<std::size_t>(s.count[state]);
            }
        if (section.rows.empty()) continue;
        section.totals = totalsOf(section);
        for (const ScheduleRow& r : section.rows)
            if (r.unit == ScheduleUnit::SquareMetres)
                add(schedule.paintedArea.quantities, r.quantities);
        schedule.sections.push_back(std::move(section));
    }
    return schedule;
}

const std::array<std::string, kScheduleColumns>& ScheduleColumnTitles() {
    static const std::array<std::string, kScheduleColumns> titles{
        "Lp.",        "Symbol",     "Opis",          "j.m.", "Projektowane",
        "Tymczasowe", "Istniejące", "Do likwidacji", "Razem"};
    return titles;
}

std::string UnitText(ScheduleUnit unit) {
    switch (unit) {
        case ScheduleUnit::SquareMetres:
            return "m²";
        case ScheduleUnit::Metres:
            return "m";
        case ScheduleUnit::Pieces:
            break;
    }
    return "szt.";
}

int UnitDecimals(ScheduleUnit unit) {
    return unit == ScheduleUnit::Pieces ? 0 : 2;
}

double RoundedQuantity(double value, ScheduleUnit unit) {
    const double scale = std::pow(10.0, UnitDecimals(unit));
    const double rounded = std::round(value * scale + (value >= 0 ? 1e-7 : -1e-7)) / scale;
    return rounded == 0 ? 0.0 : rounded;
}

std::string QuantityText(double value, ScheduleUnit unit) {
    char text[64];
    // A sum of two-decimal values can land a hair below its rounding point; -0.00 reads wrong.
    double shown = value + (value >= 0 ? 1e-9 : -1e-9);
    std::snprintf(text, sizeof text, "%.*f", UnitDecimals(unit), shown);
    std::string out = text;
    if (out == "-0" || out == "-0.00") out.erase(0, 1);
    return out;
}

}  // namespace wendu
