// `ledgerly check`, the warnings request and export show of what it finds,
// and the command line's one voice: the same bad input gives the same
// status and words from every subcommand.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/host_text.h"
#include "testing/client_builder.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/small_client.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::run_program;

using testing::small_client;

TEST(CheckCommand, ListsFindingsAsLinesOrJson) {
  testing::TempDir root;
  const std::string damaged = root.file("damaged"), demo = root.file("demo");
  ClientBuilder b(damaged);
  small_client(b);
  // Two separate faults: a count of 5 over 2 transactions leaves records 3 to 5 without data, and
  // the index entry points to record 40 of a chart that has 2.
  b.control({.trancount = 5}).index_entry("9999", 40).write();
  ASSERT_EQ(run_program({"ledgerly", "demo", demo}).status, 0);

  // One run over both clients: the damaged one alone is enough for status 3, and the sound demo
  // adds no line of its own.
  const auto text = run_program({"ledgerly", "check", damaged, demo});
  EXPECT_EQ(text.status, 3);
  // Compared whole, so the order counts too: the index finding comes before the control record's.
  EXPECT_EQ(text.out,
            damaged + "/COA.NDX record 3: entry of account '9999' leads to record 40, past the chart's 2 records (the "
                      "reports read an empty record for it and skip it)\n" +
                damaged + "/GLTRAN.CTL record 1: control record counts 5 transactions, the transaction file holds 2 "
                          "(the reports read records 3 to 5 as blank lines of amount 0)\n");

  const auto json = run_program({"ledgerly", "check", "--json", damaged});
  EXPECT_EQ(json.status, 3);
  std::vector<nlohmann::json> objects;
  // Each object ends with a newline. The condition sets end before the body uses it, and the next
  // search starts one past that newline; text after the last newline would not be parsed, so the
  // count of 2 is of whole lines.
  for (std::size_t at = 0, end; (end = json.out.find('\n', at)) != std::string::npos; at = end + 1)
    objects.push_back(nlohmann::json::parse(json.out.substr(at, end - at)));
  ASSERT_EQ(objects.size(), 2u) << json.out;
  EXPECT_EQ(objects[0]["client"], damaged);
  EXPECT_EQ(objects[0]["file"], "COA.NDX");
  EXPECT_EQ(objects[0]["record"], 3);
  EXPECT_EQ(objects[1]["file"], "GLTRAN.CTL");

  // A sound client is silent on both streams, which lets a script rely on the status alone.
  const auto sound = run_program({"ledgerly", "check", demo});
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_EQ(sound.out, "");
  EXPECT_EQ(sound.err, "");
}

TEST(CheckCommand, RequestAndExportWarnOfTheFilesTheReportReads) {
  testing::TempDir dir;
  ClientBuilder b(dir.path());
  small_client(b);
  // The chart goes together with its index, and the trial balance cases expect the single warning
  // that there is no chart.
  b.control({.trancount = 5}).without("GLCOA.").without("COA.NDX").write();
  const std::string count = "ledgerly: warning: " + dir.path() +
                            "/GLTRAN.CTL record 1: control record counts 5 transactions, the transaction file holds 2 "
                            "(the reports read records 3 to 5 as blank lines of amount 0)\n";
  const std::string no_chart =
      "ledgerly: warning: " + dir.path() + ": no chart of accounts (GLCOA); the report runs without it\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The export changes no client file, so it runs first: a request's run
  // creates the missing chart empty, as the host's does.
  const Case cases[] = {
      // The journal reads the transactions, never the chart.
      {{"export", dir.path(), "JRNL"}, count},
      {{"request", dir.path(), "JRNL", "-o", dir.file("j.txt")}, count},
      // The trial balance reads the chart, never the transactions.
      {{"export", dir.path(), "TB"}, no_chart},
      {{"request", dir.path(), "TB", "-o", dir.file("tb.txt")}, no_chart},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), "ledgerly");
    const auto r = run_program(argv);
    // Findings that make check end with 3 are only warnings here, and the report still runs.
    EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args[2] << ": " << r.err;
    // The whole of stderr is compared, so a warning about a file the report does not read fails as
    // surely as a missing one.
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[2];
  }
}

TEST(OneVoice, EverySubcommandRefusesABadInputAlike) {
  testing::TempDir dir;
  ClientBuilder b(dir.path());
  small_client(b);
  b.write();
  const std::string nobody = dir.file("nobody");
  struct Case {
    std::string code;
    std::vector<std::string> args;
    int status;
    std::string err;  // "SUB" stands for the subcommand
  };
  // The refused values fail for different reasons: 2026-11-30 is a real day in a form not taken,
  // 02/30/26 has the right form but no such day, and 12 and 0 are numbers just outside their
  // ranges. All of them end with 2.
  const Case cases[] = {
      {"TB", {"--date", "abc"}, 2, "ledgerly: --date 'abc': not a date MMDDYY, MM/DD/YY or MM-DD-YY\n"},
      {"TB", {"--date", "2026-11-30"}, 2, "ledgerly: --date '2026-11-30': not a date MMDDYY, MM/DD/YY or MM-DD-YY\n"},
      {"TB", {"--date", "02/30/26"}, 2, "ledgerly: --date '02/30/26': not a date MMDDYY, MM/DD/YY or MM-DD-YY\n"},
      {"TB", {"--zero-balances", "maybe"}, 2, "ledgerly: --zero-balances 'maybe': not one of Y|N\n"},
      {"TB", {"--blank-lines", "12"}, 2, "ledgerly: --blank-lines '12': not a whole number from 0 to 9\n"},
      {"JRNL", {"--from", "0"}, 2, "ledgerly: --from '0': not a whole number from 1 to 32767\n"},
      {"JRNL", {"--sort", "X"}, 2, "ledgerly: --sort 'X': not one of N|J|E|R\n"},
      {"CIP", {"--statement-type", "4"}, 2, "ledgerly: --statement-type '4': not one of 1|2|3\n"},
      {"TB", {"--frob"}, 2, "ledgerly: unknown argument or option '--frob' (see ledgerly SUB --help)\n"},
      {"TB", {"--sort", "J"}, 2, "ledgerly: --sort is not part of the TB dialog (see ledgerly request TB --help)\n"},
      // The dialog's own refusal: its words, and nobody cancelled.
      {"JRNL", {"--from", "50", "--to", "10"}, 2,
       "ledgerly: [Print Journal] Invalid Parameters for report\nledgerly: the JRNL dialog does not accept these options\n"},
      {"NOPE", {}, 2, "ledgerly: no report type 'NOPE'; the report types are JRNL LEDG TB CIP YTD GPA DET TAXSUM\n"},
  };
  for (const Case& c : cases) {
    for (const std::string sub : {"request", "export"}) {
      std::vector<std::string> argv = {"ledgerly", sub, dir.path(), c.code};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      // Only request is given an output file, placed in the temporary folder; it comes after the
      // case's own options.
      if (sub == "request") argv.insert(argv.end(), {"-o", dir.file("out.txt")});
      const auto r = run_program(argv);
      std::string err = c.err;
      // Replaces the first SUB only, which is enough as no message holds two. For export, "see
      // ledgerly SUB --help" becomes "see ledgerly export --help". The TB dialog message has no
      // SUB: it points to request's help from either subcommand.
      if (const std::size_t at = err.find("SUB"); at != std::string::npos) err.replace(at, 3, sub);
      EXPECT_EQ(r.status, c.status) << sub << " " << c.code << " " << c.args.front();
      EXPECT_EQ(r.err, err) << sub;
      // A refusal leaves stdout empty, so nothing that reads the output can take an error for a
      // report.
      EXPECT_EQ(r.out, "") << sub;
    }
  }
  // A well-formed command on a folder without a client ends with 3, unlike the 2 of a command line
  // that cannot be understood. The missing file given to filedate below follows the same split.
  for (const std::string sub : {"request", "export", "check"}) {
    std::vector<std::string> argv = {"ledgerly", sub, nobody};
    // Unlike the other two, check takes no report code; a TB here would be read as one more client
    // folder.
    if (sub != "check") argv.push_back("TB");
    const auto r = run_program(argv);
    EXPECT_EQ(r.status, 3) << sub;
    EXPECT_EQ(r.err, "ledgerly: " + nobody + ": no client here (no CLIENT file)\n") << sub;
  }
  const auto unknown = run_program({"ledgerly", "frob"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "ledgerly: unknown argument or option 'frob' (see ledgerly --help)\n");
  const auto missing_file = run_program({"ledgerly", "filedate", dir.file("NOPE")});
  EXPECT_EQ(missing_file.status, 3);
  EXPECT_EQ(missing_file.err, "ledgerly: " + dir.file("NOPE") + ": no such file\n");
}

TEST(OneVoice, DemoKeepsAClientUnlessForced) {
  testing::TempDir dir;
  ClientBuilder b(dir.path());
  small_client(b);
  b.write();
  const std::string before = testing::read_file(dir.file("CLIENT"));
  const auto refused = run_program({"ledgerly", "demo", dir.path()});
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find("already holds a client file; give --force"), std::string::npos) << refused.err;
  // The refusal must come before any write, so the file is compared by its bytes and not just by
  // its presence.
  EXPECT_EQ(testing::read_file(dir.file("CLIENT")), before);
  EXPECT_EQ(run_program({"ledgerly", "demo", "--force", dir.path()}).status, 0);
  // Shows that --force really replaced the file; this holds because the demo's client file differs
  // from the small client's.
  EXPECT_NE(testing::read_file(dir.file("CLIENT")), before);
}

TEST(HostText, APrintedPdfReadsTheClientsLettersInUnicode) {
  if (!testing::has_tool("pdftotext") || !testing::has_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  testing::TempDir dir;
  ClientBuilder b(dir.path());
  small_client(b);
  // A hex escape takes in every hex digit that follows it. The letters l and h are not hex digits,
  // so each escape here ends after two; a name with a letter from a to f in that place would need
  // its literal split.
  b.profile().name = "M\x9Aller & S\x94hne";  // CP437: Ü, ö
  b.write();
  const auto r = run_program({"ledgerly", "request", dir.path(), "TB", "--mode", "P"}, {"LEDGERLY_PRINTER=x*PDF*"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The print lands in the client's own folder, which is the temporary folder itself here.
  const std::string pdf = dir.file("report.pdf");
  const auto info = testing::run_tool({"pdfinfo", pdf});
  // The name reaches the PDF in two places, the title in its properties and the text on its pages,
  // so each is read back with its own tool.
  EXPECT_NE(info.out.find("Title:           Trial Balance - M\u00DCller & S\u00F6hne\n"), std::string::npos) << info.out;
  EXPECT_NE(testing::pdf_text(pdf).find("M\u00DCller & S\u00F6hne"), std::string::npos);
}

TEST(HostText, FolderNamesShowAsUtf8OrEscapes) {
  struct Case {
    std::string name, shown;
  };
  // Bytes that do not form valid UTF-8 are escaped one by one and the rest of the name is kept. E0
  // 80 AF has the shape of a three-byte sequence but decodes to 2F, a slash that needs one byte,
  // so all three are escaped. The tab is valid UTF-8 and still escaped, being a control byte.
  const Case cases[] = {
      {"28-m\xC3\xBCller", "28-m\xC3\xBCller"},   // UTF-8 as it is
      {"29-m\xFCller", "29-m\\xFCller"},           // Latin-1: no UTF-8
      {"a\xC3", "a\\xC3"},                          // cut sequence
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},          // overlong
      {"tab\there", "tab\\x09here"},                // control byte
      {"\xF0\x9F\x93\x92", "\xF0\x9F\x93\x92"},     // four bytes
  };
  for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.shown;
}

TEST(HostText, ThePackPageShowsFolderNamesReadably) {
  testing::TempDir root;
  // The same word in two encodings, UTF-8 and Latin-1, as folders side by side; this needs a file
  // system that takes any bytes in a name.
  for (const char* folder : {"28-m\xC3\xBCller", "29-m\xFCller"}) {
    ClientBuilder b(root.file("clients/") + folder);
    small_client(b);
    b.write();
  }
  const auto r = run_program({"ledgerly", "pack", "--all", root.file("clients"), "--reports", "TB", "--format", "text",
                              "--out", root.file("out"), "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = testing::read_file(root.file("out/index.html"));
  EXPECT_NE(page.find("<span class=\"id\">28-m\xC3\xBCller</span>"), std::string::npos) << page;
  // The page holds a literal backslash, x, F and C in place of the single byte FC.
  EXPECT_NE(page.find("<span class=\"id\">29-m\\xFCller</span>"), std::string::npos) << page;
}

}  // namespace
}  // namespace qlrpt
