// The printed trial balance of 1,000, 8,000 and 32,767 accounts rendered as
// a PDF by `ledgerly render`, against its floor (the report file and the
// font read once, a file of the PDF's size written); the terminal text of
// the same pages in this process, for profiling.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "output/report_file.h"
#include "platform/fake_platform.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/text_render.h"
#include "reports/balances/trial_balance.h"

namespace {

constexpr const char* kPrinted = "printed.txt";
// The font the PDF embeds, as fontconfig finds it on Debian.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder of its own holding the printer form of the trial balance of n
// accounts, written once.
const qlrpt::bench::LargeClient& printed_trial_balance(int n) {
  static std::map<int, qlrpt::bench::LargeClient> made;
  if (auto it = made.find(n); it != made.end()) return it->second;
  const qlrpt::bench::LargeClient& c = qlrpt::bench::large_client(n, 0);
  qlrpt::FakePlatform platform;  // no printer chosen: the file stays as written
  qlrpt::RunContext ctx(platform);
  std::string dir = c.dir, mode = "P";
  ctx.state().PRTDEST = "P";
  ctx.files().open_output(qlrpt::kReportFileNumber, qlrpt::report_path(dir));
  qlrpt::TRIALBALANCE(ctx, dir, mode);
  ctx.files().close_all();
  qlrpt::bench::LargeClient r;
  r.dir = c.dir + "-render";
  std::filesystem::create_directories(r.dir);
  std::filesystem::copy_file(c.dir + "/report.txt", r.dir + "/" + kPrinted, std::filesystem::copy_options::overwrite_existing);
  r.input_files = {r.dir + "/" + kPrinted, kFont};
  return made.emplace(n, std::move(r)).first->second;
}

const bool registered = [] {
  qlrpt::bench::ReportBench pdf;
  pdf.name = "RenderPdf";
  pdf.client = printed_trial_balance;
  pdf.output = "printed.pdf";
  pdf.run = [](qlrpt::RunContext&, std::string& dir) {
    qlrpt::print::PdfOptions options;
    options.title = kPrinted;
    write_all(dir + "/printed.pdf", qlrpt::print::render_pdf(qlrpt::print::read_pages(read_all(dir + "/" + kPrinted)), options).bytes);
  };
  pdf.process_args = [](const std::string& dir) {
    return std::vector<std::string>{"render", dir + "/" + kPrinted, "--pdf", dir + "/printed.pdf"};
  };
  qlrpt::bench::register_report_bench(pdf, {1000, 8000, qlrpt::bench::kMaxRecords});

  qlrpt::bench::ReportBench ansi;  // in this process only: its output goes to a terminal
  ansi.name = "RenderAnsi";
  ansi.client = printed_trial_balance;
  ansi.output = "printed.ansi";
  ansi.run = [](qlrpt::RunContext&, std::string& dir) {
    write_all(dir + "/printed.ansi", qlrpt::print::render_ansi(qlrpt::print::read_pages(read_all(dir + "/" + kPrinted)), {true}));
  };
  qlrpt::bench::register_report_bench(ansi, {qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
