// A report file read as a printer reads it: pages of positioned text runs.
// The bytes and what each does are in printer_sequences.h. A printed page is
// a stretch between form feeds that prints anything but blanks; a form feed
// at the end starts no page. The renderers (PDF, UTF-8 and terminal text)
// draw these pages; none of them reads printer bytes itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlrpt::print {

// The printer's tab stops: every eighth column.
inline constexpr int kTabStop = 8;

// Horizontal positions are in 1/1440 inch, in which the pitches are whole:
// 10 cpi is 144, 12 cpi 120, condensed 17.14 cpi 84 and 20 cpi 72.
inline constexpr int kUnitsPerInch = 1440;
// Vertical positions are in 1/216 inch, the unit of the reverse feed.
inline constexpr int kVerticalUnitsPerInch = 216;
// The line spacing a printer starts with, 1/6 inch; one line of every report.
inline constexpr int kLineSpacing = 36;

struct TextRun {
  std::string text;  // the printed bytes, 32-126 and 128-255 (code page 437)
  int column = 0;    // character cells since the line began, each at its own pitch
  int x = 0;         // from the left edge of the printable area, 1/1440 inch, margin included
  int y = 0;         // top of the line from the top of the page, 1/216 inch; negative above it
  int left_margin = 0;  // in force for this line, 1/1440 inch
  int advance = 144;    // width of one character, 1/1440 inch
  bool condensed = false;
  bool underline = false;
  bool emphasis = false;

  int end_x() const { return x + advance * static_cast<int>(text.size()); }
};

struct Page {
  std::vector<TextRun> runs;  // in the order the bytes print them
};

// The printed pages of a report file's bytes.
std::vector<Page> read_pages(std::string_view bytes);
// The same pages handed to on_page one at a time, in order, each as it
// ends: only one page is held, and it lives only for the call.
void for_each_page(std::string_view bytes, const std::function<void(const Page&)>& on_page);

// What the pages of bytes take as a whole, read without keeping their text:
// the right end of the widest run (the largest end_x) and whether any run
// is emphasised.
struct PagesOutline {
  int widest = 0;
  bool emphasis = false;
};
PagesOutline outline_pages(std::string_view bytes);

enum class Effect : uint8_t;
// What the control byte or escape sequence at the start of rest does, as the
// page model reads it: its length with its parameters (0 when the file ends
// inside it), its effect and its first parameter. rest must not be empty
// nor start with a printed byte (32-126, 128-255).
struct PrinterStep {
  std::size_t length;
  Effect effect;
  unsigned char parameter;
};
PrinterStep step_at(std::string_view rest);

}  // namespace qlrpt::print
