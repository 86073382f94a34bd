#include "tools/sign_catalogue.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace wendu::data {

namespace {

constexpr int kMillimetres = 4;

struct Category {
    char letter;
    const char* folder;
    const char* caption;
    std::vector<CatalogueSign> (*signs)();
};

const Category kCategories[] = {
    {'A', "A_Ostrzegawcze", "warning signs", warningSigns},
    {'B', "B_Zakazu", "prohibition signs", prohibitionSigns},
    {'C', "C_Nakazu", "mandatory signs", mandatorySigns},
    {'D', "D_Informacyjne", "information signs", informationSigns},
    {'E', "E_Kierunku", "direction and place signs", directionSigns},
    {'F', "F_Uzupelniajace", "supplementary signs", supplementarySigns},
    {'G', "G_Przejazdy", "signs before railway crossings", crossingSigns},
    {'T', "T_Tabliczki", "plates", plateSigns},
    {'U', "U_Urzadzenia", "traffic-safety devices", deviceSigns},
};

// Codes of the regulation's list that are not in the catalogue, and why.
const LeftOut kLeftOut[] = {
    {"D-14c", "its face could not be confirmed (its name is D-14's, koniec pasa ruchu)"},
    {"D-48, D-49, D-50", "their names could not be confirmed, so neither could their faces"},
    {"D-54, D-55", "no description of their faces could be found"},
    {"E-15e",
     "the voivodeship road number for heavier axle loads as public sign lists name it; its "
     "face could not be confirmed"},
    {"E-19a", "its name could not be confirmed"},
    {"E-22 and its variants", "the codes of the variants could not be confirmed"},
    {"E-12b, E-12c", "their names could not be confirmed"},
    {"F-7a to F-7f", "the routes each variant shows could not be confirmed"},
    {"F-9a to F-9e", "the variants' faces could not be confirmed"},
    {"F-9f", "its face could not be confirmed"},
    {"F-11a to F-11g", "the variants' faces could not be confirmed"},
    {"F-12, F-13, F-13a", "their colours and layouts could not be confirmed"},
    {"T-30a to T-30i", "the parking arrangement each variant shows could not be confirmed"},
    {"U-1d to U-1f", "their names could not be confirmed"},
};

std::string fileTitle(const std::string& code) {
    std::string title = code;
    for (char& c : title)
        if (c == '/') c = '-';
    return title;
}

std::string sizeText(const CatalogueSign& s) {
    char text[64];
    switch (s.shape) {
        case Shape::Triangle:
            std::snprintf(text, sizeof text, "side %g", s.width);
            break;
        case Shape::Disc:
            std::snprintf(text, sizeof text, "diameter %g", s.width);
            break;
        case Shape::Octagon:
            std::snprintf(text, sizeof text, "across flats %g", s.width);
            break;
        case Shape::Rhombus:
            std::snprintf(text, sizeof text, "side %g", s.width);
            break;
        default:
            std::snprintf(text, sizeof text, "%g x %g", s.width, s.height);
    }
    return text;
}

const char* shapeName(Shape s) {
    switch (s) {
        case Shape::Triangle:
            return "triangle";
        case Shape::Disc:
            return "disc";
        case Shape::Octagon:
            return "octagon";
        case Shape::Rectangle:
            return "rectangle";
        case Shape::Rhombus:
            return "rhombus";
        case Shape::Board:
            return "board";
    }
    return "";
}

bool writeSign(const std::filesystem::path& folder, const CatalogueSign& sign) {
    Sheet s(kMillimetres);
    s.roadTextStyle();
    Face f(s, sign.width, sign.height);
    sign.draw(f);
    return s.save(folder / (fileTitle(sign.code) + ".dxf"));
}

}  // namespace

bool writeSignCatalogue(const std::filesystem::path& catalogue) {
    bool ok = true;
    std::set<std::string> titles;
    std::string table =
        "# The sign catalogue\n\n"
        "Written by tools/make_data with the drawings of this folder; do not edit.\n"
        "Every sign is drawn at the regulation's medium size group (\"średnie\") for its shape, "
        "in millimetres; boards, plates and devices at the size given. The drawing of each code "
        "is the file named by it in its category's folder (\"/\" written as \"-\").\n\n"
        "| code | drawing | shape | size (mm) | name |\n|---|---|---|---|---|\n";
    for (const Category& category : kCategories) {
        const std::filesystem::path folder = catalogue / category.folder;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        for (const CatalogueSign& sign : category.signs()) {
            const std::string title = fileTitle(sign.code);
            if (sign.code[0] != category.letter || !titles.insert(title).second) {
                std::fprintf(stderr, "%s: misfiled or twice in the catalogue\n", sign.code);
                ok = false;
                continue;
            }
            ok &= writeSign(folder, sign);
            table += std::string("| ") + sign.code + " | " + category.folder + "/" + title +
                     ".dxf | " + shapeName(sign.shape) + " | " + sizeText(sign) + " | " +
                     sign.name + " |\n";
        }
    }
    table += "\n## Left out\n\n| codes | reason |\n|---|---|\n";
    for (const LeftOut& l : kLeftOut)
        table += std::string("| ") + l.codes + " | " + l.reason + " |\n";
    std::ofstream out(catalogue / "catalogue.md", std::ios::binary);
    out << table;
    ok &= static_cast<bool>(out);
    return ok;
}

}  // namespace wendu::data
