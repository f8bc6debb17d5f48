#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "tests/support/hand_off.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::run_program;

// A message box without a title of its own shows the report's name.
constexpr std::string_view kInvalid = "ledgerly: [Print Y-T-D Detail] Invalid Parameters for report\n";

struct RequestCli : ::testing::Test {
  RequestCli() {
    ClientBuilder b(dir.path());
    b.profile().curdate = "113026";
    b.account({.number = "1000", .description = "Cash"});
    b.ytd_detail(1, {{.jcode = "CR", .date = "013126", .ref = "R1", .expl = "Receipts", .account = "1000", .amount = 5}});
    b.write();
  }

  testing::ProgramRun request(std::vector<std::string> args) {
    args.insert(args.begin(), {"ledgerly", "request", dir.path()});
    return run_program(args);
  }

  static std::string field(const testing::ProgramRun& r, const std::string& name) {
    const std::size_t at = r.out.find("\n" + name + "=");
    if (at == std::string::npos) return "<none>";
    const std::size_t start = at + name.size() + 2;
    return r.out.substr(start, r.out.find('\n', start) - start);
  }

  // gtest builds a new fixture for each test, so a report.txt found here comes from that test's
  // own runs.
  testing::TempDir dir;
};

TEST_F(RequestCli, ActionsApplyInCommandLineOrder) {
  // Choosing one account and confirming before typing it is refused once.
  const auto typed_late = request({"YTD", "--click", "125", "--ok", "--type", "127=1000", "--ok", "--show-state"});
  EXPECT_EQ(typed_late.status, 0) << typed_late.err;
  EXPECT_EQ(typed_late.err, kInvalid);
  EXPECT_EQ(field(typed_late, "YTDSCOPE"), "1");
  EXPECT_EQ(field(typed_late, "YTDACCT"), "1000");
  EXPECT_EQ(field(typed_late, "OUTMODE"), "C") << "the report hands the screen mode back as C";

  // OK first: all accounts, and the later actions find no dialog.
  const auto ok_first = request({"YTD", "--ok", "--click", "125", "--show-state"});
  EXPECT_EQ(ok_first.status, 0) << ok_first.err;
  EXPECT_EQ(ok_first.err, "");
  EXPECT_EQ(field(ok_first, "YTDSCOPE"), "A");

  // One account and none typed: refused, and again as the actions ran out;
  // nobody cancelled, the options were wrong.
  const auto never_typed = request({"YTD", "--click", "125", "--enter"});
  EXPECT_EQ(never_typed.status, 2);
  EXPECT_EQ(never_typed.err, std::string(kInvalid) + std::string(kInvalid) +
                                 "ledgerly: the YTD dialog does not accept these options\n");
}

TEST_F(RequestCli, ModeOptionAndCancel) {
  const auto cancelled = request({"GPA", "--cancel", "--show-state"});
  EXPECT_EQ(cancelled.status, 1);
  EXPECT_EQ(field(cancelled, "CANCELLED"), "1");
  EXPECT_FALSE(testing::file_exists(dir.file("report.txt")));

  // With a port as the mode, OUTMODE comes back as typed and no report.txt stays behind.
  const auto printer_port = request({"GPA", "--mode", "lpt1", "--ledger-option", "7", "--show-state"});
  EXPECT_EQ(printer_port.status, 0) << printer_port.err;
  EXPECT_EQ(field(printer_port, "OUTMODE"), "lpt1");
  EXPECT_EQ(field(printer_port, "LEDGOPT"), "0") << "only the ledger takes the option";
  EXPECT_FALSE(testing::file_exists(dir.file("report.txt")));

  // This run stays last because it leaves report.txt, which the checks above need absent. The
  // second dialog is confirmed with an empty account, and that ends the chain.
  const auto account_detail = request({"DET", "--type", "101=1000", "--ok", "--type", "101=", "--ok", "--show-state"});
  EXPECT_EQ(account_detail.status, 0) << account_detail.err;
  EXPECT_EQ(field(account_detail, "RPTDATE"), "");
  EXPECT_TRUE(testing::file_exists(dir.file("report.txt")));
}

// --account types each account into its own dialog of the "DET" chain and
// confirms it; the dialog after the last is confirmed empty, ending the chain.
TEST_F(RequestCli, AccountShorthandForTheDetailChain) {
  ClientBuilder b(dir.path());
  b.profile().curdate = "113026";
  b.account({.number = "1000", .description = "Cash"}).account({.number = "2000", .description = "Bank"});
  b.transaction({.jcode = "CR", .date = "110226", .ref = "R1", .expl = "Receipt", .account = "1000", .amount = 5});
  b.transaction({.jcode = "CR", .date = "110226", .ref = "R1", .expl = "Receipt", .account = "2000", .amount = -5});
  b.write();
  const std::string log = dir.file("print.log");
  const auto r = run_program({"ledgerly", "request", dir.path(), "DET", "--account", "1000", "--account", "9999",
                              "--account", "2000", "--show-state"},
                             {"LEDGERLY_PRINTER=x*LPT1:*drv*N", "LEDGERLY_PRINT_LOG=" + log,
                              "CUPS_SERVER=" + dir.file("no-cups.sock")});
  // No print server answers: the chain goes on, and the run failed.
  EXPECT_EQ(r.status, 3) << r.err;
  const std::string no_server =
      "ledgerly: [Ledgerly] Nothing was printed: the print service (CUPS) at " + dir.file("no-cups.sock") + " cannot be reached\n";
  EXPECT_EQ(r.err, no_server + "ledgerly: [Ledgerly] Invalid Account\n" + no_server);
  const std::string print = dir.path() + "\\report.txt,LPT1,drv,/NP\n";
  EXPECT_EQ(testing::without_hand_off_folders(testing::read_file(log)), print + print);
  EXPECT_EQ(field(r, "RPTDATE"), "");
}

TEST_F(RequestCli, RefusesMalformedActions) {
  // A non-numeric control (x=1), a --type without "=" and a non-numeric option all end with status
  // 2 and no report, unlike the 1 of a cancelled request.
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"TB", "--click", "999"}, {"TB", "--type", "x=1"}, {"TB", "--type", "101"}, {"TB", "--ledger-option", "x"}}) {
    const auto r = request(bad);
    EXPECT_EQ(r.status, 2) << bad.back();
    EXPECT_FALSE(testing::file_exists(dir.file("report.txt")));
  }
}

// -o names a device, a FIFO or a link: each is written, none replaced.
TEST_F(RequestCli, OutputIntoADeviceAFifoOrThroughALink) {
  const auto kind = [](const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
  };
  const auto tb_text = request({"TB", "-o", dir.file("tb.txt")});
  ASSERT_EQ(tb_text.status, 0) << tb_text.err;
  const std::string expected = testing::read_file(dir.file("tb.txt"));
  ASSERT_NE(expected.find("Cash"), std::string::npos);

  // As root, a rename would have put the report where /dev/null was.
  const auto null = request({"TB", "-o", "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_EQ(kind("/dev/null"), S_IFCHR);

  ASSERT_EQ(::mkdir(dir.file("kept").c_str(), 0755), 0);
  testing::write_file(dir.file("kept/tb.txt"), "last month's\n");
  ASSERT_EQ(::symlink("kept/tb.txt", dir.file("link.txt").c_str()), 0);
  const auto link = request({"TB", "-o", dir.file("link.txt")});
  EXPECT_EQ(link.status, 0) << link.err;
  EXPECT_EQ(kind(dir.file("link.txt")), S_IFLNK);
  EXPECT_EQ(testing::read_file(dir.file("kept/tb.txt")), expected);

  const std::string fifo = dir.file("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::FifoReader reader(fifo);
  const auto piped = request({"TB", "-o", fifo});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(reader.join(), expected);
  EXPECT_EQ(kind(fifo), S_IFIFO);
}

}  // namespace
}  // namespace qlrpt
