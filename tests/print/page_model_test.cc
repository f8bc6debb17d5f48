/*
 * Feeds short strings of printer bytes to read_pages and checks where each run of text lands and
 * how it prints. Runs are flattened to one line of text each, so a whole result can be compared
 * with a table of expected pages. Positions across are in 1/1440 inch and down in 1/216 inch: 144
 * is one column at 10 cpi, 36 one line at 6 to the inch. The last test checks the sequence table
 * against the codes the reports use.
 */
#include "print/page_model.h"

#include <gtest/gtest.h>

#include "output/printer_codes.h"
#include "print/printer_sequences.h"

namespace qlrpt::print {
namespace {

// One run as a line of the test's tables: y, x, column, advance, flags, text.
std::string describe(const TextRun& r) {
  // Letters go in the fixed order C, U, E, so condensed and underlined is "CU"; "-" keeps the
  // field from being empty.
  std::string flags;
  if (r.condensed) flags += 'C';
  if (r.underline) flags += 'U';
  if (r.emphasis) flags += 'E';
  if (flags.empty()) flags = "-";
  return std::to_string(r.y) + " " + std::to_string(r.x) + " " + std::to_string(r.column) + " " +
         std::to_string(r.advance) + " " + flags + " [" + r.text + "]";
}

// One inner list per page, so a page started or dropped by mistake fails the comparison as surely
// as a wrong run does.
std::vector<std::vector<std::string>> described(std::string_view bytes) {
  std::vector<std::vector<std::string>> pages;
  for (const Page& p : read_pages(bytes)) {
    pages.emplace_back();
    for (const TextRun& r : p.runs) pages.back().push_back(describe(r));
  }
  return pages;
}

using namespace std::string_literals;

TEST(PageModel, SequencesGiveRunsPositionsAndAttributes) {
  struct Case {
    std::string_view what;
    // Cases holding a zero byte are written with the s suffix; as plain literals they would end at
    // that byte.
    std::string bytes;
    std::vector<std::vector<std::string>> want;  // pages of runs: "y x column advance flags [text]"
  };
  // Literals are split after a hex escape wherever the next character is itself a hex digit:
  // "\x0fAB" would be read as one escape. In the line spacing case y goes 0, +27 (ESC 0), +10 (ESC
  // 3 with n = 10), +18 (ESC A with n = 6, in 1/72 inch), +36 (ESC 2), +18 (ESC J with n = 18) and
  // +36, which gives 145 for the last line.
  const Case cases[] = {
      {"lines 1/6 inch apart; blanks inside a run, none around it", "  AB  C  \r\nD\r\n",
       {{"0 288 2 144 - [AB  C]", "36 0 0 144 - [D]"}}},
      {"a reverse feed puts a rule under the caption line", "CAPTION\r\n\x1bj\x12\xc4\xc4\xc4\x1bj\x12\r\nNEXT\r\n",
       {{"0 0 0 144 - [CAPTION]", "18 0 0 144 - [\xc4\xc4\xc4]", "36 0 0 144 - [NEXT]"}}},
      {"a reverse feed of a whole line prints on the line above", "DATE\r\n\x1bj$      NAME\r\n",
       {{"0 0 0 144 - [DATE]", "0 864 6 144 - [NAME]"}}},
      {"a form feed in mid-line starts a page; the text after it opens it", "ONE\x0cTWO\r\n",
       {{"0 0 0 144 - [ONE]"}, {"0 0 0 144 - [TWO]"}}},
      {"a trailing form feed, and a page of blanks only, start no page", "ONE\r\n\x0c   \r\n\r\n\x0cTWO\x0c\r\n\x0c",
       {{"0 0 0 144 - [ONE]"}, {"0 0 0 144 - [TWO]"}}},
      {"condensed switched on and off inside a page (SI, ESC SI, ESC 34 Q n, DC2, ESC DC2, ESC P)",
       "\x0f" "AB\x12" "C\r\n\x1b\x0f" "D\x1b\x12" "E\r\n\x1b\"Q\x11" "F\x1bPG\r\n",
       {{"0 0 0 84 C [AB]", "0 168 2 144 - [C]", "36 0 0 84 C [D]", "36 84 1 144 - [E]", "72 0 0 84 C [F]",
         "72 84 1 144 - [G]"}}},
      {"12 cpi, and condensed from it", "\x1bMAB\x0f" "C\r\n", {{"0 0 0 120 - [AB]", "0 240 2 72 C [C]"}}},
      {"the left margin at the pitch in force, for this line and the next", "\x1bP\x1bl\x02" "A\r\nB\r\n\x1b\x0f\x1bl\x03" "C\r\n",
       {{"0 288 0 144 - [A]", "36 288 0 144 - [B]", "72 252 0 84 C [C]"}}},
      {"underline on and off, by byte and by digit; underlined blanks are kept",
       "A\x1b-1" "B \x1b-\x00" "C\x1b-\x01" "D\x1b-0" "\r\n"s,
       {{"0 0 0 144 - [A]", "0 144 1 144 U [B ]", "0 432 3 144 - [C]", "0 576 4 144 U [D]"}}},
      {"emphasis on and off", "A\x1b" "EB\x1b" "FC\r\n", {{"0 0 0 144 - [A]", "0 144 1 144 E [B]", "0 288 2 144 - [C]"}}},
      {"parameters are skipped, not printed: ESC k B, ESC 34 y, ESC $ nL nH, an unknown ESC X",
       "\x1bkB\x1b\"y\x1b$AB\x1bZ" "A\x1b\"ZB\r\n", {{"0 0 0 144 - [AB]"}}},
      {"ESC C 0 n takes one parameter more", "\x1b" "C\x00" "AB\r\n"s, {{"0 0 0 144 - [B]"}}},
      {"a sequence cut off by the end of the file ends the page", "AB\r\nCD\x1bj", {{"0 0 0 144 - [AB]", "36 0 0 144 - [CD]"}}},
      {"ESC 34 cut off after its second byte", "AB\x1b\"", {{"0 0 0 144 - [AB]"}}},
      {"bytes 128-255 print, other control bytes take no room", "\xc4\xcd\x01\x7f\xff\r\n", {{"0 0 0 144 - [\xc4\xcd\xff]"}}},
      {"TAB to the next multiple of 8 columns", "AB\tC\r\n", {{"0 0 0 144 - [AB]", "0 1152 8 144 - [C]"}}},
      {"line spacing: ESC 0, ESC 3 n, ESC A n, ESC 2; ESC J n feeds without a return",
       "A\x1b" "0\r\nB\x1b" "3\x0a\r\nC\x1b" "A\x06\r\nD\x1b" "2\r\nE\x1bJ\x12" "F\r\nG",
       {{"0 0 0 144 - [A]", "27 0 0 144 - [B]", "37 0 0 144 - [C]", "55 0 0 144 - [D]", "91 0 0 144 - [E]",
         "109 144 1 144 - [F]", "145 0 0 144 - [G]"}}},
      {"LF alone returns the carriage; CR alone overprints", "AB\nCD\rX\r\n",
       {{"0 0 0 144 - [AB]", "36 0 0 144 - [CD]", "36 0 0 144 - [X]"}}},
      {"ESC @ resets pitch, margin and attributes", "\x1bl\x05\x0f\x1b-1" "A\x1b@\r\nB\r\n",
       {{"0 720 0 84 CU [A]", "36 0 0 144 - [B]"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(described(c.bytes), c.want) << c.what;
}

// The margin is set at 10 cpi, before condensed is switched on, so it stays 2 x 144 = 288 on the
// second page rather than becoming 2 x 84 = 168. Only the height starts again at 0.
TEST(PageModel, PrinterStateCarriesAcrossPages) {
  const std::vector<Page> pages = read_pages("\x1bl\x02\x0f" "A\r\n\x0c" "B\r\n");
  // Stops the test here on a wrong count, since the next line indexes the second page.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(describe(pages[1].runs[0]), "0 288 0 84 C [B]");
}

// Every sequence a report writes is one the page model knows: none of them
// may fall back to "unknown ESC and one byte", which would print the
// parameters of ESC "l" n, ESC "j" n and ESC 34 "Q" n as text.
TEST(PageModel, KnowsEverySequenceTheReportsWrite) {
  using namespace qlrpt::codes;
  // Codes with a parameter are built with a sample value, so that each string has its full length
  // for the size check below.
  const std::string written[] = {std::string(kFormFeed), std::string(kPageSetupK), std::string(kPageSetupY),
                                 std::string(kTenPitch), std::string(kEmphasisOff), std::string(kUnderlineOn),
                                 std::string(kUnderlineOff), std::string(kCondensedOn), std::string(kCondensedOff),
                                 left_margin(2), condensed_q(17), reverse_feed(36)};
  for (const std::string& code : written) {
    bool known = false;
    // Both the leading bytes and the total length must agree: an entry of two bytes and one
    // parameter matches a code of exactly three bytes.
    for (const Sequence& s : kSequences)
      if (code.substr(0, s.bytes.size()) == s.bytes && code.size() == s.bytes.size() + s.parameters) known = true;
    EXPECT_TRUE(known) << "\\x" << std::hex << int(static_cast<unsigned char>(code[0])) << code.substr(1);
  }
}

}  // namespace
}  // namespace qlrpt::print
