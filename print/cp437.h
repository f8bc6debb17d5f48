// Code page 437, the printer's character set: bytes 128-255 as Unicode, and
// a byte of a report line as UTF-8 (32-126 stand for themselves).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlrpt::print {

char32_t cp437_to_unicode(unsigned char byte);
// The UTF-8 of one printed byte.
std::string_view cp437_utf8(unsigned char byte);
void append_utf8(std::string& out, char32_t c);

}  // namespace qlrpt::print
