#include "data/statement_config.h"

#include <filesystem>
#include <system_error>

#include "core/host_text.h"

namespace qlrpt {

std::string home_file_path(std::string_view home, std::string_view name) {
  if (home.empty()) return std::string(name);
  std::string p(home);
  p += '/';
  p += name;
  return p;
}

namespace {

// Configuration line k (1 to 7): record k + 1, as far as the file holds it;
// empty when there is no file.
std::string config_line(FileTable& files, int number, int k, bool missing) {
  if (missing) return {};
  const long long start = static_cast<long long>(k) * static_cast<long long>(kStatementConfigRecordLength);
  const long long held = files.length(number) - start;
  if (held <= 0) return {};
  const StatementConfigRecord r(files.record(number, k + 1));
  return rtrim(mid(r.LINE(), 0, static_cast<std::size_t>(held)));
}

}  // namespace

StatementConfig load_statement_config(FileTable& files, int number, std::string_view path,
                                      std::string_view client_title) {
  StatementConfig c;
  std::error_code ec;
  c.missing = !std::filesystem::exists(files.resolve(path), ec) && !ec;
  if (!c.missing) files.open_records(number, path, kStatementConfigRecordLength);
  const StatementConfigRecord r1 = c.missing ? StatementConfigRecord() : StatementConfigRecord(files.record(number, 1));
  const double pitch = text_value(r1.PITCH());
  if (pitch != 0) c.scale = pitch / 10;
  c.pitch12 = pitch == 12;
  c.CURRSYM = r1.CURRSYM();

  if (!trim(client_title).empty()) {
    c.STMTTITLE = std::string(client_title);
  } else {
    c.STMTTITLE = config_line(files, number, 4, c.missing);
  }
  c.FOOT1 = config_line(files, number, 5, c.missing) + " " + config_line(files, number, 6, c.missing);
  c.FOOT2 = " " + config_line(files, number, 7, c.missing);
  if (!c.missing) files.close(number);
  wrap_footers(c.FOOT1, c.FOOT2);
  return c;
}

void wrap_footers(std::string& foot1, std::string& foot2) {
  if (foot1.size() <= kFooterWidth) return;
  std::size_t keep = kFooterWidth + 1;
  // A word that ends at position 55 stays whole on the first line; the
  // blank after it goes too, so the first line is one character longer.
  if (foot1[kFooterWidth] != ' ') {
    // The blank that joins lines 5 and 6 stands within the first 36
    // characters, so a break point always exists.
    const std::size_t blank = foot1.rfind(' ', kFooterWidth - 1);
    keep = blank == std::string::npos ? kFooterWidth : blank + 1;
  }
  foot2 = trim(foot1.substr(keep) + foot2);
  foot1.resize(keep);
}

}  // namespace qlrpt
