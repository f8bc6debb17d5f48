// \xHH escapes for run state values on the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlrpt {

// Bytes outside 32..126, and the backslash, as \xHH.
std::string escape_bytes(std::string_view bytes);
// \xHH sequences decoded, "\\" as one backslash; nothing for a malformed escape.
std::optional<std::string> unescape_bytes(std::string_view text);

}  // namespace qlrpt
