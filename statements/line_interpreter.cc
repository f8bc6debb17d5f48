// Each line in the order of its code's steps: page break, rule above the
// amounts, blank lines, text column, then one kind of line (amount, heading,
// group close or total, group open).
#include "statements/line_interpreter.h"

#include <cstring>

#include "core/host_text.h"
#include "core/rounding.h"
#include "data/statement_layout.h"
#include "output/amount_mask.h"
#include "output/printer_codes.h"
#include "output/report_frame.h"

namespace qlrpt {

namespace {

constexpr std::size_t kAmountWidth = 13;
constexpr std::size_t kRuleWidth = 12;
// Above 9,999,999.99 the grouped mask has no room for the commas.
constexpr int64_t kLargestGrouped = 999999999;
// Centred texts are centred on 79 columns whatever the pitch.
constexpr int kCentringWidth = 79;
constexpr int kPitch12Shift = 8;

// The text without its trailing blanks, as a view: every line is compared
// with "." and "_", and the comparisons need no copy.
std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The text reads c alone: the spacing line "." and the "_" line. Nearly
// every line is told apart at its first byte.
bool reads_alone(std::string_view text, char c) {
  return !text.empty() && text[0] == c && without_trailing_blanks(text).size() == 1;
}

bool is_level_digit(char c) { return c >= '1' && c <= '9'; }

// The level an amount line adds to; -1 for none.
int amount_level(char c) {
  if (is_level_digit(c)) return c - '0';
  return c == ' ' || c == '0' ? 0 : -1;
}

// The level of a total or a group: any character but "1" to "9" is level 1.
int total_level(char c) { return is_level_digit(c) ? c - '0' : 1; }

int centred_column(std::string_view text) {
  return static_cast<int>(round_half_even((kCentringWidth - static_cast<double>(without_trailing_blanks(text).size())) / 2));
}

}  // namespace

StatementLine StatementLine::from(const StatementLineRecord& r, int fiscal_period) {
  StatementLine l;
  l.read(r, fiscal_period);
  return l;
}

void StatementLine::read(const StatementLineRecord& r, int fiscal_period) {
  r.line_text_into(text);
  code.assign(r.code_view());
  const Cents period = r.PERIODAMT();
  amounts = {period, r.YTDAMT(fiscal_period, period), r.LASTYEARAMT()};
}

std::string statement_amount_text(const Cents& amount, bool with_symbol, const std::string& currsym) {
  StatementAmountText out;
  return std::string(statement_amount_into(out, amount, with_symbol, currsym));
}

std::string_view statement_amount_into(StatementAmountText& out, const Cents& amount, bool with_symbol,
                                       const std::string& currsym) {
  const int64_t cents = amount.cents();
  static const AmountMask kGrouped = AmountMask::parse("#,###,###.## ");
  static const AmountMask kUngrouped = AmountMask::parse("#########.## ");
  const int64_t size = cents < 0 ? -cents : cents;
  const AmountMask& mask = size > kLargestGrouped ? kUngrouped : kGrouped;
  const std::string_view t = mask.format_hundredths_into(out, Cents::of_hundredths(size));
  // The text lies in out, in its buffer or its spill: its bytes are ours to
  // set.
  char* p = t.data() == out.spill.data() ? out.spill.data() : out.buffer + (t.data() - out.buffer);
  std::size_t n = t.size();
  if (cents < 0) {
    // The digits stand before the mask's trailing blank: "<" takes the
    // blank before them and ">" the trailing one, which right-aligns the
    // bracketed text in 13. Digits that fill the mask make it one wider.
    const std::size_t first = t.find_first_not_of(' ');
    const std::size_t end = t.find_last_not_of(' ') + 1;
    if (first != std::string_view::npos && first >= 1 && end + 1 == t.size()) {
      p[first - 1] = '<';
      p[end] = '>';
    } else {
      std::string bracketed = "<" + trim(t) + ">";
      if (bracketed.size() < kAmountWidth) bracketed.insert(0, kAmountWidth - bracketed.size(), ' ');
      out.spill = std::move(bracketed);
      p = out.spill.data();
      n = out.spill.size();
    }
  }
  if (with_symbol && !currsym.empty() && p[0] == ' ') p[0] = currsym[0];
  return std::string_view(p, n);
}

void LineInterpreter::interpret(const StatementLine& l) {
  amount_code_ = l.at(5);
  if (l.at(7) == 'P') frame_.new_page();
  rule_above(l);
  spacing_before(l);
  if (reads_alone(l.text, '.')) {
    // A spacing line: only its page break, rule and blank lines.
    amount_code_ = state_.previous_amount_code;
  } else {
    set_text_column(l);
    if (l.at(1) == 'R' || l.at(12) == 'R') {
      amount_line(l);
    } else {
      if (l.at(1) == 'H') heading_line(l);
      if (l.at(1) == 'T' || (state_.group.open && l.at(12) == 'T')) {
        if (state_.group.open) {
          close_group(l);
        } else {
          total_line(l);
        }
      } else if (l.at(1) == 'A') {
        open_group(l);
      }
    }
  }
  state_.previous_amount_code = amount_code_;
}

void LineInterpreter::rule_above(const StatementLine& l) {
  if (l.at(1) != 'T') return;
  write_rules(frame_.state().RULE1, state_.previous_amount_code);
  end_counted_line();
}

// Blank lines before the line; a page break drops the rest.
void LineInterpreter::spacing_before(const StatementLine& l) {
  const char c = l.at(7);
  if (!is_level_digit(c)) return;
  for (int k = 0; k < c - '0'; ++k) {
    end_counted_line();
    if (frame_.need(0)) return;
  }
}

void LineInterpreter::set_text_column(const StatementLine& l) {
  const char c = l.at(4);
  const int shift = settings_.pitch12 ? kPitch12Shift : 0;
  if (c == '0') {
    state_.text_column = 1 + shift;
  } else if (is_level_digit(c)) {
    state_.text_column = c - '0' + 1 + shift;
  } else if (c == 'C') {
    state_.text_column = centred_column(l.text);
  }
}

void LineInterpreter::amount_line(const StatementLine& l) {
  // Lines inside a group only add to the group's sums: the group writes
  // them once, at its close, and feeds its level then.
  const bool in_group = state_.group.open;
  if (!in_group) break_past_end();
  if (l.at(10) == 'N' && l.amounts.period == Cents{} && l.amounts.ytd == Cents{}) return;
  Row row = frame_.new_row("amount");
  if (l.at(1) != 'N') {
    if (reads_alone(l.text, '_')) {
      amount_code_ = state_.previous_amount_code;
    } else {
      frame_.out().tab(state_.text_column).text(l.text);
      row.text("description", l.text);
    }
  }
  if (in_group) {
    state_.group.sums.add(l.amounts);
    return;
  }
  write_amounts(row, l.amounts, l.at(3) == 'C' ? -1 : 1, amount_code_, l.at(6));
  end_counted_line();
  frame_.row(std::move(row));
  break_past_end();
  if (const int level = amount_level(l.at(9)); level >= 0) state_.levels[static_cast<std::size_t>(level)].add(l.amounts);
  frame_.need(1);
}

void LineInterpreter::heading_line(const StatementLine& l) {
  const char c = l.at(4);
  int column = state_.text_column;
  if (c == 'C') {
    column = centred_column(l.text);
  } else if (c >= '0' && c <= '9') {
    column = (c == '0' ? 1 : c - '0') + (settings_.pitch12 ? kPitch12Shift : 0);
  }
  ReportWriter& w = frame_.out();
  w.tab(column).text(l.text);
  frame_.row(frame_.new_row("heading").text("description", l.text));
  end_counted_line();
  break_past_end();

  const char underline = l.at(8);
  if (underline != 'S' && underline != 'D') return;
  // The reverse feeds lay the rule under the heading on paper, so the rule
  // line is not counted; the codes are written on the screen too.
  const std::string& rule = underline == 'S' ? frame_.state().RULE1 : frame_.state().RULE2;
  w.tab(column).control(codes::reverse_feed(18)).text(repeat(rule, without_trailing_blanks(l.text).size()));
  w.control(codes::kEmphasisOff).control(codes::reverse_feed(18)).end_line();
  break_past_end();
}

void LineInterpreter::open_group(const StatementLine& l) {
  frame_.out().tab(state_.text_column).text(without_trailing_blanks(l.text));
  if (frame_.exporting()) group_text_ = without_trailing_blanks(l.text);
  StatementState::Group& g = state_.group;
  g.amount_code = l.at(5);
  g.level_code = l.at(9);
  g.currency_code = l.at(6);
  g.open = true;
}

void LineInterpreter::close_group(const StatementLine& l) {
  StatementState::Group& g = state_.group;
  amount_code_ = g.amount_code;
  Row row = frame_.new_row("group");
  row.text("description", group_text_);
  write_amounts(row, g.sums, l.at(3) == 'C' ? -1 : 1, g.amount_code, g.currency_code);
  frame_.out().end_line();
  frame_.row(std::move(row));
  frame_.count();
  state_.levels[static_cast<std::size_t>(total_level(g.level_code))].add(g.sums);
  g.open = false;
  g.sums.clear();
}

void LineInterpreter::total_line(const StatementLine& l) {
  const int n = total_level(l.at(9));
  for (int k = 0; k < n && k <= 8; ++k) {
    state_.levels[static_cast<std::size_t>(k + 1)].add(state_.levels[static_cast<std::size_t>(k)]);
    state_.levels[static_cast<std::size_t>(k)].clear();
  }
  break_past_end();
  frame_.out().tab(state_.text_column + 1).text(l.text);
  Row row = frame_.new_row("total");
  row.text("description", l.text);
  write_amounts(row, state_.levels[static_cast<std::size_t>(n)], l.at(3) == 'C' ? -1 : 1, amount_code_, l.at(6));
  end_counted_line();
  frame_.row(std::move(row));
  break_past_end();

  const char underline = l.at(8);
  if (underline == 'S' || underline == 'D') {
    write_rules(underline == 'S' ? frame_.state().RULE1 : frame_.state().RULE2, amount_code_);
    end_counted_line();
    break_past_end();
  }
  if (n == 9) state_.levels[9].clear();
}

void LineInterpreter::write_amounts(Row& row, const StatementSums& sums, int sign, char amount_code, char currency_code) {
  const bool symbol = settings_.currsym.size() == 1 && currency_code == settings_.currsym[0];
  StatementAmountText first, second;
  const auto text = [&](StatementAmountText& out, const Cents& amount) {
    return statement_amount_into(out, Cents::of_hundredths(sign * amount.cents()), symbol, settings_.currsym);
  };
  ReportWriter& w = frame_.out();
  switch (settings_.type) {
    case StatementType::kCurrentYear:
      w.tab(amount_column()).text(text(first, sums.period)).text(text(second, sums.ytd));
      row.amount("period", sign * sums.period.cents()).amount("ytd", sign * sums.ytd.cents());
      break;
    case StatementType::kComparative:
      w.tab(amount_column()).text(text(first, sums.ytd)).text(text(second, sums.last_year));
      row.amount("ytd", sign * sums.ytd.cents()).amount("last_year", sign * sums.last_year.cents());
      break;
    case StatementType::kThreeColumn:
      w.tab(single_column(amount_code)).text(text(first, sums.ytd));
      row.amount("ytd", sign * sums.ytd.cents());
      break;
  }
}

void LineInterpreter::write_rules(const std::string& rule, char amount_code) {
  const std::string rules = repeat(rule, kRuleWidth);
  ReportWriter& w = frame_.out();
  if (settings_.type == StatementType::kThreeColumn) {
    w.tab(single_column(amount_code)).text(rules);
  } else {
    w.tab(amount_column()).text(rules).text(" ").text(rules);
  }
}

void LineInterpreter::end_counted_line() {
  frame_.out().end_line();
  frame_.count();
}

// A new page once the count has gone past the page length.
void LineInterpreter::break_past_end() { frame_.need(0); }

int LineInterpreter::amount_column() const { return settings_.pitch12 ? 56 : 48; }

int LineInterpreter::single_column(char amount_code) const {
  const int base = settings_.pitch12 ? 56 : 43;
  if (amount_code == '1') return base + 12;
  if (amount_code == '2') return base + 24;
  return base;
}

}  // namespace qlrpt
