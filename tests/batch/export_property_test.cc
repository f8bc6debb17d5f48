// The export and the page agree: over seeded damage to the demo client's
// amounts and files, every figure a report prints (amounts and percentages)
// is, in the page's order, exactly the amount and percentage cells of its
// export's rows, every cell lies in a column of its report (an export with
// a stray cell fails), and the export leaves every client file as it was.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/run_context.h"
#include "data/byte_order.h"
#include "entry/dialog_script.h"
#include "batch/export_run.h"
#include "entry/report_request.h"
#include "platform/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The figures of a page: "1,234.56", "-5.00", "<1,300.00>", "%123456.78";
// the demo client's texts hold no figure with a decimal point.
std::vector<int64_t> page_figures(const std::string& page) {
  static const std::regex kFigure(R"((<?)(-?)([0-9][0-9,]*)\.([0-9]{2}))");
  std::vector<int64_t> out;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), kFigure); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    std::string digits = m[3].str();
    std::erase(digits, ',');
    int64_t cents = std::stoll(digits) * 100 + std::stoll(m[4].str());
    if (m[1].length() > 0 || m[2].length() > 0) cents = -cents;
    out.push_back(cents);
  }
  return out;
}

std::vector<int64_t> row_figures(const std::vector<Row>& rows) {
  std::vector<int64_t> out;
  for (const Row& r : rows)
    for (const Cell& c : r.cells())
      if (c.type == ColumnType::kAmount || c.type == ColumnType::kPercent) out.push_back(c.number);
  return out;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path().string());
  return files;
}

// Amounts a damaged file may hold: any size a page prints, halves at the
// cent, and what no sound amount is (NaN, infinity, past the sound range).
double damaged_amount(std::mt19937& rng) {
  const auto pick = std::uniform_int_distribution<int>(0, 7)(rng);
  const double cents = static_cast<double>(std::uniform_int_distribution<int64_t>(-99'999'999'999, 99'999'999'999)(rng));
  switch (pick) {
    case 0: return cents / 100;
    case 1: return std::floor(cents / 10) / 100 + 0.005;  // a half cent
    case 2: return -cents / 1e4;
    case 3: return std::numeric_limits<double>::quiet_NaN();
    case 4: return std::numeric_limits<double>::infinity();
    case 5: return 8.9e15;
    case 6: return cents * 1000;  // too wide for the masks: the "%" form
    default: return 0;
  }
}

void damage_records(std::mt19937& rng, const std::string& path, std::size_t length, std::vector<std::size_t> doubles,
                    std::vector<std::size_t> packed) {
  std::string bytes = read_file(path);
  const std::size_t records = bytes.size() / length;
  if (records == 0) return;
  for (int k = 0; k < 12; ++k) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, records - 1)(rng) * length;
    if (!doubles.empty()) write_f64(bytes, at + doubles[rng() % doubles.size()], damaged_amount(rng));
    if (!packed.empty()) write_packed_amount(bytes, at + packed[rng() % packed.size()], damaged_amount(rng));
  }
  // Now and then a file cut short in the middle of a record.
  if (rng() % 4 == 0) bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(rng));
  write_file(path, bytes);
}

void damage(std::mt19937& rng, const std::string& client) {
  std::vector<std::size_t> chart_amounts = {63, 68, 73};
  for (std::size_t k = 0; k < 14; ++k) chart_amounts.push_back(78 + 5 * k);
  damage_records(rng, client + "/GLCOA", 213, {}, chart_amounts);
  damage_records(rng, client + "/GLTRAN", 54, {46}, {});
  for (const auto& e : fs::directory_iterator(client))
    if (e.path().filename().string().starts_with("YTD") && rng() % 2 == 0) damage_records(rng, e.path().string(), 54, {46}, {});
}

// The fake platform that keeps the report file as it is delivered: shown
// in the viewer or handed to the printer choice (which may remove it).
class DeliveredFile : public FakePlatform {
 public:
  using FakePlatform::run_and_wait;
  Delivered run_and_wait(std::string_view command_line, std::string_view directory) override {
    keep(command_line.substr(command_line.find(' ') + 1));
    return FakePlatform::run_and_wait(command_line, directory);
  }
  std::string get_the_printer(std::string_view path) override {
    keep(path);
    return FakePlatform::get_the_printer(path);
  }
  std::string page;

 private:
  void keep(std::string_view host_path) {
    std::string path(host_path);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (fs::exists(path)) page = read_file(path);
  }
};

std::vector<DialogAction> answers(std::string_view code, const std::string& account) {
  if (code != "DET") return {{DialogAction::Kind::kOk, 0, {}}};
  return {{DialogAction::Kind::kType, 101, account}, {DialogAction::Kind::kOk, 0, {}},
          {DialogAction::Kind::kType, 101, {}},      {DialogAction::Kind::kOk, 0, {}}};
}

TEST(ExportProperty, FiguresOfThePageAreTheCellsOfTheExportInOrder) {
  constexpr std::string_view kCodes[] = {"JRNL", "LEDG", "TB", "CIP", "YTD", "GPA", "DET", "TAXSUM"};
  constexpr const char* kAccounts[] = {"1010", "1100", "4010", "5010"};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    TempDir dir;
    std::mt19937 rng(seed);
    // The printed run writes back (the ledger's year-to-date file, printed
    // marks), so each report prints on a fresh copy of the damaged client;
    // the export reads the client itself.
    const std::string printed = dir.file("printed"), exported = dir.file("client");
    write_demo_client(exported);
    damage(rng, exported);
    const std::string account = kAccounts[seed % std::size(kAccounts)];

    for (std::string_view code : kCodes) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " " + std::string(code));
      fs::remove_all(printed);
      fs::copy(exported, printed);
      DeliveredFile platform;
      platform.home = printed;  // the statements' configuration, and their last-client file
      platform.dialog_script = scripted_dialog(answers(code, account));
      {
        RunContext ctx(platform);
        std::string client = printed, mode = "S", type(code);
        int16_t option = 0;
        REPORTPROC(ctx, client, mode, type, option);
      }
      // A report that leaves its file for the caller to show is read where it lies.
      const std::string page = !platform.page.empty()                 ? platform.page
                               : fs::exists(printed + "/report.txt") ? read_file(printed + "/report.txt")
                                                                     : std::string();

      const auto before = snapshot(exported);
      ExportRequest request;
      request.client = exported;
      request.code = std::string(code);
      request.output = "-";
      if (code == "DET") request.accounts = {account};
      FakePlatform quiet;
      quiet.home = exported;
      const ExportResult result = collect_export(quiet, request);
      ASSERT_EQ(result.status, ExportResult::kDone) << result.message;
      EXPECT_EQ(row_figures(result.document.rows), page_figures(page));
      EXPECT_EQ(snapshot(exported), before);
    }
  }
}

}  // namespace
}  // namespace qlrpt
