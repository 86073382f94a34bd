// Checks of text that comes from outside (files, scripts, dialogs) before it is kept or
// shown: UTF-8, control characters, the characters names of records may not hold.
#pragma once

#include <string>
#include <string_view>

namespace wendu::host {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// `text` for a message: valid UTF-8 is kept, control characters and bytes that are not
// UTF-8 are shown as \xNN, and at most `limit` bytes of the text are shown ("..." after).
std::string printableText(std::string_view text, std::size_t limit = 40);

// Why `text` may not be kept as a single-line text or a name, or empty when it may: invalid
// UTF-8, or a control character other than tab.
std::string singleLineTextFault(std::string_view text);

// Why `name` may not name a record (layer, line type, text style, block, ...), or empty when
// it may: what singleLineTextFault refuses, no name at all, and the characters < > / \ " : ;
// ? * | = , and ` that names may not hold.
std::string recordNameFault(std::string_view name);

}  // namespace wendu::host
