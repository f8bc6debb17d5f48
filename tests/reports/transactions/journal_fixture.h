// A journal request on a client written by the fixture builder: the client
// "C" inside a fresh directory that the library's file table starts from,
// so that the client identifier, and with it every page header, is the same
// on every machine.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "reports/transactions/journal.h"
#include "tests/support/library_fixture.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::testing {

inline TransactionSpec tx(std::string jcode, std::string date, std::string ref, std::string expl, std::string account,
                          double amount) {
  return {.jcode = std::move(jcode), .date = std::move(date), .ref = std::move(ref), .expl = std::move(expl),
          .account = std::move(account), .amount = amount};
}

class JournalClient {
 public:
  JournalClient() : b(dir_.file(kClient)) {
    use_directory(dir_.path());
    b.profile({.name = "TEST CLIENT", .name2 = "Main Street", .line3 = "Line three", .line4 = "Line four",
               .curdate = "113026", .fyend = 1231});
    platform.printer_choice = "x*LPT1:*drv*N";
    // What a journal request through REPORTPROC leaves in the run state.
    RunState& s = ctx.state();
    s.RPTTYPE = "JRNL";
    s.RPTDATE = "113026";
    s.RECFROM = "1";
    s.RECTO = "";
    s.JRNLSORT = "N";
    s.RULE1 = "-";
    s.RULE2 = "=";
  }
  JournalClient(const JournalClient&) = delete;
  JournalClient& operator=(const JournalClient&) = delete;

  // Writes the client, opens the report file as REPORTPROC does and runs
  // the journal; gives the report's bytes.
  std::string run(std::string mode = "S") {
    b.write();
    return run_again(mode);
  }
  std::string run_again(std::string mode) {
    prepare_as_reportproc(ctx, kClient, "JRNL", mode);
    std::string id = kClient;
    PRNTJRNL(ctx, id, mode);
    EXPECT_EQ(id, kClient);
    return file("report.txt");
  }

  // The directory holding the client "C" from now on.
  void use_directory(const std::string& dir) {
    root_ = dir;
    ctx.files().set_directory(dir);
  }
  // A file of the client.
  std::string file(std::string_view name) const { return read_file(path(name)); }
  void put(std::string_view name, std::string_view bytes) const { write_file(path(name), bytes); }
  std::string path(std::string_view name) const { return root_ + "/" + kClient + "/" + std::string(name); }

  static constexpr const char* kClient = "C";

 protected:
  TempDir dir_;
  std::string root_;

 public:
  FakePlatform platform;
  RunContext ctx{platform};
  ClientBuilder b;
};

}  // namespace qlrpt::testing
