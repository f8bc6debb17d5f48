// Exports of the demo client, whole, against reviewed goldens; the read-only
// promise over every client file; and the one-line failures.
#include "batch/export_run.h"

#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/demo_client.h"
#include "platform/fake_platform.h"
#include "tests/support/faults.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path().string());
  return files;
}

class DemoExport : public ::testing::Test {
 protected:
  void SetUp() override {
    write_demo_client(client());
    platform.home = client();  // where the demo keeps its statement configuration
  }

  std::string client() const { return dir.file("demo"); }

  ExportRequest request(std::string_view code, ExportFormat format = ExportFormat::kCsv) const {
    ExportRequest r;
    r.client = client();
    r.code = std::string(code);
    r.format = format;
    r.output = "-";
    if (code == "DET") r.accounts = {"1010", "1100"};
    return r;
  }

  std::string exported(std::string_view code, ExportFormat format) {
    ExportResult result = collect_export(platform, request(code, format));
    EXPECT_EQ(result.status, ExportResult::kDone) << result.message;
    result.document.client_id = "DEMO";  // the test's folder differs on every run
    std::ostringstream out;
    write_export(out, format, result.document);
    return out.str();
  }

  TempDir dir;
  FakePlatform platform;
};

struct Golden {
  std::string_view code;
  std::string_view name;
};
constexpr Golden kReports[] = {
    {"JRNL", "journal"},  {"LEDG", "ledger"},         {"TB", "trial_balance"},  {"CIP", "statements"},
    {"YTD", "ytd_report"}, {"GPA", "gross_profit"}, {"DET", "account_detail"}, {"TAXSUM", "tax_summary"},
};

TEST_F(DemoExport, EveryReportAsCsvAndJsonMatchesItsGolden) {
  for (const Golden& g : kReports) {
    EXPECT_GOLDEN("export/" + std::string(g.name) + ".csv", exported(g.code, ExportFormat::kCsv)) << g.code;
    EXPECT_GOLDEN("export/" + std::string(g.name) + ".json", exported(g.code, ExportFormat::kJson)) << g.code;
  }
}

TEST_F(DemoExport, ChangesAndCreatesNoClientFile) {
  const auto before = snapshot(client());
  TempDir out;
  for (const Golden& g : kReports) {
    for (const auto& [format, ext] : {std::pair{ExportFormat::kCsv, ".csv"}, {ExportFormat::kJson, ".json"},
                                      {ExportFormat::kXlsx, ".xlsx"}, {ExportFormat::kHtml, ".html"}}) {
      ExportRequest r = request(g.code, format);
      r.output = out.file(std::string(g.name) + ext);
      std::ostringstream unused;
      const ExportResult result = run_export(platform, r, unused);
      ASSERT_EQ(result.status, ExportResult::kDone) << g.code << ext << ": " << result.message;
      EXPECT_TRUE(fs::is_regular_file(r.output)) << r.output;
    }
  }
  EXPECT_EQ(snapshot(client()), before);
  // Only the outputs are left: no temporary names.
  EXPECT_EQ(snapshot(out.path()).size(), std::size(kReports) * 4);
}

TEST_F(DemoExport, AReportThatOnlyShowsAMessageExportsTheMessage) {
  ExportRequest r = request("DET", ExportFormat::kJson);
  r.accounts = {"1020"};
  const ExportResult result = collect_export(platform, r);
  EXPECT_EQ(result.status, ExportResult::kDone);
  EXPECT_TRUE(result.document.rows.empty());
  EXPECT_EQ(result.document.messages, std::vector<std::string>{"NO TRANSACTIONS FOUND FOR 1020"});
}

// Values typed into the dialog reach the report as REPORTPROC hands them
// over; options the dialog refuses export nothing.
TEST_F(DemoExport, TypedOptionsGoThroughTheDialog) {
  ExportRequest r = request("JRNL");
  using Kind = DialogAction::Kind;
  r.actions = {{Kind::kType, 110, "2"}, {Kind::kType, 112, "4"}};  // records 2 to 4
  ExportResult result = collect_export(platform, r);
  ASSERT_EQ(result.status, ExportResult::kDone) << result.message;
  std::vector<int64_t> records;
  for (const Row& row : result.document.rows)
    if (row.kind() == "transaction") records.push_back(row.find("record")->number);
  EXPECT_EQ(records, (std::vector<int64_t>{2, 3, 4}));

  r.actions = {{Kind::kType, 110, "5"}, {Kind::kType, 112, "3"}};
  result = collect_export(platform, r);
  EXPECT_EQ(result.status, ExportResult::kUsage);
  EXPECT_EQ(result.message, "the JRNL dialog does not accept these options");
}

TEST_F(DemoExport, BadInputIsOneLineAndLeavesNoFile) {
  struct Case {
    std::string_view what;
    std::string code;
    std::string client;
    std::string output;
    ExportFormat format;
    ExportResult::Status status;
    std::string message;
  };
  const std::string nowhere = dir.file("nowhere");
  const std::string empty = dir.file("empty");
  fs::create_directory(empty);
  const Case cases[] = {
      {"unknown code", "XYZ", client(), dir.file("a.csv"), ExportFormat::kCsv, ExportResult::kUsage, "unknown report code 'XYZ'"},
      {"no client folder", "TB", nowhere, dir.file("a.csv"), ExportFormat::kCsv, ExportResult::kFailed,
       nowhere + ": no client here (no CLIENT file)"},
      {"no client file", "TB", empty, dir.file("a.csv"), ExportFormat::kCsv, ExportResult::kFailed,
       empty + ": no client here (no CLIENT file)"},
      {"no output folder", "TB", client(), nowhere + "/a.csv", ExportFormat::kCsv, ExportResult::kFailed,
       nowhere + ": no such folder"},
      {"workbook to standard output", "TB", client(), "-", ExportFormat::kXlsx, ExportResult::kUsage,
       "an XLSX workbook cannot go to standard output; name a file with -o"},
  };
  for (const Case& c : cases) {
    ExportRequest r = request(c.code, c.format);
    r.client = c.client;
    r.output = c.output;
    std::ostringstream out;
    const ExportResult result = run_export(platform, r, out);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    EXPECT_TRUE(out.str().empty()) << c.what;
  }
  EXPECT_FALSE(fs::exists(dir.file("a.csv")));
  EXPECT_TRUE(fs::is_empty(empty));
}

// The text formats go to their file as they are made: a disk that fills
// up on the way fails the export with the reason, and the file that was
// there stays as it was, with no temporary name beside it.
TEST_F(DemoExport, AFullDiskKeepsTheOldFileAndSaysWhy) {
  testing::SmallTmpfs disk(16 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  for (const ExportFormat format : {ExportFormat::kCsv, ExportFormat::kJson, ExportFormat::kHtml}) {
    const std::string target = disk.path() + "/ledger.out";
    testing::write_file(target, "the old export");
    ExportRequest r = request("LEDG", format);
    r.output = target;
    std::ostringstream out;
    const ExportResult result = run_export(platform, r, out);
    EXPECT_EQ(result.status, ExportResult::kFailed) << result.message;
    EXPECT_EQ(result.message, target + ": No space left on device");
    EXPECT_EQ(read_file(target), "the old export");
    EXPECT_EQ(snapshot(disk.path()).size(), 1u);
  }
}

TEST(ExportWriters, CsvQuotesAndJsonKeepsTwoDecimals) {
  constexpr Column columns[] = {{"description", ColumnType::kText}, {"amount", ColumnType::kAmount},
                                {"percent", ColumnType::kPercent}, {"date", ColumnType::kDate}};
  ExportDocument doc;
  doc.code = "X";
  doc.columns = columns;
  // CP437 0x82 is "é"; a quote and a comma must be quoted.
  doc.rows.push_back(std::move(Row("line").text("description", "Caf\x82 \"A\", B  ").amount("amount", -123456).percent("percent", 5)));
  doc.rows.push_back(std::move(Row("total").amount("amount", 100).date("date", "113026")));
  std::ostringstream csv, json;
  write_csv(csv, doc);
  write_json(json, doc);
  EXPECT_EQ(csv.str(), "kind,description,amount,percent,date\nline,\"Caf\xC3\xA9 \"\"A\"\", B\",-1234.56,0.05,\ntotal,,1.00,,2026-11-30\n");
  EXPECT_NE(json.str().find("\"amount\": -1234.56"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"amount\": 1.00"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"percent\": 0.05"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"date\": null"), std::string::npos) << json.str();
}

// A text cell a spreadsheet would run as a formula is written behind an
// apostrophe; the amount and count beside it, negative, never are; raw
// writes the text as stored; JSON keeps it as it is. A tab or carriage
// return of the books reads as a blank, which starts no formula.
TEST(ExportWriters, CsvTextThatASpreadsheetWouldRunIsWrittenAsText) {
  struct Case {
    std::string_view stored;  // the description, CP437
    std::string_view guarded;
    std::string_view raw;
  };
  const Case cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0", "=cmd|' /C calc'!A0"},
      {"+41", "'+41", "+41"},
      {"-1234.56", "'-1234.56", "-1234.56"},
      {"@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
      {"\tTAB", " TAB", " TAB"},
      {"\rCR", " CR", " CR"},
      {"=1,\"2\"", "\"'=1,\"\"2\"\"\"", "\"=1,\"\"2\"\"\""},
      {"Net = Gross - Tax", "Net = Gross - Tax", "Net = Gross - Tax"},
      {"", "", ""},
  };
  constexpr Column columns[] = {{"account", ColumnType::kAccount}, {"description", ColumnType::kText},
                                {"amount", ColumnType::kAmount}, {"count", ColumnType::kCount}};
  for (const Case& c : cases) {
    ExportDocument doc;
    doc.columns = columns;
    doc.rows.push_back(
        std::move(Row("line").account("account", "-100").text("description", c.stored).amount("amount", -123456).count("count", -3)));
    for (const CsvText text : {CsvText::kGuarded, CsvText::kAsStored}) {
      std::ostringstream out;
      std::string error;
      ASSERT_TRUE(write_documents(*stream_writer(ExportFormat::kCsv, out, text), std::span(&doc, 1), error));
      const bool guarded = text == CsvText::kGuarded;
      const std::string line = std::string("line,") + (guarded ? "'-100," : "-100,") +
                               std::string(guarded ? c.guarded : c.raw) + ",-1234.56,-3\n";
      EXPECT_EQ(out.str(), "kind,account,description,amount,count\n" + line) << c.stored;
    }
    std::ostringstream json;
    write_json(json, doc);
    if (c.raw.find('"') == std::string_view::npos) {  // not quoted for CSV
      EXPECT_NE(json.str().find(nlohmann::json(std::string(c.raw)).dump()), std::string::npos) << json.str();
    }
  }
}

// A text cell needing no escape is written as decoded; one that does goes
// through the escaping of its format whole, wherever in the text the
// character lies. Amounts in the page carry their thousands' commas.
TEST(ExportWriters, JsonAndHtmlEscapeEveryTextCellTheirOwnWay) {
  struct Case {
    std::string_view stored;  // CP437
    int64_t cents;
    std::string_view json;
    std::string_view html;
  };
  const Case cases[] = {
      {"Plain text  ", 5, R"("description": "Plain text", "amount": 0.05)",
       R"(<td class="text">Plain text</td><td class="amount">0.05</td>)"},
      {"Caf\x82 \xC9\xCD\xBB", -123456789, R"("description": "Café ╔═╗", "amount": -1234567.89)",
       R"(<td class="text">Café ╔═╗</td><td class="amount negative">-1,234,567.89</td>)"},
      {"say \"hi\" \\ now", 100000, R"("description": "say \"hi\" \\ now", "amount": 1000.00)",
       R"(<td class="text">say &quot;hi&quot; \ now</td><td class="amount">1,000.00</td>)"},
      {"<b>&</b>", -100, R"("description": "<b>&</b>", "amount": -1.00)",
       R"(<td class="text">&lt;b&gt;&amp;&lt;/b&gt;</td><td class="amount negative">-1.00</td>)"},
      {"\x01" "ctl\x7F", 99999, R"("description": " ctl ", "amount": 999.99)",
       R"(<td class="text"> ctl </td><td class="amount">999.99</td>)"},
  };
  constexpr Column columns[] = {{"description", ColumnType::kText}, {"amount", ColumnType::kAmount}};
  for (const Case& c : cases) {
    ExportDocument doc;
    doc.columns = columns;
    doc.rows.push_back(std::move(Row("line").text("description", c.stored).amount("amount", c.cents)));
    std::ostringstream json, html;
    write_json(json, doc);
    write_html(html, doc);
    EXPECT_NE(json.str().find("{\"kind\": \"line\", \"cells\": {" + std::string(c.json) + "}}"), std::string::npos)
        << json.str();
    EXPECT_NE(html.str().find("<tr class=\"line\">" + std::string(c.html) + "</tr>\n"), std::string::npos) << html.str();
  }
}

}  // namespace
}  // namespace qlrpt
