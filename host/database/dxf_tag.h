// Group-code/value pairs, the unit everything in a drawing file is made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu::host {

// What a group code's value is, from the ranges of the file format.
enum class ValueType { String, Double, Int16, Int32, Int64, Bool, Handle, Binary };
ValueType valueTypeOf(int code);
// Whether `code` is one of the group codes drawing files use; any other code in a file means
// the file is damaged there.
bool isGroupCode(int code);

// Numbers from tag text; blanks around the value are allowed, anything else is not.
std::optional<double> parseDouble(std::string_view text);
std::optional<long long> parseInt(std::string_view text);
std::optional<std::uint64_t> parseHandle(std::string_view text);  // hexadecimal

// Canonical text of numbers: shortest form that reads back to the same value.
std::string formatDouble(double value);
std::string formatHandle(std::uint64_t handle);

// Convenience constructors.
inline Tag tagOf(int code, std::string value) {
    return Tag{code, std::move(value)};
}
Tag tagOf(int code, double value);
Tag tagOf(int code, int value);
Tag tagHandle(int code, std::uint64_t handle);

}  // namespace wendu::host
