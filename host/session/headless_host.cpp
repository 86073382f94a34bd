#include "host/session/headless_host.h"

#include <fnmatch.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "host/database/name_case.h"
#include "host/database/text_checks.h"
#include "host/geometry/entity_outline.h"

extern char** environ;

namespace wendu::host {

namespace {

constexpr const char* kInstallKey = "SOFTWARE\\KALTEM\\Wendu+";
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;

bool isFinite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Parsed<Vec3> outOfRange(const std::string& line) {
    return Parsed<Vec3>::fail("\"" + std::string(trim(line)) + "\" lies out of range");
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::optional<TableId> tableOf(const std::string& name) {
    for (int i = 0; i < static_cast<int>(TableId::Count); ++i)
        if (sameName(name, tableName(static_cast<TableId>(i)))) return static_cast<TableId>(i);
    return std::nullopt;
}

// The usual defaults of the short system variables the plug-in and its users read.
const std::map<std::string, int>& defaultSysVars() {
    static const std::map<std::string, int> vars = {
        {"ATTDIA", 0},    {"ATTREQ", 1},   {"AUNITS", 0},    {"AUPREC", 0},   {"CMDECHO", 1},
        {"CMDDIA", 1},    {"FILEDIA", 1},  {"LUNITS", 2},    {"LUPREC", 4},   {"OSMODE", 0},
        {"ORTHOMODE", 0}, {"PDMODE", 0},   {"PICKSTYLE", 1}, {"PLINEGEN", 0}, {"SNAPMODE", 0},
        {"TEXTEVAL", 0},  {"TILEMODE", 1}, {"UCSICON", 3},   {"MIRRTEXT", 0}, {"INSUNITS", 6},
    };
    return vars;
}

}  // namespace

HeadlessHost::HeadlessHost(Database& db, LineSource& input, std::ostream& out, HostOptions options)
    : db_(db),
      journal_(db),
      input_(input),
      out_(out),
      options_(std::move(options)),
      registry_(options_.registryFile),
      sysvars_(defaultSysVars()),
      target_(options_.outPath),
      damagedSource_(options_.damagedInput),
      damagedDropped_(options_.droppedRecords),
      savedRevision_(journal_.revision()),
      loadedNextHandle_(db.nextHandle()) {}

std::string HeadlessHost::localPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// ---- questions -----------------------------------------------------------------------------

void HeadlessHost::drawingReplaced(const std::string& path, std::size_t dropped) {
    journal_.clear();
    curves_.clear();
    index_.reset();
    groupMembers_.clear();
    selections_.clear();
    view_.reset();
    lastPoint_ = {};
    target_ = path;
    damagedSource_ = dropped > 0 ? path : std::string();
    damagedDropped_ = dropped;
    loadedNextHandle_ = db_.nextHandle();
    savedRevision_ = journal_.revision();
}

std::optional<std::string> HeadlessHost::answer(const std::string& prompt,
                                                const Question& question) {
    if (failed_ || ended_) return std::nullopt;
    if (!pending_.empty()) {
        std::string a = pending_.front();
        pending_.pop_front();
        return a;
    }
    if (!input_.interactive()) out_ << prompt;
    for (;;) {
        auto line = input_.next(prompt, question);
        if (!line) {
            ended_ = true;
            if (!input_.interactive()) out_ << '\n';
            return std::nullopt;
        }
        if (isComment(*line)) continue;
        if (isCancel(*line)) {
            if (!input_.interactive()) out_ << (options_.echo ? "*Cancel*" : "");
            out_ << "\n*Cancel*";
            return std::nullopt;
        }
        if (options_.echo && !input_.interactive()) out_ << *line;
        return line;
    }
}

bool HeadlessHost::reject(const std::string& reason) {
    if (input_.interactive()) {
        out_ << '\n' << reason << '.';
        return true;
    }
    failed_ = true;
    error_ = input_.where() + ": " + reason;
    return false;
}

std::optional<Vec3> HeadlessHost::askPoint(const std::string& prompt, const Vec3* base) {
    Question question{Question::Point, {}, {}};
    if (base) question.base = *base;
    for (;;) {
        auto line = answer(prompt, question);
        if (!line) return std::nullopt;
        if (trim(*line).empty()) return std::nullopt;  // Enter: the caller tells
        Vec3 last = wcsToUcs(base ? *base : lastPoint_);
        auto p = parsePoint(*line, last);
        if (p.value && !isFinite(ucsToWcs(*p.value))) p = outOfRange(*line);
        if (p.value) {
            lastPoint_ = ucsToWcs(*p.value);
            return p.value;
        }
        if (!reject(p.error)) return std::nullopt;
    }
}

PointAnswer HeadlessHost::getPoint(const std::string& prompt, const Point3* base) {
    PointAnswer a;
    Question question{Question::Point, {}, {}};
    if (base) question.base = ucsToWcs(*base);
    for (;;) {
        auto line = answer(prompt, question);
        if (!line) return a;  // cancelled
        if (trim(*line).empty()) {
            a.status = kNone;
            return a;
        }
        // A base point is given in user coordinates; "@" answers are relative to it.
        Vec3 last = base ? *base : wcsToUcs(lastPoint_);
        auto p = parsePoint(*line, last);
        if (p.value && !isFinite(ucsToWcs(*p.value))) p = outOfRange(*line);
        if (p.value) {
            lastPoint_ = ucsToWcs(*p.value);
            a.status = kNormal;
            a.point = *p.value;
            return a;
        }
        if (!reject(p.error)) return a;
    }
}

RealAnswer HeadlessHost::getDistance(const std::string& prompt, const Point3* base) {
    RealAnswer a;
    Question question{Question::Distance, {}, {}};
    if (base) question.base = ucsToWcs(*base);
    for (;;) {
        auto line = answer(prompt, question);
        if (!line) return a;
        if (trim(*line).empty()) {
            a.status = kNone;
            return a;
        }
        if (auto v = parseNumber(*line)) {
            a.status = kNormal;
            a.value = *v;
            return a;
        }
        Vec3 last = base ? *base : wcsToUcs(lastPoint_);
        auto p = parsePoint(*line, last);
        if (p.value && !isFinite(ucsToWcs(*p.value))) p = outOfRange(*line);
        if (!p.value) {
            if (!reject("\"" + std::string(trim(*line)) +
                        "\" is not a distance (a number, or two points)"))
                return a;
            continue;
        }
        Vec3 from = *p.value, to;
        if (base) {
            to = from;
            from = *base;
        } else {
            auto second = getPoint("\nSpecify second point: ", &from);
            if (second.status != kNormal) {
                a.status = second.status == kNone ? kCancel : second.status;
                return a;
            }
            to = second.point;
        }
        double distance = std::hypot(to.x - from.x, to.y - from.y, to.z - from.z);
        if (!std::isfinite(distance)) {
            if (!reject("the distance between the two points is out of range")) return a;
            continue;
        }
        lastPoint_ = ucsToWcs(to);
        a.status = kNormal;
        a.value = distance;
        return a;
    }
}

void HeadlessHost::initKeywords(int, const std::string& keywords) {
    keywords_ = splitKeywords(keywords);
}

TextAnswer HeadlessHost::getKeyword(const std::string& prompt) {
    TextAnswer a;
    std::vector<std::string> keywords = std::move(keywords_);
    keywords_.clear();
    for (;;) {
        auto line = answer(prompt, {Question::Keyword, {}, keywords});
        if (!line) return a;
        if (trim(*line).empty()) {
            a.status = kNone;
            return a;
        }
        auto k = matchKeyword(*line, keywords);
        if (k.value) {
            a.status = kNormal;
            a.text = *k.value;
            return a;
        }
        if (!reject(k.error)) return a;
    }
}

TextAnswer HeadlessHost::getString(const std::string& prompt, bool spacesAllowed) {
    TextAnswer a;
    auto line = answer(prompt, {Question::Text, {}, {}});
    if (!line) return a;
    std::string text = *line;
    if (!spacesAllowed) {
        std::string_view t = trim(text);
        auto space = t.find_first_of(" \t");
        text = std::string(space == std::string_view::npos ? t : t.substr(0, space));
    }
    a.status = kNormal;
    a.text = text;
    return a;
}

SpatialIndex& HeadlessHost::spatialIndex() const {
    if (!index_) index_ = std::make_unique<SpatialIndex>(db_, &textMetrics());
    return *index_;
}

ObjectId HeadlessHost::entityAt(const Vec3& wcs) const {
    // The nearest within the pick box, leaving out what is not shown; among equally near
    // entities the one made last wins.
    auto shown = [&](const Entity& e) {
        auto* layer = db_.record<Layer>(TableId::Layer, e.layer);
        return !(layer && (layer->frozen() || layer->off()));
    };
    return spatialIndex().nearest(wcs, options_.pickbox, shown).handle;
}

PickAnswer HeadlessHost::pickEntity(const std::string& prompt) {
    PickAnswer a;
    for (;;) {
        auto line = answer(prompt, {Question::Pick, {}, {}});
        if (!line) return a;
        if (trim(*line).empty()) {
            a.status = kNone;
            return a;
        }
        auto p = parsePoint(*line, wcsToUcs(lastPoint_));
        if (!p.value) {
            if (!reject(p.error)) return a;
            continue;
        }
        Vec3 wcs = ucsToWcs(*p.value);
        ObjectId id = entityAt(wcs);
        if (id == 0) {
            // Nothing there: a CAD program says so and asks again.
            if (input_.interactive()) {
                out_ << "\nNothing found there.";
                continue;
            }
            a.status = kError;
            a.point = *p.value;
            return a;
        }
        lastPoint_ = wcs;
        a.status = kNormal;
        a.entity = id;
        a.point = *p.value;
        return a;
    }
}

bool HeadlessHost::matchesFilter(const Entity& e, const SelectionFilter& filter) const {
    // The filter is a conjunction of tests, with "<or ... or>" groups of alternatives.
    auto test = [&](const Tag& t) {
        switch (t.code) {
            case 0:
                return sameName(t.value, e.type);
            case 8:
                return sameName(t.value, e.layer);
            case 2: {
                auto* insert = dynamic_cast<const Insert*>(&e);
                return insert && sameName(t.value, insert->block);
            }
            default:
                return true;
        }
    };
    for (std::size_t i = 0; i < filter.size(); ++i) {
        const Tag& t = filter[i];
        if (t.code == -4 && sameName(t.value, "<or")) {
            bool any = false;
            std::size_t j = i + 1;
            for (; j < filter.size() && !(filter[j].code == -4 && sameName(filter[j].value, "or>"));
                 ++j)
                any = any || test(filter[j]);
            i = j;
            if (!any) return false;
            continue;
        }
        if (t.code == -4) continue;
        if (!test(t)) return false;
    }
    return true;
}

std::optional<std::vector<ObjectId>> HeadlessHost::askSelection(const SelectionFilter& filter) {
    std::vector<ObjectId> chosen;
    std::unordered_set<ObjectId> taken;  // "all" twice over a large drawing stays linear
    auto add = [&](ObjectId id) {
        auto* e = db_.getAs<Entity>(id);
        if (!e || !matchesFilter(*e, filter)) return;
        if (taken.insert(id).second) chosen.push_back(id);
    };
    auto* space = db_.getAs<BlockRecord>(db_.modelSpace());
    for (;;) {
        auto line = answer("\nSelect objects: ",
                           {Question::Selection, {}, {"Last", "All", "Window", "Crossing"}});
        if (!line) return std::nullopt;
        if (trim(*line).empty()) break;
        auto item = parseSelectionItem(*line, wcsToUcs(lastPoint_));
        if (!item.value) {
            if (!reject(item.error)) return std::nullopt;
            continue;
        }
        std::size_t before = chosen.size();
        switch (item.value->kind) {
            case SelectionItem::Point:
                if (ObjectId id = entityAt(ucsToWcs(item.value->a))) add(id);
                break;
            case SelectionItem::Last:
                if (space && !space->entities.empty()) add(space->entities.back());
                break;
            case SelectionItem::All:
                if (space)
                    for (Handle h : space->entities) add(h);
                break;
            case SelectionItem::Window:
            case SelectionItem::Crossing: {
                Box window;
                window.add(ucsToWcs(item.value->a));
                window.add(ucsToWcs(item.value->b));
                for (Handle h :
                     spatialIndex().select(window, item.value->kind == SelectionItem::Crossing))
                    add(h);
                break;
            }
        }
        out_ << "\n" << chosen.size() - before << " found, " << chosen.size() << " total";
    }
    return chosen;
}

int HeadlessHost::select(const SelectionFilter& filter, SelectionSet& set) {
    auto chosen = askSelection(filter);
    if (!chosen) return kCancel;
    if (chosen->empty()) return kError;  // an empty selection is no selection set
    set = nextSelection_++;
    selections_[set] = std::move(*chosen);
    return kNormal;
}

int HeadlessHost::selectionLength(SelectionSet set, std::int64_t& length) {
    auto it = selections_.find(set);
    if (it == selections_.end()) return kError;
    length = static_cast<std::int64_t>(it->second.size());
    return kNormal;
}

ObjectId HeadlessHost::selectionItem(SelectionSet set, std::int64_t index) {
    auto it = selections_.find(set);
    if (it == selections_.end() || index < 0 ||
        index >= static_cast<std::int64_t>(it->second.size()))
        return 0;
    return it->second[static_cast<std::size_t>(index)];
}

void HeadlessHost::freeSelection(SelectionSet set) {
    selections_.erase(set);
}

int HeadlessHost::getSysVar(const std::string& name, int& value) {
    auto it = sysvars_.find(upper(name));
    if (it == sysvars_.end()) return kError;
    value = it->second;
    return kNormal;
}

int HeadlessHost::setSysVar(const std::string& name, int value) {
    auto it = sysvars_.find(upper(name));
    if (it == sysvars_.end()) return kError;
    it->second = value;
    return kNormal;
}

std::uint32_t HeadlessHost::paletteRgb(int colorIndex) {
    return paletteColor(colorIndex);
}

int HeadlessHost::chooseColor(int& colorIndex) {
    for (;;) {
        auto line =
            answer("\nEnter a colour number (1 to 255) <" + std::to_string(colorIndex) + ">: ");
        if (!line) return kCancel;
        if (trim(*line).empty()) return kNormal;
        auto v = parseNumber(*line);
        if (v && *v >= 1 && *v <= 255 && *v == std::floor(*v)) {
            colorIndex = static_cast<int>(*v);
            return kNormal;
        }
        if (!reject("a colour number is 1 to 255")) return kCancel;
    }
}

Point3 HeadlessHost::ucsToWcs(const Point3& p) {
    double c = std::cos(ucsAngle_), s = std::sin(ucsAngle_);
    return {ucsOrigin_.x + p.x * c - p.y * s, ucsOrigin_.y + p.x * s + p.y * c, ucsOrigin_.z + p.z};
}

Point3 HeadlessHost::wcsToUcs(const Point3& p) {
    double c = std::cos(ucsAngle_), s = std::sin(ucsAngle_);
    double dx = p.x - ucsOrigin_.x, dy = p.y - ucsOrigin_.y;
    return {dx * c + dy * s, -dx * s + dy * c, p.z - ucsOrigin_.z};
}

// ---- output and host commands sent by the plug-in ------------------------------------------

void HeadlessHost::print(const std::string& text) {
    out_ << text;
}

int HeadlessHost::sendCommand(const std::vector<std::pair<int, std::string>>& arguments) {
    std::vector<std::string> words;
    for (const auto& [type, value] : arguments) {
        if (type == kArgEnd) break;
        words.push_back(value);
    }
    if (words.empty()) return kError;
    std::deque<std::string> saved = std::move(pending_);
    pending_.assign(words.begin() + 1, words.end());
    bool known = runCommand(words[0]);
    pending_ = std::move(saved);
    if (!known) {
        out_ << "\nUnknown command \"" << words[0] << "\".";
        return kError;
    }
    return kNormal;
}

bool HeadlessHost::addCommand(const std::string& group, const std::string& globalName,
                              const std::string& localName, int flags,
                              std::function<void()> handler) {
    for (const Command& c : commands_)
        if (sameName(c.globalName, globalName) && sameName(c.group, group)) return false;
    commands_.push_back({group, globalName, localName, flags, std::move(handler)});
    return true;
}

void HeadlessHost::removeGroup(const std::string& group) {
    std::erase_if(commands_, [&](const Command& c) { return sameName(c.group, group); });
}

bool HeadlessHost::runCommand(const std::string& typed) {
    std::string name(trim(typed));
    bool global = !name.empty() && name.front() == '_';
    std::string bare = global ? name.substr(1) : name;
    // The plug-in's commands: global names after "_", local names otherwise. The latest
    // registration wins, as on a command stack.
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        if (sameName(global ? it->globalName : it->localName, bare)) {
            auto handler = it->handler;  // the handler may change the command table
            // Everything the command changes, up to where it ends or is cancelled, is one
            // undo step.
            journal_.beginStep(it->globalName);
            if (handler) handler();
            journal_.endStep();
            return true;
        }
    }
    return runHostCommand(bare);
}

bool HeadlessHost::runCommands() {
    while (!failed_ && !ended_) {
        auto line = answer("\nCommand: ", {Question::Command, {}, {}});
        // Escape at the command prompt cancels nothing and the next command is read, as on a
        // CAD command line; only the end of the input ends the run.
        if (!line) {
            if (failed_) break;
            // The end of a terminal's input (Ctrl-D) asks what becomes of unsaved changes;
            // Cancel goes on with the session.
            if (ended_ && input_.interactive() && !quit_) {
                ended_ = false;
                if (settleUnsavedChanges()) {
                    quit_ = ended_ = true;
                    break;
                }
                ended_ = false;
                continue;
            }
            if (ended_) break;
            continue;
        }
        std::string name(trim(*line));
        if (name.empty()) continue;
        // "UNDO 2", "SAVEAS out.dxf": what follows the name is the command's first answer,
        // as a space after a command name is Enter on a CAD command line.
        if (auto space = name.find_first_of(" \t"); space != std::string::npos) {
            pending_.assign(1, std::string(trim(std::string_view(name).substr(space))));
            name.resize(space);
        }
        bool known = runCommand(name);
        pending_.clear();  // an answer the command did not ask for is dropped
        if (!known) {
            if (input_.interactive()) {
                out_ << "\nUnknown command \"" << name << "\".";
                continue;
            }
            reject("unknown command \"" + name + "\"");
        }
    }
    out_ << '\n';
    out_.flush();
    return !failed_;
}

// ---- database ------------------------------------------------------------------------------

Object* HeadlessHost::openObject(ObjectId id, OpenMode mode) {
    Object* o = db_.get(id);
    if (!o || mode == OpenMode::Read) return o;
    // Entities on locked layers are not opened for writing.
    if (auto* e = dynamic_cast<Entity*>(o))
        if (auto* layer = db_.record<Layer>(TableId::Layer, e->layer); layer && layer->locked())
            return nullptr;
    db_.openForWrite(id);  // the undo journal keeps it as it is now
    curves_.openedForWriting(id, o->kind == Kind::Vertex);
    writing_.insert(id);
    db_.touch(id);
    return o;
}

void HeadlessHost::closeObject(ObjectId id) {
    const Object* o = db_.get(id);
    curves_.closed(id, o && o->kind == Kind::Vertex);
    // What was written while it was open: the index looks at it again.
    if (writing_.erase(id) && o) db_.touch(id);
}

ObjectId HeadlessHost::findRecord(const std::string& table, const std::string& name) {
    auto id = tableOf(table);
    return id ? db_.findRecord(*id, name) : 0;
}

ObjectId HeadlessHost::addRecord(const std::string& table, std::unique_ptr<Record> record) {
    auto id = tableOf(table);
    if (!id || !record || record->name.empty()) return 0;
    // Names follow the rules of drawing files ("*" begins the names the program makes).
    const std::string& name = record->name;
    if (std::string why = recordNameFault(name[0] == '*' ? name.substr(1) : name); !why.empty()) {
        out_ << "\nThe name \"" << printableText(name) << "\" cannot be used: " << why << ".";
        return 0;
    }
    if (*id == TableId::BlockRecord && sameName(record->name, "*U")) {
        // An anonymous block: the host gives it a unique name.
        int n = 0;
        do {
            record->name = "*U" + std::to_string(++n);
        } while (db_.findRecord(*id, record->name));
        if (auto* block = dynamic_cast<BlockRecord*>(record.get())) block->blockFlags |= 1;
    }
    if (db_.findRecord(*id, record->name)) return 0;
    if (*id == TableId::BlockRecord) {
        auto* block = dynamic_cast<BlockRecord*>(record.get());
        if (!block) return 0;
        Handle h = db_.addRecord(*id, std::move(record));
        auto* added = db_.getAs<BlockRecord>(h);
        added->blockHandle = db_.newHandle();
        added->endHandle = db_.newHandle();
        return h;
    }
    return db_.addRecord(*id, std::move(record));
}

ObjectId HeadlessHost::appendEntity(ObjectId block, std::unique_ptr<Entity> entity) {
    if (!entity) return 0;
    // A new entity takes the drawing's current layer, as CAD programs give it.
    if (entity->layer.empty()) entity->layer = currentLayer();
    return db_.appendEntity(block, std::move(entity));
}

ObjectId HeadlessHost::modelSpace() {
    const auto* block = db_.getAs<BlockRecord>(modelSpaceAt_);
    if (!block || block->owner != db_.table(TableId::BlockRecord).handle ||
        !sameNameIgnoringCase(block->name, "*Model_Space"))
        modelSpaceAt_ = db_.modelSpace();
    return modelSpaceAt_;
}

std::string HeadlessHost::currentLayer() const {
    constexpr std::string_view kName = "$CLAYER";
    if (currentLayerAt_ >= db_.header.size() || db_.header[currentLayerAt_].name != kName) {
        const HeaderVar* v = db_.headerVar(std::string(kName));
        if (!v) return "0";
        currentLayerAt_ = static_cast<std::size_t>(v - db_.header.data());
    }
    const HeaderVar& v = db_.header[currentLayerAt_];
    return v.tags.empty() ? "0" : v.tags[0].value;
}

Handle HeadlessHost::appendToCurrentSpace(std::unique_ptr<Entity> e) {
    e->layer = currentLayer();
    return db_.appendToModelSpace(std::move(e));
}

// ---- platform services ---------------------------------------------------------------------

std::optional<std::string> HeadlessHost::readRegistry(RegistryRoot root, const std::string& key,
                                                      const std::string& value, int& error) {
    error = 0;
    if (root == RegistryRoot::LocalMachine && sameName(key, kInstallKey) &&
        sameName(value, "Path")) {
        // The installation folder: the option, the environment, the stored value, the data
        // shipped beside the program, in this order.
        if (!options_.installDir.empty()) return options_.installDir;
        if (const char* env = std::getenv("WENDU_INSTALL_DIR"); env && *env)
            return std::string(env);
        if (auto stored = registry_.read(root, key, value)) return stored;
        if (!options_.shippedDataDir.empty()) return options_.shippedDataDir;
    }
    if (auto stored = registry_.read(root, key, value)) return stored;
    error = kErrorFileNotFound;
    return std::nullopt;
}

std::unique_ptr<TextMetrics> HeadlessHost::newTextMetrics() const {
    // The installation folder as readRegistry finds it.
    std::string dir = options_.installDir;
    if (const char* env = std::getenv("WENDU_INSTALL_DIR"); dir.empty() && env && *env) dir = env;
    if (dir.empty())
        dir = registry_.read(RegistryRoot::LocalMachine, kInstallKey, "Path")
                  .value_or(options_.shippedDataDir);
    return std::make_unique<TextMetrics>(fontFoldersOf(dir));
}

TextMetrics& HeadlessHost::textMetrics() const {
    if (!textMetrics_) textMetrics_ = newTextMetrics();
    return *textMetrics_;
}

bool HeadlessHost::writeRegistry(RegistryRoot root, const std::string& key,
                                 const std::string& value, const std::string& text, int& error) {
    error = 0;
    if (!registry_.write(root, key, value, text)) {
        error = kErrorAccessDenied;
        return false;
    }
    return true;
}

bool HeadlessHost::registryKeyExists(RegistryRoot root, const std::string& key) {
    if (root == RegistryRoot::LocalMachine && sameName(key, kInstallKey)) {
        int error = 0;
        if (readRegistry(root, key, "Path", error)) return true;
    }
    return registry_.keyExists(root, key);
}

bool HeadlessHost::createRegistryKey(RegistryRoot root, const std::string& key, int& error) {
    error = 0;
    if (!registry_.createKey(root, key)) {
        error = kErrorAccessDenied;
        return false;
    }
    return true;
}

std::string HeadlessHost::systemErrorText(int error) {
    switch (error) {
        case 0:
            return "The operation completed successfully.";
        case kErrorFileNotFound:
            return "The system cannot find the file specified.";
        case kErrorAccessDenied:
            return "Access is denied.";
        default:
            return "Error " + std::to_string(error) + ".";
    }
}

bool HeadlessHost::isMenuGroupLoaded(const std::string& group) {
    for (const auto& g : menuGroups_)
        if (sameName(g, group)) return true;
    return false;
}

bool HeadlessHost::fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(localPath(path), ec);
}

std::optional<std::string> HeadlessHost::readTextFile(const std::string& path, std::size_t limit) {
    std::error_code ec;
    const std::string local = localPath(path);
    if (!std::filesystem::is_regular_file(local, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(local, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(local, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return text;
}

bool HeadlessHost::folderExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(localPath(path), ec);
}

std::vector<std::string> HeadlessHost::listFolders(const std::string& path) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(localPath(path), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> HeadlessHost::listFiles(const std::string& path,
                                                 const std::string& pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(localPath(path), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (pattern.empty() || fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool HeadlessHost::openDocument(const std::string&, const std::string& argument,
                                const std::string& folder) {
    std::string path = localPath(folder.empty() ? argument : folder + "/" + argument);
    out_ << "\nOpening " << path;
    if (!options_.desktop) return true;
    // The desktop's opener, the path as one argument: no shell sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int HeadlessHost::messageBox(const std::string& text, const std::string& caption, int) {
    out_ << "\n[" << caption << "] " << text;
    return kIdOkAnswer;
}

std::optional<std::string> HeadlessHost::browseForFolder(const std::string& title) {
    for (;;) {
        auto line = answer("\n" + title + " (folder): ");
        if (!line || trim(*line).empty()) return std::nullopt;
        std::string folder(trim(*line));
        if (folderExists(folder)) return folder;
        if (!reject("\"" + folder + "\" is not a folder")) return std::nullopt;
    }
}

}  // namespace wendu::host
