// The printing, PDF and terminal libraries are loaded by the runs that use
// them and by no other: the loader's own account (LD_DEBUG=libs) of whole
// `ledgerly` processes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::run_program;

const std::string kPrintedTb = std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden/trial_balance/demo_printed.txt";
// The loader names each object it opens on standard error.
const char* const kDeviceLibraries[] = {"ledgerly-devices.so", "ledgerly-pdf.so", "libcups",
                                        "libdeflate",          "libfontconfig",   "libncurses"};

TEST(Devices, RunsThatNeitherPrintNorDrawLoadNoDeviceLibrary) {
  testing::TempDir dir;
  const std::string client = dir.file("demo");
  ASSERT_EQ(run_program({"ledgerly", "demo", client}).status, 0);
  // None of these runs draws a PDF or prints: a version query, two report calls writing to a file,
  // and a rendering to plain text.
  const std::vector<std::vector<std::string>> runs = {
      {"ledgerly", "--version"},
      {"ledgerly", "call", "TRIALBALANCE", client, "X", "--open-report"},
      {"ledgerly", "call", "LEDYD", client, "D", "--state", "RPTDATE=113026", "--state", "YTDSCOPE=A"},
      {"ledgerly", "render", kPrintedTb, "--text"},
  };
  for (const auto& argv : runs) {
    // LD_DEBUG=libs makes the dynamic loader write its searches to standard error, so r.err holds
    // that account along with the program's own messages. The printer setting is present but
    // empty, which means "do not print", so no run asks for a printer.
    const auto r = run_program(argv, {"LD_DEBUG=libs", "LEDGERLY_PRINTER="});
    ASSERT_EQ(r.status, 0) << argv[1] << ": " << r.err;
    // Without this check the searches below would pass on an empty account. Every run loads the C
    // library, so its name proves that the loader reported.
    ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "no loader account: " << r.err;
    // The names are matched as substrings, so a library is found whatever version suffix or folder
    // the loader prints with it.
    for (const char* library : kDeviceLibraries)
      EXPECT_EQ(r.err.find(library), std::string::npos) << argv[1] << " " << argv.back() << " loaded " << library;
  }
}

TEST(Devices, APdfRenderingOpensThePdfModuleAndLibdeflateAlone) {
  testing::TempDir dir;
  const auto r = run_program({"ledgerly", "render", kPrintedTb, "--pdf", dir.file("tb.pdf")}, {"LD_DEBUG=libs"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* library : {"ledgerly-pdf.so", "libdeflate"})
    EXPECT_NE(r.err.find(library), std::string::npos) << "not loaded: " << library;
  // Drawing a PDF must not pull in the printing or terminal side, so the two modules have to stay
  // separate.
  for (const char* library : {"ledgerly-devices.so", "libcups", "libncurses", "libfontconfig"})
    EXPECT_EQ(r.err.find(library), std::string::npos) << "a rendering loaded " << library;
  EXPECT_EQ(testing::read_file(dir.file("tb.pdf")).substr(0, 5), "%PDF-");
}

TEST(Devices, WithoutTheModuleAReportStillRunsAndARenderingSaysWhy) {
  testing::TempDir dir;
  const std::string program = dir.file("ledgerly");  // a copy with no module beside it
  // The copy holds just the file's bytes, so the execute permission is set separately before it
  // can run.
  testing::write_file(program, testing::read_file(std::string(LEDGERLY_BUILD_DIR) + "/ledgerly"));
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const std::string client = dir.file("demo");
  // The full path makes sure the copy runs and not the built program, which has its modules beside
  // it.
  ASSERT_EQ(testing::run_tool({program, "demo", client}).status, 0);
  const auto report = testing::run_tool({program, "call", "TRIALBALANCE", client, "X", "--open-report"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_TRUE(testing::file_exists(dir.file("demo/report.txt")));
  // The earlier calls succeed because a module is looked for when it is needed. This one needs it,
  // so it exits with 1, names the folder searched and leaves no output file.
  const auto pdf = testing::run_tool({program, "render", kPrintedTb, "--pdf", dir.file("tb.pdf")});
  EXPECT_EQ(pdf.status, 1);
  EXPECT_NE(pdf.err.find("ledgerly-pdf.so is not installed beside " + dir.path()), std::string::npos) << pdf.err;
  EXPECT_FALSE(testing::file_exists(dir.file("tb.pdf")));
}

}  // namespace
}  // namespace qlrpt
