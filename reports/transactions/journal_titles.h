// The journal titles of one journal listing: the sixteen-entry table loaded
// from the journal descriptions file "\QLJDESC" and the rule that picks the
// underlined title line printed where a new journal begins.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/journal_descriptions.h"

namespace qlrpt {

class RunContext;

struct JournalTitle {
  std::string text;
  bool counted = true;  // a title from the table takes a line of the page; the fallback does not
};

class JournalTitles {
 public:
  static constexpr std::size_t kEntries = 16;

  // Reads "\QLJDESC" of the client as file_number and closes it. Records
  // after the sixteenth can never be matched and are not read; a missing or
  // empty file gives the "JOURNAL " fallback.
  static JournalTitles load(RunContext& ctx, std::string_view client_id, int file_number);

  // The table as loading leaves it from these records, in file order; no
  // records means the fallback.
  static JournalTitles from_records(std::span<const JournalDescriptionRecord> records);

  // The title for journal code jcode (as stored) under the listing's sort
  // code, or none. Codes in the table name their journal and, when they are
  // at most three characters long, that journal followed by one digit: CD
  // also names CD1 to CD9. The sort codes "E" and "R" (exactly these) look
  // nothing up; only the fallback still titles them.
  std::optional<JournalTitle> title(std::string_view jcode, std::string_view sort) const;

 private:
  struct Entry {
    std::string code;         // trailing blanks removed, then NULs made blanks
    std::string description;  // 20 characters as stored
  };
  std::array<Entry, kEntries> entries_{};
  bool no_descriptions_ = false;
};

}  // namespace qlrpt
