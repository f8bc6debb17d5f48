// The PDF made from the printed bytes a page at a time, with each sheet
// compressed on a second thread, is the PDF of the whole page model, byte
// for byte; the pages read one at a time are the model's pages, and their
// outline is the model's widest run and emphasis. Built also with
// ThreadSanitizer (LEDGERLY_TSAN), where the painter and the compressing
// thread touching one byte unguarded fails the run.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/page_model.h"
#include "print/pdf_render.h"

namespace qlrpt::print {
namespace {

using namespace std::string_literals;

std::string golden_input(const std::string& name) {
  std::ifstream in(std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string described(const Page& p) {
  std::string s;
  for (const TextRun& r : p.runs)
    s += std::to_string(r.y) + " " + std::to_string(r.x) + " " + std::to_string(r.column) + " " +
         std::to_string(r.left_margin) + " " + std::to_string(r.advance) + " " + (r.condensed ? "C" : "-") +
         (r.underline ? "U" : "-") + (r.emphasis ? "E" : "-") + " [" + r.text + "]\n";
  return s;
}

struct Case {
  std::string what;
  std::string bytes;
};

// The printed demo reports, and small files of what places a page or drops
// one: emphasis or a wide line only on a page that prints nothing, a page
// longer than a sheet, a line wider than the paper, pages enough to fill
// the queue between the threads many times, a file cut inside a sequence.
std::vector<Case> cases() {
  std::vector<Case> c;
  for (const char* report : {"trial_balance", "ledger", "journal", "gross_profit", "statements", "tax_summary", "ytd_report"})
    c.push_back({report, golden_input(std::string(report) + "/demo_printed.txt")});
  c.push_back({"bold and a wide underline on a page of blanks only, then plain text",
               "\x1b" "E   \x1b-1" + std::string(200, ' ') + "\x1b-0\r\n\x0c\x1b" "FPLAIN\r\n"s});
  c.push_back({"bold on a page that prints", "A\x1b" "EB\x1b" "F\r\n\x0cC\r\n"s});
  std::string long_page;
  for (int i = 0; i < 150; ++i) long_page += "LINE " + std::to_string(i) + "\r\n";
  c.push_back({"a page over three sheets", long_page});
  c.push_back({"a line wider than the paper, condensed", "\x0f" + std::string(260, 'W') + "\x12\r\nNARROW\r\n"s});
  std::string many;
  for (int i = 0; i < 40; ++i) many += "PAGE " + std::to_string(i) + " (a) \\b\\ " + std::string(20, ' ') + "end\r\n\x0c";
  c.push_back({"forty pages, with bytes to escape and a long gap", many});
  c.push_back({"cut inside an escape sequence", "TEXT\r\n\x1b"s});
  c.push_back({"nothing printed", "\r\n\x0c   \r\n"s});
  return c;
}

TEST(PdfStream, PagesOneAtATimeAreTheModelsPagesAndTheirOutline) {
  for (const Case& c : cases()) {
    const std::vector<Page> model = read_pages(c.bytes);
    std::vector<std::string> streamed;
    for_each_page(c.bytes, [&](const Page& p) { streamed.push_back(described(p)); });
    ASSERT_EQ(streamed.size(), model.size()) << c.what;
    PagesOutline want;
    for (std::size_t k = 0; k < model.size(); ++k) {
      EXPECT_EQ(streamed[k], described(model[k])) << c.what << ", page " << k + 1;
      for (const TextRun& r : model[k].runs) {
        want.widest = std::max(want.widest, r.end_x());
        want.emphasis = want.emphasis || r.emphasis;
      }
    }
    const PagesOutline got = outline_pages(c.bytes);
    EXPECT_EQ(got.widest, want.widest) << c.what;
    EXPECT_EQ(got.emphasis, want.emphasis) << c.what;
  }
}

TEST(PdfStream, ThePdfOfTheBytesIsThePdfOfTheModelByteForByte) {
  PdfOptions a4_exact;
  a4_exact.paper = Paper::kA4;
  a4_exact.fit_width = false;
  a4_exact.title = "T\xc3\xa9st";
  PdfOptions portrait;
  portrait.orientation = Orientation::kPortrait;
  for (const PdfOptions& options : {PdfOptions{}, a4_exact, portrait}) {
    for (const Case& c : cases()) {
      const PdfResult model = render_pdf(read_pages(c.bytes), options);
      const PdfResult streamed = render_pdf_of(c.bytes, options);
      ASSERT_EQ(streamed.error, model.error) << c.what;
      EXPECT_EQ(streamed.sheets, model.sheets) << c.what;
      EXPECT_EQ(streamed.cut, model.cut) << c.what;
      EXPECT_TRUE(streamed.bytes == model.bytes) << c.what << ": " << streamed.bytes.size() << " bytes against "
                                                 << model.bytes.size();
    }
  }
}

}  // namespace
}  // namespace qlrpt::print
