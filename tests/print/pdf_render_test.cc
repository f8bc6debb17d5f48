/*
 * Renders page models to PDF files and reads them back with poppler's command line tools, which
 * gives a check independent of the renderer. A test builds pages with read_pages, writes the PDF
 * into a temporary directory, then looks at page count, paper, fonts, text or word boxes. The
 * expected text comes from render_text on the same pages, so the two renderers must agree.
 */
#include "print/pdf_render.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "print/text_render.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::print {
namespace {

bool has_poppler() { return testing::has_tool("pdftotext") && testing::has_tool("pdfinfo") && testing::has_tool("pdffonts"); }

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// has to be the test itself. It goes first, before any tool is run.
#define REQUIRE_POPPLER() \
  if (!has_poppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdffonts) is not installed"

std::string golden_input(const std::string& name) {
  return testing::read_file(std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden/" + name);
}

// The value of one line of pdfinfo's output, without the padding after the colon: "Pages:   3"
// gives "3". A field that is not there gives an empty string.
std::string pdf_info(const std::string& path, const std::string& field) {
  const std::string info = testing::run_tool({"pdfinfo", path}).out;
  const std::size_t at = info.find(field + ":");
  if (at == std::string::npos) return {};
  const std::size_t start = info.find_first_not_of(' ', at + field.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// Every word box of the PDF lies at least 1/6 inch (12 points) inside its
// page; the first box that does not, else empty.
std::string box_outside_margins(const std::string& path) {
  const std::string html = testing::run_tool({"pdftotext", "-bbox", path, "-"}).out;
  // The delimiter re is needed because the patterns contain )" themselves, which would end a plain
  // raw string.
  const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)<)re");
  // The size of the page being read, kept from its page line for the word lines that follow. On a
  // letter page, 612 by 792 points, a box must end by x = 600 and y = 780.
  double width = 0, height = 0;
  std::istringstream in(html);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, page)) {
      width = std::stod(m[1]);
      height = std::stod(m[2]);
    } else if (std::regex_search(line, m, word)) {
      const double x0 = std::stod(m[1]), y0 = std::stod(m[2]), x1 = std::stod(m[3]), y1 = std::stod(m[4]);
      if (x0 < 12 || y0 < 12 || x1 > width - 12 || y1 > height - 12) return line;
    }
  }
  return {};
}

// The file has a fixed name, so a directory holds one PDF at a time, and dir must outlive every
// use of the path returned. A render error is recorded as a failure without stopping the test.
std::string write_pdf(const testing::TempDir& dir, const std::vector<Page>& pages, const PdfOptions& options) {
  const PdfResult pdf = render_pdf(pages, options);
  EXPECT_EQ(pdf.error, "");
  const std::string path = dir.file("out.pdf");
  testing::write_file(path, pdf.bytes);
  return path;
}

TEST(RenderPdf, PrintedDemoReportsPageForPageWithTheirText) {
  REQUIRE_POPPLER();
  for (const char* report : {"trial_balance", "journal", "ledger", "gross_profit", "statements", "tax_summary"}) {
    SCOPED_TRACE(report);
    const std::vector<Page> pages = read_pages(golden_input(std::string(report) + "/demo_printed.txt"));
    testing::TempDir dir;
    PdfOptions options;
    options.title = "Trial Balance - HARBOUR HARDWARE SUPPLY CO.";
    const std::string path = write_pdf(dir, pages, options);

    // Each page of these reports must fit on one sheet; a page running over would raise the count.
    EXPECT_EQ(pdf_info(path, "Pages"), std::to_string(pages.size()));
    EXPECT_EQ(pdf_info(path, "Page size"), "612 x 792 pts (letter)");
    EXPECT_EQ(pdf_info(path, "Title"), options.title);
    EXPECT_EQ(pdf_info(path, "Creator"), "Ledgerly Reports");
    const std::string fonts = testing::run_tool({"pdffonts", path}).out;
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    // pdffonts answers yes or no in its columns for embedded, subset and Unicode map, so a "no" in
    // any of them fails here.
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every font embedded:\n" << fonts;
    EXPECT_EQ(box_outside_margins(path), "");

    // pdftotext finds the report's lines, page by page, in order.
    const std::string pdf_text = testing::run_tool({"pdftotext", "-layout", path, "-"}).out;
    EXPECT_EQ(testing::text_lines(pdf_text), testing::text_lines(render_text(pages)));
  }
}

// Bytes a page's text must carry escaped or mapped: parentheses and the
// backslash, code page 437's box characters, and emphasis, which takes the
// bold face of its own.
TEST(RenderPdf, EscapedBytesBoxCharactersAndBoldReadBack) {
  REQUIRE_POPPLER();
  // The strings are split after \x1b and \x0f because E, F and C would be taken as further hex
  // digits. Bytes c9 cd bb are a double-line corner, bar and corner in code page 437.
  const std::vector<Page> pages = read_pages(
      "Plain (parens) \\ back\r\n\x1b" "EBold words\x1b" "F then plain\r\n\x1b-1Underlined\x1b-0 not\r\n"
      "\x0f" "Condensed \xc9\xcd\xbb box\x12\r\n");
  testing::TempDir dir;
  const std::string path = write_pdf(dir, pages, {});
  const std::string fonts = testing::run_tool({"pdffonts", path}).out;
  // The bold face is looked for by its full name, since the regular name is only the beginning of
  // it.
  EXPECT_NE(fonts.find("DejaVuSansMono-Bold"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every font embedded:\n" << fonts;
  EXPECT_EQ(testing::text_lines(testing::run_tool({"pdftotext", "-layout", path, "-"}).out), testing::text_lines(render_text(pages)));
}

// A4 is narrower than letter: 595.276 points less 12 on each side leave 571.276 for the text.
TEST(RenderPdf, A4ShrinksThe132ColumnsIntoItsMargins) {
  REQUIRE_POPPLER();
  const std::vector<Page> pages = read_pages(golden_input("trial_balance/demo_printed.txt"));
  testing::TempDir dir;
  PdfOptions options;
  options.paper = Paper::kA4;
  const std::string path = write_pdf(dir, pages, options);
  EXPECT_EQ(pdf_info(path, "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(box_outside_margins(path), "");
  EXPECT_EQ(testing::text_lines(testing::run_tool({"pdftotext", "-layout", path, "-"}).out), testing::text_lines(render_text(pages)));
}

TEST(RenderPdf, WidePagesLongPagesAndCutLines) {
  REQUIRE_POPPLER();
  // That is 1080 points, against 588 between the margins of a portrait letter sheet and 768 of a
  // landscape one, so even landscape has to shrink it.
  const std::string wide_line = std::string(150, 'W') + "\r\n";  // 15 inches at 10 cpi
  std::string long_page;
  // At 12 points a line this is 1800 points, more than two sheets of 792 can hold and less than
  // three.
  for (int i = 1; i <= 150; ++i) long_page += "LINE " + std::to_string(i) + "\r\n";
  struct Case {
    std::string_view what;
    std::string bytes;
    Orientation orientation;
    bool fit;
    std::string size;
    // Text, not a number, because it is compared with what pdf_info returns.
    std::string pages;
    bool cut;
  };
  const Case cases[] = {
      {"too wide for portrait: landscape", wide_line, Orientation::kFollowContent, true, "792 x 612 pts (letter)", "1", false},
      {"portrait asked for: shrunk", wide_line, Orientation::kPortrait, true, "612 x 792 pts (letter)", "1", false},
      {"no fitting: cut at the margin", wide_line, Orientation::kPortrait, false, "612 x 792 pts (letter)", "1", true},
      {"150 lines go on over three sheets", long_page, Orientation::kPortrait, true, "612 x 792 pts (letter)", "3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    PdfOptions options;
    options.orientation = c.orientation;
    options.fit_width = c.fit;
    // Rendered here rather than through write_pdf, because the cut flag of the result is needed as
    // well as the file.
    const PdfResult pdf = render_pdf(read_pages(c.bytes), options);
    EXPECT_EQ(pdf.cut, c.cut);
    const std::string path = dir.file("out.pdf");
    testing::write_file(path, pdf.bytes);
    // Shrinking scales the text and leaves the paper alone, so the size shows only which
    // orientation was chosen.
    EXPECT_EQ(pdf_info(path, "Page size"), c.size);
    EXPECT_EQ(pdf_info(path, "Pages"), c.pages);
    EXPECT_EQ(box_outside_margins(path), "");  // a cut line is cut at the margin
  }
}

}  // namespace
}  // namespace qlrpt::print
