#include "core/interned_name.h"

#include <array>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <unordered_set>

namespace wendu {
namespace {

// Every text ever named, never freed: names hold pointers into it. The set's nodes do not
// move when it grows.
struct NamePool {
    std::shared_mutex mutex;
    std::unordered_set<std::string> texts;
};

NamePool& pool() {
    static NamePool* names = new NamePool;  // outlives every static that holds a name
    return *names;
}

const std::string* lookUp(std::string_view text) {
    NamePool& names = pool();
    std::string key(text);
    {
        std::shared_lock read(names.mutex);
        auto it = names.texts.find(key);
        if (it != names.texts.end()) return &*it;
    }
    std::unique_lock write(names.mutex);
    return &*names.texts.insert(std::move(key)).first;
}

}  // namespace

const std::string* InternedName::intern(std::string_view text) {
    if (text.empty()) return nullptr;
    // A reader names the same few types and layers over and over on each of its threads: a
    // small cache per thread spares the shared lock for nearly all of them.
    constexpr std::size_t kSlots = 64;
    thread_local std::array<const std::string*, kSlots> recent{};
    std::size_t slot = std::hash<std::string_view>{}(text) % kSlots;
    const std::string* cached = recent[slot];
    if (cached && *cached == text) return cached;
    const std::string* stored = lookUp(text);
    recent[slot] = stored;
    return stored;
}

const std::string& InternedName::empty_() {
    static const std::string none;
    return none;
}

std::ostream& operator<<(std::ostream& out, const InternedName& name) {
    return out << name.str();
}

}  // namespace wendu
