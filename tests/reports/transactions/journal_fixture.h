// A journal request on a client written by the fixture builder: the client
// "C" inside a fresh directory that is the current one while the request
// lives, so that the client identifier, and with it every page header, is
// the same on every machine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "core/library.h"
#include "platform/fake_platform.h"
#include "reports/transactions/journal.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::testing {

inline TransactionSpec tx(std::string jcode, std::string date, std::string ref, std::string expl, std::string account,
                          double amount) {
  return {.jcode = std::move(jcode), .date = std::move(date), .ref = std::move(ref), .expl = std::move(expl),
          .account = std::move(account), .amount = amount};
}

class JournalClient {
 public:
  JournalClient() : saved_cwd_(std::filesystem::current_path()), b(dir_.file(kClient)) {
    std::filesystem::current_path(dir_.path());
    b.profile({.name = "TEST CLIENT", .name2 = "Main Street", .line3 = "Line three", .line4 = "Line four",
               .curdate = "113026", .fyend = 1231});
    platform.printer_choice = "x*LPT1:*drv*N";
    // What a journal request through REPORTPROC leaves in the run state.
    RunState& s = lib.state();
    s.RPTTYPE = "JRNL";
    s.RPTDATE = "113026";
    s.RECFROM = "1";
    s.RECTO = "";
    s.JRNLSORT = "N";
    s.RULE1 = "-";
    s.RULE2 = "=";
  }
  ~JournalClient() { std::filesystem::current_path(saved_cwd_); }
  JournalClient(const JournalClient&) = delete;
  JournalClient& operator=(const JournalClient&) = delete;

  // Writes the client, opens the report file as REPORTPROC does and runs
  // the journal; gives the report's bytes.
  std::string run(std::string mode = "S") {
    b.write();
    return run_again(mode);
  }
  std::string run_again(std::string mode) {
    if (mode != "PX" && mode != "FJP") lib.files().open_output(15, std::string(kClient) + "\\report.txt");
    std::string id = kClient;
    PRNTJRNL(lib, id, mode);
    EXPECT_EQ(id, kClient);
    return file("report.txt");
  }

  // A file of the client in the current directory.
  static std::string file(std::string_view name) { return read_file(std::string(kClient) + "/" + std::string(name)); }
  static void put(std::string_view name, std::string_view bytes) {
    write_file(std::string(kClient) + "/" + std::string(name), bytes);
  }

  static constexpr const char* kClient = "C";

 protected:
  TempDir dir_;
  std::filesystem::path saved_cwd_;

 public:
  FakePlatform platform;
  Library lib{platform};
  ClientBuilder b;
};

}  // namespace qlrpt::testing
