// The quantities schedule: what a drawing's description blocks say was drawn, summed by code
// and object state, in the form Polish schedules take (Lp., symbol, description, unit, the
// quantity in each state). These are plain values: the reader fills the entries from the
// drawing, the builder sums them, the table, the files and the workbook show the result.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu {

// What a description (or a mounting reference) stands for.
enum class ScheduleKind { Marking, Arrow, Sign, Plate, Mounting, SignalHead };

// One description block as read from the drawing, or one mounting reference.
struct ScheduleEntry {
    ScheduleKind kind = ScheduleKind::Marking;
    ObjectId handle = 0;
    int state = 0;            // the object state's index: Designed, Templorary, Existing, Deleted
    std::string code;         // the symbol; a mounting's block name; a signal head's name
    std::string size;         // signs and plates; an arrow's form; a marking's size text
    std::string irradiation;  // signs
    std::string text;         // plates
    std::optional<double> length, areaPerMetre, area;  // markings and arrows, m and m²
};

// A description that could not be counted: its handle, its block and what is wrong with it.
struct ScheduleProblem {
    ObjectId handle = 0;
    std::string block;
    std::string what;
};

// What the reader found.
struct DrawingDescriptions {
    std::vector<ScheduleEntry> entries;
    std::vector<ScheduleProblem> problems;
};

inline constexpr int kScheduleStates = 4;
using StateQuantities = std::array<double, kScheduleStates>;

enum class ScheduleUnit { SquareMetres, Metres, Pieces };

// One line of the schedule: a code in one variant, in one unit, with its quantity per state.
struct ScheduleRow {
    ScheduleKind kind = ScheduleKind::Marking;
    std::string symbol;
    std::string description;
    ScheduleUnit unit = ScheduleUnit::Pieces;
    StateQuantities quantities{};
    bool isTotal = false;  // a totals line of its section (no Lp.)

    double total() const { return quantities[0] + quantities[1] + quantities[2] + quantities[3]; }
};

// The rows of one kind, followed by its totals (one per unit the section uses).
struct ScheduleSection {
    ScheduleKind kind = ScheduleKind::Marking;
    std::string title;
    std::vector<ScheduleRow> rows;
    std::vector<ScheduleRow> totals;
};

struct Schedule {
    std::vector<ScheduleSection> sections;  // only the kinds the drawing has, in a fixed order
    ScheduleRow paintedArea;                // markings and arrows together, m²
    std::vector<ScheduleProblem> problems;
    std::size_t counted = 0;  // descriptions and mountings that went into the sums
};

// "Lp.", "Symbol", "Opis", "j.m.", the four states, "Razem": the columns of every form.
inline constexpr int kScheduleColumns = 9;
const std::array<std::string, kScheduleColumns>& ScheduleColumnTitles();

// The unit as it is written: "m²", "m", "szt.".
std::string UnitText(ScheduleUnit unit);
// Decimals a quantity of the unit is shown with: 2 for metres and square metres, 0 for pieces.
int UnitDecimals(ScheduleUnit unit);
// A quantity as the table shows it: fixed decimals of its unit, "." as the decimal point.
std::string QuantityText(double value, ScheduleUnit unit);
// The quantity rounded to the decimals of its unit, as a number: the value QuantityText shows.
double RoundedQuantity(double value, ScheduleUnit unit);

}  // namespace wendu
