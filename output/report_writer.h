// Writes the lines of a report file: text, TAB columns, line ends (CR LF),
// printer codes and masked amounts. Every byte goes straight to the file
// table, so a report file that is not open simply loses its lines (error 52
// through Failures). A report file that keeps no bytes (an export's, whose
// writes are held back) is not written at all: its figures go only to the
// rows, which take them from the report's values, never from the line.
#pragma once

#include <string>
#include <string_view>

#include "core/file_table.h"
#include "output/amount_mask.h"

namespace qlrpt {

class ReportWriter {
 public:
  ReportWriter(FileTable& files, int file_number) : files_(files), number_(file_number) {}

  // Always inline, with tab, end_line and amount: a report writes a few
  // pieces for every field, and the file table's write is itself inline for
  // the common case; a call for each would cost more than the copy.
  [[gnu::always_inline]] ReportWriter& text(std::string_view s) {
    if (nowhere()) return *this;
    files_.write(number_, s);
    bytes_on_line_ += s.size();
    return *this;
  }
  // Printer control bytes; they are text to the column count.
  ReportWriter& control(std::string_view bytes) { return text(bytes); }
  // Moves to column c (from 1): pads with blanks to c - 1 bytes; past it,
  // ends the line and starts the next with c - 1 blanks.
  [[gnu::always_inline]] ReportWriter& tab(int c) {
    if (nowhere()) return *this;
    const std::size_t target = c > 1 ? static_cast<std::size_t>(c - 1) : 0;
    if (bytes_on_line_ > target) end_line();
    if (bytes_on_line_ < target) {
      files_.fill(number_, target - bytes_on_line_, ' ');
      bytes_on_line_ = target;
    }
    return *this;
  }
  [[gnu::always_inline]] ReportWriter& end_line() {
    if (nowhere()) return *this;
    files_.write(number_, "\r\n");
    bytes_on_line_ = 0;
    return *this;
  }
  // The amount's text goes from a buffer on the stack straight to the file.
  [[gnu::always_inline]] ReportWriter& amount(const AmountMask& mask, double value) {
    if (nowhere()) return *this;
    AmountMask::Text t;
    return text(mask.format_into(t, value));
  }
  // Writes s at its centring column on a page of width columns.
  ReportWriter& centred(std::string_view s, int width);

  // Bytes written since the line began. Printer codes count: the host's TAB
  // counts every byte, so a code written before a TAB shifts its target.
  // Not counted while the file keeps no bytes.
  std::size_t bytes_on_line() const { return bytes_on_line_; }
  int file_number() const { return number_; }

 private:
  [[gnu::always_inline]] bool nowhere() const { return files_.writes_nowhere(number_); }

  FileTable& files_;
  int number_;
  std::size_t bytes_on_line_ = 0;
};

}  // namespace qlrpt
