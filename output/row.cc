/*
 * Stores a printed line's values as typed cells, matches those cells to a report's columns, and
 * turns page bytes, dates and hundredths into export text. A row's texts share one byte string,
 * and its cells point into it by offset. CellsByColumn remembers where column names lie in memory,
 * so that set_columns() has to come before any lookup and starts that memory afresh. ColumnCheck
 * uses the same lookup to test cells on their way to the next sink.
 */
#include "output/row.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "output/dates.h"
#include "print/cp437.h"

namespace qlrpt {

namespace {

// The cast is needed because a CP437 byte above 0x7F can be negative as a char, which std::isdigit
// does not accept.
bool digits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

}  // namespace

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  append_cp437_as_utf8(out, bytes);
  return out;
}

// Appends after what out already holds. Blanks and NULs are trimmed at the end only; a NUL inside
// the text becomes a blank.
void append_cp437_as_utf8(std::string& out, std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.remove_suffix(1);
  // Printable ASCII is itself in UTF-8: each stretch of it goes in whole.
  const auto plain = [](char ch) { return ch >= 0x20 && ch < 0x7F; };
  while (!bytes.empty()) {
    const std::size_t run = static_cast<std::size_t>(std::find_if_not(bytes.begin(), bytes.end(), plain) - bytes.begin());
    out.append(bytes.substr(0, run));
    // The text ended in plain characters, so there is no byte at run to convert.
    if (run == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[run]);
    // Control bytes in a description are no text: a blank keeps the width.
    if (b < 0x20 || b == 0x7F)
      out += ' ';
    else
      out += print::cp437_utf8(b);
    bytes.remove_prefix(run + 1);
  }
}

namespace {

int two_digits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

// iso_date's bytes in out (at most ten); 0 when the text is no date. Built
// in place: an export dates nearly every row.
std::size_t iso_date_into(char (&out)[10], std::string_view d) {
  std::string_view mm, dd, year;
  if (d.size() == 6 && digits(d)) {
    mm = d.substr(0, 2), dd = d.substr(2, 2), year = d.substr(4, 2);
  } else if ((d.size() == 8 || d.size() == 10) && (d[2] == '/' || d[2] == '-') && d[5] == d[2]) {
    mm = d.substr(0, 2), dd = d.substr(3, 2), year = d.substr(6);
  } else {
    return 0;
  }
  // Both separators matched by now, so "11/05-26" never gets here; letters between them are caught
  // now, before two_digits() does arithmetic on them.
  if (!digits(mm) || !digits(dd) || !digits(year)) return 0;
  const int m = two_digits(mm), day = two_digits(dd);
  if (m < 1 || m > 12 || day < 1 || day > 31) return 0;
  char* p = out;
  // Only a two-digit year gets a century in front; either form then fills the ten bytes of out
  // exactly.
  if (year.size() == 2) p = std::copy_n(century(two_digits(year)).data(), 2, p);
  p = std::copy(year.begin(), year.end(), p);
  *p++ = '-';
  p = std::copy(mm.begin(), mm.end(), p);
  *p++ = '-';
  p = std::copy(dd.begin(), dd.end(), p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::string iso_date(std::string_view d) {
  char out[10];
  return std::string(out, iso_date_into(out, d));
}

std::string decimal_text(int64_t hundredths) {
  std::string out;
  append_decimal(out, hundredths);
  return out;
}

void append_decimal(std::string& out, int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negated as unsigned, since the lowest int64_t has no positive counterpart. The sign is written
  // apart from the digits: -5 has 0 whole units and still comes out as "-0.05".
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  // Laid out whole, then added in one piece.
  char buf[32];
  char* p = buf;
  if (negative) *p++ = '-';
  // The last three bytes are held back for the point and two decimals.
  p = std::to_chars(p, buf + sizeof buf - 3, magnitude / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + magnitude % 100 / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  out.append(buf, static_cast<std::size_t>(p - buf));
}

void Row::keep(std::string_view column, ColumnType type, int64_t number, std::string_view text) {
  // The offset is the size before the append. It stays right when bytes_ grows and moves, where a
  // view would dangle.
  cells_.push_back(Cell{column, type, number, static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(text.size())});
  bytes_.append(text);
}

Row& Row::keep_date(std::string_view column, std::string_view mmddyy) {
  char iso[10];
  const std::size_t n = iso_date_into(iso, mmddyy);
  // No cell is added, so find() reports the column as blank.
  if (n == 0) return *this;
  return put(column, ColumnType::kDate, 0, std::string_view(iso, n));
}

const Cell* Row::find(std::string_view column) const {
  for (const Cell& c : cells_)
    if (c.column == column) return &c;
  return nullptr;
}

void CellsByColumn::set_columns(std::span<const Column> columns) {
  columns_ = columns;
  seen_.clear();
  next_ = 0;
  // Two columns of one name make place() fall back on Row::find, as index_of() only ever gives the
  // first of them.
  distinct_ = true;
  for (std::size_t a = 0; a < columns.size(); ++a)
    for (std::size_t b = 0; b < a; ++b)
      if (columns[a].name == columns[b].name) distinct_ = false;
}

std::size_t CellsByColumn::find_index(std::string_view column) {
  // A name met before is found by where its bytes lie (matches).
  for (std::size_t k = 0; k < seen_.size(); ++k)
    if (matches(seen_[k], column)) {
      // With "account" and "debit" met in the first row, next_ is 2. The second row's "account" is
      // found here at entry 0 and sets next_ to 1, so "debit" then matches in index_of() at once.
      next_ = k + 1;
      return seen_[k].index;
    }
  for (std::size_t k = 0; k < columns_.size(); ++k)
    if (columns_[k].name == column) {
      // The same name at another address gets an entry of its own.
      seen_.push_back({column.data(), column.size(), k, columns_[k].name.data() == column.data()});
      next_ = seen_.size();
      return k;
    }
  return kNone;  // not kept: the report has no such column, which is rare
}

std::span<const Cell* const> CellsByColumn::place(const Row& row) {
  cells_.assign(columns_.size(), nullptr);
  if (!distinct_) {
    for (std::size_t k = 0; k < columns_.size(); ++k) cells_[k] = row.find(columns_[k].name);
    return cells_;
  }
  for (const Cell& c : row.cells()) {
    const std::size_t k = index_of(c.column);
    // The first cell of a column wins, as in Row::find.
    if (k != kNone && !cells_[k]) cells_[k] = &c;
  }
  return cells_;
}

void ColumnCheck::row(Row&& r) {
  // Only the first problem is kept; once there is one, later rows are no longer checked.
  if (problem_.empty()) {
    for (const Cell& c : r.cells()) {
      const std::size_t k = by_column_.index_of(c.column);
      const Column* column = k == CellsByColumn::kNone ? nullptr : &columns_[k];
      if (column && column->type == c.type) continue;
      problem_ = "a row of kind \"" + std::string(r.kind()) + "\" has a cell \"" + std::string(c.column) + "\"";
      if (!column)
        problem_ += ", which is no column of the report";
      else
        problem_ += " of type " + std::string(column_type_name(c.type)) + " in a column of type " +
                    std::string(column_type_name(column->type));
      break;
    }
  }
  // The row goes on even with a problem, so the caller has to ask problem(). The move comes last
  // because the check reads the cells.
  next_.row(std::move(r));
}

}  // namespace qlrpt
