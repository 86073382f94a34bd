// Command-line input and selection: every command asks for its points, distances, keywords
// and entities through these, so prompts are built alike, points come back in world
// coordinates and Enter takes the default.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"

namespace wendu {

// Prints the text on the command line as it stands.
void PromptText(const std::string& text);

// A distance with the string-table text as prompt and no base point.
RealAnswer GetDistance(int textId);

// A distance; the prompt is shown followed by ":<default>" (six decimals), from the base
// point (user coordinates, handed to the host as it is) when one is given. Enter gives the
// default with kNormal; any other answer comes back as it is.
RealAnswer GetDistanceWithDefault(const std::string& prompt, double defaultValue,
                                  const Point3* base = nullptr);

// A keyword of the space-separated list; the prompt is shown followed by "[a/b]" and, when a
// default is given, "<default>". Enter gives the default, a typed keyword itself, both with
// kNormal; any other status comes back unchanged with no text.
TextAnswer GetKeyword(const std::string& prompt, const std::string& keywords,
                      const std::string& defaultKeyword);

// A point. The base point, when given, is in world coordinates; the host draws a rubber band
// from it. The answer is converted to world coordinates when `convert` is set. Status kNormal,
// or kError (and no point) for any answer but a normal one.
PointAnswer GetPointWcs(const std::string& prompt, const Point3* base, bool convert);
// The same with a string-table prompt; the answer is always converted.
PointAnswer GetPointWcs(int textId, const Point3* base = nullptr);

// The base point of the variant below, already in user coordinates.
struct UcsBase {
    Point3 point;
};
// A point with a rubber band from a base point given in user coordinates; only the point is
// returned: (0, 0, 0) when nothing was picked, converted to world coordinates when `convert`
// is set (whether or not something was picked).
Point3 GetPointWcs(const std::string& prompt, UcsBase base, bool convert);
Point3 GetPointWcs(int textId, UcsBase base, bool convert);

Point3 UcsToWcs(const Point3& p);
Point3 WcsToUcs(const Point3& p);

// Short system variables. Reading one the host does not know gives 0.
int GetSysVarShort(const std::string& name);
int SetSysVarShort(const std::string& name, int value);  // the host's status

// One picked entity, asked for with the prompt "\nSelect object". On anything but a normal
// answer prints "\nError selecting the entity!" and gives none (0). `picked`, when given,
// receives the point of the pick in user coordinates.
ObjectId PickEntity(Point3* picked = nullptr);

// Prints the string-table text, then picks one entity; none unless it is a curve (line, arc,
// circle, ellipse, lightweight or 2D/3D polyline, spline, ray, construction line).
ObjectId PickCurve(int textId, Point3* picked = nullptr);

// An interactive selection, filtered by the DXF entity type when `typeName` is not empty. On
// a normal answer the selected entities are appended to `ids`. Returns the host's status.
int SelectByType(const std::string& typeName, std::vector<ObjectId>& ids);

// An interactive selection of block references with any of the names. Returns the host's
// status; on kNormal the caller frees `set`.
int SelectReferencesNamed(const std::vector<std::string>& blockNames, SelectionSet& set);

// Appends the entities of the set in its order; a set whose length cannot be read is empty.
void IdsOfSelection(SelectionSet set, std::vector<ObjectId>& ids);

}  // namespace wendu
