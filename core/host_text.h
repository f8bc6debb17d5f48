// Text helpers with the host's meanings: the leading decimal number of a text,
// its whole-number form with the sign position, trimming and padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlrpt {

// The leading decimal number of a text: optional blanks, an optional sign,
// digits and an optional fraction; 0 when the text starts with none.
double text_value(std::string_view s);
// text_value clamped into the 16-bit range the host's counters hold.
int16_t text_value16(std::string_view s);

// A whole number as the host writes it: one leading blank when zero or
// positive, "-" when negative.
std::string number_text(long long n);
// The same without the leading blank.
std::string number_digits(long long n);
// n right-aligned in width characters (the last width characters of
// width blanks followed by number_text(n)).
std::string number_right(long long n, std::size_t width);

std::string rtrim(std::string_view s);  // trailing blanks
std::string ltrim(std::string_view s);  // leading blanks
std::string trim(std::string_view s);   // both ends, blanks only
std::string upper(std::string_view s);  // ASCII letters only
std::string lower(std::string_view s);  // ASCII letters only
// Pads with blanks or cuts to exactly n characters.
std::string fixed(std::string_view s, std::size_t n);
// The substring from 0-based pos, empty when pos is past the end.
std::string_view mid(std::string_view s, std::size_t pos, std::size_t n = std::string_view::npos);
std::string repeat(std::string_view s, std::size_t n);
// Two digits with a leading zero (period numbers of file names).
std::string two_digits(long long n);

// Up to 8 bytes of s (NULs standing for the missing ones) as one number
// whose order is the bytes' order: keys that sort and compare as integers.
uint64_t text_key(std::string_view s);
// The first n (up to 8) bytes of a text_key.
std::string key_text(uint64_t key, std::size_t n);

// A name from the file system (a client's folder, a file) as text: valid
// UTF-8 as it is, every other byte, and every control byte, as \xHH.
std::string shown_name(std::string_view name);

}  // namespace qlrpt
