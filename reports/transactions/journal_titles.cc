/*
 * Builds a fixed table of journal codes and descriptions and answers title lookups from it. The
 * loader passes the records it read to the table builder, which fills entries from the front or,
 * given none, sets the flag that turns every lookup into the fallback text. Lookups change
 * nothing, so one table serves a whole listing.
 */
#include "reports/transactions/journal_titles.h"

#include <algorithm>
#include <vector>

#include "core/host_text.h"
#include "core/run_context.h"

namespace qlrpt {

namespace {

constexpr std::string_view kFallbackCode = "JOURNAL ";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// s without its trailing blanks, in place: every entry of a listing asks
// for its journal's title.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

JournalTitles JournalTitles::from_records(std::span<const JournalDescriptionRecord> records) {
  JournalTitles t;
  if (records.empty()) {
    t.entries_[0].code = std::string(kFallbackCode);
    t.no_descriptions_ = true;
    return t;
  }
  const std::size_t n = std::min(records.size(), kEntries);
  for (std::size_t i = 0; i < n; ++i) {
    // A code padded with NULs matches the same code padded with blanks.
    std::string code = rtrim(records[i].JDCODE());
    std::replace(code.begin(), code.end(), '\0', ' ');
    // The NULs became blanks after the trim, so a stored code can still end in blanks; title trims
    // it again.
    t.entries_[i] = Entry{std::move(code), records[i].JDDESC()};
  }
  return t;
}

JournalTitles JournalTitles::load(RunContext& ctx, std::string_view client_id, int file_number) {
  FileTable& files = ctx.files();
  files.open_records(file_number, client_path(client_id, kJournalDescriptionsFileName),
                     kJournalDescriptionRecordLength);
  const long long count = std::min<long long>(files.record_count(file_number), kEntries);
  std::vector<JournalDescriptionRecord> records;
  for (long long i = 1; i <= count; ++i) records.emplace_back(files.record(file_number, i));
  files.close(file_number);
  return from_records(records);
}

std::optional<JournalTitle> JournalTitles::title(std::string_view jcode, std::string_view sort) const {
  const std::string_view journal = trimmed(jcode);
  if (no_descriptions_) return JournalTitle{std::string(kFallbackCode) + std::string(journal), false};
  if (sort == "E" || sort == "R") return std::nullopt;

  // Full matches are tried over the whole table first, so an entry CD1 wins for journal CD1 even
  // when CD stands earlier. Unfilled entries have empty codes, which a blank journal would
  // otherwise match.
  for (const Entry& e : entries_) {
    const std::string_view code = trimmed(e.code);
    if (!code.empty() && code == journal) return JournalTitle{rtrim(e.description), true};
  }
  // A short code also names its numbered journals: CD for CD1 to CD9.
  for (const Entry& e : entries_) {
    const std::string_view code = trimmed(e.code);
    const std::size_t len = code.size();
    if (code.empty() || len > 3 || jcode.size() <= len) continue;
    // For journal CD3 and code CD, len is 2 and jcode[2] is a digit, so CD's description is used;
    // CDX fails. The size test above keeps jcode[len] in range.
    if (jcode.substr(0, len) == code && is_digit(jcode[len])) return JournalTitle{rtrim(e.description), true};
  }
  return std::nullopt;
}

}  // namespace qlrpt
