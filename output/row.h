// A report's figures as data: one typed row per printed line that carries
// figures, built by the report from the values it prints, and handed to the
// frame's row sink. Writers below the reports (output/export_writers.h)
// turn rows into files; no report knows a format.
//
//   frame.row(frame.new_row("account").account("account", number).text("description", desc).amount("debit", cents));
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/report_type.h"
#include "output/amount_mask.h"

namespace qlrpt {

// One cell: its column, its type and its value. Text and account cells keep
// the page's CP437 bytes (the writers decode them); a date is ISO 8601. The
// bytes lie in the row (Row::text), so that a row costs two allocations.
struct Cell {
  std::string_view column;
  ColumnType type;
  int64_t number = 0;  // amount and percentage in hundredths, count
  uint32_t offset = 0;  // of the text, account number or date in the row
  uint32_t length = 0;
};

class Row {
 public:
  // kind names the line, from the report's own small set ("account",
  // "total", ...); it is a literal, so the view stays valid. A row that is
  // not kept (ReportFrame::new_row in a run without a sink) takes no cells
  // and costs a printed run nothing.
  explicit Row(std::string_view kind, bool kept = true) : kind_(kind), kept_(kept) {
    if (kept_) cells_.reserve(8);
  }
  // A kept row in the room of one handed over before (its cells and bytes
  // emptied, their allocations kept): a run that exports rows one by one
  // then allocates for none but the first.
  Row(std::string_view kind, Row&& room) : kind_(kind), kept_(true), cells_(std::move(room.cells_)), bytes_(std::move(room.bytes_)) {
    cells_.clear();
    bytes_.clear();
    if (cells_.capacity() < 8) cells_.reserve(8);
  }

  // Each setter works on a named row and on a temporary, so a row can be
  // built in the call that hands it over.
  Row& text(std::string_view column, std::string_view cp437) & { return put(column, ColumnType::kText, 0, cp437); }
  Row& account(std::string_view column, std::string_view number) & { return put(column, ColumnType::kAccount, 0, number); }
  // date: MMDDYY or MM/DD/YY as the page shows it; a date that names no day
  // stays empty.
  Row& date(std::string_view column, std::string_view mmddyy) & { return kept_ ? keep_date(column, mmddyy) : *this; }
  Row& amount(std::string_view column, int64_t cents) & { return put(column, ColumnType::kAmount, cents, {}); }
  Row& percent(std::string_view column, int64_t hundredths) & { return put(column, ColumnType::kPercent, hundredths, {}); }
  Row& count(std::string_view column, int64_t n) & { return put(column, ColumnType::kCount, n, {}); }
  // The figure mask prints for value (AmountMask::hundredths), worked out
  // only for a row that is kept: a printed run then pays nothing for it.
  Row& amount(std::string_view column, const AmountMask& mask, double value) & {
    return kept_ ? amount(column, mask.hundredths(value)) : *this;
  }
  Row& percent(std::string_view column, const AmountMask& mask, double value) & {
    return kept_ ? percent(column, mask.hundredths(value)) : *this;
  }

  Row&& text(std::string_view column, std::string_view cp437) && { return std::move(text(column, cp437)); }
  Row&& account(std::string_view column, std::string_view number) && { return std::move(account(column, number)); }
  Row&& date(std::string_view column, std::string_view mmddyy) && { return std::move(date(column, mmddyy)); }
  Row&& amount(std::string_view column, int64_t cents) && { return std::move(amount(column, cents)); }
  Row&& percent(std::string_view column, int64_t hundredths) && { return std::move(percent(column, hundredths)); }
  Row&& count(std::string_view column, int64_t n) && { return std::move(count(column, n)); }
  Row&& amount(std::string_view column, const AmountMask& mask, double value) && {
    return std::move(amount(column, mask, value));
  }

  std::string_view kind() const { return kind_; }
  const std::vector<Cell>& cells() const { return cells_; }
  std::string_view text(const Cell& c) const { return std::string_view(bytes_).substr(c.offset, c.length); }
  // The cell of column; nullptr where the page leaves it blank.
  const Cell* find(std::string_view column) const;

 private:
  // A row not kept is told at once, inline, every field of a printed line
  // asking; a kept one takes its cell out of line.
  [[gnu::always_inline]] Row& put(std::string_view column, ColumnType type, int64_t number, std::string_view text) {
    if (kept_) keep(column, type, number, text);
    return *this;
  }
  void keep(std::string_view column, ColumnType type, int64_t number, std::string_view text);
  Row& keep_date(std::string_view column, std::string_view mmddyy);

  std::string_view kind_;
  bool kept_;
  std::vector<Cell> cells_;
  std::string bytes_;
};

// A row's cells by the columns of its report, for a writer that asks for
// every column of every row: each cell is placed once, its column found by
// where its name's bytes lie (the reports name columns by literals), so
// that no column is looked for by name among the cells. The same cells as
// Row::find gives, column by column.
class CellsByColumn {
 public:
  void set_columns(std::span<const Column> columns);
  // Entry k is the row's first cell of column k, or null; valid until the
  // next call.
  std::span<const Cell* const> place(const Row& row);
  // The index of the first column of this name, or kNone.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t index_of(std::string_view column) {
    // The rows of a kind name their cells in the same order each time: the
    // name met after the last one found is tried first (see find_index).
    if (next_ < seen_.size()) {
      const Seen& s = seen_[next_];
      if (matches(s, column)) {
        ++next_;
        return s.index;
      }
    }
    return find_index(column);
  }

 private:

  std::span<const Column> columns_;
  bool distinct_ = true;  // else every column is found by name
  std::vector<const Cell*> cells_;
  // Column names met so far, by where their bytes lie, and their columns.
  struct Seen {
    const char* data;
    std::size_t size;
    std::size_t index;
    bool own;  // the bytes of the column's own name
  };
  // Whether s is that name: its bytes where they lie, compared once (bytes
  // freed and reused for another name are not taken for it) unless they are
  // the column table's own.
  bool matches(const Seen& s, std::string_view column) const {
    return s.data == column.data() && s.size == column.size() && (s.own || columns_[s.index].name == column);
  }
  std::size_t find_index(std::string_view column);
  std::vector<Seen> seen_;
  std::size_t next_ = 0;  // the entry of seen_ after the last one found
};

// Where a run's rows go. The export collects them; a run without a sink
// builds none it keeps.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void row(Row&& row) = 0;
};

// Keeps every row, in order, for a writer that needs them all at once.
class RowCollector : public RowSink {
 public:
  explicit RowCollector(std::vector<Row>& rows) : rows_(rows) {}
  void row(Row&& r) override { rows_.push_back(std::move(r)); }

 private:
  std::vector<Row>& rows_;
};

// Passes rows on and holds each cell to the report's columns: the first
// cell whose column the report does not have, or whose type is not its
// column's, is kept as the problem (a cell no writer would have found, lost
// without a word otherwise). Every export runs through one.
class ColumnCheck : public RowSink {
 public:
  ColumnCheck(RowSink& next, std::span<const Column> columns) : next_(next), columns_(columns) {
    by_column_.set_columns(columns);
  }
  void row(Row&& r) override;
  // "a row of kind \"line\" has a cell \"sales\", which is no column of the
  // report"; empty while every cell had its column.
  const std::string& problem() const { return problem_; }

 private:
  RowSink& next_;
  std::span<const Column> columns_;
  CellsByColumn by_column_;  // each cell's column, by where its name lies
  std::string problem_;
};

// CP437 bytes as UTF-8, blanks at the end dropped; the page's box-drawing
// characters and accented letters keep their look.
std::string cp437_to_utf8(std::string_view bytes);
void append_cp437_as_utf8(std::string& out, std::string_view bytes);

// "YYYY-MM-DD" from MMDDYY, MM/DD/YY or MM-DD-YYYY, with the host's century
// rule for two-digit years; empty when the text is no date.
std::string iso_date(std::string_view date);

// "-1234.56" from hundredths.
std::string decimal_text(int64_t hundredths);
void append_decimal(std::string& out, int64_t hundredths);

}  // namespace qlrpt
