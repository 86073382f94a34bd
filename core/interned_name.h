// A name many objects share, held as one pointer: the type name of every object and the layer
// and line type of every entity. A drawing has a few dozen distinct ones and millions of
// objects, and a std::string costs four pointers each.
//
// Each distinct text is stored once for the life of the program, so two names are equal when
// their pointers are; names may be made on any thread. It reads as a `const std::string&`
// wherever one is taken, compares with strings and literals, and is assigned from them.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace wendu {

class InternedName {
  public:
    InternedName() = default;
    InternedName(std::string_view text) : text_(intern(text)) {}
    InternedName(const std::string& text) : text_(intern(text)) {}
    InternedName(const char* text) : text_(intern(text ? std::string_view(text) : "")) {}

    operator const std::string&() const { return text_ ? *text_ : empty_(); }
    const std::string& str() const { return *this; }
    operator std::string_view() const { return str(); }

    bool empty() const { return text_ == nullptr; }
    std::size_t size() const { return str().size(); }
    std::size_t length() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    char operator[](std::size_t i) const { return str()[i]; }
    char front() const { return str().front(); }
    char back() const { return str().back(); }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::string substr(std::size_t at, std::size_t n = std::string::npos) const {
        return str().substr(at, n);
    }
    std::size_t find(std::string_view what, std::size_t at = 0) const {
        return str().find(what, at);
    }
    std::size_t find(char what, std::size_t at = 0) const { return str().find(what, at); }
    std::size_t rfind(std::string_view what, std::size_t at = std::string::npos) const {
        return str().rfind(what, at);
    }
    std::size_t rfind(char what, std::size_t at = std::string::npos) const {
        return str().rfind(what, at);
    }
    bool starts_with(std::string_view s) const { return str().starts_with(s); }
    bool ends_with(std::string_view s) const { return str().ends_with(s); }
    int compare(std::string_view s) const { return str().compare(s); }
    void clear() { text_ = nullptr; }
    void assign(std::string_view text) { text_ = intern(text); }
    void assign(std::size_t n, char c) { text_ = intern(std::string(n, c)); }

    // The same text is the same pointer.
    bool operator==(const InternedName& other) const { return text_ == other.text_; }
    bool operator==(std::string_view other) const { return str() == other; }
    bool operator==(const std::string& other) const { return str() == other; }
    bool operator==(const char* other) const { return str() == std::string_view(other); }
    std::strong_ordering operator<=>(const InternedName& other) const {
        return str() <=> other.str();
    }
    std::strong_ordering operator<=>(std::string_view other) const { return str() <=> other; }

  private:
    // The stored copy of `text` (null for the empty text).
    static const std::string* intern(std::string_view text);
    static const std::string& empty_();

    const std::string* text_ = nullptr;
};

inline std::string operator+(const InternedName& a, std::string_view b) {
    std::string s = a;
    s += b;
    return s;
}
inline std::string operator+(const InternedName& a, const std::string& b) {
    return a + std::string_view(b);
}
inline std::string operator+(const InternedName& a, const char* b) {
    return a + std::string_view(b);
}
inline std::string operator+(const InternedName& a, char b) {
    std::string s = a;
    s += b;
    return s;
}
inline std::string operator+(std::string_view a, const InternedName& b) {
    std::string s(a);
    s += b.str();
    return s;
}
inline std::string operator+(const std::string& a, const InternedName& b) {
    return std::string_view(a) + b;
}
inline std::string operator+(const char* a, const InternedName& b) {
    return std::string_view(a) + b;
}
inline std::string operator+(char a, const InternedName& b) {
    std::string s(1, a);
    s += b.str();
    return s;
}
inline std::string& operator+=(std::string& to, const InternedName& name) {
    return to += name.str();
}
std::ostream& operator<<(std::ostream& out, const InternedName& name);

}  // namespace wendu

template <>
struct std::hash<wendu::InternedName> {
    std::size_t operator()(const wendu::InternedName& name) const {
        return std::hash<std::string>{}(name.str());
    }
};
