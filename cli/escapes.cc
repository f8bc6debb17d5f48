#include "cli/escapes.h"

#include <cstdio>

namespace qlrpt {

std::string escape_bytes(std::string_view bytes) {
  std::string out;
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

std::string shown_name(std::string_view name) {
  std::string out;
  const auto escape = [&](unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
  };
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    // The length of a well-formed sequence starting here; 0 for none.
    std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n > 1 && i + n <= name.size()) {
      const auto at = [&](std::size_t k) { return static_cast<unsigned char>(name[i + k]); };
      for (std::size_t k = 1; k < n; ++k)
        if ((at(k) & 0xC0) != 0x80) n = 0;
      // No overlong forms, no surrogates, nothing above U+10FFFF.
      if (n == 3 && ((c == 0xE0 && at(1) < 0xA0) || (c == 0xED && at(1) >= 0xA0))) n = 0;
      if (n == 4 && ((c == 0xF0 && at(1) < 0x90) || (c == 0xF4 && at(1) >= 0x90))) n = 0;
    } else if (n > 1) {
      n = 0;
    }
    if (n == 1 && (c < 32 || c == 127)) n = 0;
    if (n == 0) {
      escape(c);
      ++i;
    } else {
      out.append(name.substr(i, n));
      i += n;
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
      const int hi = i + 2 < text.size() ? hex(text[i + 2]) : -1;
      const int lo = i + 3 < text.size() ? hex(text[i + 3]) : -1;
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace qlrpt
