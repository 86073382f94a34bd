#include "schedule/description_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>
#include <utility>

#include "markings/arrow_catalogue.h"
#include "markings/line_catalogue.h"
#include "records/object_states.h"
#include "records/text_compare.h"
#include "signs/information_plate.h"

namespace wendu {

namespace {

// A state abbreviation shorter than this names no state: "De" could be Designed or Deleted.
constexpr std::size_t kShortestStateText = 4;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The attributes of one reference, in their order.
struct Attributes {
    std::vector<std::pair<std::string, std::string>> items;  // tag, text

    // The text of the first attribute with the tag (without regard to case); none when the
    // reference has no such attribute.
    std::optional<std::string> find(const std::string& tag) const {
        for (const auto& [t, text] : items)
            if (SameTextIgnoringCase(t, tag)) return text;
        return std::nullopt;
    }
};

Attributes attributesOf(const Insert& insert) {
    Attributes out;
    for (ObjectId id : insert.attribs)
        if (auto attribute = currentHost().open<Attrib>(id))
            out.items.emplace_back(attribute->tag, attribute->text);
    return out;
}

// One reference being read: its attributes and the problems found on the way.
class Reading {
  public:
    Reading(const Insert& insert, ObjectId id, DrawingDescriptions& out)
        : attributes_(attributesOf(insert)), id_(id), block_(insert.block), out_(out) {}

    // The trimmed text of a tag that must be there and not be empty.
    std::optional<std::string> required(const std::string& tag) {
        std::optional<std::string> text = attributes_.find(tag);
        if (!text) return fail("no attribute " + tag);
        std::string value = trimmed(*text);
        if (value.empty()) return fail(tag + " is empty");
        return value;
    }
    // The trimmed text of a tag, empty when it is missing or empty.
    std::string optional(const std::string& tag) const {
        return trimmed(attributes_.find(tag).value_or(std::string()));
    }
    bool has(const std::string& tag) const { return attributes_.find(tag).has_value(); }

    std::optional<double> requiredNumber(const std::string& tag) {
        std::optional<std::string> text = required(tag);
        if (!text) return std::nullopt;
        return number(tag, *text);
    }
    std::optional<double> number(const std::string& tag, const std::string& text) {
        if (std::optional<double> value = DescriptionNumber(text)) return value;
        return fail(tag + " \"" + text + "\" is not a number of at least 0");
    }
    std::optional<int> state(const std::string& tag) {
        std::optional<std::string> text = required(tag);
        if (!text) return std::nullopt;
        if (std::optional<int> state = DescriptionState(*text)) return state;
        return fail(tag + " \"" + *text + "\" is none of the states " + StateText(0) + ", " +
                    StateText(1) + ", " + StateText(2) + ", " + StateText(3));
    }

    bool failed() const { return failed_; }
    ObjectId id() const { return id_; }

    // Records the problem (the first of the reference only) and answers none.
    std::nullopt_t fail(const std::string& what) {
        if (!failed_) out_.problems.push_back({id_, block_, what});
        failed_ = true;
        return std::nullopt;
    }

  private:
    Attributes attributes_;
    ObjectId id_;
    std::string block_;
    DrawingDescriptions& out_;
    bool failed_ = false;
};

// The codes that tell the kinds of description apart.
struct Codes {
    std::set<std::string> arrows, lines, plates;

    Codes() {
        for (const W_Arrow& arrow : BuildArrowList()) arrows.insert(lowered(arrow.code));
        for (const W_Linetype& line : BuildLineMarkingCatalogue()) lines.insert(lowered(line.code));
        for (PlateKind kind :
             {PlateKind::E4, PlateKind::E5, PlateKind::E17a, PlateKind::E18a, PlateKind::E21})
            plates.insert(lowered(PlateTypeOf(kind).code));
    }
};

const Codes& codes() {
    static const Codes c;
    return c;
}

// Line and areal markings, and the arrows, which share the horizontal description.
void readHorizontal(Reading& r, const DrawingSettings& s, DrawingDescriptions& out) {
    ScheduleEntry e;
    std::optional<std::string> code = r.required(s.horizontalSymbolTag);
    std::optional<int> state = r.state(s.horizontalStateTag);
    if (!code || !state) return;
    e.code = *code;
    e.state = *state;
    e.handle = r.id();
    const std::string key = lowered(*code);
    if (codes().arrows.count(key)) {
        // An arrow's length holds its form ("Long", "Short", empty for the one-form arrows).
        e.kind = ScheduleKind::Arrow;
        e.size = r.optional(s.horizontalLengthTag);
        e.area = r.requiredNumber(s.horizontalAreaTag);
    } else {
        e.kind = ScheduleKind::Marking;
        e.area = r.requiredNumber(s.horizontalAreaTag);
        const bool lineMarking = codes().lines.count(key) > 0;
        // A line marking is measured along its line; another marking may give a size instead.
        if (lineMarking) {
            e.length = r.requiredNumber(s.horizontalLengthTag);
            e.areaPerMetre = r.requiredNumber(s.horizontalAreaPerMetreTag);
        } else {
            const std::string length = r.optional(s.horizontalLengthTag);
            if (DescriptionNumber(length))
                e.length = DescriptionNumber(length);
            else
                e.size = length;
            const std::string perMetre = r.optional(s.horizontalAreaPerMetreTag);
            if (!perMetre.empty()) e.areaPerMetre = r.number(s.horizontalAreaPerMetreTag, perMetre);
        }
    }
    if (!r.failed()) out.entries.push_back(std::move(e));
}

// Signs and information plates, which share the vertical description.
void readVertical(Reading& r, const DrawingSettings& s, DrawingDescriptions& out) {
    ScheduleEntry e;
    std::optional<std::string> code = r.required(s.verticalSymbolTag);
    std::optional<int> state = r.state(s.verticalStateTag);
    if (!code || !state) return;
    e.code = *code;
    e.state = *state;
    e.handle = r.id();
    e.size = r.optional(s.verticalSizeTag);
    if (codes().plates.count(lowered(*code))) {
        e.kind = ScheduleKind::Plate;
        // The plate's own text, in the tag the horizontal description calls additional.
        std::optional<std::string> text = r.required(s.horizontalAdditionalTag);
        if (!text) return;
        e.text = *text;
    } else {
        e.kind = ScheduleKind::Sign;
        e.irradiation = r.optional(s.verticalIrradiationTag);
    }
    if (!r.failed()) out.entries.push_back(std::move(e));
}

// Names of blocks or layers as the drawing compares them: by the record they name, so that the
// host's own case rules apply (Polish letters included); by their text, without regard to ASCII
// case, where the drawing has no such record.
class RecordNames {
  public:
    RecordNames(const char* table, const std::vector<std::string>& names) : table_(table) {
        for (const std::string& name : names)
            if (!name.empty()) entries_.push_back({name, currentHost().findRecord(table, name)});
    }
    // The index of the first name that `name` matches; -1 when none does.
    int find(const std::string& name) const {
        const ObjectId record = currentHost().findRecord(table_, name);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (record && e.record ? record == e.record : SameTextIgnoringCase(e.name, name))
                return static_cast<int>(i);
        }
        return -1;
    }

  private:
    struct Entry {
        std::string name;
        ObjectId record;
    };
    const char* table_;
    std::vector<Entry> entries_;
};

// The state layers in the order of the states.
std::vector<std::string> stateLayers(const DrawingSettings& s) {
    std::vector<std::string> layers;
    for (int state = 0; state < StateCount(); ++state) layers.push_back(StateLayerAt(s, state));
    return layers;
}

// A signal head. The signal command leaves the state empty for the designer to fill in: an
// empty state is the state of the description's layer.
void readSignal(Reading& r, int layerState, const DrawingSettings& s, DrawingDescriptions& out) {
    ScheduleEntry e;
    e.kind = ScheduleKind::SignalHead;
    e.handle = r.id();
    std::optional<std::string> name = r.required(s.signalTag);
    if (!name) return;
    e.code = *name;
    if (r.optional(s.signalStateTag).empty()) {
        e.state = layerState;
    } else if (std::optional<int> state = r.state(s.signalStateTag)) {
        e.state = *state;
    }
    if (!r.failed()) out.entries.push_back(std::move(e));
}

}  // namespace

std::vector<ObjectId> ModelSpaceEntities() {
    if (auto space = currentHost().open<BlockRecord>(currentHost().modelSpace()))
        return space->entities;
    return {};
}

DrawingDescriptions ReadDescriptions(const std::vector<ObjectId>& entities,
                                     const DrawingSettings& settings,
                                     const std::vector<std::string>& mountingNames) {
    constexpr int kHorizontal = 0, kVertical = 1, kSignal = 2;
    const RecordNames descriptions(
        "BLOCK_RECORD", {settings.horizontalDescriptionBlock, settings.verticalDescriptionBlock,
                         settings.signalDescriptionBlock});
    const RecordNames mountings("BLOCK_RECORD", mountingNames);
    const RecordNames layers("LAYER", stateLayers(settings));
    // An entity on none of the state layers counts as designed.
    auto stateOfLayer = [&](const std::string& layer) {
        const int state = layers.find(layer);
        return state < 0 ? kStateDesigned : state;
    };
    DrawingDescriptions out;
    for (ObjectId id : entities) {
        Opened<Insert> insert = currentHost().open<Insert>(id);
        if (!insert) continue;
        const int description = descriptions.find(insert->block);
        if (description == kHorizontal) {
            Reading r(*insert, id, out);
            readHorizontal(r, settings, out);
        } else if (description == kVertical) {
            Reading r(*insert, id, out);
            readVertical(r, settings, out);
        } else if (description == kSignal) {
            Reading r(*insert, id, out);
            readSignal(r, stateOfLayer(insert->layer), settings, out);
        } else if (mountings.find(insert->block) >= 0) {
            ScheduleEntry e;
            e.kind = ScheduleKind::Mounting;
            e.handle = id;
            e.code = insert->block;
            e.state = stateOfLayer(insert->layer);
            out.entries.push_back(std::move(e));
        }
    }
    return out;
}

std::optional<double> DescriptionNumber(const std::string& text) {
    std::string t = trimmed(text);
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    // Only digits and one decimal point: no exponents, signs or words ("1e3", "inf", "nan").
    int points = 0;
    for (char& c : t) {
        if (c == ',') c = '.';
        if (c == '.') {
            ++points;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (points > 1 || t == ".") return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> DescriptionState(const std::string& text) {
    std::string t = lowered(trimmed(text));
    if (!t.empty() && t.back() == '.') t.pop_back();
    if (t.size() < kShortestStateText) return std::nullopt;
    for (int state = 0; state < StateCount(); ++state) {
        const std::string full = lowered(StateText(state));
        if (full.compare(0, t.size(), t) == 0) return state;
    }
    return std::nullopt;
}

}  // namespace wendu
