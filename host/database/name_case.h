// Names of table records (layers, blocks, styles, line types) are the same name whatever the
// case of their letters, as CAD programs and other readers take them: not only for A to Z but
// for the letters of Latin-1, Latin Extended-A, Greek and Cyrillic too, so that "ŁÓDŹ" and
// "łódź" name one block and a drawing never holds both.
#pragma once

#include <string>
#include <string_view>

namespace wendu::host {

// The name with each of those capital letters made small (UTF-8 in, UTF-8 out); bytes that are
// not valid UTF-8 are kept as they are.
std::string foldNameCase(std::string_view name);

// Whether two names are the same name; no allocation.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace wendu::host
