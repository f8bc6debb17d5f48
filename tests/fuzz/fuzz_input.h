// One fuzz input: a client directory and one entry call. The bytes decode,
// in any order and any number, to chunks:
//
//   TAG  THEN                                          MEANING
//   'F'  name length (1), name, size (2, LE), bytes    a file of the client
//   'S'  field (1), length (1), text                   a run state field, by
//                                                      its place in the table
//   'M'  length (1), text                              the output mode (the
//                                                      report date of QLTAX1,
//                                                      the account of QLDET)
//   'T'  length (1), text                              REPORTPROC's report type
//   'O'  value (2, LE)                                 the ledger option
//   'E'  entry (1)                                     an entry to call, for
//                                                      the targets that call
//                                                      several
//   'P'  length (1), text                              the printer choice
//                                                      (LEDGERLY_PRINTER)
//   'R'  length (1), text                              the printer map
//                                                      (LEDGERLY_PRINTERS)
//
// A chunk cut off by the end of the input is taken as far as it goes; other
// tags are skipped. File names holding "/" or NUL, or "." and "..", are
// renamed, so that every file stays inside the client directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlrpt {
class RunContext;
}

namespace qlrpt::fuzz {

struct EntryCall {
  std::vector<std::pair<std::string, std::string>> files;    // name, bytes
  std::vector<std::pair<std::size_t, std::string>> fields;  // run state field index, text
  std::string mode = "S";
  std::string report_type = "TB";
  int16_t option = 0;
  std::vector<uint8_t> entries;
  std::optional<std::string> printer;
  std::string printer_map;
};

EntryCall decode(const uint8_t* data, std::size_t size);
std::string encode(const EntryCall& call);

// A directory of this process's own for the client, emptied and filled with
// call's files, and a library instance whose run state holds call's fields.
//
// The client directory sits in a scratch directory beside an empty TMPDIR:
// check() fails the input, by aborting, when a run wrote anything beside
// the client directory or into the current directory, or left a descriptor
// open that was not open before the first input. (scripts/fuzz starts each
// target in an empty directory of its own.)
class ClientRun {
 public:
  ClientRun();
  ~ClientRun();
  // Writes the files; returns the client identifier.
  const std::string& prepare(const EntryCall& call);
  void set_fields(RunContext& ctx, const EntryCall& call) const;
  // After the run: what it left outside the client directory.
  void check() const;
  const std::string& scratch() const { return scratch_; }

 private:
  std::string scratch_;
  std::string dir_;
  std::vector<std::string> in_cwd_at_start_;
  std::vector<std::string> open_at_start_;
};

}  // namespace qlrpt::fuzz
