// ledgerly export as a user runs it: the format from -o's name, standard
// output, the schema listing, the dialog's named options, and the exit
// statuses of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "testing/client_builder.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;

// Runs the export command and checks what lands on standard output, on standard error and in the
// named files. The first fixture works on the demo client and covers formats, text guarding, the
// column listing and refused input. The second builds a small client with known records, so that
// the rows left or reordered by an option can be written out in full. Its helpers reduce the CSV
// and the printed page to lists of keys, and one expected list then serves for both.
class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_program({"ledgerly", "demo", client()}).status, 0); }
  std::string client() const { return dir.file("demo"); }
  TempDir dir;
};

TEST_F(ExportCommand, FormatFollowsTheOutputNameAndDefaultsToCsvOnStandardOutput) {
  // With neither -f nor -o the result is CSV on standard output. This run is kept as the reference
  // that the later CSV runs must match byte for byte.
  const auto to_stdout = run_program({"ledgerly", "export", client(), "TB"});
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_TRUE(to_stdout.out.starts_with("kind,account,description,ledger_debit,")) << to_stdout.out;

  const auto json = run_program({"ledgerly", "export", client(), "GPA", "-o", dir.file("gp.json")});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(read_file(dir.file("gp.json")).starts_with("{\n\t\"report\": \"GPA\""));

  // A lone "-" after -o stands for standard output, so HTML needs -f here: there is no file name
  // to take the format from.
  const auto html = run_program({"ledgerly", "export", client(), "TB", "-f", "html", "-o", "-"});
  ASSERT_EQ(html.status, 0) << html.err;
  EXPECT_TRUE(html.out.starts_with("<!DOCTYPE html>"));
  // The page has to stand alone: no script element, and no "http" anywhere, so no web address
  // either.
  EXPECT_EQ(html.out.find("<script"), std::string::npos);
  EXPECT_EQ(html.out.find("http"), std::string::npos);

  // Any letter case; a pipe named as a file is written into, not replaced.
  const auto upper = run_program({"ledgerly", "export", client(), "TB", "-f", "CSV", "-o", dir.file("TB.JSON")});
  ASSERT_EQ(upper.status, 0) << upper.err;
  EXPECT_EQ(read_file(dir.file("TB.JSON")), to_stdout.out);
  // Here no -f is given, so the ending alone selects JSON, and its letter case must not matter.
  const auto by_name = run_program({"ledgerly", "export", client(), "TB", "-o", dir.file("tb.Json")});
  ASSERT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_TRUE(read_file(dir.file("tb.Json")).starts_with("{"));
  // The name /dev/stdout has no ending to go by, hence the explicit -f csv.
  const auto piped = run_program({"ledgerly", "export", client(), "TB", "-f", "csv", "-o", "/dev/stdout"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, to_stdout.out);
}

// An account described as a formula reaches a spreadsheet as text, and as
// stored with --csv-raw.
TEST_F(ExportCommand, CsvRawWritesTextCellsAsStored) {
  // Writes into the folder where SetUp has already put the demo client; the exports run after
  // write().
  ClientBuilder b(client());
  b.profile().curdate = "113026";
  AccountSpec a{.number = "1010", .description = "=cmd|' /C calc'!A0"};
  // The only account has no counterpart, so the whole -1234.56 must come back as the
  // out-of-balance amount.
  a.balfwd[0] = -1234.56;
  b.account(a).write();
  const auto guarded = run_program({"ledgerly", "export", client(), "TB"});
  const auto raw = run_program({"ledgerly", "export", client(), "TB", "--csv-raw"});
  ASSERT_EQ(guarded.status, 0) << guarded.err;
  ASSERT_EQ(raw.status, 0) << raw.err;
  // The guard is one apostrophe in front of the text; with --csv-raw the cell starts at the equals
  // sign.
  EXPECT_NE(guarded.out.find("account,1010,'=cmd|' /C calc'!A0,"), std::string::npos) << guarded.out;
  EXPECT_NE(raw.out.find("account,1010,=cmd|' /C calc'!A0,"), std::string::npos) << raw.out;
  // The leading minus gets no apostrophe, because the guard applies to text cells and this one is
  // an amount.
  EXPECT_NE(guarded.out.find("\nout_of_balance,,OUT OF BALANCE BY,,,,,,,-1234.56\n"), std::string::npos) << guarded.out;
}

TEST_F(ExportCommand, ColumnsListsTheSchema) {
  // The listing takes a report code and no client folder, so it works without any client.
  const auto r = run_program({"ledgerly", "export", "--columns", "TAXSUM"});
  EXPECT_EQ(r.status, 0);
  // One line for each column: its name, a tab and its type.
  EXPECT_EQ(r.out, "kind\ttext\ntax_form\ttext\ntax_line\ttext\ndescription\ttext\nline_total\tamount\nform_total\tamount\n");
}

TEST_F(ExportCommand, BadInputExitsWithOneLine) {
  // args follow the client's folder on the command line, and err is the complete text of standard
  // error, not a part of it.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Never created; it serves as a missing output folder in the table and as a missing client after
  // it.
  const std::string nowhere = dir.file("nowhere");
  // Values the dialog itself turns down give two lines, the dialog's own message and then the
  // command's. Both a non-numeric 110=abc and a range running from 5 back to 3 end this way.
  const std::string kRefused =
      "ledgerly: [Print Journal] Invalid Parameters for report\nledgerly: the JRNL dialog does not accept these options\n";
  const Case cases[] = {
      {{"XYZ"}, 2, "ledgerly: no report type 'XYZ'; the report types are JRNL LEDG TB CIP YTD GPA DET TAXSUM\n"},
      {{"TB", "-f", "pdf"}, 2, "ledgerly: unknown format 'pdf' (csv, json, xlsx or html)\n"},
      {{"TB", "-f", "xlsx"}, 2, "ledgerly: an XLSX workbook cannot go to standard output; name a file with -o\n"},
      {{"TB", "-o", dir.file("tb.txt")}, 2,
       "ledgerly: " + dir.file("tb.txt") + ": no format known for this name; give -f csv, json, xlsx or html\n"},
      {{"TB", "-o", nowhere + "/tb.csv"}, 3, "ledgerly: " + nowhere + ": no such folder\n"},
      // Options and ids of another report's dialog, or of none.
      {{"TB", "--from", "1"}, 2, "ledgerly: --from is not part of the TB dialog (see ledgerly request TB --help)\n"},
      {{"DET", "--date", "113026"}, 2,
       "ledgerly: --date is not part of the DET dialog (see ledgerly request DET --help)\n"},
      {{"TB", "--type", "999=1"}, 2,
       "ledgerly: edit box 999 is not part of the TB dialog (see ledgerly request TB --help)\n"},
      {{"YTD", "--type", "0=1"}, 2,
       "ledgerly: edit box 0 is not part of the YTD dialog (see ledgerly request YTD --help)\n"},
      {{"TB", "--type", "99999=1"}, 2,
       "ledgerly: --type: wants ID=TEXT, an edit box id and the text to type (see ledgerly export --help)\n"},
      {{"JRNL", "--type", "110=abc"}, 2, kRefused},
      {{"JRNL", "--from", "5", "--to", "3"}, 2, kRefused},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"ledgerly", "export", client()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = run_program(argv);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    // Nothing may reach standard output on failure, so a script reading a pipe never takes a
    // message for data.
    EXPECT_TRUE(r.out.empty()) << c.args[0];
  }
  // Kept out of the table because its rows are all run against the client that exists.
  const auto no_client = run_program({"ledgerly", "export", nowhere, "TB"});
  EXPECT_EQ(no_client.status, 3);
  EXPECT_EQ(no_client.err, "ledgerly: " + nowhere + ": no client here (no CLIENT file)\n");
}

// A client whose reports each named option visibly changes: a zero balance
// for the trial balance, six journal records, two accounts with a
// year-to-date detail.
class ExportOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientBuilder b(client());
    b.profile().curdate = "113026";
    // Fills in just the first balance brought forward, which is enough for accounts that differ in
    // number, name and opening amount.
    const auto posting = [](std::string number, std::string description, double balfwd) {
      AccountSpec a{.number = std::move(number), .description = std::move(description)};
      a.balfwd[0] = balfwd;
      return a;
    };
    // The figures balance: 500 + 0 + 200 - 700 = 0, and R1, C1 and R2 each net to 0, as do the two
    // detail lines. Account 1020 has neither balance nor postings, so it is the one a zero-balance
    // option can drop. The transactions are records 1 to 6 in this order, and the expected keys
    // further down rely on that numbering.
    b.heading("1000", "ASSETS")
        .account(posting("1010", "Cash", 500))
        .account(posting("1020", "Petty cash", 0))
        .account(posting("1030", "Bank", 200))
        .heading("3000", "EQUITY")
        .account(posting("3010", "Capital", -700))
        .post_transactions()
        .transactions({{.jcode = "CR", .date = "110526", .ref = "R1", .expl = "Sale", .account = "1010", .amount = 50},
                       {.jcode = "CR", .date = "110526", .ref = "R1", .expl = "Sale", .account = "3010", .amount = -50},
                       {.jcode = "CD", .date = "111026", .ref = "C1", .expl = "Rent", .account = "1030", .amount = -30},
                       {.jcode = "CD", .date = "111026", .ref = "C1", .expl = "Rent", .account = "3010", .amount = 30},
                       {.jcode = "CR", .date = "112026", .ref = "R2", .expl = "Refund", .account = "1010", .amount = 10},
                       {.jcode = "CR", .date = "112026", .ref = "R2", .expl = "Refund", .account = "3010", .amount = -10}})
        .ytd_detail(1, {{.jcode = "CR", .date = "013126", .ref = "Y1", .expl = "Receipts", .account = "1010", .amount = 5},
                        {.jcode = "CD", .date = "013126", .ref = "Y2", .expl = "Fees", .account = "1030", .amount = -5}})
        .write();
  }

  std::string client() const { return dir.file("client"); }

  // Returns standard output even when the run failed; the failure is recorded and the caller's
  // comparisons still take place.
  std::string exported(const std::string& code, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"ledgerly", "export", client(), code};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto r = run_program(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // The first field of every row of one of kinds, in their order: the
  // fixture's texts hold no comma or quote, so a plain split reads the CSV.
  static std::vector<std::string> keys_of_export(const std::string& csv, const std::string& column,
                                                 const std::vector<std::string>& kinds) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
      rows.push_back(cells);
    }
    // The position comes from the header row, so a test names a column without knowing where it
    // stands. A name not in the header gives the header's length, and at() below then throws for a
    // row no longer than the header.
    const std::size_t at = std::find(rows.at(0).begin(), rows.at(0).end(), column) - rows.at(0).begin();
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (std::find(kinds.begin(), kinds.end(), rows[i].at(0)) != kinds.end()) keys.push_back(rows[i].at(at));
    return keys;
  }

  // The number each line of the plain-text page begins with (an account, a
  // record), in the page's order.
  static std::vector<std::string> keys_of_page(const std::string& text) {
    std::vector<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string first;
      // The first word must consist of digits alone: "1010" counts, while "11/05/26" and
      // "1,234.00" do not. A blank line yields no word and is skipped.
      if (words >> first && first.find_first_not_of("0123456789") == std::string::npos) keys.push_back(first);
    }
    return keys;
  }

  TempDir dir;
};

// A named option changes the export's rows as it changes the printed
// report, and as the same field's edit box id does.
TEST_F(ExportOptions, NamedOptionsChangeTheRowsAsTheyChangeThePage) {
  struct Case {
    std::string code;
    std::vector<std::string> options, by_id;  // by_id empty: the option clicks
    std::string column;
    std::vector<std::string> kinds, keys;
  };
  // Each keys list is the fixture traced by hand. Without zero balances 1020 goes and the headings
  // stay; records 2 to 4 keep their numbers; sorting by E gives Refund (5, 6), Rent (3, 4), Sale
  // (1, 2), which is alphabetical with each pair in record order.
  const Case cases[] = {
      {"TB", {"--zero-balances", "N"}, {"--type", "123=N"}, "account", {"heading", "account"},
       {"1000", "1010", "1030", "3000", "3010"}},
      {"JRNL", {"--from", "2", "--to", "4"}, {"--type", "110=2", "--type", "112=4"}, "record", {"transaction"},
       {"2", "3", "4"}},
      {"JRNL", {"--sort", "E"}, {"--type", "121=E"}, "record", {"transaction"}, {"5", "6", "3", "4", "1", "2"}},
      {"YTD", {"--account", "1030"}, {}, "account", {"account"}, {"1030"}},
  };
  for (const Case& c : cases) {
    const std::string named = exported(c.code, c.options);
    EXPECT_EQ(keys_of_export(named, c.column, c.kinds), c.keys) << c.code << " " << c.options[0];
    // Without this, an option ignored in both forms would still pass the comparison with by_id.
    EXPECT_NE(named, exported(c.code, {})) << c.code << " " << c.options[0] << " changes nothing";
    if (!c.by_id.empty()) {
      EXPECT_EQ(named, exported(c.code, c.by_id)) << c.code << " " << c.options[0];
    }

    // The same options go to the printed report, and its page must give the same keys as the
    // export. Headings begin with a number on the page as well, which is why the trial balance
    // case includes that kind.
    std::vector<std::string> argv = {"ledgerly", "request", client(), c.code, "-o", dir.file("page.txt")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto printed = run_program(argv);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(keys_of_page(read_file(dir.file("page.txt"))), c.keys) << c.code << " " << c.options[0];
  }
}

// --account gives each account of the detail chain in turn, in one file.
TEST_F(ExportOptions, AccountsOfTheDetailChainInOrder) {
  // 3010 is asked for first although 1010 comes first in the chart, so the result shows that the
  // command line decides the order.
  const std::string csv = exported("DET", {"--account", "3010", "--account", "1010"});
  EXPECT_EQ(keys_of_export(csv, "account", {"account"}), (std::vector<std::string>{"3010", "1010"}));
}

}  // namespace
}  // namespace qlrpt
