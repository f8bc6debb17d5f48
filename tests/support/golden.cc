/*
 * Compares a report with its golden file under tests/golden/ and, on a mismatch, builds a failure
 * message from the lines that differ. Both texts are cut into lines that keep their newline and
 * are compared by position; each differing pair is escaped before it is shown. In update mode the
 * file is written and nothing is compared.
 */
#include "tests/support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "cli/escapes.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::testing {

namespace {

std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    // A last line without a newline ends at the last byte, so "a\nb" gives "a\n" and "b"; a
    // newline missing at the end of a report thus shows as a difference.
    if (end == std::string_view::npos) end = s.size() - 1;
    lines.emplace_back(s.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string visible(std::string_view bytes) { return escape_bytes(bytes); }

::testing::AssertionResult matches_golden(std::string_view golden_name, std::string_view actual) {
  const std::string path = std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden/" + std::string(golden_name);
  if (const char* u = std::getenv("LEDGERLY_UPDATE_GOLDEN"); u && std::string_view(u) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_file(path, actual);
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  if (!file_exists(path)) return ::testing::AssertionFailure() << "no golden file " << path;
  const std::string want = read_file(path);
  if (want == actual) return ::testing::AssertionSuccess();
  const auto w = split_lines(want);
  const auto a = split_lines(actual);
  std::ostringstream msg;
  msg << "report differs from " << golden_name << " (" << want.size() << " bytes expected, " << actual.size() << " got)\n";
  int shown = 0;
  // Lines pair up by index, so one inserted line can make those after it differ too; the limit of
  // 12 keeps the message short.
  for (std::size_t i = 0; i < std::max(w.size(), a.size()) && shown < 12; ++i) {
    const std::string wl = i < w.size() ? w[i] : "<none>";
    const std::string al = i < a.size() ? a[i] : "<none>";
    if (wl == al) continue;
    msg << "line " << (i + 1) << "\n  want: " << visible(wl) << "\n  got:  " << visible(al) << "\n";
    ++shown;
  }
  return ::testing::AssertionFailure() << msg.str();
}

}  // namespace qlrpt::testing
