/*
 * Copies text into a page in one pass: bytes from 0x80 up are checked as UTF-8 sequences, the rest
 * are escaped, replaced or kept one at a time. Output is appended, so what out already holds
 * stays.
 */
#include "output/html_text.h"

namespace qlrpt {

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// front of s; 0 when there is none.
std::size_t utf8_sequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t n = 0;
  // Narrowing the second byte rejects overlong forms and values above U+10FFFF: E0 80 80 fails
  // because 0x80 is below 0xA0. The caller must pass at least one byte.
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead == 0xE0) n = 3, low = 0xA0;
  else if (lead == 0xED) n = 3, high = 0x9F;  // no surrogates
  else if (lead >= 0xE1 && lead <= 0xEF) n = 3;
  else if (lead == 0xF0) n = 4, low = 0x90;
  else if (lead == 0xF4) n = 4, high = 0x8F;
  else if (lead >= 0xF1 && lead <= 0xF3) n = 4;
  else return 0;
  // The size test comes first, so a sequence cut off at the end of s is refused before its missing
  // bytes are read.
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

}  // namespace

void append_html_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      const std::size_t n = utf8_sequence(text.substr(i));
      if (n == 0) {
        out += kReplacement;
        // Only the lead is skipped, so the bytes after it are judged afresh: E2 82 41 gives two
        // replacements and then "A".
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if ((u < 32 && c != '\n' && c != '\t') || u == 0x7F) out += kReplacement;
        else out += c;
    }
    ++i;
  }
}

bool html_text_unchanged(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned, the second catches them.
  for (const char c : text)
    if (c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"') return false;
  return true;
}

std::string html_text(std::string_view text) {
  std::string out;
  append_html_text(out, text);
  return out;
}

}  // namespace qlrpt
