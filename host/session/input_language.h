// The answers of the input language: one line each, parsed without side effects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu::host {

// A parsed answer, or the reason why the line does not answer the question.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;
    static Parsed ok(T v) { return Parsed{std::move(v), {}}; }
    static Parsed fail(std::string why) { return Parsed{std::nullopt, std::move(why)}; }
};

// Blanks at both ends removed.
std::string_view trim(std::string_view text);
// A line that is only a comment (first non-blank character ";").
bool isComment(std::string_view line);
// The cancel answer.
bool isCancel(std::string_view line);

// A number ("12", "-3.5", "1e3"); nothing else on the line.
std::optional<double> parseNumber(std::string_view text);

// A point: "x,y", "x,y,z", "@dx,dy[,dz]" relative to `last`, "@d<angle" polar (degrees).
// All in the user coordinate system.
Parsed<Vec3> parsePoint(std::string_view line, const Vec3& last);

// A keyword: the keyword itself or a unique beginning of it, without regard to case.
// Returns the keyword as declared.
Parsed<std::string> matchKeyword(std::string_view line, const std::vector<std::string>& keywords);

// The keywords of a declaration, split at spaces.
std::vector<std::string> splitKeywords(std::string_view keywords);

// One item of a selection.
struct SelectionItem {
    enum Kind { Point, Last, All, Window, Crossing } kind = Point;
    Vec3 a, b;
};
Parsed<SelectionItem> parseSelectionItem(std::string_view line, const Vec3& last);

// A dialog line: "<control> = <value>" or "press <button>".
struct DialogLine {
    bool press = false;
    std::string control;
    std::string value;
};
Parsed<DialogLine> parseDialogLine(std::string_view line);

// Case-insensitive comparison of ASCII names.
bool sameName(std::string_view a, std::string_view b);

}  // namespace wendu::host
