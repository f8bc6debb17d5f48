// \xHH escapes for run state values on the command line.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

// Bytes outside 32..126 as \xHH; every other byte as it is.
std::string escape_bytes(std::string_view bytes);
// Each \x followed by two hex digits becomes that byte; everything else,
// a lone backslash included, stands for itself (C:\DATA stays C:\DATA).
std::string unescape_bytes(std::string_view text);

}  // namespace qlrpt
