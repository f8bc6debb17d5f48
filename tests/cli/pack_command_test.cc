// `ledgerly pack` against the reports run one at a time: 40 generated
// clients, some damaged, packed in parallel and compared byte for byte with
// `ledgerly request` of each report in the same order on the same books.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/demo_client.h"
#include "batch/client_run.h"
#include "batch/batch_job.h"
#include "core/report_type.h"
#include "data/client_check.h"
#include "output/html_text.h"
#include "print/text_render.h"
#include "testing/client_builder.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace qlrpt {
namespace {

using testing::read_file;
using testing::run_program;

constexpr int kClients = 40;
constexpr const char* kAccount = "1000";

enum class Damage { kNone, kControlRecord, kReportFileIsFolder, kShortChart, kGarbledIndex };

Damage damage_of(int i) {
  switch (i % 8) {
    case 3: return Damage::kControlRecord;
    case 6: return Damage::kReportFileIsFolder;
    case 1: return Damage::kShortChart;
    case 5: return Damage::kGarbledIndex;
    default: return Damage::kNone;
  }
}

std::string client_id(int i) { return "c" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// A small client whose books differ with i; every fourth is the demo
// client, which every report has something to print for.
void make_client(const std::string& dir, int i) {
  if (i % 4 == 0) {
    write_demo_client(dir);
  } else {
    ClientBuilder b(dir);
    b.profile().name = "Client " + std::to_string(i);
    b.account({.number = "1000", .description = "Cash", .ytd_flag = "Y", .balfwd = {100.0 * i}});
    b.account({.number = "1100", .description = "Bank", .balfwd = {50.0 + i}});
    b.account({.number = "2000", .description = "Payables", .balfwd = {-20.0 * i}});
    b.account({.number = "4000", .description = "Sales", .tax_code = "INC"});
    b.account({.number = "5000", .description = "Cost of sales", .tax_code = "EXP"});
    for (int k = 0; k < 3 + i % 5; ++k) {
      const double amount = 10.0 * (k + 1) + i;
      b.transaction({.jcode = "CR", .date = "1105" + std::string("26"), .ref = "R" + std::to_string(k), .expl = "Sale", .account = "1000", .amount = amount});
      b.transaction({.jcode = "CR", .date = "110526", .ref = "R" + std::to_string(k), .expl = "Sale", .account = "4000", .amount = -amount});
    }
    b.ytd_detail(1, {{.jcode = "CD", .date = "013126", .ref = "P1", .expl = "Stock", .account = "5000", .amount = 7.0 + i},
                     {.jcode = "CD", .date = "013126", .ref = "P1", .expl = "Stock", .account = "1000", .amount = -7.0 - i}});
    b.profit_centre({.key = "S", .description = "Shop", .sales = {"4000"}, .costs = {"5000"}});
    b.journal_description("CR", "Cash receipts");
    b.post_transactions();
    switch (damage_of(i)) {
      case Damage::kShortChart: b.truncate("GLCOA", 150); break;
      case Damage::kGarbledIndex: b.raw_file("COA.NDX", std::string(120, '\x7f')); break;
      default: break;
    }
    b.write();
  }
  if (damage_of(i) == Damage::kControlRecord) testing::write_file(dir + "/GLTRAN.CTL", std::string(39, '\xff'));
  if (damage_of(i) == Damage::kReportFileIsFolder) fs::create_directory(dir + "/report.txt");
}

nlohmann::json parse_line(const std::string& line) { return nlohmann::json::parse(line, nullptr, false); }

std::vector<nlohmann::json> log_lines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) lines.push_back(parse_line(line));
  return lines;
}

// The messages a single run showed on standard error, one "ledgerly:
// [TITLE] " per message, without the printing's own complaints (the single runs print to
// a print service that is not there).
std::vector<std::string> shown_messages(const std::string& err) {
  std::vector<std::string> messages;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("ledgerly: [")) {
      const std::size_t end = line.find("] ");
      messages.push_back(end == std::string::npos ? line : line.substr(end + 2));
    } else if (!messages.empty() && !line.starts_with("ledgerly:")) {
      messages.back() += "\n" + line;
    }
  }
  std::erase_if(messages, [](const std::string& m) { return m.starts_with("Nothing was printed"); });
  return messages;
}

class Pack : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home());
    for (int i = 0; i < kClients; ++i) make_client(clients() + "/" + client_id(i), i);
    fs::copy_file(clients() + "/c00/QLCONFIG.F1", home() + "/QLCONFIG.F1");
    fs::copy(clients(), pristine(), fs::copy_options::recursive);
  }

  std::string clients() const { return dir.file("clients"); }
  std::string pristine() const { return dir.file("pristine"); }
  std::string home() const { return dir.file("home"); }
  std::vector<std::string> env() const {
    return {"LEDGERLY_TODAY=2026-12-01", "LEDGERLY_HOME=" + home(), "LEDGERLY_PRINTER=x*LPT1:*drv*",
            "CUPS_SERVER=" + dir.file("no-cups.sock")};
  }

  testing::ProgramRun pack(const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"ledgerly", "pack", "--all", clients(), "--out", out, "--account", kAccount,
                                     "--jobs", "4", "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return run_program(args, env());
  }

  void restore() {
    fs::remove_all(clients());
    fs::copy(pristine(), clients(), fs::copy_options::recursive);
  }

  struct Single {
    std::string text;  // the file handed to the printer; none: nothing was handed over
    bool handed_over = false;
    std::vector<std::string> messages;
    std::map<std::string, std::string> exports;  // `ledgerly export` just before, by format
  };

  // Every report of a client through `ledgerly request`, in the table's
  // order; with_exports: each also through `ledgerly export` (which changes
  // nothing) on the books the request is about to run on.
  std::map<std::string, Single> singles(const std::string& id, bool with_exports = false) {
    std::map<std::string, Single> runs;
    const std::string client = clients() + "/" + id;
    for (const ReportType& t : report_types()) {
      const std::string log = dir.file("print-" + id + "-" + std::string(t.code) + ".log");
      fs::remove(log);
      std::vector<std::string> args = {"ledgerly", "request", client, std::string(t.code), "--mode", "P"};
      if (t.repeats) {
        // Cancelling the chain's next dialog leaves the report file as it
        // was handed over; confirming it empty would empty the file.
        args.insert(args.end(), {"--account", kAccount, "--cancel"});
      } else {
        args.push_back("--ok");
      }
      std::vector<std::string> e = env();
      e.push_back("LEDGERLY_PRINT_LOG=" + log);
      Single s;
      for (const char* format : {"csv", "json"}) {
        if (!with_exports) break;
        const std::string file = dir.file("export." + std::string(format));
        std::vector<std::string> ex = {"ledgerly", "export", client, std::string(t.code), "-o", file};
        if (t.repeats) ex.insert(ex.end(), {"--account", kAccount});
        fs::remove(file);
        run_program(ex, env());
        s.exports[format] = testing::file_exists(file) ? read_file(file) : "<none>";
      }
      const testing::ProgramRun r = run_program(args, e);
      s.messages = shown_messages(r.err);
      if (testing::file_exists(log)) {
        const std::string command = read_file(log);
        const std::string path = command.substr(0, command.find(','));
        s.handed_over = true;
        s.text = read_file(client + "/" + path.substr(path.rfind('\\') + 1));
      }
      runs[std::string(t.code)] = s;
    }
    return runs;
  }

  // Every client file (the outputs excluded) by name.
  static std::map<std::string, std::string> books(const std::string& client) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(client))
      if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string());
    return files;
  }

  testing::TempDir dir;
};

TEST_F(Pack, EqualsEachReportRunAloneAndAgainAfterASecondPack) {
  const std::string first = dir.file("out1"), second = dir.file("out2");
  const auto r1 = pack(first, {"--format", "prn,pdf,csv,json,xlsx"});
  EXPECT_EQ(r1.status, 3) << r1.err;
  EXPECT_NE(r1.out.find("clients   40\n"), std::string::npos) << r1.out;
  const auto r2 = pack(second, {"--format", "prn"});
  EXPECT_EQ(r2.status, 3) << r2.err;
  std::map<std::string, std::map<std::string, std::string>> packed_books;
  for (int i = 0; i < kClients; ++i) packed_books[client_id(i)] = books(clients() + "/" + client_id(i));

  const std::vector<nlohmann::json> log = log_lines(first + "/pack.jsonl");
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kClients) * report_types().size());
  std::map<std::string, std::vector<nlohmann::json>> by_client;
  for (const nlohmann::json& j : log) by_client[j.at("client")].push_back(j);
  const std::vector<nlohmann::json> log2 = log_lines(second + "/pack.jsonl");
  std::map<std::pair<std::string, std::string>, nlohmann::json> second_by_report;
  for (const nlohmann::json& j : log2) second_by_report[{j.at("client"), j.at("report")}] = j;

  restore();
  const std::string page = read_file(first + "/index.html");
  std::size_t checked = 0;
  for (int i = 0; i < kClients; ++i) {
    const std::string id = client_id(i);
    SCOPED_TRACE(id);
    const std::vector<nlohmann::json>& lines = by_client[id];
    ASSERT_EQ(lines.size(), report_types().size());
    // The check of the books as the pack found them: each report's line
    // and cell carry what it found in the files that report reads.
    const std::vector<ClientFinding> found = check_client_files(clients() + "/" + id);
    for (const nlohmann::json& j : lines) {
      std::vector<std::string> expected, logged;
      for (const ClientFinding& f : findings_read_by(found, j.at("report").get<std::string>()))
        expected.push_back(client_finding_line(clients() + "/" + id, f));
      for (const nlohmann::json& f : j.at("findings"))
        if (f.at("reason") == "file_torn") logged.push_back(f.at("text"));
      EXPECT_EQ(logged, expected) << j.at("report");
      for (const std::string& text : expected)
        EXPECT_NE(page.find("<span class=\"warn\">" + html_text(text) + "</span>"), std::string::npos) << text;
      checked += expected.size();
    }
    const auto once = singles(id, true);
    const auto twice = singles(id);
    std::size_t k = 0;
    for (const ReportType& t : report_types()) {
      const std::string code(t.code);
      SCOPED_TRACE(code);
      const nlohmann::json& j = lines[k++];
      ASSERT_EQ(j.at("report"), code) << "each client's reports in the table's order";
      // The damage decides which reports fail, and they alone.
      // The tax summary hands over a file of its own; the generated clients
      // have no statement layout, so the CIP report stops before its file.
      const bool writes_report_file = code != "TAXSUM" && (code != "CIP" || i % 4 == 0);
      // A chart cut short or an index garbled leaves the tax summary with
      // no tax line, and a garbled index the account detail without its
      // account: each says so, and that report fails.
      const bool short_chart = damage_of(i) == Damage::kShortChart, garbled = damage_of(i) == Damage::kGarbledIndex;
      const bool should_fail = (damage_of(i) == Damage::kControlRecord && code == "JRNL") ||
                               (damage_of(i) == Damage::kReportFileIsFolder && writes_report_file) ||
                               ((short_chart || garbled) && code == "TAXSUM") || (garbled && code == "DET");
      EXPECT_EQ(j.at("status"), should_fail ? "failed" : "ok") << j.dump();

      // The export formats come from the same run: what `ledgerly export`
      // makes of the same books.
      for (const char* format : {"csv", "json"}) {
        if (should_fail) break;  // the export runs on a copy, where nothing failed
        const std::string file = first + "/" + id + "/" + code + "-2026-11." + format;
        EXPECT_TRUE((testing::file_exists(file) ? read_file(file) : "<none>") == once.at(code).exports.at(format))
            << file << " differs from ledgerly export\n" << read_file(file) << "\n----\n" << once.at(code).exports.at(format);
      }
      std::vector<std::string> messages = j.at("messages");
      std::erase_if(messages, [](const std::string& m) { return m.starts_with("not run:"); });
      EXPECT_EQ(messages, once.at(code).messages);
      // The printer's bytes, named by the report and its period.
      const std::string stem = id + "/" + code + "-2026-11";
      const std::string prn = first + "/" + stem + ".prn";
      ASSERT_EQ(testing::file_exists(prn), once.at(code).handed_over);
      if (!once.at(code).handed_over) continue;
      EXPECT_TRUE(read_file(prn) == once.at(code).text) << "differs from the printer hand-off of ledgerly request " << code;
      EXPECT_EQ(j.at("bytes"), once.at(code).text.size());
      EXPECT_TRUE(read_file(second + "/" + stem + ".prn") == twice.at(code).text)
          << "second pack differs from the second single run";
      // pages: the sheets of the PDF, which a page longer than the paper
      // runs over.
      const std::string pdf = read_file(first + "/" + stem + ".pdf");
      EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
      std::size_t sheets = 0;
      for (std::size_t at = 0; (at = pdf.find("/Type /Page ", at)) != std::string::npos; ++at) ++sheets;
      EXPECT_EQ(j.at("pages"), sheets);
      std::vector<std::string> files = {stem + ".prn", stem + ".pdf", stem + ".csv", stem + ".json"};
      if (code == "TAXSUM") files.push_back(id + "/" + id + "-2026-11.xlsx");
      EXPECT_EQ(j.at("files"), files);
    }
    EXPECT_EQ(read_file(first + "/" + id + "/" + id + "-2026-11.xlsx").substr(0, 2), "PK") << "one workbook per client";
    // The write-backs of two packs are those of two rounds of single runs.
    EXPECT_EQ(packed_books[id], books(clients() + "/" + id));
  }
  EXPECT_GT(checked, 0u) << "the damaged clients' findings reach the log";
  // What the run rewrote, by name: the journal total and printed flags, the
  // ledger's year-to-date file.
  const nlohmann::json& ledger = by_client["c00"][1];
  EXPECT_EQ(ledger.at("writebacks"), (std::vector<std::string>{"GLTRAN.CTL", "YTD11.fil"}));
}

TEST_F(Pack, InterruptLeavesWholeFilesAndWholeLogLines) {
  const std::string out = dir.file("out");
  const std::string err = dir.file("err");
  const std::vector<std::string> args = {std::string(LEDGERLY_BUILD_DIR) + "/ledgerly", "pack", "--all", clients(), "--out", out,
                                         "--jobs", "2", "--quiet", "--format", "prn,pdf"};
  const pid_t pid = testing::start_process(args, env(), dir.file("stdout"), err, false);
  ASSERT_GT(pid, 0);
  // Interrupted once the first reports are in, well before the 40th client.
  for (int tries = 0; tries < 2000 && read_file(out + "/pack.jsonl").empty(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(pid, SIGINT);
  EXPECT_EQ(testing::wait_program(pid), 130) << read_file(err);

  const std::string log = read_file(out + "/pack.jsonl");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  std::set<std::string> listed = {"pack.jsonl", "index.html"};
  std::size_t lines = 0;
  for (const nlohmann::json& j : log_lines(out + "/pack.jsonl")) {
    ASSERT_FALSE(j.is_discarded()) << "a log line is not whole";
    ++lines;
    for (const std::string f : j.at("files")) {
      listed.insert(f);
      if (f.ends_with(".prn")) {
        EXPECT_EQ(fs::file_size(out + "/" + f), j.at("bytes").get<std::uint64_t>()) << f;
      }
    }
  }
  EXPECT_LT(lines, static_cast<std::size_t>(kClients) * report_types().size()) << "the pack ended before the signal";
  // The summary counts what did not run, beside what failed.
  const std::string summary = read_file(dir.file("stdout"));
  EXPECT_NE(summary.find("reports   " + std::to_string(lines) + "\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("not run   " + std::to_string(kClients * report_types().size() - lines) + "\n"), std::string::npos)
      << summary;
  // Every file there is one the log lists: none half-written, none under a
  // temporary name.
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (e.is_regular_file()) {
      EXPECT_TRUE(listed.count(fs::relative(e.path(), out).string())) << e.path();
    }
}

// A worker that dies loses only its own client's reports; the parent logs
// the one it was running as failed and the rest of the pack goes on.
TEST_F(Pack, AWorkerThatDiesFailsOnlyItsClient) {
  const std::string out = dir.file("out");
  const std::vector<std::string> args = {std::string(LEDGERLY_BUILD_DIR) + "/ledgerly", "pack", "--all", clients(), "--out", out,
                                         "--jobs", "1", "--quiet"};
  const pid_t pid = testing::start_process(args, env(), dir.file("stdout"), dir.file("err"), false);
  ASSERT_GT(pid, 0);
  std::set<std::string> killed;
  const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  for (int tries = 0; tries < 3000 && killed.size() < 3; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::istringstream in(read_file(children));
    std::string child;
    if (in >> child && !killed.count(child)) {
      ::kill(std::stoi(child), SIGKILL);
      killed.insert(child);
    }
  }
  ASSERT_FALSE(killed.empty());
  EXPECT_EQ(testing::wait_program(pid), 3);

  std::map<std::string, std::vector<nlohmann::json>> by_client;
  for (const nlohmann::json& j : log_lines(out + "/pack.jsonl")) by_client[j.at("client")].push_back(j);
  EXPECT_EQ(by_client.size(), static_cast<std::size_t>(kClients)) << "every client has its lines";
  std::size_t crashed = 0;
  for (const auto& [id, lines] : by_client) {
    SCOPED_TRACE(id);
    EXPECT_EQ(lines.size(), report_types().size());
    bool abnormal = false;
    for (const nlohmann::json& j : lines)
      for (const std::string m : j.at("messages")) abnormal = abnormal || m.starts_with("The report's run ended abnormally: signal 9");
    crashed += abnormal;
  }
  EXPECT_GE(crashed, 1u);
  EXPECT_LE(crashed, killed.size());
  for (const auto& e : fs::recursive_directory_iterator(out))
    EXPECT_FALSE(e.path().filename().string().starts_with(".part-")) << e.path();
}

// --rerun takes from a log cut short by a killed worker and an interrupt
// exactly the clients with a failed report or a report that did not run:
// from the log's own folders, or from the clients named again.
TEST_F(Pack, RerunRunsOnlyTheFailedAndTheNotRun) {
  const std::string out = dir.file("out");
  const std::vector<std::string> args = {std::string(LEDGERLY_BUILD_DIR) + "/ledgerly", "pack", "--all", clients(), "--out", out,
                                         "--jobs", "1", "--quiet", "--format", "prn", "--account", kAccount};
  const pid_t pid = testing::start_process(args, env(), dir.file("stdout"), dir.file("err"), false);
  ASSERT_GT(pid, 0);
  const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  bool killed = false;
  for (int tries = 0; tries < 3000 && !killed; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::istringstream in(read_file(children));
    if (std::string child; in >> child) killed = ::kill(std::stoi(child), SIGKILL) == 0;
  }
  ASSERT_TRUE(killed);
  // Interrupted once a few clients are in, well before the last.
  for (int tries = 0; tries < 3000 && log_lines(out + "/pack.jsonl").size() < 5 * report_types().size(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(pid, SIGINT);
  ASSERT_EQ(testing::wait_program(pid), 130) << read_file(dir.file("err"));
  const std::string log = dir.file("first.jsonl");
  fs::copy_file(out + "/pack.jsonl", log);

  // What the log says, read here on its own.
  std::map<std::string, std::set<std::string>> ran;  // reports that did not fail
  std::set<std::string> failed, lost;
  for (const nlohmann::json& j : log_lines(log)) {
    ASSERT_FALSE(j.is_discarded());
    ran[j.at("client")];
    if (j.at("status") == "failed") failed.insert(j.at("client"));
    else ran[j.at("client")].insert(j.at("report"));
    for (const std::string m : j.at("messages")) if (m.starts_with("The report's run ended abnormally")) lost.insert(j.at("client"));
  }
  ASSERT_FALSE(lost.empty()) << "the killed worker's client is in the log";
  std::set<std::string> named_again, from_log;
  for (int i = 0; i < kClients; ++i) {
    const std::string id = client_id(i);
    const bool again = !ran.count(id) || failed.count(id) || ran[id].size() < report_types().size();
    if (again) named_again.insert(id);
    if (again && ran.count(id)) from_log.insert(id);
  }
  ASSERT_LT(from_log.size(), named_again.size()) << "some clients did not run at all";
  for (const std::string& id : lost) EXPECT_TRUE(from_log.count(id)) << id;

  const auto clients_run = [&](const std::string& rerun_out) {
    std::set<std::string> ids;
    for (const nlohmann::json& j : log_lines(rerun_out + "/pack.jsonl")) ids.insert(j.at("client"));
    return ids;
  };
  restore();
  const auto again = run_program({"ledgerly", "pack", "--all", clients(), "--rerun", log, "--out", dir.file("again"),
                                  "--quiet", "--format", "prn", "--account", kAccount}, env());
  EXPECT_EQ(again.status, 3) << again.err;
  EXPECT_EQ(clients_run(dir.file("again")), named_again);
  // The folders logged are enough to run the logged ones again.
  const auto logged = run_program({"ledgerly", "pack", "--rerun", log, "--out", dir.file("logged"), "--quiet", "--format",
                                   "prn", "--account", kAccount}, env());
  EXPECT_EQ(logged.status, 3) << logged.err;
  EXPECT_EQ(clients_run(dir.file("logged")), from_log);
  // A second rerun of a log in which only the damaged clients fail runs
  // only them again.
  const auto third = run_program({"ledgerly", "pack", "--rerun", dir.file("again/pack.jsonl"), "--out", dir.file("third"),
                                  "--quiet", "--format", "prn", "--account", kAccount}, env());
  EXPECT_EQ(third.status, 3) << third.err;
  for (const std::string& id : clients_run(dir.file("third"))) EXPECT_NE(damage_of(std::stoi(id.substr(1))), Damage::kNone) << id;

  const auto unreadable = run_program({"ledgerly", "pack", "--rerun", dir.file("no-log"), "--out", dir.file("x")}, env());
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_FALSE(fs::exists(dir.file("x")));
}

// --set goes into every request as typing it into the dialog would; --print
// also prints what was handed over.
TEST_F(Pack, SettingsReachTheDialogAndPrintPrints) {
  const std::string out = dir.file("out"), log = dir.file("print.log");
  const std::string client = clients() + "/c02";
  std::vector<std::string> e = env();
  e.push_back("LEDGERLY_PRINT_LOG=" + log);
  const auto packed = run_program({"ledgerly", "pack", client, "--out", out, "--reports", "TB", "--set", "PRTZERO=N",
                                   "--set", "BLANKLINES=1", "--print", "--quiet"},
                                  e);
  EXPECT_EQ(packed.status, 3) << "the print service is not there";
  const nlohmann::json j = log_lines(out + "/pack.jsonl").at(0);
  EXPECT_EQ(j.at("status"), "failed");
  EXPECT_TRUE(j.at("messages").at(0).get<std::string>().starts_with("Nothing was printed: ")) << j.dump();
  EXPECT_EQ(read_file(log), client + "\\report.txt,LPT1,drv, /80 /ZM\n");

  restore();
  const auto alone = run_program({"ledgerly", "request", client, "TB", "--mode", "P", "--type", "123=N", "--type", "122=1", "--ok"}, e);
  EXPECT_EQ(alone.status, 3) << "nothing printed, as in the pack: " << alone.err;
  EXPECT_TRUE(read_file(out + "/c02/TB-2026-11.txt") == print::render_text_of(read_file(client + "/report.txt")));
}

// The page an accountant opens, drawn by a real browser.
TEST_F(Pack, IndexPageDrawsInChromiumAndLinksExistingFiles) {
  if (!testing::has_tool("chromium")) GTEST_SKIP() << "chromium is not installed (scripts/setup)";
  const std::string out = dir.file("out");
  ASSERT_EQ(pack(out, {"--format", "text"}).status, 3);
  const std::string page = read_file(out + "/index.html");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos) << "nothing fetched";

  std::size_t links = 0;
  const std::regex href("href=\"([^\"]+)\"");
  for (auto m = std::sregex_iterator(page.begin(), page.end(), href); m != std::sregex_iterator(); ++m) {
    if ((*m)[1].str().starts_with("#")) continue;  // to a client's row
    EXPECT_TRUE(testing::file_exists(out + "/" + (*m)[1].str())) << (*m)[1];
    ++links;
  }
  std::size_t files = 0;
  for (const nlohmann::json& j : log_lines(out + "/pack.jsonl")) files += j.at("files").size();
  EXPECT_EQ(links, files);
  EXPECT_GT(links, 0u);

  std::vector<std::string> browser = {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                      "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                      "--user-data-dir=" + dir.file("profile")};
  if (::geteuid() == 0) browser.push_back("--no-sandbox");
  std::vector<std::string> dom = browser;
  dom.insert(dom.end(), {"--dump-dom", "file://" + out + "/index.html"});
  const auto loaded = testing::run_tool(dom);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("Month-end pack"), std::string::npos);
  EXPECT_NE(loaded.out.find(">c39<"), std::string::npos);
  // The failed clients lead: named at the top, their rows first.
  EXPECT_NE(loaded.out.find("Failed: <a href=\"#c-c01\">c01</a> <a href=\"#c-c03\">c03</a>"), std::string::npos) << loaded.out;
  const std::size_t first_row = loaded.out.find("<tr ");
  ASSERT_NE(first_row, std::string::npos);
  EXPECT_TRUE(loaded.out.substr(first_row).starts_with("<tr class=\"failed\" id=\"c-c01\"><th")) << "a failed client's row first";

  std::vector<std::string> shot = browser;
  const std::string png = dir.file("index.png");
  shot.insert(shot.end(), {"--window-size=1200,900", "--screenshot=" + png, "file://" + out + "/index.html"});
  const auto drawn = testing::run_tool(shot);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  std::set<std::uint32_t> colours;
  std::size_t inked = 0, badge = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(pixels + y * stride + x * 4) & 0xffffff;
      colours.insert(p);
      inked += p != 0xffffff;
      badge += p == 0xb3261e;  // the "failed" mark of a client's row
    }
  cairo_surface_destroy(image);
  EXPECT_GT(colours.size(), 8u) << "the picture is blank";
  EXPECT_GT(inked, static_cast<std::size_t>(w) * h / 20);
  EXPECT_GT(badge, 100u) << "no failed client in the first screen";
}

TEST(BatchClients, FoundSortedOnceAndNamed) {
  testing::TempDir dir;
  for (const char* c : {"root/b", "root/a", "root/group/z", "other/a"}) ClientBuilder(dir.file(c)).write();
  fs::create_directories(dir.file("root/empty"));
  testing::write_file(dir.file("list"), dir.file("root/b") + "\n\n" + dir.file("root/b/") + "\n");

  std::string error;
  const auto found = find_clients({dir.file("root/group/z")}, dir.file("root"), dir.file("list"), error);
  EXPECT_EQ(error, "");
  std::vector<std::string> ids;
  for (const BatchClient& c : found) ids.push_back(c.id);
  // The named z and the z found below the root are one client; the first
  // name seen (sorted) is kept.
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "group/z"}));

  // A folder named without a client file is a client that will fail; --all
  // passes it by.
  const auto empty = find_clients({dir.file("root/empty")}, "", "", error);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].id, "empty");
  EXPECT_EQ(error, "");

  struct Bad {
    std::vector<std::string> named;
    std::string root, list, error;
  };
  for (const Bad& bad : std::vector<Bad>{
           {{dir.file("other/a")}, dir.file("root"), "", "two clients are named a: "},
           {{}, dir.file("missing"), "", "--all: " + dir.file("missing") + " is not a directory"},
           {{}, "", dir.file("no-list"), "--clients-from: cannot read " + dir.file("no-list")},
           {{}, dir.file("root/empty"), "", "no clients given"},
       }) {
    std::string e;
    EXPECT_TRUE(find_clients(bad.named, bad.root, bad.list, e).empty());
    EXPECT_TRUE(e.starts_with(bad.error)) << e;
  }
}

// Without a terminal the progress is one plain line per client; --quiet
// leaves standard error empty; --dry-run lists and writes nothing.
TEST(PackCli, ProgressLinesQuietAndDryRun) {
  testing::TempDir dir;
  ClientBuilder(dir.file("b")).write();
  ClientBuilder(dir.file("a")).write();
  const std::vector<std::string> base = {"ledgerly", "pack", dir.file("b"), dir.file("a"), "--reports", "TB,DET", "--format", "text"};
  const auto listed = run_program([&] { auto a = base; a.insert(a.end(), {"--out", dir.file("dry"), "--dry-run"}); return a; }());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "a  " + dir.file("a") + "\n  TB      writes back GLTRAN.CTL\n  DET (skipped)\nb  " + dir.file("b") +
                           "\n  TB      writes back GLTRAN.CTL\n  DET (skipped)\n");
  EXPECT_FALSE(fs::exists(dir.file("dry")));

  const auto plain = run_program([&] { auto a = base; a.insert(a.end(), {"--out", dir.file("out"), "--jobs", "1"}); return a; }());
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(plain.err.starts_with("pack: 1/2 a, ")) << plain.err;
  EXPECT_NE(plain.err.find("\npack: 2/2 b, "), std::string::npos) << plain.err;
  EXPECT_EQ(std::count(plain.err.begin(), plain.err.end(), '\n'), 2);
  EXPECT_NE(plain.out.find("clients   2\nreports   4\nfailures  0\nskipped   2\n"), std::string::npos) << plain.out;

  const auto quiet = run_program([&] { auto a = base; a.insert(a.end(), {"--out", dir.file("out"), "--quiet"}); return a; }());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// The dry run names, report by report, the client files that the run then
// writes back.
TEST(PackCli, DryRunListsTheWriteBacksThePackMakes) {
  testing::TempDir dir;
  write_demo_client(dir.file("demo"));
  const std::vector<std::string> env = {"LEDGERLY_TODAY=2026-12-01", "LEDGERLY_HOME=" + dir.file("home")};
  const auto listed = run_program({"ledgerly", "pack", dir.file("demo"), "--account", "1100", "--out", dir.file("out"), "--dry-run"}, env);
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::map<std::string, std::vector<std::string>> planned;
  std::istringstream in(listed.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("  ")) continue;
    std::istringstream words(line);
    std::string code, word;
    words >> code;
    planned[code];
    while (words >> word)
      if (word != "writes" && word != "back") planned[code].push_back(word);
  }
  ASSERT_EQ(planned.size(), report_types().size()) << listed.out;
  EXPECT_EQ(planned.at("LEDG"), (std::vector<std::string>{"GLTRAN.CTL", "YTD11.fil"}));

  const auto packed = run_program({"ledgerly", "pack", dir.file("demo"), "--account", "1100", "--out", dir.file("out"),
                                   "--format", "prn", "--quiet"}, env);
  ASSERT_EQ(packed.status, 0) << packed.err;
  for (const nlohmann::json& j : log_lines(dir.file("out/pack.jsonl")))
    EXPECT_EQ(j.at("writebacks"), planned.at(j.at("report"))) << j.at("report");
}

// What an accountant files: each report's files named by its period (the
// client's report date), the plain text as `request -o FILE.txt` writes it,
// the books as `ledgerly journal` writes them, the client's name decoded;
// a folder without a client file fails alone.
TEST(PackCli, FilesByPeriodTextAsRequestJournalAndAMissingClient) {
  testing::TempDir dir;
  write_demo_client(dir.file("clients/demo"));
  ClientBuilder b(dir.file("clients/mueller"));
  b.profile().name = "M\x81ller GmbH";  // the host's code page: 0x81 is ü
  b.profile().curdate = "033125";
  b.account({.number = "1000", .description = "Kasse", .balfwd = {125.5}});
  b.account({.number = "3000", .description = "Kapital", .balfwd = {-125.5}});
  b.account({.number = "4000", .description = "Erl\x94se", .tax_code = "INC"});
  b.transaction({.jcode = "CR", .date = "031525", .ref = "R1", .expl = "Verkauf", .account = "1000", .amount = 40});
  b.transaction({.jcode = "CR", .date = "031525", .ref = "R1", .expl = "Verkauf", .account = "4000", .amount = -40});
  b.post_transactions();
  b.write();
  fs::create_directories(dir.file("clients/gone"));
  fs::copy(dir.file("clients"), dir.file("pristine"), fs::copy_options::recursive);
  fs::create_directories(dir.file("alone"));
  const std::vector<std::string> env = {"LEDGERLY_TODAY=2026-12-01", "LEDGERLY_HOME=" + dir.file("home")};

  const auto packed = run_program({"ledgerly", "pack", dir.file("clients/demo"), dir.file("clients/gone"),
                                   dir.file("clients/mueller"), "--reports", "JRNL,TB,TAXSUM", "--format",
                                   "text,journal", "--out", dir.file("out"), "--jobs", "2", "--quiet"}, env);
  EXPECT_EQ(packed.status, 3) << packed.err;
  EXPECT_NE(packed.out.find("\nfailed    gone\n"), std::string::npos) << packed.out;
  EXPECT_FALSE(fs::exists(dir.file("out/gone")));

  const struct {
    std::string id, period, name;
  } clients[] = {{"demo", "2026-11", ""}, {"mueller", "2025-03", "M\u00fcller GmbH"}};
  std::map<std::string, std::vector<nlohmann::json>> by_client;
  for (const nlohmann::json& j : log_lines(dir.file("out/pack.jsonl"))) by_client[j.at("client")].push_back(j);
  for (const nlohmann::json& j : by_client.at("gone")) {
    EXPECT_EQ(j.at("status"), "failed");
    EXPECT_EQ(j.at("messages"), std::vector<std::string>{dir.file("clients/gone") + ": no client here (no CLIENT file)"});
  }
  const std::string page = read_file(dir.file("out/index.html"));
  for (const auto& c : clients) {
    SCOPED_TRACE(c.id);
    const std::string client = dir.file("clients/" + c.id);
    // Each single run on the books as the pack found them, under the same
    // name, which the reports print.
    const auto restore = [&] {
      fs::remove_all(client);
      fs::copy(dir.file("pristine/" + c.id), client, fs::copy_options::recursive);
    };
    for (const nlohmann::json& j : by_client.at(c.id)) {
      const std::string code = j.at("report");
      EXPECT_EQ(j.at("status"), "ok") << j.dump();
      EXPECT_EQ(j.at("period"), c.period);
      if (!c.name.empty()) {
        EXPECT_EQ(j.at("name"), c.name);
      }
      restore();
      const std::string txt = dir.file("alone/" + c.id + "-" + code + ".txt");
      const auto alone = run_program({"ledgerly", "request", client, code, "--mode", "P", "--ok", "-o", txt}, env);
      ASSERT_EQ(alone.status, 0) << alone.err;
      const std::string packed_txt = dir.file("out/" + c.id + "/" + code + "-" + c.period + ".txt");
      EXPECT_TRUE(read_file(packed_txt) == read_file(txt)) << packed_txt << " differs from request -o .txt";
      EXPECT_EQ(read_file(txt).find('\x1b'), std::string::npos) << "plain text";
    }
    const std::string journal = dir.file("alone/" + c.id + ".journal");
    restore();
    ASSERT_EQ(run_program({"ledgerly", "journal", client, "-o", journal}, env).status, 0);
    const std::string packed_journal = c.id + "/" + c.id + "-" + c.period + ".journal";
    EXPECT_TRUE(read_file(dir.file("out/" + packed_journal)) == read_file(journal));
    EXPECT_EQ(by_client.at(c.id).back().at("files").back(), packed_journal) << "listed with the client's last report";
    EXPECT_NE(page.find("<span class=\"period\">" + c.period + "</span><a href=\"" + packed_journal + "\">journal</a></th>"),
              std::string::npos) << "the journal's link in the client's own cell";
  }
  EXPECT_NE(page.find("<span class=\"name\">M\u00fcller GmbH</span>"), std::string::npos) << page;
  EXPECT_NE(page.find("Run on 2026-12-01: reports JRNL,TB,TAXSUM; formats text,journal (hledger)"), std::string::npos);

  const auto beancount = run_program({"ledgerly", "pack", dir.file("pristine/demo"), "--reports", "TB", "--format", "journal",
                                      "--journal-format", "beancount", "--out", dir.file("bean"), "--quiet"}, env);
  ASSERT_EQ(beancount.status, 0) << beancount.err;
  const auto bean_alone = run_program({"ledgerly", "journal", dir.file("pristine/demo"), "-f", "beancount"}, env);
  EXPECT_TRUE(read_file(dir.file("bean/demo/demo-2026-11.beancount")) == bean_alone.out);
  EXPECT_EQ(run_program({"ledgerly", "pack", dir.file("pristine/demo"), "--format", "journal", "--journal-format", "gnucash",
                         "--out", dir.file("none")}, env).status, 2);
}

TEST(PackCli, FormatsInAnyLetterCase) {
  testing::TempDir dir;
  ClientBuilder(dir.file("c")).write();
  const auto r = run_program({"ledgerly", "pack", dir.file("c"), "--out", dir.file("out"), "--reports", "TB", "--format",
                              "Text,CSV,json"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string name : {"TB-2026-11.txt", "TB-2026-11.csv", "TB-2026-11.json"}) EXPECT_TRUE(fs::exists(dir.file("out/c/" + name))) << name;
}

TEST(PackCli, RefusesBadRequestsWithUsageStatus) {
  testing::TempDir dir;
  ClientBuilder(dir.file("c")).write();
  for (const auto& bad : std::vector<std::vector<std::string>>{{"--reports", "TB,NOPE"},
                                                               {"--set", "NOSUCHFIELD=1"},
                                                               {"--format", "text,doc"},
                                                               {"--jobs", "0"}}) {
    std::vector<std::string> args = {"ledgerly", "pack", dir.file("c"), "--out", dir.file("out")};
    args.insert(args.end(), bad.begin(), bad.end());
    const auto r = run_program(args);
    EXPECT_EQ(r.status, 2) << bad.back() << r.err;
    EXPECT_FALSE(fs::exists(dir.file("out")));
  }
  std::string error;
  std::vector<std::string> codes;
  for (const ReportType* t : parse_reports("TAXSUM,JRNL,TB,JRNL", error)) codes.push_back(std::string(t->code));
  EXPECT_EQ(codes, (std::vector<std::string>{"JRNL", "TB", "TAXSUM"})) << "in the table's order, each once";
}

}  // namespace
}  // namespace qlrpt
