// Line-type files (.lin): "*NAME,description" lines followed by "A,dash,gap,..." pattern
// lines, with text ["TEXT",STYLE,S=..,R=..,X=..,Y=..] and shape [NAME,FILE.shx,...] elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/database/database.h"

namespace wendu::host {

struct LinElement {
    double length = 0;
    bool isText = false, isShape = false;
    std::string text;   // the text, or the shape's name
    std::string style;  // the text style, or the shape file
    double scale = 1, rotation = 0, x = 0, y = 0;
    bool absoluteRotation = false;
};

struct LinDefinition {
    std::string name, description;
    std::vector<LinElement> elements;
};

struct LinParseResult {
    std::vector<LinDefinition> definitions;
    std::vector<std::string> errors;  // "line N: reason"
};

// Parses a whole file; malformed definitions are reported and left out.
LinParseResult parseLinFile(std::string_view text);
// The definition of one name (compared without regard to case), or none.
std::optional<LinDefinition> findLinetype(std::string_view text, const std::string& name);
// Adds the line type to the drawing (with the text style its elements name); false if the
// name is taken.
bool addLinetype(Database& db, const LinDefinition& definition);

}  // namespace wendu::host
