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
//
// A chunk cut off by the end of the input is taken as far as it goes; other
// tags are skipped. File names holding "/" or NUL, or "." and "..", are
// renamed, so that every file stays inside the client directory.
#pragma once

#include <cstddef>
#include <cstdint>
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
};

EntryCall decode(const uint8_t* data, std::size_t size);
std::string encode(const EntryCall& call);

// A directory of this process's own for the client, emptied and filled with
// call's files, and a library instance whose run state holds call's fields.
class ClientRun {
 public:
  ClientRun();
  ~ClientRun();
  // Writes the files; returns the client identifier.
  const std::string& prepare(const EntryCall& call);
  void set_fields(RunContext& ctx, const EntryCall& call) const;

 private:
  std::string dir_;
};

}  // namespace qlrpt::fuzz
