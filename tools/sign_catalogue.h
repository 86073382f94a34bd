// The sign catalogue of the installation folder (Wzory/): every sign we ship, by category, with
// its code as the regulation writes it, its Polish name, its shape and nominal size, and how it
// is drawn; and the codes of the regulation's list we do not ship, each with the reason.
//
// Each category's signs are drawn in a file of their own (signs_a.cpp ... signs_u.cpp) with the
// tools of sign_face.h. The writer makes one drawing per sign in the category's folder, named
// by its code ("/" becomes "-": a file or block name cannot hold it), and the table
// Wzory/catalogue.md that the installation tests check the folder against.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/sign_face.h"

namespace wendu::data {

// The shape a sign's nominal size is measured on.
enum class Shape {
    Triangle,   // side of the sharp triangle
    Disc,       // diameter
    Octagon,    // across flats
    Rectangle,  // an information sign of the size table: width × height
    Rhombus,    // side of the square standing on its corner
    Board,      // a board, plate or device whose size follows its content: width × height
};

struct CatalogueSign {
    const char* code;  // as the regulation writes it
    Shape shape;
    double width, height;  // millimetres: the side or diameter for the first shapes
    const char* name;      // the regulation's Polish name
    void (*draw)(Face&);
};

struct LeftOut {
    const char* codes;  // a code or a range of the regulation's list
    const char* reason;
};

std::vector<CatalogueSign> warningSigns();        // A
std::vector<CatalogueSign> prohibitionSigns();    // B
std::vector<CatalogueSign> mandatorySigns();      // C
std::vector<CatalogueSign> informationSigns();    // D
std::vector<CatalogueSign> directionSigns();      // E
std::vector<CatalogueSign> supplementarySigns();  // F
std::vector<CatalogueSign> crossingSigns();       // G
std::vector<CatalogueSign> plateSigns();          // T
std::vector<CatalogueSign> deviceSigns();         // U

// Writes every sign's drawing into its category folder under `catalogue` and the table
// catalogue.md; false when a drawing could not be saved.
bool writeSignCatalogue(const std::filesystem::path& catalogue);

}  // namespace wendu::data
