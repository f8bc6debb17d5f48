// Writes the lines of a report file: text, TAB columns, line ends (CR LF),
// printer codes and masked amounts. Every byte goes straight to the file
// table, so a report file that is not open simply loses its lines (error 52
// through Failures). A report file that keeps no bytes (an export's, whose
// writes are held back) is not written at all: its figures go only to the
// rows, which take them from the report's values, never from the line.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/file_table.h"
#include "core/host_text.h"
#include "output/amount_mask.h"
#include "output/dates.h"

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
  // n right-aligned in width columns: the bytes of number_right(n, width),
  // laid out on the stack for a record number of every line.
  [[gnu::always_inline]] ReportWriter& right_aligned(long long n, std::size_t width) {
    char buf[20];
    if (n < 0 || width > sizeof buf) return text(number_right(n, width));
    std::memset(buf, ' ', sizeof buf);
    char* p = buf + width;
    for (std::size_t k = 0; k < width; ++k) {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
      if (n == 0) break;
    }
    return text(std::string_view(buf, width));
  }
  // n after blanks to width columns; a number of more digits takes as many.
  [[gnu::always_inline]] ReportWriter& padded(long long n, std::size_t width) {
    char buf[20];
    if (n < 0 || width > sizeof buf) {
      const std::string digits = number_digits(n);
      if (digits.size() < width) text(std::string(width - digits.size(), ' '));
      return text(digits);
    }
    std::memset(buf, ' ', sizeof buf);
    char* const end = buf + sizeof buf;
    char* p = end;
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    p = std::min(p, end - width);
    return text(std::string_view(p, static_cast<std::size_t>(end - p)));
  }
  // date as slashed_date(date) gives it, a six-byte date without a string.
  [[gnu::always_inline]] ReportWriter& slashed(std::string_view date) {
    return date.size() == 6 ? text(slashed_six(date).view()) : text(slashed_date(date));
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
