// The financial statements on layouts of 1,000, 8,000 and 32,767 lines (the
// most a 16-bit record number reaches), in printed form (pages, footers),
// with the measurements of every report (bench/support/report_bench.h).
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "statements/statement_run.h"
#include "testing/client_builder.h"

namespace {

using qlrpt::StatementCodeSpec;

// Sections of a statement as a large group's layout has them: a heading, a
// group of cash lines, amount lines at level 1 with a zero line left out now
// and then, a subtotal, a spacing line; a total of level 9 and a new page
// every few sections; about `lines` lines in all.
qlrpt::bench::LargeClient make_layout_client(int lines) {
  qlrpt::bench::LargeClient c;
  c.dir = (std::filesystem::temp_directory_path() / ("ledgerly-bench-statements-" + std::to_string(lines))).string();
  qlrpt::ClientBuilder b(c.dir);
  b.profile({.name = "Benchmark Wholesale Supply Co.", .name2 = "Northern Division", .curdate = "113026"});
  int n = 0;
  const auto add = [&](std::string text, StatementCodeSpec code, double amount = 0) {
    qlrpt::StatementLineSpec l{.text = std::move(text), .code = qlrpt::statement_code(code)};
    l.amt[0] = amount;
    l.bal[0] = amount * 10;
    l.bal[11] = amount * 9;
    b.statement_line(l);
    ++n;
  };
  for (int section = 0; n < lines - 40; ++section) {
    add("Section " + std::to_string(section), {.kind = 'H', .text_column = '1', .spacing = section % 4 == 0 ? 'P' : '1', .underline = 'S'});
    add("Cash", {.kind = 'A', .text_column = '3', .currency = '$', .level = '1'});
    for (int k = 0; k < 3; ++k) add("", {.kind = 'N', .level = '1', .second_kind = 'R'}, 100.25 * (k + 1));
    add("", {.kind = 'N', .second_kind = 'T'});
    for (int k = 0; k < 20; ++k)
      add("Account " + std::to_string(section * 20 + k), {.kind = 'R', .sign = k % 5 == 0 ? 'C' : ' ', .text_column = '3', .level = '1', .zero = 'N'},
          k % 7 == 3 ? 0 : -1234.56 + 37.5 * k);
    add("Subtotal", {.kind = 'T', .text_column = '2', .underline = 'S', .level = '2'});
    add(".", {.spacing = '1'});
    if (section % 4 == 3) add("TOTAL", {.kind = 'T', .text_column = '0', .currency = '$', .underline = 'D', .level = '9'});
  }
  b.write();
  qlrpt::ClientBuilder::write_statement_config(
      c.dir, 1, {.pitch = "10", .currsym = "$", .lines = {"", "", "", "CONSOLIDATED STATEMENTS", "Prepared from the books", "without audit.", "See report."}});
  for (const char* name : {"CLIENT", "QLCIP", "CIP.NDX", "QLCONFIG.F1"}) c.input_files.push_back(c.dir + "/" + name);
  return c;
}

const qlrpt::bench::LargeClient& layout_client(int lines) {
  static std::map<int, qlrpt::bench::LargeClient> made;
  auto it = made.find(lines);
  if (it == made.end()) it = made.emplace(lines, make_layout_client(lines)).first;
  return it->second;
}

const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "Statements";
  b.client = [](int n) -> const qlrpt::bench::LargeClient& { return layout_client(n); };
  b.platform = [](qlrpt::FakePlatform& platform, const std::string& dir) {
    platform.home = dir;
    platform.printer_choice = "";
  };
  b.inputs = {"CLIENT", "GLTRAN.CTL", "QLCIP", "CIP.NDX", "QLCONFIG.F1", "DEFAULT.I1"};
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string mode = "P";
    ctx.state().STMTTYPE = "1";
    qlrpt::PRTCIPX(ctx, dir, mode);
  };
  b.process_args = [](const std::string& dir) {
    // The process finds the statement settings beside the client, as the
    // in-process runs do through their platform's home.
    ::setenv("LEDGERLY_HOME", dir.c_str(), 1);
    return std::vector<std::string>{"call", "PRTCIPX", dir, "X", "--open-report", "--state", "STMTTYPE=1"};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
