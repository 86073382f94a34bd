// The vehicle files are small JSON documents. The plug-in uses only the standard library, so
// this is a reader of just what they need: objects, arrays, strings, numbers, true/false/null.
#include "swept/vehicle.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <variant>

namespace wendu::swept {

namespace {

struct Json;
using JsonObject = std::map<std::string, Json>;
using JsonArray = std::vector<Json>;
struct Json {
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
                 std::shared_ptr<JsonObject>>
        value;
};

class Reader {
  public:
    explicit Reader(const std::string& text) : s_(text) {}

    std::optional<Json> document(std::string& why) {
        auto v = value(0);
        skip();
        if (v && i_ != s_.size()) fail("text after the end of the document");
        if (!v || !error_.empty()) {
            why = error_ + " (at character " + std::to_string(i_ + 1) + ")";
            return std::nullopt;
        }
        return v;
    }

  private:
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    void skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool take(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::optional<Json> value(int depth) {
        if (depth > 32) {
            fail("the document nests too deeply");
            return std::nullopt;
        }
        skip();
        if (i_ >= s_.size()) {
            fail("the document ends early");
            return std::nullopt;
        }
        char c = s_[i_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            auto str = string();
            if (!str) return std::nullopt;
            return Json{*str};
        }
        for (auto [word, v] : {std::pair<const char*, Json>{"true", Json{true}},
                               {"false", Json{false}},
                               {"null", Json{nullptr}}}) {
            std::string w(word);
            if (s_.compare(i_, w.size(), w) == 0) {
                i_ += w.size();
                return v;
            }
        }
        double d = 0;
        auto [end, ec] = std::from_chars(s_.data() + i_, s_.data() + s_.size(), d);
        if (ec != std::errc() || !std::isfinite(d)) {
            fail("a value was expected");
            return std::nullopt;
        }
        i_ = static_cast<std::size_t>(end - s_.data());
        return Json{d};
    }
    std::optional<std::string> string() {
        ++i_;  // the opening quote
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("a control character in a string");
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) break;
            char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (i_ + 4 > s_.size() ||
                        std::from_chars(s_.data() + i_, s_.data() + i_ + 4, cp, 16).ptr !=
                            s_.data() + i_ + 4) {
                        fail("a bad \\u escape");
                        return std::nullopt;
                    }
                    i_ += 4;
                    // Names are what vehicle files hold: characters of the basic plane are
                    // enough; surrogate halves become U+FFFD.
                    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
                    if (cp < 0x80)
                        out += static_cast<char>(cp);
                    else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default:
                    fail("a bad escape in a string");
                    return std::nullopt;
            }
        }
        if (i_ >= s_.size()) {
            fail("a string is not closed");
            return std::nullopt;
        }
        ++i_;
        return out;
    }
    std::optional<Json> array(int depth) {
        ++i_;
        auto out = std::make_shared<JsonArray>();
        if (take(']')) return Json{out};
        do {
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            out->push_back(*v);
        } while (take(','));
        if (!take(']')) {
            fail("',' or ']' was expected");
            return std::nullopt;
        }
        return Json{out};
    }
    std::optional<Json> object(int depth) {
        ++i_;
        auto out = std::make_shared<JsonObject>();
        if (take('}')) return Json{out};
        do {
            skip();
            if (i_ >= s_.size() || s_[i_] != '"') {
                fail("a name in quotes was expected");
                return std::nullopt;
            }
            auto key = string();
            if (!key) return std::nullopt;
            if (!take(':')) {
                fail("':' was expected");
                return std::nullopt;
            }
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            (*out)[*key] = *v;
        } while (take(','));
        if (!take('}')) {
            fail("',' or '}' was expected");
            return std::nullopt;
        }
        return Json{out};
    }

    const std::string& s_;
    std::size_t i_ = 0;
    std::string error_;
};

const JsonObject* asObject(const Json& j) {
    auto p = std::get_if<std::shared_ptr<JsonObject>>(&j.value);
    return p ? p->get() : nullptr;
}

}  // namespace

double Vehicle::overallLength() const {
    if (units.empty()) return 0;
    // Along a straight: the first unit from its front to its rear, each following unit placed
    // at its hitch.
    double front = units[0].frontOverhang + units[0].wheelbase;  // ahead of the rear axle
    double rear = units[0].rearOverhang;                         // behind the rear axle
    double axle = 0;  // position of the current unit's axle, negative behind the first one
    for (std::size_t i = 1; i < units.size(); ++i) {
        double hitch = axle - units[i].hitchOffset;
        front = std::max(front, hitch + units[i].frontOverhang);
        axle = hitch - units[i].wheelbase;
        rear = std::max(rear, -(axle - units[i].rearOverhang));
    }
    return front + rear;
}

std::string vehicleProblem(const Vehicle& v) {
    if (v.units.empty()) return "the vehicle has no units";
    for (std::size_t i = 0; i < v.units.size(); ++i) {
        const Unit& u = v.units[i];
        std::string unit = "unit " + std::to_string(i + 1) + ": ";
        for (double d : {u.wheelbase, u.frontOverhang, u.rearOverhang, u.width, u.track,
                         u.maxSteerDeg, u.hitchOffset})
            if (!std::isfinite(d)) return unit + "a dimension is not a number";
        if (!(u.wheelbase > 0)) return unit + "the wheelbase must be greater than 0";
        if (!(u.width > 0)) return unit + "the width must be greater than 0";
        if (u.track < 0 || u.track > u.width) return unit + "the track must lie within the width";
        // A drawbar trailer's body starts behind its coupling: a following unit's front overhang
        // may be negative, as long as the body still reaches its axle.
        if (u.rearOverhang < 0 || (i == 0 && u.frontOverhang < 0))
            return unit + "overhangs cannot be negative";
        if (i > 0 && u.frontOverhang <= -u.wheelbase)
            return unit + "the body must reach ahead of its axle";
    }
    if (v.units[0].maxSteerDeg < 0 || v.units[0].maxSteerDeg >= 90)
        return "the steering lock must be from 0 to less than 90 degrees";
    return {};
}

std::optional<Vehicle> parseVehicle(const std::string& json, std::string& why) {
    Reader reader(json);
    auto doc = reader.document(why);
    if (!doc) return std::nullopt;
    const JsonObject* root = asObject(*doc);
    if (!root) {
        why = "a vehicle file is an object with \"name\" and \"units\"";
        return std::nullopt;
    }
    Vehicle v;
    if (auto it = root->find("name"); it != root->end()) {
        if (auto s = std::get_if<std::string>(&it->second.value)) v.name = *s;
    }
    auto units = root->find("units");
    auto list = units == root->end()
                    ? nullptr
                    : std::get_if<std::shared_ptr<JsonArray>>(&units->second.value);
    if (!list || (*list)->empty()) {
        why = "the vehicle has no \"units\"";
        return std::nullopt;
    }
    for (const Json& item : **list) {
        const JsonObject* o = asObject(item);
        if (!o) {
            why = "each unit is an object of dimensions";
            return std::nullopt;
        }
        Unit u;
        const std::pair<const char*, double*> fields[] = {{"wheelbase", &u.wheelbase},
                                                          {"front_overhang", &u.frontOverhang},
                                                          {"rear_overhang", &u.rearOverhang},
                                                          {"width", &u.width},
                                                          {"track", &u.track},
                                                          {"max_steer_deg", &u.maxSteerDeg},
                                                          {"hitch_offset", &u.hitchOffset}};
        for (auto [name, field] : fields) {
            auto it = o->find(name);
            if (it == o->end()) continue;
            auto d = std::get_if<double>(&it->second.value);
            if (!d) {
                why = std::string("\"") + name + "\" must be a number";
                return std::nullopt;
            }
            *field = *d;
        }
        if (u.track == 0) u.track = u.width;  // not given: the wheels at the sides
        v.units.push_back(u);
    }
    if (std::string problem = vehicleProblem(v); !problem.empty()) {
        why = problem;
        return std::nullopt;
    }
    return v;
}

}  // namespace wendu::swept
