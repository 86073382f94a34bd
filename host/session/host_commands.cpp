// The commands of the headless host itself, for building drawings in scripts and for the
// menu and macro commands the plug-in sends.
#include <cmath>
#include <fstream>

#include "host/database/name_case.h"
#include "host/database/text_checks.h"
#include "host/geometry/curve_geometry.h"
#include "host/session/headless_host.h"

namespace wendu::host {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

bool HeadlessHost::runHostCommand(const std::string& name) {
    struct Entry {
        const char* name;
        void (HeadlessHost::*run)();
        bool step;  // one undo step; the commands that move along the journal are none
    };
    static const Entry entries[] = {
        {"LINE", &HeadlessHost::commandLine, true},
        {"PLINE", &HeadlessHost::commandPline, true},
        {"CIRCLE", &HeadlessHost::commandCircle, true},
        {"ARC", &HeadlessHost::commandArc, true},
        {"-LAYER", &HeadlessHost::commandLayer, true},
        {"UCS", &HeadlessHost::commandUcs, true},
        {"SCALE", &HeadlessHost::commandScale, true},
        {"MENULOAD", &HeadlessHost::commandMenuLoad, true},
        {"MENUUNLOAD", &HeadlessHost::commandMenuUnload, true},
        {"-VBALOAD", &HeadlessHost::commandMacroLoad, true},
        {"-VBARUN", &HeadlessHost::commandMacroRun, true},
        {"ERASE", &HeadlessHost::commandErase, true},
        {"LIST", &HeadlessHost::commandList, true},
        {"HELP", &HeadlessHost::commandHelp, true},
        {"?", &HeadlessHost::commandHelp, true},
        {"ZOOM", &HeadlessHost::commandZoom, true},
        {"REGEN", &HeadlessHost::commandRegen, true},
        {"-PLOT", &HeadlessHost::commandPlot, true},
        {"SAVE", &HeadlessHost::commandSave, true},
        {"QSAVE", &HeadlessHost::commandQSave, true},
        {"SAVEAS", &HeadlessHost::commandSaveAs, true},
        {"OPEN", &HeadlessHost::commandOpen, false},
        {"QUIT", &HeadlessHost::commandQuit, true},
        {"UNDO", &HeadlessHost::commandUndo, false},
        {"U", &HeadlessHost::commandU, false},
        {"REDO", &HeadlessHost::commandRedo, false},
    };
    for (const Entry& e : entries)
        if (sameName(name, e.name)) {
            if (e.step) journal_.beginStep(e.name);
            (this->*e.run)();
            if (e.step) journal_.endStep();
            // A save fits the view to what was added, a change of the step it is made in; the
            // drawing as saved is the one after the step.
            if (savedInStep_) savedRevision_ = journal_.revision();
            savedInStep_ = false;
            return true;
        }
    return false;
}

void HeadlessHost::undoSteps(long count, bool redo) {
    if (journal_.inStep()) {
        out_ << "\n" << (redo ? "REDO" : "UNDO") << " cannot run inside another command.";
        return;
    }
    std::string names;
    long moved = 0;
    for (; moved < count; ++moved) {
        std::string step = redo ? journal_.redoName() : journal_.undoName();
        if (!(redo ? journal_.redo() : journal_.undo())) break;
        names += " " + step;
    }
    // Objects were put back or taken away: what was built from the old ones goes (the journal
    // restores objects without announcing each, so the spatial index is made again).
    if (moved > 0) {
        curves_.clear();
        index_.reset();
        groupMembers_.clear();
    }
    if (moved == 0)
        out_ << (redo ? "\nNothing to redo." : "\nNothing to undo.");
    else
        out_ << "\n" << (redo ? "Redone:" : "Undone:") << names;
    if (!redo && moved > 0 && moved < count) out_ << "\nEverything has been undone.";
}

void HeadlessHost::commandUndo() {
    for (;;) {
        auto line = answer("\nEnter the number of operations to undo <1>: ");
        if (!line) return;
        if (trim(*line).empty()) return undoSteps(1, false);
        auto n = parseNumber(*line);
        if (n && *n >= 1 && *n == std::floor(*n) && *n <= 1e9)
            return undoSteps(static_cast<long>(*n), false);
        if (!reject("\"" + std::string(trim(*line)) +
                    "\" is not a number of operations (1 or more)"))
            return;
    }
}

void HeadlessHost::commandU() {
    undoSteps(1, false);
}

void HeadlessHost::commandRedo() {
    undoSteps(1, true);
}

void HeadlessHost::commandLine() {
    auto first = askPoint("\nSpecify first point: ", nullptr);
    if (!first) return;
    Vec3 from = ucsToWcs(*first);
    for (;;) {
        auto next = askPoint("\nSpecify next point: ", &from);
        if (!next) return;
        auto line = std::make_unique<Line>();
        line->start = from;
        line->end = ucsToWcs(*next);
        from = line->end;
        appendToCurrentSpace(std::move(line));
    }
}

void HeadlessHost::commandPline() {
    auto first = askPoint("\nSpecify start point: ", nullptr);
    if (!first) return;
    auto pline = std::make_unique<LwPolyline>();
    Vec3 p = ucsToWcs(*first);
    pline->vertices.push_back({p.x, p.y});
    pline->elevation = p.z;
    // "Arc" draws the following segments as arcs, each tangent to the segment before it (the
    // first one tangent to the x axis of the user system); "Line" draws straight segments.
    bool arcs = false;
    double heading = ucsAngle_;  // direction at the last vertex, radians
    for (;;) {
        Vec3 last{pline->vertices.back().x, pline->vertices.back().y, pline->elevation};
        auto line = answer(arcs ? "\nSpecify end point of arc or [Line/Close]: "
                                : "\nSpecify next point or [Arc/Close]: ",
                           {Question::Point, last, {arcs ? "Line" : "Arc", "Close"}});
        if (!line || trim(*line).empty()) break;
        if (pline->vertices.size() >= 2 && matchKeyword(*line, {"Close"}).value) {
            pline->closed = true;
            break;
        }
        if (auto mode = matchKeyword(*line, {"Arc", "Line"}).value) {
            arcs = *mode == "Arc";
            continue;
        }
        auto q = parsePoint(*line, wcsToUcs(lastPoint_));
        if (Vec3 w = q.value ? ucsToWcs(*q.value) : Vec3{};
            !std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
            q = Parsed<Vec3>::fail("\"" + std::string(trim(*line)) + "\" lies out of range");
        if (!q.value) {
            if (!reject(q.error)) return;
            continue;
        }
        lastPoint_ = ucsToWcs(*q.value);
        LwVertex& from = pline->vertices.back();
        const double chord = std::atan2(lastPoint_.y - from.y, lastPoint_.x - from.x);
        if (lastPoint_.x == from.x && lastPoint_.y == from.y) {
            // no direction of its own
        } else if (arcs) {
            // The arc turns through twice the angle from the heading to the chord.
            const double half = std::remainder(chord - heading, 2 * kPi);
            if (std::fabs(std::fabs(half) - kPi) > 1e-12) {
                from.bulge = std::tan(half / 2);
                heading = chord + half;
            } else {
                heading = chord;  // straight back: no tangent arc, a straight segment
            }
        } else {
            heading = chord;
        }
        pline->vertices.push_back({lastPoint_.x, lastPoint_.y});
    }
    if (pline->vertices.size() >= 2 && !failed_) appendToCurrentSpace(std::move(pline));
}

// SCALE: the selected entities scaled about a base point by a factor greater than 0.
void HeadlessHost::commandScale() {
    auto chosen = askSelection({});
    if (!chosen || chosen->empty()) return;
    auto base = askPoint("\nSpecify base point: ", nullptr);
    if (!base) return;
    auto factor = getDistance("\nSpecify scale factor: ", &*base);
    if (factor.status != kNormal) return;
    if (!(factor.value > 0) || !std::isfinite(factor.value)) {
        out_ << "\nThe scale factor must be greater than 0.";
        return;
    }
    const Vec3 b = ucsToWcs(*base);
    const double f = factor.value;
    Matrix m;
    for (int i = 0; i < 3; ++i) m.m[i][i] = f;
    m.m[0][3] = b.x * (1 - f);
    m.m[1][3] = b.y * (1 - f);
    m.m[2][3] = b.z * (1 - f);
    int kept = 0;
    for (ObjectId id : *chosen) {
        auto* e = db_.openForWriteAs<Entity>(id);
        if (!e || !transformEntity(db_, *e, m)) ++kept;
        // Changed in place: the spatial index measures it again, a kept curve goes.
        if (e) {
            curves_.forget(id);
            db_.touch(id);
        }
    }
    if (kept) out_ << "\n" << kept << " object(s) could not be scaled.";
}

void HeadlessHost::commandCircle() {
    auto centre = askPoint("\nSpecify center point for circle: ", nullptr);
    if (!centre) return;
    Vec3 c = ucsToWcs(*centre);
    auto radius = getDistance("\nSpecify radius of circle: ", &*centre);
    if (radius.status != kNormal) return;
    if (!(radius.value > 0)) {
        out_ << "\nThe radius must be greater than 0.";
        return;
    }
    auto circle = std::make_unique<Circle>();
    circle->center = c;
    circle->radius = radius.value;
    appendToCurrentSpace(std::move(circle));
}

void HeadlessHost::commandArc() {
    auto a = askPoint("\nSpecify start point of arc: ", nullptr);
    if (!a) return;
    auto b = askPoint("\nSpecify second point of arc: ", nullptr);
    if (!b) return;
    auto c = askPoint("\nSpecify end point of arc: ", nullptr);
    if (!c) return;
    Vec3 p1 = ucsToWcs(*a), p2 = ucsToWcs(*b), p3 = ucsToWcs(*c);
    // The centre is found relative to the first point, so that far-off coordinates (grid
    // coordinates of millions of metres) lose no precision.
    double bx = p2.x - p1.x, by = p2.y - p1.y, cx = p3.x - p1.x, cy = p3.y - p1.y;
    double d = 2 * (bx * cy - by * cx);
    // (Coincident points give d = 0; points too far apart for the arithmetic give NaN.)
    if (!(std::fabs(d) >= 1e-12 * (bx * bx + by * by + cx * cx + cy * cy)) || d == 0) {
        out_ << "\nThe three points lie on a line: no arc.";
        return;
    }
    double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    double ox = (cy * b2 - by * c2) / d, oy = (bx * c2 - cx * b2) / d;
    double ux = p1.x + ox, uy = p1.y + oy;
    auto arc = std::make_unique<Arc>();
    arc->center = {ux, uy, p1.z};
    arc->radius = std::hypot(ox, oy);
    double s = std::atan2(-oy, -ox) * 180 / kPi;
    double e = std::atan2(cy - oy, cx - ox) * 180 / kPi;
    // Counter-clockwise through the second point, or the other way round.
    bool ccw = d > 0;
    if (!ccw) std::swap(s, e);
    arc->startAngle = s < 0 ? s + 360 : s;
    arc->endAngle = e < 0 ? e + 360 : e;
    if (!std::isfinite(ux) || !std::isfinite(uy) || !std::isfinite(arc->radius)) {
        out_ << "\nThe arc through the three points is out of range: no arc.";
        return;
    }
    appendToCurrentSpace(std::move(arc));
}

void HeadlessHost::commandLayer() {
    static const std::vector<std::string> options = {"Make",   "Set",    "New",  "Color", "Lock",
                                                     "Unlock", "Freeze", "Thaw", "On",    "Off"};
    for (;;) {
        auto line =
            answer("\nEnter an option [Make/Set/New/Color/Lock/Unlock/Freeze/Thaw/On/Off]: ",
                   {Question::Keyword, {}, options});
        if (!line || trim(*line).empty()) return;
        auto option = matchKeyword(*line, options);
        if (!option.value) {
            if (!reject(option.error)) return;
            continue;
        }
        int color = 0;
        if (*option.value == "Color") {
            auto c = answer("\nEnter color number: ");
            if (!c) return;
            auto v = parseNumber(*c);
            if (!v || *v < 1 || *v > 255 || *v != std::floor(*v)) {
                if (!reject("a colour number is 1 to 255")) return;
                continue;
            }
            color = static_cast<int>(*v);
        }
        auto nameLine = answer("\nEnter name of layer: ");
        if (!nameLine) return;
        std::string name(trim(*nameLine));
        if (name.empty()) continue;
        Layer* layer = db_.openForWriteAs<Layer>(db_.findRecord(TableId::Layer, name));
        const std::string& o = *option.value;
        if (!layer && (o == "Make" || o == "New")) {
            if (std::string why = recordNameFault(name); !why.empty()) {
                if (!reject("the name \"" + printableText(name) + "\" cannot be used: " + why))
                    return;
                continue;
            }
            auto created = std::make_unique<Layer>();
            created->name = name;
            layer = db_.getAs<Layer>(db_.addRecord(TableId::Layer, std::move(created)));
        }
        if (!layer) {
            out_ << "\nCannot find layer \"" << name << "\".";
            continue;
        }
        if (o == "Make" || o == "Set") db_.setHeaderVar("$CLAYER", {Tag{8, layer->name}});
        if (o == "Color") layer->color = layer->off() ? -color : color;
        if (o == "Lock") layer->flags |= Layer::kLocked;
        if (o == "Unlock") layer->flags &= ~Layer::kLocked;
        if (o == "Freeze") layer->flags |= Layer::kFrozen;
        if (o == "Thaw") layer->flags &= ~Layer::kFrozen;
        if (o == "Off" && layer->color > 0) layer->color = -layer->color;
        if (o == "On" && layer->color < 0) layer->color = -layer->color;
    }
}

void HeadlessHost::commandUcs() {
    for (;;) {
        auto line = answer("\nSpecify origin of UCS or [World] <World>: ",
                           {Question::Point, {}, {"World"}});
        if (!line) return;
        if (trim(*line).empty() || matchKeyword(*line, {"World"}).value) {
            ucsOrigin_ = {};
            ucsAngle_ = 0;
            return;
        }
        auto origin = parsePoint(*line, wcsToUcs(lastPoint_));
        if (!origin.value) {
            if (!reject(origin.error)) return;
            continue;
        }
        auto angleLine = answer("\nSpecify rotation angle about Z <0>: ");
        if (!angleLine) return;
        double angle = 0;
        if (!trim(*angleLine).empty()) {
            auto v = parseNumber(*angleLine);
            if (!v) {
                reject("\"" + std::string(trim(*angleLine)) + "\" is not an angle in degrees");
                return;
            }
            angle = *v;
        }
        ucsOrigin_ = ucsToWcs(*origin.value);
        ucsAngle_ += std::fmod(angle, 360.0) * kPi / 180;  // a huge angle overflows
        return;
    }
}

void HeadlessHost::commandMenuLoad() {
    auto line = answer("\nEnter name of menu file to load: ");
    if (!line) return;
    std::string path = localPath(std::string(trim(*line)));
    std::ifstream in(path);
    if (!in) {
        out_ << "\nCannot open the menu file \"" << path << "\".";
        return;
    }
    std::string text, group;
    while (std::getline(in, text)) {
        std::string_view t = trim(text);
        constexpr std::string_view key = "***MENUGROUP=";
        if (t.size() > key.size() && sameName(t.substr(0, key.size()), key)) {
            group = std::string(trim(t.substr(key.size())));
            break;
        }
    }
    if (group.empty()) {
        out_ << "\nThe menu file \"" << path << "\" names no menu group.";
        return;
    }
    menuGroups_.insert(group);
    out_ << "\nMenu group \"" << group << "\" loaded.";
    menuLoaded(group, path);
}

void HeadlessHost::commandMenuUnload() {
    auto line = answer("\nEnter the name of the menu group to unload: ");
    if (!line) return;
    std::string name(trim(*line));
    for (auto it = menuGroups_.begin(); it != menuGroups_.end(); ++it)
        if (sameName(*it, name)) {
            out_ << "\nMenu group \"" << *it << "\" unloaded.";
            std::string group = *it;
            menuGroups_.erase(it);
            menuUnloaded(group);
            return;
        }
    out_ << "\nMenu group \"" << name << "\" is not loaded.";
}

void HeadlessHost::commandMacroLoad() {
    auto line = answer("\nOpen macro project: ");
    if (!line) return;
    macroProjects_.emplace_back(trim(*line));
    out_ << "\nMacro project \"" << localPath(macroProjects_.back()) << "\" recorded.";
}

void HeadlessHost::registerMacro(const std::string& name, std::function<void()> macro) {
    if (macro)
        macros_[foldNameCase(name)] = std::move(macro);
    else
        macros_.erase(foldNameCase(name));
}

void HeadlessHost::commandMacroRun() {
    auto line = answer("\nMacro name: ");
    if (!line) return;
    std::string name(trim(*line));
    auto found = macros_.find(foldNameCase(name));
    if (found == macros_.end()) {
        out_ << "\nmacro " << name << " is not available in this host";
        return;
    }
    auto macro = found->second;  // a copy: the macro may load or unload macros
    macro();
}

}  // namespace wendu::host
