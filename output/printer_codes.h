// Printer control sequences (Epson ESC/P where they mean something there) and
// the printer's rule characters. They are written into report lines as text
// and count toward TAB columns like any other byte.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt::codes {

inline constexpr std::string_view kFormFeed = "\x0c";
inline constexpr std::string_view kPageSetupK = "\x1b" "kB";     // ESC "k" 66, first half of the page set-up
inline constexpr std::string_view kPageSetupY = "\x1b\"y";       // ESC 34 "y", second half of the page set-up
inline constexpr std::string_view kTenPitch = "\x1bP";           // ESC "P", 10 characters per inch
inline constexpr std::string_view kEmphasisOff = "\x1b" "F";     // ESC "F", written around totals
inline constexpr std::string_view kUnderlineOn = "\x1b-1";       // ESC "-1"
inline constexpr std::string_view kUnderlineOff = "\x1b-0";      // ESC "-0"
inline constexpr std::string_view kCondensedOn = "\x1b\x0f";     // ESC 15
inline constexpr std::string_view kCondensedOff = "\x1b\x12";    // ESC 18

// ESC "l" n: left margin n.
inline std::string left_margin(int n) { return std::string("\x1bl") + static_cast<char>(n); }
// ESC 34 "Q" n: the condensed page heading code of the wide reports.
inline std::string condensed_q(int n) { return std::string("\x1b\"Q") + static_cast<char>(n); }
// ESC "j" n: reverse paper feed by n/216 inch (36 is one line).
inline std::string reverse_feed(int n) { return std::string("\x1bj") + static_cast<char>(n); }

// Rule characters: screen, and the printer's box-drawing lines (code page 437).
inline constexpr std::string_view kScreenRule1 = "-";
inline constexpr std::string_view kScreenRule2 = "=";
inline constexpr std::string_view kPrinterRule1 = "\xc4";  // 196, single horizontal line
inline constexpr std::string_view kPrinterRule2 = "\xcd";  // 205, double horizontal line

}  // namespace qlrpt::codes
