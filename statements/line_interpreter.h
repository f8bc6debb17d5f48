// The statement line interpreter: every layout line, in index order, becomes
// printed text, amounts, rules or blank lines as its 20-character line code
// says, and feeds the running sums that make subtotals and totals: ten level
// totals that roll up from lower to higher levels, and a group whose sum is
// printed after the group line's text.
//
// Line code positions (from 1) the interpreter reads:
//    1  kind: "R" amount, "N" amount without text, "H" heading, "T" total
//       (or the end of an open group), "A" group line
//    3  "C": amounts printed with their sign reversed
//    4  text column: "0" column 1, "1"-"9" the digit + 1 (headings: the
//       digit), "C" centred on 79 columns, other: the previous line's
//    5  amount column of single-column statements: "1" +12, "2" +24
//    6  currency code: the amounts carry CURRSYM when it is CURRSYM
//    7  "P" new page before the line, "1"-"9" that many blank lines
//    8  "S" / "D": a heading underlined, a total's amounts ruled under
//    9  level: "1"-"9"; amount lines " " or "0" level 0, other no level;
//       totals and groups any other character level 1
//   10  "N": an amount line of zero period and year-to-date amounts is left out
//   12  "R": an amount line whatever position 1 holds; "T": closes a group
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/cents.h"
#include "output/amount_mask.h"
#include "output/row.h"

namespace qlrpt {

class ReportFrame;
class StatementLineRecord;

enum class StatementType {
  kCurrentYear,   // "1": period and year-to-date amounts
  kComparative,   // "2": year-to-date and last-year amounts
  kThreeColumn,   // "3": the year-to-date amount in one of three columns
};

// Period, year-to-date and last-year amounts or sums, exact in hundredths.
struct StatementSums {
  Cents period;
  Cents ytd;
  Cents last_year;

  void add(const StatementSums& o) {
    period += o.period;
    ytd += o.ytd;
    last_year += o.last_year;
  }
  void clear() { *this = {}; }
  bool operator==(const StatementSums&) const = default;
};

// One layout line as the interpreter reads it.
struct StatementLine {
  std::string text;  // 35 characters
  std::string code;  // 20 positions
  StatementSums amounts{};

  // Code position p (from 1); NUL past the code's end.
  char at(int p) const {
    return p >= 1 && static_cast<std::size_t>(p) <= code.size() ? code[static_cast<std::size_t>(p - 1)] : '\0';
  }
  static StatementLine from(const StatementLineRecord& r, int fiscal_period);
  // The same into this line, reusing its room.
  void read(const StatementLineRecord& r, int fiscal_period);
};

// Everything a statement carries from one line to the next.
struct StatementState {
  static constexpr int kLevels = 10;

  int text_column = 0;              // of the last line text; 0 before any
  char previous_amount_code = '\0';  // position 5 of the previous line as used
  struct Group {
    bool open = false;
    char amount_code = '\0';    // the group line's positions 5, 9 and 6
    char level_code = '\0';
    char currency_code = '\0';
    StatementSums sums{};
  } group{};
  std::array<StatementSums, kLevels> levels{};
};

// What the run fixes for the whole statement.
struct StatementSettings {
  StatementType type = StatementType::kCurrentYear;
  bool pitch12 = false;       // the wide column positions
  std::string currsym{};      // CURRSYM, one character
};

// The page length every page break of the statement is measured against.
inline constexpr int kStatementPageLength = 55;

// The 13-character text of value cents: grouped thousands up to
// 9,999,999.99, ungrouped above; a negative value in angle brackets; the
// first blank replaced by currsym when with_symbol.
std::string statement_amount_text(const Cents& amount, bool with_symbol, const std::string& currsym);
// Where statement_amount_into builds that text: the mask's own, the
// brackets and the symbol set in it where it stands.
using StatementAmountText = AmountMask::Text;
// The bytes of statement_amount_text, without a string of their own: a
// statement writes two amounts on most of its lines. The view points into out.
std::string_view statement_amount_into(StatementAmountText& out, const Cents& amount, bool with_symbol,
                                       const std::string& currsym);

class LineInterpreter {
 public:
  // Writes through frame's writer; page breaks are frame.new_page(), and the
  // rule characters are the run state's RULE1 and RULE2 at the time of use.
  LineInterpreter(ReportFrame& frame, StatementSettings settings) : frame_(frame), settings_(std::move(settings)) {}

  void interpret(const StatementLine& line);

  const StatementState& state() const { return state_; }

 private:
  void spacing_before(const StatementLine& l);
  void rule_above(const StatementLine& l);
  void set_text_column(const StatementLine& l);
  void amount_line(const StatementLine& l);
  void heading_line(const StatementLine& l);
  void close_group(const StatementLine& l);
  void total_line(const StatementLine& l);
  void open_group(const StatementLine& l);

  // The figures go into row too, in the columns of what they are.
  void write_amounts(Row& row, const StatementSums& sums, int sign, char amount_code, char currency_code);
  void write_rules(const std::string& rule, char amount_code);
  void end_counted_line();
  void break_past_end();

  int amount_column() const;
  int single_column(char amount_code) const;

  ReportFrame& frame_;
  StatementSettings settings_;
  StatementState state_{};
  // Position 5 of the line being read, as it ends up used: a "_" or "."
  // line takes the previous line's, a group close the group's.
  char amount_code_ = '\0';
  std::string group_text_;  // the open group's caption, for its row
};

}  // namespace qlrpt
