/*
 * Cuts finished reports into lines and columns and builds expected lines to compare them with.
 * Columns count from 1, and one byte counts as one column.
 */
#include "tests/support/report_lines.h"

#include "core/host_text.h"

namespace qlrpt::testing {

std::vector<std::string> lines_of(std::string_view report) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < report.size();) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string_view::npos) end = report.size();
    lines.emplace_back(report.substr(start, end - start));
    // Past a last line without CR LF this lands beyond the size, which ends the loop.
    start = end + 2;
  }
  return lines;
}

std::string with_fixed_client_id(std::string report, std::string_view client) {
  const std::string from = "ID: " + std::string(client);
  // With a 25-character client the 16-character identifier gets 9 blanks.
  const std::string to = "ID: " + fixed("C:\\LEDGERLY\\DEMO", client.size());
  for (std::size_t pos = 0; (pos = report.find(from, pos)) != std::string::npos; pos += to.size())
    report.replace(pos, from.size(), to);
  return report;
}

std::string right(std::string_view s, std::size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + std::string(s);
}

std::string text_at(std::string_view line, int column, std::size_t width) {
  return std::string(mid(line, column > 1 ? static_cast<std::size_t>(column - 1) : 0, width));
}

std::string at_columns(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    // resize also cuts: a text that runs past the next column loses its tail, so "abcdef" at 1 and
    // "X" at 4 give "abcX".
    line.resize(column > 1 ? static_cast<std::size_t>(column - 1) : 0, ' ');
    line += text;
  }
  return line;
}

}  // namespace qlrpt::testing
