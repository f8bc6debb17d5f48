// The printer bytes as the page model reads them: every control byte and ESC
// sequence a report writes, with the number of parameter bytes that follow
// it and what it does to the page here. The reports write Epson ESC/P codes;
// where ESC/P gives a code a meaning it has that meaning here, and the few
// codes of the host's own printers (ESC 34 ...) are given the effect the
// reports write them for.
//
// Bytes 32-126 print as themselves and 128-255 as code page 437 (196 and 205
// are the single and double rule). A control byte not listed prints nothing
// and takes no room. An ESC followed by a byte not listed is skipped as those
// two bytes; a listed sequence is skipped with its parameters whatever its
// effect, so no parameter byte is ever printed as text.
#pragma once

#include <cstdint>
#include <string_view>

namespace qlrpt::print {

enum class Effect : uint8_t {
  kNone,            // consumed (with its parameters), no effect on the page
  kCarriageReturn,  // back to the left margin on the same line
  kLineFeed,        // down one line at the line spacing, back to the left margin
  kFormFeed,        // ends the page; the next byte starts a new one
  kTab,             // to the next multiple of 8 columns
  kCondensedOn,     // 17.14 characters per inch (20 from 12 cpi)
  kCondensedOff,    // back to 10 or 12 cpi, whichever was chosen last
  kPica,            // 10 cpi, condensed off
  kElite,           // 12 cpi, condensed off
  kLeftMargin,      // n columns at the pitch in force; a line not begun yet starts there
  kReverseFeed,     // paper back by n/216 inch
  kForwardFeed,     // paper on by n/216 inch, without a carriage return
  kEmphasisOn,
  kEmphasisOff,
  kUnderline,       // n = 1 or "1" on, n = 0 or "0" off
  kSpacingEighth,   // line spacing 1/8 inch
  kSpacingSixth,    // line spacing 1/6 inch
  kSpacing216,      // line spacing n/216 inch
  kSpacing72,       // line spacing n/72 inch
  kReset,           // 10 cpi, no margin, no underline or emphasis, 1/6 inch lines
};

struct Sequence {
  std::string_view bytes;  // the bytes that name it, ESC (27) included
  uint8_t parameters;      // bytes that follow those
  Effect effect;
};

inline constexpr Sequence kSequences[] = {
    {"\x08", 0, Effect::kNone},               // BS: not written by any report
    {"\x09", 0, Effect::kTab},                // HT
    {"\x0a", 0, Effect::kLineFeed},           // LF
    {"\x0c", 0, Effect::kFormFeed},           // FF: a line holding only it starts a printed page
    {"\x0d", 0, Effect::kCarriageReturn},     // CR
    {"\x0e", 0, Effect::kNone},               // SO: double width for the line; not written by any report
    {"\x0f", 0, Effect::kCondensedOn},        // SI
    {"\x12", 0, Effect::kCondensedOff},       // DC2
    {"\x14", 0, Effect::kNone},               // DC4: cancels SO
    {"\x1b\x0e", 0, Effect::kNone},           // ESC SO: double width for the line
    {"\x1b\x0f", 0, Effect::kCondensedOn},    // ESC SI: the trial balance's screen condensed-on
    {"\x1b\x12", 0, Effect::kCondensedOff},   // ESC DC2: its condensed-off
    {"\x1b\"Q", 1, Effect::kCondensedOn},     // ESC 34 "Q" n: condensed heading code of the 132-column reports (n = 17)
    {"\x1b\"y", 0, Effect::kNone},            // ESC 34 "y": second half of the page set-up
    {"\x1b" "k", 1, Effect::kNone},           // ESC "k" n: typeface; first half of the page set-up (n = 66)
    {"\x1b" "P", 0, Effect::kPica},           // ESC "P": 10 cpi
    {"\x1b" "M", 0, Effect::kElite},          // ESC "M": 12 cpi
    {"\x1b" "g", 0, Effect::kNone},           // ESC "g": 15 cpi; not written by any report
    {"\x1b" "l", 1, Effect::kLeftMargin},     // ESC "l" n: left margin
    {"\x1b" "Q", 1, Effect::kNone},           // ESC "Q" n: right margin; lines are never cut here
    {"\x1b" "j", 1, Effect::kReverseFeed},    // ESC "j" n: rules and second amount rows printed back on the line above
    {"\x1b" "J", 1, Effect::kForwardFeed},    // ESC "J" n
    {"\x1b" "E", 0, Effect::kEmphasisOn},     // ESC "E"
    {"\x1b" "F", 0, Effect::kEmphasisOff},    // ESC "F": written after rules and totals
    {"\x1b" "G", 0, Effect::kEmphasisOn},     // ESC "G": double-strike, drawn as emphasis
    {"\x1b" "H", 0, Effect::kEmphasisOff},    // ESC "H"
    {"\x1b-", 1, Effect::kUnderline},         // ESC "-" n: around CONTINUED and the journal titles
    {"\x1b" "0", 0, Effect::kSpacingEighth},  // ESC "0"
    {"\x1b" "2", 0, Effect::kSpacingSixth},   // ESC "2"
    {"\x1b" "3", 1, Effect::kSpacing216},     // ESC "3" n
    {"\x1b" "A", 1, Effect::kSpacing72},      // ESC "A" n
    {"\x1b@", 0, Effect::kReset},             // ESC "@": initialise
    {"\x1b" "4", 0, Effect::kNone},           // ESC "4" / ESC "5": italic on / off
    {"\x1b" "5", 0, Effect::kNone},
    {"\x1b!", 1, Effect::kNone},              // ESC "!" n: master select
    {"\x1bW", 1, Effect::kNone},              // ESC "W" n: double width
    {"\x1bw", 1, Effect::kNone},              // ESC "w" n: double height
    {"\x1bx", 1, Effect::kNone},              // ESC "x" n: draft or letter quality
    {"\x1bt", 1, Effect::kNone},              // ESC "t" n: character table
    {"\x1bR", 1, Effect::kNone},              // ESC "R" n: international character set
    {"\x1bU", 1, Effect::kNone},              // ESC "U" n: unidirectional printing
    {"\x1bS", 1, Effect::kNone},              // ESC "S" n: super- or subscript
    {"\x1bT", 0, Effect::kNone},              // ESC "T": cancels ESC "S"
    {"\x1b" "C", 1, Effect::kNone},           // ESC "C" n: page length in lines; ESC "C" 0 n (inches) takes one more
    {"\x1bN", 1, Effect::kNone},              // ESC "N" n: skip over perforation
    {"\x1bO", 0, Effect::kNone},              // ESC "O": cancels it
    {"\x1bp", 1, Effect::kNone},              // ESC "p" n: proportional spacing
    {"\x1b ", 1, Effect::kNone},              // ESC " " n: extra space between characters
    {"\x1b$", 2, Effect::kNone},              // ESC "$" nL nH: absolute horizontal position
    {"\x1b\\", 2, Effect::kNone},             // ESC "\" nL nH: relative horizontal position
};

}  // namespace qlrpt::print
