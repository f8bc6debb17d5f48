/*
 * Reads numbers out of text, lays numbers and strings out in fixed-width columns, packs short
 * texts into sortable integers and makes raw names printable. Nothing is kept between calls.
 * Results are new values, except that mid returns a view into its argument and so lives no longer
 * than that text. Digits and letters are tested by ASCII range, so the locale has no say.
 */
#include "core/host_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qlrpt {

double text_value(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // The sign must touch the number: "- 5" stops at the blank with no digit seen and gives 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v += (s[i++] - '0') * scale;
      scale /= 10;
      any = true;
    }
  }
  // A digit string too long for a double has run to infinity by here and counts as 0, so callers
  // get a finite value.
  if (!any || !std::isfinite(v)) return 0;
  return negative ? -v : v;
}

int16_t text_value16(std::string_view s) {
  // Truncation is toward zero, so "-2.7" gives -2. Clamping has to precede the cast, which is
  // undefined for a double outside the 16-bit range.
  const double v = std::trunc(text_value(s));
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

std::string number_digits(long long n) { return std::to_string(n); }

std::string number_text(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string number_right(long long n, std::size_t width) {
  // Record numbers of every transaction line come through here: one buffer,
  // no intermediate strings.
  char buf[24];
  buf[0] = ' ';
  const char* end = std::to_chars(buf + 1, buf + sizeof buf, n).ptr;
  const char* start = n < 0 ? buf + 1 : buf;
  const std::size_t len = static_cast<std::size_t>(end - start);
  // The leading blank counts in len, so 1234 in width 4 fills the field without it, and in width 3
  // leaves "234".
  if (len >= width) return std::string(end - width, width);
  std::string out(width - len, ' ');
  out.append(start, len);
  return out;
}

std::string rtrim(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string ltrim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string fixed(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

std::string_view mid(std::string_view s, std::size_t pos, std::size_t n) {
  // substr throws when pos is beyond the end; this test keeps such a pos an empty result.
  if (pos >= s.size()) return {};
  return s.substr(pos, n);
}

std::string repeat(std::string_view s, std::size_t n) {
  if (s.empty()) return {};
  if (s.size() == 1) return std::string(n, s[0]);  // the rule lines
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

std::string two_digits(long long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld", n);
  return buf;
}

uint64_t text_key(std::string_view s) {
  uint64_t key = 0;
  // The first byte lands highest: "AB" becomes 0x4142000000000000. Without the unsigned cast, a
  // byte from 0x80 up would sign-extend over the bytes already packed.
  for (std::size_t i = 0; i < 8; ++i) key = (key << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return key;
}

std::string key_text(uint64_t key, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n && i < 8; ++i) s += static_cast<char>((key >> (56 - 8 * i)) & 0xff);
  return s;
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
      // Setting n to 0 also ends this loop.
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
      // One byte is consumed, and the next is judged afresh: E2 82 41 comes out as \xE2\x82A.
      escape(c);
      ++i;
    } else {
      out.append(name.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace qlrpt
