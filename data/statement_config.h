// The statement configuration "QLCONFIG.F" + set number: 35-byte records in
// the statement run's home directory (the process's current directory, or
// LEDGERLY_HOME), not in the client's. Record 1 holds the print pitch and
// the currency symbol; records 2 to 8 one text line each.
//
// Record 1, 35 bytes:
//   OFFSET  SIZE  FIELD    MEANING
//        0     4  -        not read
//        4     2  PITCH    print pitch, decimal digits; width scale = pitch / 10
//        6    15  -        not read
//       21     1  CURRSYM  currency symbol character
//       22    13  -        not read
//
// Records 2 to 8: configuration lines 1 to 7, 35 characters, right-trimmed
// when read. Line 4 is the statement title (unless the client has its own),
// lines 5 and 6 joined by a blank the first footer line, line 7 the second.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/file_table.h"
#include "data/fixed_record.h"

namespace qlrpt {

inline constexpr std::size_t kStatementConfigRecordLength = 35;
inline constexpr int kStatementConfigLines = 7;  // records 2 to 8
// The first footer line holds at most this many characters, and the blank
// after them when its last word ends there; the rest wraps.
inline constexpr std::size_t kFooterWidth = 55;

// "QLCONFIG.F" + set and "DEFAULT.I" + set, the set number in decimal.
inline std::string statement_config_file_name(int set) { return "QLCONFIG.F" + std::to_string(set); }
inline std::string last_client_file_name(int set) { return "DEFAULT.I" + std::to_string(set); }

// A file of the statement run's home: the bare name (the process's current
// directory) when home is empty, else home + "/" + name.
std::string home_file_path(std::string_view home, std::string_view name);

class StatementConfigRecord : public FixedRecord<kStatementConfigRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string PITCH() const { return text(4, 2); }
  std::string CURRSYM() const { return text(21, 1); }
  // Records 2 to 8 as text lines.
  std::string LINE() const { return text(0, kStatementConfigRecordLength); }

  void set_PITCH(std::string_view t) { set_text(4, 2, t); }
  void set_CURRSYM(std::string_view t) { set_text(21, 1, t); }
  void set_LINE(std::string_view t) { set_text(0, kStatementConfigRecordLength, t); }
};

struct StatementConfig {
  double scale = 1;      // page width scale: 80 columns times scale
  bool pitch12 = false;  // PITCH "12": the wide column positions too
  std::string CURRSYM;   // one character; NUL when the file has no record 1
  std::string STMTTITLE;
  std::string FOOT1;
  std::string FOOT2;
  bool missing = false;  // no file at the path: read as an empty one
};

// Reads the configuration at path as file_number and closes it; a missing
// file is not opened (nor created) and reads as an empty one. A client title
// that is not blank is the statement title. Lines past the end of the file
// are empty, so an empty file gives the footers " " and " ".
StatementConfig load_statement_config(FileTable& files, int file_number, std::string_view path,
                                      std::string_view client_title);

// A FOOT1 longer than 55 characters breaks after the last blank among its
// first 55; what follows goes in front of FOOT2, which then loses its
// leading and trailing blanks.
void wrap_footers(std::string& foot1, std::string& foot2);

}  // namespace qlrpt
