// The sign catalogue of the installation folder against its table (data/Wzory/catalogue.md):
// every code listed has its drawing in its category's folder and every drawing is listed; the
// signs designers use most are there; each drawing has the size the table gives, and the
// warning, prohibition, mandatory and information signs the regulation's medium group for
// their shape; and every drawing reads cleanly in ezdxf.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;

const fs::path kWzory = fs::path(WENDU_SOURCE_DIR) / "data" / "Wzory";

struct Row {
    std::string code, drawing, shape;
    double width = 0, height = 0;  // the side or diameter for the shapes given by one measure
    std::string name;
};

struct Table {
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::string>> leftOut;  // codes, reason
};

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return out;
}

Table readTable() {
    Table table;
    std::ifstream in(kWzory / "catalogue.md");
    std::string line;
    bool leftOut = false;
    while (std::getline(in, line)) {
        if (line.rfind("## Left out", 0) == 0) leftOut = true;
        if (line.rfind("| ", 0) != 0 || line.rfind("| code", 0) == 0) continue;
        auto c = cells(line);
        if (leftOut) {
            if (c.size() >= 2 && c[0] != "codes") table.leftOut.push_back({c[0], c[1]});
            continue;
        }
        if (c.size() < 5) continue;
        Row r{c[0], c[1], c[2], 0, 0, c[4]};
        double a = 0, b = 0;
        if (std::sscanf(c[3].c_str(), "%lf x %lf", &a, &b) == 2) {
            r.width = a, r.height = b;
        } else if (std::sscanf(c[3].c_str(), "%*[a-z ] %lf", &a) == 1) {
            r.width = r.height = a;
        }
        table.rows.push_back(r);
    }
    return table;
}

// The codes a "Left out" cell names: codes and ranges ("F-9a to F-9e") separated by commas,
// or a group with its variants ("E-22 and its variants"). Empty when a piece is none of these,
// so that a cell the check cannot read fails it instead of passing it.
struct LeftOutCode {
    std::string code;
    bool variants = false;  // the code and every code made of it and a letter
};

bool isCode(const std::string& s) {
    std::size_t i = 0;
    if (s.size() < 3 || !std::isupper(static_cast<unsigned char>(s[0])) || s[1] != '-')
        return false;
    for (i = 2; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    }
    return i > 2 &&
           (i == s.size() || (i + 1 == s.size() && std::islower(static_cast<unsigned char>(s[i]))));
}

std::vector<LeftOutCode> leftOutCodes(const std::string& cell) {
    std::vector<LeftOutCode> out;
    std::stringstream in(cell);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        piece.erase(0, piece.find_first_not_of(' '));
        const std::string to = " to ", variants = " and its variants";
        if (const auto at = piece.find(to); at != std::string::npos) {
            const std::string a = piece.substr(0, at), b = piece.substr(at + to.size());
            if (!isCode(a) || !isCode(b) || a.size() != b.size() ||
                a.compare(0, a.size() - 1, b, 0, b.size() - 1) != 0 || a.back() > b.back())
                return {};
            for (char c = a.back(); c <= b.back(); ++c)
                out.push_back({a.substr(0, a.size() - 1) + c});
        } else if (piece.size() > variants.size() &&
                   piece.compare(piece.size() - variants.size(), variants.size(), variants) == 0) {
            piece.resize(piece.size() - variants.size());
            if (!isCode(piece)) return {};
            out.push_back({piece, true});
        } else {
            if (!isCode(piece)) return {};
            out.push_back({piece});
        }
    }
    return out;
}

// The code followed by one lower-case letter: a variant of a group.
bool isVariantOf(const std::string& code, const std::string& group) {
    return code.size() == group.size() + 1 && code.compare(0, group.size(), group) == 0 &&
           std::islower(static_cast<unsigned char>(code.back()));
}

// The regulation's list of codes kept in the repository (data/Wzory/regulation_codes.md): each
// code with whether the list gives only its group ("U-4 (group)").
struct RegulationCode {
    std::string code;
    bool group = false;
};

std::vector<RegulationCode> readRegulationCodes() {
    std::vector<RegulationCode> out;
    std::ifstream in(kWzory / "regulation_codes.md");
    std::string line;
    const std::string group = " (group)";
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 || line.rfind("| code", 0) == 0) continue;
        const auto c = cells(line);
        if (c.size() < 2) continue;
        RegulationCode r{c[0]};
        if (r.code.size() > group.size() &&
            r.code.compare(r.code.size() - group.size(), group.size(), group) == 0) {
            r.code.resize(r.code.size() - group.size());
            r.group = true;
        }
        out.push_back(r);
    }
    return out;
}

// ---- measuring a drawing -------------------------------------------------------------------

struct P {
    double x, y;
};

// The points of a closed polyline, its arcs in chords of at most 1.5 degrees.
std::vector<P> flatten(const LwPolyline& p) {
    std::vector<P> out;
    const std::size_t n = p.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p.vertices[i];
        out.push_back({a.x, a.y});
        if (a.bulge == 0) continue;
        const auto& b = p.vertices[(i + 1) % n];
        double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
        double cx = (a.x + b.x) / 2 - (b.y - a.y) * k, cy = (a.y + b.y) / 2 + (b.x - a.x) * k;
        double r = std::hypot(a.x - cx, a.y - cy);
        double start = std::atan2(a.y - cy, a.x - cx), sweep = 4 * std::atan(a.bulge);
        int steps = static_cast<int>(std::ceil(std::fabs(sweep) / (1.5 * M_PI / 180)));
        for (int j = 1; j < steps; ++j)
            out.push_back({cx + r * std::cos(start + sweep * j / steps),
                           cy + r * std::sin(start + sweep * j / steps)});
    }
    return out;
}

// The sharp corners of an outline whose corners are rounded: where its straight sides, taken
// in turn, meet when drawn on. Empty when it has fewer than three straight sides (a disc).
std::vector<P> sharpCorners(const LwPolyline& p) {
    struct Side {
        P a, b;
    };
    std::vector<Side> sides;
    const std::size_t n = p.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p.vertices[i];
        const auto& b = p.vertices[(i + 1) % n];
        if (a.bulge == 0 && std::hypot(b.x - a.x, b.y - a.y) > 1e-6)
            sides.push_back({{a.x, a.y}, {b.x, b.y}});
    }
    std::vector<P> corners;
    if (sides.size() < 3) return corners;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& s = sides[i];
        const Side& t = sides[(i + 1) % sides.size()];
        const double d1x = s.b.x - s.a.x, d1y = s.b.y - s.a.y, d2x = t.b.x - t.a.x,
                     d2y = t.b.y - t.a.y, det = d1x * d2y - d1y * d2x;
        if (std::fabs(det) < 1e-9) {  // the same line on both sides of a rounded step
            corners.push_back(s.b);
            continue;
        }
        const double u = ((t.a.x - s.a.x) * d2y - (t.a.y - s.a.y) * d2x) / det;
        corners.push_back({s.a.x + u * d1x, s.a.y + u * d1y});
    }
    return corners;
}

struct Measure {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;  // of what is drawn
    double nominalWidth = 0, nominalHeight = 0;                       // of the sharp shape
    std::vector<double> sides;  // of the largest outline's sharp shape
};

bool measure(const fs::path& file, Measure& m) {
    host::Database db;
    if (!host::readDxfFile(file.string(), db).ok) return false;
    double nMinX = 1e300, nMinY = 1e300, nMaxX = -1e300, nMaxY = -1e300, largest = -1;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities) {
        auto* p = dynamic_cast<const LwPolyline*>(db.getAs<Entity>(h));
        if (!p || !p->closed) continue;
        const auto points = flatten(*p);
        auto corners = sharpCorners(*p);
        const auto& shape = corners.empty() ? points : corners;
        double w0 = 1e300, w1 = -1e300;
        for (P q : points) {
            m.minX = std::min(m.minX, q.x), m.maxX = std::max(m.maxX, q.x);
            m.minY = std::min(m.minY, q.y), m.maxY = std::max(m.maxY, q.y);
            w0 = std::min(w0, q.x), w1 = std::max(w1, q.x);
        }
        for (P q : shape) {
            nMinX = std::min(nMinX, q.x), nMaxX = std::max(nMaxX, q.x);
            nMinY = std::min(nMinY, q.y), nMaxY = std::max(nMaxY, q.y);
        }
        if (w1 - w0 > largest) {
            largest = w1 - w0;
            m.sides.clear();
            for (std::size_t i = 0; i < corners.size(); ++i) {
                P a = corners[i], b = corners[(i + 1) % corners.size()];
                m.sides.push_back(std::hypot(b.x - a.x, b.y - a.y));
            }
        }
    }
    m.nominalWidth = nMaxX - nMinX, m.nominalHeight = nMaxY - nMinY;
    return largest > 0;
}

// ---- the tests -----------------------------------------------------------------------------

TEST(SignCatalogue, ListsEveryDrawingOfItsFoldersAndEveryListedCodeHasItsDrawing) {
    const Table table = readTable();
    ASSERT_GE(table.rows.size(), 230u) << "catalogue.md unreadable or short";
    const std::map<char, std::string> folders = {
        {'A', "A_Ostrzegawcze"}, {'B', "B_Zakazu"},    {'C', "C_Nakazu"},
        {'D', "D_Informacyjne"}, {'E', "E_Kierunku"},  {'F', "F_Uzupelniajace"},
        {'G', "G_Przejazdy"},    {'T', "T_Tabliczki"}, {'U', "U_Urzadzenia"}};
    std::set<std::string> listed, codes;
    std::map<char, int> perCategory;
    for (const Row& r : table.rows) {
        SCOPED_TRACE(r.code);
        EXPECT_TRUE(codes.insert(r.code).second) << "listed twice";
        ASSERT_TRUE(folders.count(r.code[0]));
        ++perCategory[r.code[0]];
        // Named by its code in the folder of its letter; "/" cannot be in a file or block name.
        std::string title = r.code;
        std::replace(title.begin(), title.end(), '/', '-');
        EXPECT_EQ(r.drawing, folders.at(r.code[0]) + "/" + title + ".dxf");
        EXPECT_EQ(title.find_first_of("<>/\\\":;?*|=`,"), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(kWzory / r.drawing)) << r.drawing;
        EXPECT_FALSE(r.name.empty());
        listed.insert(r.drawing);
    }
    for (const auto& [letter, folder] : folders) EXPECT_GE(perCategory[letter], 5) << letter;
    for (const auto& entry : fs::recursive_directory_iterator(kWzory)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dxf") {
            EXPECT_TRUE(listed.count(fs::relative(entry.path(), kWzory).generic_string()))
                << entry.path() << " is not in catalogue.md";
        }
    }
    // Codes left out say why, name codes the check can read, and are not drawn after all.
    EXPECT_FALSE(table.leftOut.empty());
    for (const auto& [left, reason] : table.leftOut) {
        SCOPED_TRACE(left);
        EXPECT_GT(reason.size(), 10u);
        const auto named = leftOutCodes(left);
        EXPECT_FALSE(named.empty()) << "unreadable codes";
        for (const LeftOutCode& l : named)
            for (const Row& r : table.rows) {
                EXPECT_NE(l.code, r.code);
                if (l.variants) {
                    EXPECT_FALSE(isVariantOf(r.code, l.code)) << r.code;
                }
            }
    }
}

// The catalogue has no gaps: every code of the regulation's list is drawn or left out with its
// reason, and nothing is left out that the list does not hold.
TEST(SignCatalogue, DrawsOrLeavesOutEveryCodeOfTheRegulationsList) {
    const Table table = readTable();
    const auto regulation = readRegulationCodes();
    ASSERT_GE(regulation.size(), 300u) << "regulation_codes.md unreadable or short";
    std::set<std::string> drawn;
    for (const Row& r : table.rows) drawn.insert(r.code);
    std::vector<LeftOutCode> leftOut;
    for (const auto& [cell, reason] : table.leftOut)
        for (const LeftOutCode& l : leftOutCodes(cell)) leftOut.push_back(l);

    std::set<std::string> listed;
    for (const RegulationCode& c : regulation) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(listed.insert(c.code).second) << "listed twice";
        bool covered = drawn.count(c.code) > 0;
        // A group the list gives only as a whole is drawn when one of its variants is.
        for (const std::string& d : drawn) covered |= c.group && isVariantOf(d, c.code);
        for (const LeftOutCode& l : leftOut)
            covered |= l.code == c.code || (l.variants && isVariantOf(c.code, l.code));
        EXPECT_TRUE(covered) << "neither drawn nor left out with a reason";
    }
    for (const LeftOutCode& l : leftOut) {
        bool known = listed.count(l.code) > 0;
        for (const std::string& c : listed) known |= isVariantOf(l.code, c);
        EXPECT_TRUE(known) << l.code << " is left out but not in the regulation's list";
    }
}

TEST(SignCatalogue, HoldsTheSignsDesignersUseMost) {
    const Table table = readTable();
    std::set<std::string> codes;
    for (const Row& r : table.rows) codes.insert(r.code);
    for (const char* code :
         {"A-1",   "A-2",   "A-3",   "A-4",  "A-5",  "A-6a", "A-6b", "A-6c",  "A-6d",  "A-6e",
          "A-7",   "A-11a", "A-16",  "A-17", "A-30", "B-1",  "B-2",  "B-20",  "B-21",  "B-22",
          "B-23",  "B-33",  "B-35",  "B-36", "B-41", "C-1",  "C-2",  "C-3",   "C-4",   "C-5",
          "C-6",   "C-7",   "C-8",   "C-9",  "C-10", "C-11", "C-12", "C-13",  "C-16",  "C-13/16",
          "D-1",   "D-3",   "D-6",   "D-6b", "D-18", "D-42", "D-43", "E-15a", "E-15b", "E-15c",
          "E-15d", "E-16",  "E-17a", "F-10", "G-1a", "G-1b", "G-1c", "T-1",   "T-2",   "U-3a",
          "U-3b",  "U-3c",  "U-3d",  "U-3e", "U-5a"})
        EXPECT_TRUE(codes.count(code)) << code;
}

TEST(SignCatalogue, EachDrawingHasItsSizeStandingOnItsInsertionPoint) {
    // The medium group ("średnie") of the regulation's size table, by category and shape:
    // triangle side, disc diameter, octagon across flats, information sign width and heights
    // 600 + 150·n, priority rhombus side.
    const std::set<double> informationHeights = {600, 750, 900};
    for (const Row& r : readTable().rows) {
        SCOPED_TRACE(r.code);
        Measure m;
        ASSERT_TRUE(measure(kWzory / r.drawing, m));
        // Stacking on posts: the insertion point is the middle of the bottom of the face.
        EXPECT_NEAR(m.minY, 0, 1e-6);
        EXPECT_NEAR(m.minX, -m.maxX, 1e-6);
        const char category = r.code[0];
        if (r.shape == "triangle") {
            EXPECT_EQ(category, 'A');
            EXPECT_EQ(r.width, 900);
            ASSERT_EQ(m.sides.size(), 3u);
            for (double side : m.sides) EXPECT_NEAR(side, r.width, 1);
        } else if (r.shape == "rhombus") {
            EXPECT_EQ(r.width, 600);
            ASSERT_EQ(m.sides.size(), 4u);
            for (double side : m.sides) EXPECT_NEAR(side, r.width, 1);
        } else if (r.shape == "disc" || r.shape == "octagon") {
            EXPECT_TRUE(category == 'B' || category == 'C');
            EXPECT_EQ(r.width, 800);
            EXPECT_NEAR(m.nominalWidth, r.width, 1);
            EXPECT_NEAR(m.nominalHeight, r.width, 1);
        } else {
            ASSERT_TRUE(r.shape == "rectangle" || r.shape == "board") << r.shape;
            if (r.shape == "rectangle") {
                EXPECT_EQ(category, 'D');
                EXPECT_EQ(r.width, 600);
                EXPECT_TRUE(informationHeights.count(r.height)) << r.height;
            }
            EXPECT_NEAR(m.nominalWidth, r.width, 1);
            EXPECT_NEAR(m.nominalHeight, r.height, 1);
        }
        // The signs of the size table are never boards of a size of our own.
        if (category == 'A') {
            EXPECT_EQ(r.shape, "triangle");
        }
        if (category == 'C') {
            EXPECT_EQ(r.shape, "disc");
        }
    }
}

TEST(SignCatalogue, EveryDrawingReadsCleanlyInEzdxf) {
    const fs::path dir =
        fs::temp_directory_path() / ("wendu-catalogue-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path list = dir / "drawings.txt";
    {
        std::ofstream out(list);
        for (const Row& r : readTable().rows) out << (kWzory / r.drawing).string() << "\n";
    }
    const fs::path script = dir / "audit.py";
    std::ofstream(script) << "import sys\n"
                             "try:\n"
                             "    import ezdxf\n"
                             "except ImportError:\n"
                             "    sys.exit(77)\n"
                             "bad = []\n"
                             "for f in open(sys.argv[1], encoding='utf-8').read().splitlines():\n"
                             "    doc = ezdxf.readfile(f)\n"
                             "    if doc.audit().errors or doc.header.get('$INSUNITS') != 4:\n"
                             "        bad.append(f)\n"
                             "print('bad', bad)\n";
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + list.string() + "' 2>&1";
    std::string output;
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        const int raw = ::pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    fs::remove_all(dir);
    if (status == 77) GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "bad []\n");
}

}  // namespace
}  // namespace wendu
