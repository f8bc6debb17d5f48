/*
 * Checks how coded statement layout lines become report text, and how amounts are formatted in 13
 * character positions. The interpreter tests build layout lines, pass them in order through one
 * interpreter on a report frame, and compare the text read back from the report file, so they
 * cover the file output as well as the interpreter. Columns, amount codes, group sums and level
 * sums carry over from line to line within a run, which makes the order of the lines part of a
 * case. A run builds its own frame and interpreter, so that state does not pass from one run to
 * the next. The amount tests call the formatting function directly, first against fixed strings
 * and then against a mask.
 */
#include "statements/line_interpreter.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/host_text.h"
#include "output/amount_mask.h"
#include "output/report_file.h"
#include "output/report_frame.h"
#include "testing/client_builder.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using testing::at_columns;
using testing::lines_of;

// Amounts are given in hundredths: 12345 is printed as 123.45. The three follow the order period,
// year to date, last year, and those left out are zero, so a case that needs only year to date
// still has to pass a 0 for the period.
StatementLine line(std::string text, StatementCodeSpec code, int64_t period = 0, int64_t ytd = 0,
                   int64_t last_year = 0) {
  // The text is padded to 35 characters, the width that the expected lines count on when they
  // place the amounts after it.
  return {fixed(text, 35), statement_code(code),
          {Cents::of_hundredths(period), Cents::of_hundredths(ytd), Cents::of_hundredths(last_year)}};
}

// A 13-character amount: the text right-aligned in 12 and a blank.
std::string amt(std::string_view s) { return testing::right(s, 12) + " "; }
// Text as headings and amount lines write it, with its trailing blanks. The text of an opened
// group is expected without them: in the case where a member adds its own text, "Cash" stands at
// column 1 and the member's text at 5, which a padded group text would already have covered.
std::string text35(std::string_view s) { return fixed(s, 35); }

// What a case may change about the statement as a whole. The defaults give a current-year
// statement in the normal pitch, so most cases leave it out.
struct Settings {
  StatementType type = StatementType::kCurrentYear;
  bool pitch12 = false;
};

// The lines the interpreter writes for a run of layout lines on the screen,
// a page heading being the single line "HEADING".
class Interpreter : public ::testing::Test, public testing::LibraryFixture {
 protected:
  // Writes the lines to the report file and gives the file back split into lines, page headings
  // included. With state_after it also hands out the interpreter's state as it stands after the
  // last line, which is how a test sees a group that is still open or a level sum that no total
  // has printed.
  std::vector<std::string> run(const std::vector<StatementLine>& lines, Settings s = {},
                               StatementState* state_after = nullptr) {
    // The report file has to be open under its number before the frame writes; a write without it
    // fails.
    ctx.files().open_output(kReportFileNumber, report_path(client()));
    std::string id = client();
    std::string mode = "S";
    ReportFrame frame(ctx, id, mode);
    // The heading callback holds the frame by reference and writes through it. That is valid
    // because both live until the end of this function; a frame or callback kept longer would need
    // another arrangement.
    frame.set_pages(kStatementPageLength, [&frame] { frame.out().text("HEADING").end_line(); });
    frame.set_page_start(PageStart::kNothing);
    // The characters the rules and underlines are made of on the screen: code S draws with "-",
    // code D with "=". The expected strings below are spelled with these two, so a change here has
    // to be made there too.
    ctx.state().RULE1 = "-";
    ctx.state().RULE2 = "=";
    LineInterpreter interpreter(frame, {.type = s.type, .pitch12 = s.pitch12, .currsym = "$"});
    // One interpreter takes the whole run, since later lines depend on the columns and sums that
    // earlier ones left.
    for (const StatementLine& l : lines) interpreter.interpret(l);
    // Copied out while the interpreter still exists; a caller that passes no pointer gets just the
    // lines.
    if (state_after) *state_after = interpreter.state();
    // Closed before the read below, so that the file holds everything the run has written.
    ctx.files().close_all();
    return lines_of(testing::read_file(dir.file("report.txt")));
  }
};

// The usual result is 13 characters: the number in 12 and a last position for a blank or ">". The
// table walks through what gives way as amounts grow: 9,999,999.99 still fits with its commas,
// 10,000,000.00 would fill the last position and loses them, and from 1000000000.00 on the result
// starts with "%" and gets longer. The currency symbol is dropped when no leading blank is left.
TEST(StatementAmountText, SignMaskAndCurrencySymbol) {
  struct Case {
    int64_t cents;
    bool symbol;
    std::string want;
  };
  // The last amount is 2 to the power 53 plus 1, the first whole number a double cannot hold.
  // Formatting that passed through a double would end in .92 instead of .93.
  const Case cases[] = {
      {123450, false, "    1,234.50 "},
      {-123450, false, "   <1,234.50>"},
      {123450, true, "$   1,234.50 "},
      {-123450, true, "$  <1,234.50>"},
      {0, false, "        0.00 "},
      {-1, false, "       <0.01>"},
      {999999999, false, "9,999,999.99 "},
      {1000000000, false, " 10000000.00 "},
      {-100000000, false, "<1,000,000.00>"},    // one wider: the digits are kept
      {-1000000000, true, "<10000000.00>"},      // no blank left for the symbol
      {99999999999, false, "999999999.99 "},
      {100000000000, false, "%1000000000.00 "},  // past the mask: it grows
      {9007199254740993, false, "%90071992547409.93 "},  // exact past a double's cents
  };
  for (const Case& c : cases)
    EXPECT_EQ(statement_amount_text(Cents::of_hundredths(c.cents), c.symbol, "$"), c.want) << c.cents;
}

// Every size up to the commas' room, at each digit and comma boundary: the
// grouped mask's text, a negative amount in brackets on the blanks around
// its digits, the symbol on the first blank.
TEST(StatementAmountText, AgreesWithTheGroupedMask) {
  // The mask serves as a second way to get the same text. It has room up to 9,999,999.99, so the
  // sizes below stop there; larger amounts lose their commas and are covered by the table above.
  const AmountMask grouped = AmountMask::parse("#,###,###.## ");
  std::vector<int64_t> sizes = {0, 1, 9, 10, 99, 100, 101, 999, 1000};
  // Takes the values around 100.00, 1,000.00 and so on up to 1,000,000.00. One hundredth less, as
  // in 999.99 against 1,000.00, is where a digit or a comma is gained.
  for (int64_t p = 10000; p <= 100000000; p *= 10) {
    sizes.push_back(p - 1);
    sizes.push_back(p);
    sizes.push_back(p + 1);
  }
  sizes.push_back(123456789);
  sizes.push_back(999999999);
  for (const int64_t size : sizes) {
    const std::string plain = grouped.format_hundredths(Cents::of_hundredths(size));
    // An assertion that ends the test, because the code below writes to positions 0 and 12 of this
    // text.
    ASSERT_EQ(plain.size(), 13u) << size;
    for (const bool symbol : {false, true}) {
      std::string want = plain;
      // From 1,000,000.00 up the first position holds a digit, and the amount is expected without
      // the symbol.
      if (symbol && want[0] == ' ') want[0] = '$';
      EXPECT_EQ(statement_amount_text(Cents::of_hundredths(size), symbol, "$"), want) << size;
    }
    // Zero is left out because it has no negative form. The largest size that passes this test is
    // 999,999.99: two blanks stand before it, "<" takes the second and the symbol the first.
    if (size == 0 || plain[0] != ' ' || plain[1] != ' ') continue;  // no room for "<" and the symbol
    std::string bracketed = plain;
    // The "<" goes directly before the first digit and the ">" on the final blank, so the digits
    // stay in the columns they have when positive.
    bracketed[plain.find_first_not_of(' ') - 1] = '<';
    bracketed[12] = '>';
    EXPECT_EQ(statement_amount_text(Cents::of_hundredths(-size), false, "$"), bracketed) << -size;
    bracketed[0] = '$';
    EXPECT_EQ(statement_amount_text(Cents::of_hundredths(-size), true, "$"), bracketed) << -size;
  }
}

// Each case is one run of lines compared with the complete output, so a missing, extra or
// misplaced line fails it. Column numbers count from 1.
TEST_F(Interpreter, LinesByTheirCodes) {
  // The rule under two amount columns: 12 characters, a gap of one, 12 more. From column 48 it
  // ends at 72, the gap falling on the position that an amount keeps for its blank or ">".
  const std::string rule2 = "------------ ------------";
  // Text of 35 at column 1 and 12 blanks reach column 47, so amounts follow at 48. Totals at
  // column 2 take 11 blanks for the same reason.
  const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  struct Case {
    std::string name;
    std::vector<StatementLine> lines;
    std::vector<std::string> want;
    Settings settings{};
  };
  // Centred text starts at (79 - length) / 2 for a heading and one further for a total: "Mid" at
  // 38, "Total" at 37 + 1 = 38, the 35 x's at 22 + 1 = 23. In the level cases, 1.00 at level 0 and
  // 2.00 at level 1 give a level 2 total of 3.00; that total clears the levels below it but keeps
  // its own, hence 3.00 again and then 0.00 for level 1. In the underline strings, "\x1b" is
  // closed before "F" because F is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"amount line: text at the digit plus 1, period and year to date from 48",
       {line("Cash", {.kind = 'R', .text_column = '4'}, 12345, 67890)},
       {at_columns({{5, text35("Cash")}, {48, amt("123.45") + amt("678.90")}})}},
      {"heading at the digit itself, an amount line at the digit plus 1",
       {line("Head", {.kind = 'H', .text_column = '1'}), line("Item", {.kind = 'R', .text_column = '1'}, 100, 100)},
       {text35("Head"), at_columns({{2, text35("Item")}, {48, amt("1.00") + amt("1.00")}})}},
      {"heading column 0 is column 1; a code without a column keeps the last",
       {line("Head", {.kind = 'H', .text_column = '0'}), line("Item", {.kind = 'R', .text_column = '3'}),
        line("Next", {.kind = 'R'})},
       {text35("Head"), at_columns({{4, text35("Item")}, {48, amt("0.00") + amt("0.00")}}),
        at_columns({{4, text35("Next")}, {48, amt("0.00") + amt("0.00")}})}},
      {"position 12 makes an amount line of any kind",
       {line("Item", {.kind = 'Q', .text_column = '0', .second_kind = 'R'}, 100, 100)},
       {text35("Item") + blanks(12) + amt("1.00") + amt("1.00")}},
      {"sign reversed: a credit without brackets, a debit in them",
       {line("Credit", {.kind = 'R', .sign = 'C', .text_column = '0'}, -25000, -25000),
        line("Debit", {.kind = 'R', .sign = 'C', .text_column = '0'}, 25000, 25000)},
       {text35("Credit") + blanks(12) + amt("250.00") + amt("250.00"),
        text35("Debit") + blanks(12) + "     <250.00>     <250.00>"}},
      {"the currency code matching CURRSYM; another code does not",
       {line("Total cash", {.kind = 'R', .text_column = '0', .currency = '$'}, 123450, 0),
        line("Other", {.kind = 'R', .text_column = '0', .currency = '#'}, 1, 1)},
       {text35("Total cash") + blanks(12) + "$   1,234.50 $       0.00 ",
        text35("Other") + blanks(12) + amt("0.01") + amt("0.01")}},
      {"zero suppression: period and year to date both zero, whatever last year holds",
       {line("Gone", {.kind = 'R', .text_column = '0', .zero = 'N'}, 0, 0, 500),
        line("Kept", {.kind = 'R', .text_column = '0', .zero = 'N'}, 0, 1)},
       {text35("Kept") + blanks(12) + amt("0.00") + amt("0.01")}},
      {"comparative: year to date and last year",
       {line("Sales", {.kind = 'R', .text_column = '0'}, 100, 200, 300)},
       {text35("Sales") + blanks(12) + amt("2.00") + amt("3.00")},
       {.type = StatementType::kComparative}},
      {"three columns: 43, 55, 67 by the amount column code",
       {line("A", {.kind = 'R', .text_column = '0', .amount_column = '0'}, 100, 100),
        line("B", {.kind = 'R', .amount_column = '1'}, 0, 200), line("C", {.kind = 'R', .amount_column = '2'}, 0, 300),
        line("D", {.kind = 'R', .amount_column = 'X'}, 0, 400)},
       {at_columns({{1, text35("A")}, {43, amt("1.00")}}), at_columns({{1, text35("B")}, {55, amt("2.00")}}),
        at_columns({{1, text35("C")}, {67, amt("3.00")}}), at_columns({{1, text35("D")}, {43, amt("4.00")}})},
       {.type = StatementType::kThreeColumn}},
      {"pitch 12: text 8 further right, the single column at 56 + 24 = 80",
       {line("H", {.kind = 'H', .text_column = '1'}),
        line("C", {.kind = 'R', .text_column = '1', .amount_column = '2'}, 0, 300)},
       {at_columns({{9, text35("H")}}), at_columns({{10, text35("C")}, {80, amt("3.00")}})},
       {.type = StatementType::kThreeColumn, .pitch12 = true}},
      {"pitch 12: centred on 79 all the same, both columns and the rule from 56",
       {line("Mid", {.kind = 'H', .text_column = 'C'}), line("Total", {.kind = 'T', .text_column = 'C'})},
       {at_columns({{38, text35("Mid")}}), at_columns({{56, rule2}}), at_columns({{38, text35("Total")}}),
        at_columns({{56, amt("0.00") + amt("0.00")}})},
       {.pitch12 = true}},
      {"an amount line without text: \"_\" takes the previous amount column, kind N writes none",
       {line("x", {.kind = 'R', .text_column = '0', .amount_column = '2'}, 0, 100),
        line("_", {.kind = 'R', .amount_column = '0'}, 0, 200),
        line("ignored", {.kind = 'N', .amount_column = '0', .second_kind = 'R'}, 0, 300)},
       {at_columns({{1, text35("x")}, {67, amt("1.00")}}), at_columns({{67, amt("2.00")}}),
        at_columns({{43, amt("3.00")}})},
       {.type = StatementType::kThreeColumn}},
      {"spacing lines: two empty lines; with kind T the rule line too",
       {line(".", {.spacing = '2'}), line(".", {.kind = 'T'})},
       {"", "", at_columns({{48, rule2}})}},
      {"underlined headings, single and double, with their codes on the screen too",
       {line("Assets", {.kind = 'H', .text_column = '1', .underline = 'S'}),
        line("Sales", {.kind = 'H', .text_column = '3', .underline = 'D'})},
       {text35("Assets"), "\x1bj\x12------\x1b" "F\x1bj\x12", at_columns({{3, text35("Sales")}}),
        at_columns({{3, "\x1bj\x12=====\x1b" "F\x1bj\x12"}})}},
      {"a group closed by position 12: one line of the members' sums; the closing line's own are not printed",
       {line("Cash", {.kind = 'A', .text_column = '4', .currency = '$', .level = '1'}),
        line("a", {.kind = 'N', .level = '1', .second_kind = 'R'}, 100, 1000),
        line("b", {.kind = 'N', .level = '1', .second_kind = 'R'}, 200, 2000),
        line("c", {.kind = 'N', .level = '1', .second_kind = 'R'}, 300, 3000),
        line("end", {.kind = 'N', .second_kind = 'T'}, 99999, 99999),
        line("Total", {.kind = 'T', .text_column = '0', .level = '1'})},
       {at_columns({{5, "Cash"}, {48, "$       6.00 $      60.00 "}}), at_columns({{48, rule2}}),
        at_columns({{2, text35("Total")}, {48, amt("6.00") + amt("60.00")}})}},
      {"a group closed by position 1: the rule follows the group text, the sums stand on the next line",
       {line("Cash", {.kind = 'A', .text_column = '4'}), line("a", {.kind = 'N', .second_kind = 'R'}, 100, 100),
        line("end", {.kind = 'T'})},
       {at_columns({{5, "Cash"}, {48, rule2}}), at_columns({{48, amt("1.00") + amt("1.00")}})}},
      {"a member with text writes it after the group text; the closing line's sign applies",
       {line("Cash", {.kind = 'A', .text_column = '0'}), line("a", {.kind = 'R', .text_column = '4', .second_kind = 'R'}, 100, 100),
        line("end", {.kind = 'N', .sign = 'C', .second_kind = 'T'})},
       {at_columns({{1, "Cash"}, {5, text35("a")}, {48, "       <1.00>       <1.00>"}})}},
      {"levels 0 and 1 into a level 2 total, twice; then nothing left below it",
       {line("a", {.kind = 'R', .text_column = '0', .level = '0'}, 100, 100),
        line("b", {.kind = 'R', .level = '1'}, 200, 200), line("T2", {.kind = 'T', .level = '2'}),
        line("T2 again", {.kind = 'T', .level = '2'}), line("T1", {.kind = 'T', .level = '1'})},
       {text35("a") + blanks(12) + amt("1.00") + amt("1.00"), text35("b") + blanks(12) + amt("2.00") + amt("2.00"),
        at_columns({{48, rule2}}), " " + text35("T2") + blanks(11) + amt("3.00") + amt("3.00"),
        at_columns({{48, rule2}}), " " + text35("T2 again") + blanks(11) + amt("3.00") + amt("3.00"),
        at_columns({{48, rule2}}), " " + text35("T1") + blanks(11) + amt("0.00") + amt("0.00")}},
      {"a level 1 total keeps level 1; a level 9 total clears itself; rules under by S and D",
       {line("a", {.kind = 'R', .text_column = '0', .level = '0'}, 100, 100),
        line("T1", {.kind = 'T', .underline = 'S', .level = '1'}), line("T1", {.kind = 'T', .level = '1'}),
        line("T9", {.kind = 'T', .underline = 'D', .level = '9'}), line("T9", {.kind = 'T', .level = '9'})},
       {text35("a") + blanks(12) + amt("1.00") + amt("1.00"),
        at_columns({{48, rule2}}), " " + text35("T1") + blanks(11) + amt("1.00") + amt("1.00"), at_columns({{48, rule2}}),
        at_columns({{48, rule2}}), " " + text35("T1") + blanks(11) + amt("1.00") + amt("1.00"),
        at_columns({{48, rule2}}), " " + text35("T9") + blanks(11) + amt("1.00") + amt("1.00"),
        at_columns({{48, "============ ============"}}),
        at_columns({{48, rule2}}), " " + text35("T9") + blanks(11) + amt("0.00") + amt("0.00")}},
      {"group members feed no level of their own: the group's sum reaches its level once",
       {line("G", {.kind = 'A', .text_column = '0', .level = '3'}),
        line("m", {.kind = 'N', .level = '1', .second_kind = 'R'}, 500, 500),
        line("end", {.kind = 'N', .second_kind = 'T'}), line("T1", {.kind = 'T', .level = '1'}),
        line("T3", {.kind = 'T', .level = '3'})},
       {at_columns({{1, "G"}, {48, amt("5.00") + amt("5.00")}}),
        at_columns({{48, rule2}}), " " + text35("T1") + blanks(11) + amt("0.00") + amt("0.00"),
        at_columns({{48, rule2}}), " " + text35("T3") + blanks(11) + amt("5.00") + amt("5.00")}},
      {"a group of any level character but 1 to 9 closes into level 1",
       {line("G", {.kind = 'A', .text_column = '0', .level = 'X'}),
        line("m", {.kind = 'N', .second_kind = 'R'}, 500, 500), line("end", {.kind = 'N', .second_kind = 'T'}),
        line("T1", {.kind = 'T', .level = '1'})},
       {at_columns({{1, "G"}, {48, amt("5.00") + amt("5.00")}}),
        at_columns({{48, rule2}}), " " + text35("T1") + blanks(11) + amt("5.00") + amt("5.00")}},
      {"an amount line with a level character other than blank or 0 to 9 feeds no level",
       {line("a", {.kind = 'R', .text_column = '0', .level = 'X'}, 100, 100), line("T1", {.kind = 'T', .level = '1'})},
       {text35("a") + blanks(12) + amt("1.00") + amt("1.00"),
        at_columns({{48, rule2}}), " " + text35("T1") + blanks(11) + amt("0.00") + amt("0.00")}},
      {"three columns: the rule above a total at the previous line's column, the total at its own",
       {line("a", {.kind = 'R', .text_column = '0', .amount_column = '1'}, 0, 100),
        line("Total", {.kind = 'T', .amount_column = '2', .underline = 'S'})},
       {at_columns({{1, text35("a")}, {55, amt("1.00")}}), at_columns({{55, "------------"}}),
        at_columns({{2, text35("Total")}, {67, amt("1.00")}}), at_columns({{67, "------------"}})},
       {.type = StatementType::kThreeColumn}},
      {"a centred total whose text reaches past column 47 has its amounts on the next line",
       {line(std::string(35, 'x'), {.kind = 'T', .text_column = 'C'})},
       {at_columns({{48, rule2}}), at_columns({{23, std::string(35, 'x')}}), at_columns({{48, amt("0.00") + amt("0.00")}})}},
      {"lines of no kind: only their page break, rule and spacing",
       {line("Quiet", {.kind = 'Z', .text_column = '5', .spacing = '1'}),
        line("After", {.kind = 'R'}, 100, 100)},
       {"", at_columns({{6, text35("After")}, {48, amt("1.00") + amt("1.00")}})}},
  };
  for (const Case& c : cases) {
    // Emptied first, so that no line of the previous case can be taken for output of this one.
    testing::write_file(dir.file("report.txt"), "");
    EXPECT_EQ(run(c.lines, c.settings), c.want) << c.name;
  }
}

// The kinds of line differ in when they turn the page: an amount line does so at a count of 55, a
// heading line one later, and group members do not count. The heading is written as a single line,
// so its index in the output shows exactly where the page turned.
TEST_F(Interpreter, PagesBreakAtTheirBoundaries) {
  const auto count = [](const std::vector<std::string>& lines, std::string_view l) {
    return std::count(lines.begin(), lines.end(), l);
  };
  const StatementLine item = line("x", {.kind = 'R', .text_column = '0'});
  // An amount line that brings the count to 55 turns the page after itself.
  std::vector<std::string> got = run(std::vector<StatementLine>(56, item));
  // 56 items and one heading. The 55th item is at index 54, the heading follows at 55, and the
  // last item comes after it; the size is asserted first because those indexes are read next.
  ASSERT_EQ(got.size(), 57u);
  EXPECT_EQ(got[54], got[0]);
  EXPECT_EQ(got[55], "HEADING");

  // "P" turns the page before the line; blank lines stop at the page break:
  // 63 asked after it, 56 written, the heading, nothing more.
  std::vector<StatementLine> spacing{line(".", {.spacing = 'P'})};
  // Six of these lines write 54 blanks. The seventh writes two more, reaches the page break, and
  // its other seven are dropped instead of moving to the new page.
  for (int k = 0; k < 7; ++k) spacing.push_back(line(".", {.spacing = '9'}));
  got = run(spacing);
  // One heading from the "P" line, one from the overflow.
  EXPECT_EQ(count(got, "HEADING"), 2);
  EXPECT_EQ(got.size(), 1u + 56u + 1u);

  // A heading line past 55 turns the page after itself; its underline is
  // not counted.
  std::vector<StatementLine> headings(56, line("h", {.kind = 'H', .text_column = '0', .underline = 'S'}));
  got = run(headings);
  EXPECT_EQ(count(got, "HEADING"), 1);
  // Text and underline for each of the 56 headings, and one page heading.
  EXPECT_EQ(got.size(), 56u * 2 + 1);
  // The first 55 headings take indexes 0 to 109 and the text of the 56th is at 110. The page
  // heading at 111 thus comes between that text and its underline, which is the last line of the
  // output.
  EXPECT_EQ(got[2 * 56 - 1], "HEADING");

  // Group members never turn the page, however many: the close counts one.
  std::vector<StatementLine> group{line("G", {.kind = 'A', .text_column = '0'})};
  // A hundred members of 0.01 make the 1.00 expected below, so the sum also shows that none was
  // lost on the way.
  for (int k = 0; k < 100; ++k) group.push_back(line("m", {.kind = 'N', .second_kind = 'R'}, 1, 1));
  group.push_back(line("end", {.kind = 'N', .second_kind = 'T'}));
  got = run(group);
  EXPECT_EQ(got, std::vector<std::string>{at_columns({{1, "G"}, {48, amt("1.00") + amt("1.00")}})});
}

// Looks at the interpreter's state with a group open and again after it is closed. The codes of
// the opening line, the member and the closing line differ on purpose, so that the state shows
// which of them was used.
TEST_F(Interpreter, StateCarriesColumnsCodesGroupAndLevels) {
  const StatementLine open = line("G", {.kind = 'A', .text_column = '3', .amount_column = '2', .currency = '$', .level = '4'});
  // Three different amounts, so that sums landing in the wrong column are noticed. Last year is
  // summed as well, although a current-year statement does not print it.
  const StatementLine member = line("m", {.kind = 'N', .level = '1', .second_kind = 'R'}, 100, 200, 300);
  StatementState s;
  run({open, member}, {}, &s);
  // The opening line's digit 3 plus 1. The member has no column code and leaves it as it was.
  EXPECT_EQ(s.text_column, 4);
  EXPECT_EQ(s.previous_amount_code, ' ');  // the member's own position 5
  EXPECT_TRUE(s.group.open);
  EXPECT_EQ(s.group.amount_code, '2');
  EXPECT_EQ(s.group.level_code, '4');
  EXPECT_EQ(s.group.currency_code, '$');
  EXPECT_EQ(s.group.sums, (StatementSums{Cents::of_hundredths(100), Cents::of_hundredths(200), Cents::of_hundredths(300)}));
  // The member's level 1 receives nothing, and the group's level 4 is not fed until the group
  // closes.
  for (const StatementSums& level : s.levels) EXPECT_EQ(level, StatementSums{});

  testing::write_file(dir.file("report.txt"), "");
  // This run starts with a new interpreter, so the opening line and the member are given again;
  // the state from the first run is overwritten.
  run({open, member, line("end", {.kind = 'N', .amount_column = '1', .second_kind = 'T'})}, {}, &s);
  EXPECT_FALSE(s.group.open);
  EXPECT_EQ(s.previous_amount_code, '2');  // the group's, not the closing line's
  // The level digit is the index: the code '4' of the opening line sends the sums to levels[4].
  // The closing line has no level code and does not affect this.
  EXPECT_EQ(s.levels[4], (StatementSums{Cents::of_hundredths(100), Cents::of_hundredths(200), Cents::of_hundredths(300)}));
  // Cleared at the close, so the next group starts from zero.
  EXPECT_EQ(s.group.sums, StatementSums{});
}

}  // namespace
}  // namespace qlrpt
