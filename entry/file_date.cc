/*
 * Resolves a file name, which may hold wildcards in its last component, to one existing file and
 * formats its modification time as a date. FILEDATETIME tries a plain name as spelled first; a
 * wildcard name, or a plain one that stat cannot find, goes through a directory scan using
 * wildcard_match. No state outlives a call.
 */
#include "entry/file_date.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>

#include "core/file_table.h"

namespace qlrpt {

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point per "*": linear in practice and
  // never recursive, whatever the pattern.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; each later mismatch lets it take one more character.
      // With "*b" against "abb", the b at index 1 leaves a character over, so matching resumes at
      // index 2 and succeeds.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::string> FILEDATETIME(std::string_view file_name, std::string_view start) {
  // The host's name buffer holds 254 characters.
  std::string name(file_name.substr(0, 254));
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  // The 254-character cut comes before this, so the length of start does not count towards it.
  if (!start.empty() && !name.empty() && name.front() != '/' && name.front() != '\\') name = std::string(start) + "/" + name;
  const auto [dir, prefix, pattern] = split_host_path(name);
  if (pattern.empty()) return std::nullopt;

  std::string found;
  struct stat st{};
  // A plain name that fails here still gets the scan, so "ledger.dat" can find "LEDGER.DAT".
  if (pattern.find_first_of("*?") == std::string::npos && ::stat((prefix + pattern).c_str(), &st) == 0) {
    found = prefix + pattern;
  } else if (DIR* d = ::opendir(dir.c_str())) {
    std::string best;
    while (dirent* e = ::readdir(d)) {
      const std::string_view entry = e->d_name;
      if (entry == "." || entry == "..") continue;
      if (wildcard_match(pattern, entry) && (best.empty() || entry < best)) best = entry;
    }
    ::closedir(d);
    if (!best.empty()) found = prefix + best;
  }
  if (found.empty() || ::stat(found.c_str(), &st) != 0) return std::nullopt;

  std::tm local{};
  const std::time_t when = st.st_mtime;
  ::localtime_r(&when, &local);
  char buf[255];
  std::size_t len = 0;
  // Takes the date format from the user's environment without changing the process-wide locale.
  if (locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
    len = ::strftime_l(buf, sizeof buf, "%x", &local, loc);
    ::freelocale(loc);
  } else {
    len = std::strftime(buf, sizeof buf, "%x", &local);
  }
  return std::string(buf, len);
}

}  // namespace qlrpt
