/*
 * Covers two lookups that output relies on: finding a format by its name or by a path's extension,
 * and turning raw text into text that can stand in an HTML page. Both are driven by tables of
 * inputs, with the rejected names and paths listed apart.
 */
#include "output/formats.h"

#include <gtest/gtest.h>

#include "output/html_text.h"

namespace qlrpt {
namespace {

TEST(OutputFormats, NamesAndExtensionsInAnyLetterCase) {
  const struct {
    std::string_view name;  // looked up by name, and as "x." + name by extension
    std::optional<ExportFormat> export_format;
    bool streams;
  } cases[] = {
      {"csv", ExportFormat::kCsv, true}, {"CSV", ExportFormat::kCsv, true},   {"Json", ExportFormat::kJson, true},
      {"html", ExportFormat::kHtml, true}, {"XLSX", ExportFormat::kXlsx, false}, {"pdf", std::nullopt, false},
      {"Text", std::nullopt, true}, {"PRN", std::nullopt, true}, {"journal", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const OutputFormat* f = output_format_named(c.name);
    // Stops the test here, since the lines below read through the pointer.
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->streams, c.streams) << c.name;
    EXPECT_FALSE(f->media_type.empty()) << c.name;
    EXPECT_EQ(parse_export_format(c.name), c.export_format) << c.name;
    // The dot in the folder name must not count as an extension. Pointers are compared, so both
    // lookups have to return the same entry.
    EXPECT_EQ(output_format_of_path("a.dir/x." + std::string(f->extension)), f) << c.name;
    if (c.export_format) {
      EXPECT_EQ(&output_format(*c.export_format), f);
    }
  }
  // "txt" is only an extension: as a name it is refused below.
  EXPECT_EQ(output_format_of_path("x.TXT")->name, "text");
  EXPECT_EQ(output_format_named("prn")->kind, OutputFormat::Kind::kPrinterBytes) << "the printer's bytes, apart from the text";
  for (std::string_view none : {"", "doc", "txt", ".csv", "csv "}) EXPECT_EQ(output_format_named(none), nullptr) << none;
  // In "x.csv/report" the dot belongs to the folder, so the file has no extension.
  for (std::string_view none : {"csv", "x.csv/report", "x.", "x.doc"}) EXPECT_EQ(output_format_of_path(none), nullptr) << none;
}

TEST(HtmlText, MarkupBecomesEntitiesAndBadBytesTheReplacementMark) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xef\xbf\xbd";
  // Each bad byte gets its own mark: the three-byte surrogate gives three, the cut-off sequence
  // two. Tab and line end stay, other control characters do not. The length of 9 keeps the NUL
  // inside the input.
  const struct {
    std::string in, out;
  } cases[] = {
      {"<script>a & \"b\"</script>", "&lt;script&gt;a &amp; &quot;b&quot;&lt;/script&gt;"},
      {"Owner's equity\tline\n", "Owner's equity\tline\n"},
      {std::string("a\0b\x1b[2Jc\x7f", 9), "a" + r + "b" + r + "[2Jc" + r},
      {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x92", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x92"},  // UTF-8 kept
      {"\x82t\xe9", r + "t" + r},             // bytes of the host's code page
      {"\xc0\xaf \xed\xa0\x80 \xe2\x82", r + r + " " + r + r + r + " " + r + r},  // overlong, surrogate, cut short
  };
  for (const auto& c : cases) EXPECT_EQ(html_text(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qlrpt
