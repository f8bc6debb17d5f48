// Writes the lines of a report file: text, TAB columns, line ends (CR LF),
// printer codes and masked amounts. Every byte goes straight to the file
// table, so a report file that is not open simply loses its lines (error 52
// through Failures).
#pragma once

#include <string>
#include <string_view>

#include "core/file_table.h"
#include "output/amount_mask.h"

namespace qlrpt {

class ReportWriter {
 public:
  ReportWriter(FileTable& files, int file_number) : files_(files), number_(file_number) {}

  ReportWriter& text(std::string_view s);
  // Printer control bytes; they are text to the column count.
  ReportWriter& control(std::string_view bytes) { return text(bytes); }
  // Moves to column c (from 1): pads with blanks to c - 1 bytes; past it,
  // ends the line and starts the next with c - 1 blanks.
  ReportWriter& tab(int c);
  ReportWriter& end_line();
  ReportWriter& amount(const AmountMask& mask, double value) { return text(mask.format(value)); }
  // Writes s at its centring column on a page of width columns.
  ReportWriter& centred(std::string_view s, int width);

  // Bytes written since the line began. Printer codes count: the host's TAB
  // counts every byte, so a code written before a TAB shifts its target.
  std::size_t bytes_on_line() const { return bytes_on_line_; }
  int file_number() const { return number_; }

 private:
  FileTable& files_;
  int number_;
  std::size_t bytes_on_line_ = 0;
};

}  // namespace qlrpt
