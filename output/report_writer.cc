#include "output/report_writer.h"

#include <algorithm>

#include "core/rounding.h"

namespace qlrpt {

ReportWriter& ReportWriter::tab(int c) {
  const std::size_t target = c > 1 ? static_cast<std::size_t>(c - 1) : 0;
  if (bytes_on_line_ > target) end_line();
  static constexpr std::string_view kBlanks =
      "                                                                                "
      "                                                                                ";
  while (bytes_on_line_ < target) text(kBlanks.substr(0, std::min(kBlanks.size(), target - bytes_on_line_)));
  return *this;
}

ReportWriter& ReportWriter::centred(std::string_view s, int width) {
  tab(centre_column(width, s.size()));
  return text(s);
}

}  // namespace qlrpt
