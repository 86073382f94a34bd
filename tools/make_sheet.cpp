// Writes the sheet of the installation folder: every drawing of it (signs, posts, description
// blocks, markers, the slope symbol, signal heads) defined as a block of one new drawing and
// inserted in a grid, one block of rows per folder under a heading, each drawing scaled into a
// cell of the same size with its file title and true size written under it.
//
//   make_sheet DATA_FOLDER OUT.dxf
//
// A small cross marks each drawing's insertion point. Attribute definitions are shown by
// attributes that hold their default values, or their tags where the default is empty, so that
// the description blocks read as the tables they are. Plot the result with `wendu plot`.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/drawing_copy.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/geometry/drawing_view.h"
#include "host/geometry/entity_outline.h"
#include "host/text/text_metrics.h"

namespace {

using namespace wendu;
using namespace wendu::host;
namespace fs = std::filesystem;

// The grid, in drawing units of the sheet.
constexpr double kCell = 10;            // width of a cell, and the height of its picture part
constexpr double kFit = 7.6;            // the box each drawing is scaled into
constexpr double kLabelBand = 2.6;      // below the picture: title and size
constexpr double kTitleHeight = 0.6;    // file title
constexpr double kSizeHeight = 0.38;    // true size
constexpr double kHeadingHeight = 1.2;  // group heading
constexpr double kHeadingBand = 2.6;
constexpr double kGroupGap = 1.5;
constexpr int kColumns = 15;

constexpr int kFrameColour = 9, kMarkColour = 6, kLabelColour = 7, kHeadingColour = 5;

// The folders in the order of the sheet, with what they hold; other folders holding drawings
// follow in name order.
struct FolderGroup {
    std::string folder;  // relative to the installation folder, "/" separated
    std::string caption;
    std::vector<fs::path> files;
};

const std::vector<std::pair<std::string, std::string>> kKnownFolders = {
    {"Wzory/A_Ostrzegawcze", "warning signs"},
    {"Wzory/B_Zakazu", "prohibition signs"},
    {"Wzory/C_Nakazu", "mandatory signs"},
    {"Wzory/D_Informacyjne", "information signs"},
    {"Wzory/E_Kierunku", "direction and place signs"},
    {"Wzory/F_Uzupelniajace", "supplementary signs"},
    {"Wzory/G_Przejazdy", "signs before railway crossings"},
    {"Wzory/T_Tabliczki", "additional plates"},
    {"Wzory/U_Urzadzenia", "traffic-safety devices"},
    {"Templates/Mounting", "posts and brackets (plan view)"},
    {"Templates/Description", "description blocks"},
    {"Templates/Elevation", "elevation markers"},
    {"Templates/Slope", "slope symbol"},
    {"Swiatla", "signal heads"},
    {"Ikony", "icons of the marking lists"},
};

// Names compared with their runs of digits as numbers: A-2 before A-12a.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        auto da = std::isdigit(static_cast<unsigned char>(a[i]));
        auto db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            unsigned long na = std::stoul(a.substr(i, std::min<std::size_t>(ei - i, 9)));
            unsigned long nb = std::stoul(b.substr(j, std::min<std::size_t>(ej - j, 9)));
            if (na != nb) return na < nb;
            i = ei, j = ej;
            continue;
        }
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i, ++j;
    }
    return a.size() - i < b.size() - j;
}

bool isDrawing(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".dxf";
}

std::vector<FolderGroup> findGroups(const fs::path& data) {
    std::map<std::string, std::vector<fs::path>> byFolder;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || !isDrawing(it->path())) continue;
        std::string folder = it->path().parent_path().lexically_relative(data).generic_string();
        byFolder[folder].push_back(it->path());
    }
    std::vector<FolderGroup> groups;
    auto take = [&](const std::string& folder, const std::string& caption) {
        auto found = byFolder.find(folder);
        if (found == byFolder.end()) return;
        FolderGroup g{folder, caption, std::move(found->second)};
        std::sort(g.files.begin(), g.files.end(), [](const fs::path& a, const fs::path& b) {
            return naturalLess(a.stem().string(), b.stem().string());
        });
        groups.push_back(std::move(g));
        byFolder.erase(found);
    };
    for (const auto& [folder, caption] : kKnownFolders) take(folder, caption);
    std::vector<std::string> others;
    for (const auto& entry : byFolder) others.push_back(entry.first);
    for (const auto& folder : others) take(folder, "drawings");
    return groups;
}

// The unit name of a drawing's $INSUNITS.
std::string unitsOf(const Database& db) {
    const HeaderVar* v = db.headerVar("$INSUNITS");
    int units = 0;
    if (v)
        for (const Tag& t : v->tags)
            if (t.code == 70) units = static_cast<int>(parseDouble(t.value).value_or(0));
    switch (units) {
        case 4:
            return "mm";
        case 5:
            return "cm";
        case 6:
            return "m";
        default:
            return "units";
    }
}

// The nominal sizes of the signs by drawing file, from the catalogue's table (Wzory/
// catalogue.md: "| code | drawing | shape | size (mm) | name |"), so that a sign's label gives
// the size the regulation gives for its shape ("side 900 mm") rather than the box of its
// rounded outline.
std::map<std::string, std::string> catalogueSizes(const fs::path& data) {
    std::map<std::string, std::string> sizes;
    std::ifstream in(data / "Wzory" / "catalogue.md");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0 && !sizes.empty()) break;
        std::vector<std::string> cells;
        std::size_t start = 1;
        for (std::size_t bar; line.size() > 1 && line[0] == '|' &&
                              (bar = line.find('|', start)) != std::string::npos;
             start = bar + 1) {
            std::string cell = line.substr(start, bar - start);
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        if (cells.size() >= 4 && cells[1].size() > 4 && cells[1].ends_with(".dxf"))
            sizes[(data / "Wzory" / cells[1]).lexically_normal().string()] = cells[3] + " mm";
    }
    return sizes;
}

// A number for the size line: whole where it is, else with up to two decimals.
std::string shortNumber(double v) {
    char buffer[32];
    if (std::fabs(v - std::round(v)) < 0.005 || std::fabs(v) >= 100)
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// Block names of a drawing that the sheet has already: renamed in the drawing read, with the
// references to them, so that two drawings' nested blocks of one name stay apart.
void renameTakenBlocks(Database& source, const Database& sheet) {
    std::map<std::string, std::string> renamed;
    for (Handle h : source.table(TableId::BlockRecord).records) {
        auto* block = source.getAs<BlockRecord>(h);
        if (!block || block->name.empty() || block->name[0] == '*') continue;
        if (!sheet.findRecord(TableId::BlockRecord, block->name)) continue;
        std::string name;
        for (int n = 2; name.empty() || sheet.findRecord(TableId::BlockRecord, name) ||
                        source.findRecord(TableId::BlockRecord, name);
             ++n)
            name = block->name + "_" + std::to_string(n);
        renamed[block->name] = name;
        block->name = name;
    }
    if (renamed.empty()) return;
    for (const auto& [handle, object] : source.objects())
        if (auto* insert = dynamic_cast<Insert*>(object.get()))
            for (const auto& [from, to] : renamed)  // block names compare without case
                if (insert->block.size() == from.size() &&
                    std::equal(from.begin(), from.end(), insert->block.begin(),
                               [](unsigned char a, unsigned char b) {
                                   return std::tolower(a) == std::tolower(b);
                               }))
                    insert->block = to;
}

std::string freeBlockName(const Database& sheet, const std::string& wanted) {
    std::string name = wanted;
    for (int n = 2; sheet.findRecord(TableId::BlockRecord, name); ++n)
        name = wanted + "_" + std::to_string(n);
    return name;
}

class SheetWriter {
  public:
    explicit SheetWriter(const fs::path& data)
        : db_(Database::makeNew()),
          metrics_(fontFoldersOf(data.string())),
          sizes_(catalogueSizes(data)) {}

    // Adds a group's heading and its drawings; false if a drawing could not be read.
    bool addGroup(const FolderGroup& group) {
        bool ok = true;
        std::string heading = group.folder + "  -  " + group.caption + " (" +
                              std::to_string(group.files.size()) + ")";
        text(heading, 0, top_ - kHeadingBand + (kHeadingBand - kHeadingHeight) / 2, kHeadingHeight,
             0, kHeadingColour);
        top_ -= kHeadingBand;
        const double rowHeight = kCell + kLabelBand;
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            int column = static_cast<int>(i % kColumns);
            if (column == 0 && i > 0) top_ -= rowHeight;
            ok &= addDrawing(group.files[i], column * kCell, top_ - rowHeight);
        }
        top_ -= rowHeight + kGroupGap;
        return ok;
    }

    bool save(const fs::path& file) {
        fitViewToModelSpace(db_);
        auto result = writeDxfFile(db_, file.string());
        if (!result.ok) std::fprintf(stderr, "%s: %s\n", file.c_str(), result.error.c_str());
        return result.ok;
    }

  private:
    // One cell whose lower left corner is (x, y): the drawing's picture over its label.
    bool addDrawing(const fs::path& file, double x, double y) {
        frame(x, y, x + kCell, y + kCell + kLabelBand);
        const std::string title = file.stem().string();
        text(title, x + kCell / 2, y + kLabelBand - 1.0, kTitleHeight, 1, kLabelColour,
             kCell * 0.94);

        Database source;
        ReadResult read = readDxfFile(file.string(), source);
        if (!read.ok) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), read.error.c_str());
            text("unreadable", x + kCell / 2, y + kLabelBand + kCell / 2, kSizeHeight, 1, 1);
            return false;
        }
        renameTakenBlocks(source, db_);
        const std::string name = freeBlockName(db_, title);
        auto* record = db_.getAs<BlockRecord>(insertDrawingAsBlock(source, db_, name));
        if (!record) {
            text("not copied", x + kCell / 2, y + kLabelBand + kCell / 2, kSizeHeight, 1, 1);
            return false;
        }
        // The reference first at true size where the drawing has its origin, measured there
        // with its attributes, then moved and scaled into the cell.
        Insert* reference = insert(*record, name);
        Box box = outlineBox(entityOutline(db_, *reference, &metrics_));
        const double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
        if (box.empty || !std::isfinite(w) || !std::isfinite(h) || std::max(w, h) <= 0) {
            text("empty", x + kCell / 2, y + kLabelBand + kCell / 2, kSizeHeight, 1, 1);
            return true;
        }
        const auto nominal = sizes_.find(file.lexically_normal().string());
        text(nominal != sizes_.end()
                 ? nominal->second
                 : shortNumber(w) + " x " + shortNumber(h) + " " + unitsOf(source),
             x + kCell / 2, y + kLabelBand - 1.75, kSizeHeight, 1, kLabelColour);
        const double scale = kFit / std::max(w, h);
        // The box's centre goes to the middle of the picture part of the cell.
        const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
        const Vec3 at{x + kCell / 2 - scale * (cx - record->base.x),
                      y + kLabelBand + kCell / 2 - scale * (cy - record->base.y), 0};
        place(*reference, at, scale);
        // The cross under the drawing: what the drawing has at its insertion point shows.
        mark(at.x, at.y);
        auto& order = db_.getAs<BlockRecord>(db_.modelSpace())->entities;
        std::erase(order, reference->handle);
        order.push_back(reference->handle);
        return true;
    }

    // A reference to the block at scale 1 with its base point at the base point, and an
    // attribute for each attribute definition, where the definition puts it.
    Insert* insert(BlockRecord& record, const std::string& name) {
        auto reference = std::make_unique<Insert>();
        reference->block = name;
        reference->position = record.base;
        reference->layer = "0";
        Handle h = db_.appendToModelSpace(std::move(reference));
        std::vector<const AttDef*> definitions;
        for (Handle e : record.entities)
            if (auto* d = db_.getAs<AttDef>(e))
                if (!(d->flags & 2)) definitions.push_back(d);
        if (!definitions.empty()) record.blockFlags |= 2;
        // What the block draws, for the room right of each attribute.
        const Box frame = outlineBox(entityOutline(db_, *db_.getAs<Insert>(h), &metrics_));
        for (const AttDef* d : definitions) {
            auto a = std::make_unique<Attrib>();
            static_cast<Text&>(*a) = static_cast<const Text&>(*d);
            a->kind = Kind::Attrib;
            a->type = "ATTRIB";
            a->handle = a->owner = 0;
            a->setXDictionary(0);
            a->reactors.clear();
            a->tag = d->tag;
            a->flags = d->flags & 1;
            a->text = d->text.empty() ? d->tag : d->text;
            // A tag shown in place of an empty value is narrowed to the room its value has
            // (a label's column), so that it does not run over the frame.
            if (d->text.empty() && a->halign == 0 && !frame.empty) {
                TextBox ink = metrics_.layoutText(db_, *a, a->text).box;
                double room = frame.max.x - a->position.x - 0.4 * a->height;
                double width = ink.maxX - ink.minX;
                if (!ink.empty && room > 0 && width > room)
                    a->widthFactor *= std::max(0.5, room / width);
            }
            db_.appendAttrib(h, std::move(a));
        }
        return db_.getAs<Insert>(h);
    }

    // Moves a reference made by insert() so that its base point lies at `at`, scaled.
    void place(Insert& reference, Vec3 at, double scale) {
        const Vec3 from = reference.position;
        auto move = [&](Vec3 p) {
            return Vec3{at.x + scale * (p.x - from.x), at.y + scale * (p.y - from.y),
                        at.z + scale * (p.z - from.z)};
        };
        reference.position = at;
        reference.scale = {scale, scale, scale};
        for (Handle h : reference.attribs)
            if (auto* a = db_.getAs<Attrib>(h)) {
                a->position = move(a->position);
                a->alignPoint = move(a->alignPoint);
                a->height *= scale;
            }
    }

    void frame(double x1, double y1, double x2, double y2) {
        auto p = std::make_unique<LwPolyline>();
        p->vertices = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        p->closed = true;
        p->color = kFrameColour;
        p->layer = "0";
        db_.appendToModelSpace(std::move(p));
    }

    // The insertion point: a small cross.
    void mark(double x, double y) {
        const double d = 0.25;
        for (int i = 0; i < 2; ++i) {
            auto l = std::make_unique<Line>();
            l->start = {x - d, y + (i ? d : -d), 0};
            l->end = {x + d, y + (i ? -d : d), 0};
            l->color = kMarkColour;
            l->layer = "0";
            db_.appendToModelSpace(std::move(l));
        }
    }

    // A one-line text; halign 0 left on the baseline, 1 centred on the baseline; made lower
    // where it would be wider than `maxWidth`.
    void text(const std::string& s, double x, double y, double height, int halign, int colour,
              double maxWidth = 0) {
        auto t = std::make_unique<Text>();
        t->text = s;
        t->position = t->alignPoint = {x, y, 0};
        t->hasAlignPoint = halign != 0;
        t->halign = halign;
        t->height = height;
        if (maxWidth > 0) {
            TextBox ink = metrics_.layoutText(db_, *t, s).box;
            if (!ink.empty && ink.maxX - ink.minX > maxWidth)
                t->height = height * maxWidth / (ink.maxX - ink.minX);
        }
        t->color = colour;
        t->layer = "0";
        db_.appendToModelSpace(std::move(t));
    }

    Database db_;
    TextMetrics metrics_;
    std::map<std::string, std::string> sizes_;  // nominal sizes of the signs by file
    double top_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sheet DATA_FOLDER OUT.dxf\n");
        return 2;
    }
    fs::path data = argv[1], out = argv[2];
    std::error_code ec;
    if (!fs::is_directory(data, ec)) {
        std::fprintf(stderr, "make_sheet: %s is not a folder\n", data.c_str());
        return 2;
    }
    std::vector<FolderGroup> groups = findGroups(data);
    if (groups.empty()) {
        std::fprintf(stderr, "make_sheet: no drawings in %s\n", data.c_str());
        return 1;
    }
    SheetWriter sheet(data);
    bool ok = true;
    std::size_t count = 0;
    for (const FolderGroup& g : groups) {
        ok &= sheet.addGroup(g);
        count += g.files.size();
    }
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    if (!sheet.save(out)) return 1;
    std::printf("%s: %zu drawings in %zu groups\n", out.c_str(), count, groups.size());
    return ok ? 0 : 1;
}
