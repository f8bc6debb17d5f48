/*
 * Turns raw bytes into printable text for the command line and reads such text back.
 */
#include "cli/escapes.h"

#include <cstdio>

namespace qlrpt {

std::string escape_bytes(std::string_view bytes) {
  std::string out;
  // Unsigned, so that byte 0xE9 prints as \xE9 and not as a sign-extended negative int.
  for (unsigned char c : bytes) {
    if (c >= 32 && c <= 126) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string unescape_bytes(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'x') {
      // A missing digit counts as -1, so a cut-off \x4 at the end is copied unchanged.
      const int hi = i + 2 < text.size() ? hex(text[i + 2]) : -1;
      const int lo = i + 3 < text.size() ? hex(text[i + 3]) : -1;
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // With the loop's own step this passes all four characters: \x41 gives 4 * 16 + 1 = 65,
        // one byte.
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace qlrpt
