/*
 * Places text by column, working from the count of bytes already on the line.
 */
#include "output/report_writer.h"


#include "core/rounding.h"

namespace qlrpt {

ReportWriter& ReportWriter::tab(int c) {
  const std::size_t target = c > 1 ? static_cast<std::size_t>(c - 1) : 0;
  // With 12 bytes on the line, tab(13) writes nothing, while tab(10) starts a new line with 9
  // blanks.
  if (bytes_on_line_ > target) end_line();
  if (bytes_on_line_ < target) {
    files_.fill(number_, target - bytes_on_line_, ' ');
    bytes_on_line_ = target;
  }
  return *this;
}

ReportWriter& ReportWriter::centred(std::string_view s, int width) {
  tab(centre_column(width, s.size()));
  return text(s);
}

}  // namespace qlrpt
