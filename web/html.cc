/*
 * Turns text into its escaped HTML or URL form, returning a new string each time.
 */
#include "web/html.h"

#include "output/html_text.h"
#include "output/row.h"

namespace qlrpt::web {

std::string escape(std::string_view utf8) { return html_text(utf8); }

std::string host_text(std::string_view cp437) { return escape(cp437_to_utf8(cp437)); }

std::string url_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : path) {
    // Made unsigned because char may be signed: byte 0xE9 must give kHex indexes 14 and 9, hence
    // "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
        c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace qlrpt::web
