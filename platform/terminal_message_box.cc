/*
 * Shows a modal text box and blocks until a key dismisses it. Each pass of the loop lays out and
 * paints the whole box from the terminal's current size, then waits for one key. Nothing is kept
 * between passes, and the screen is not restored on return.
 */
#include "platform/terminal_message_box.h"

#include <curses.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace qlrpt {

namespace {

constexpr std::string_view kButton = "[ OK ]";

// The text's lines, broken at CR LF (and at a lone LF or CR), each cut into
// pieces no wider than width.
std::vector<std::string> text_lines(std::string_view text, int width) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break; a break at the end of the text leaves an empty last line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      // Cutting only when another byte arrives keeps an exactly full line from gaining an empty
      // one: at width 3, "abcd" gives "abc" and "d".
      if (static_cast<int>(lines.back().size()) == width) lines.emplace_back();
      lines.back() += c;
    }
  }
  return lines;
}

void draw(Terminal& t, std::string_view text, std::string_view title) {
  if (t.background)
    t.background();
  else
    erase();
  const int room = std::max(1, t.columns() - 4 - kLastColumn);
  const std::vector<std::string> lines = text_lines(text, room);
  int inner = std::max<int>(static_cast<int>(kButton.size()), static_cast<int>(title.size()) + 2);
  for (const std::string& l : lines) inner = std::max<int>(inner, static_cast<int>(l.size()));
  inner = std::min(inner, room);
  const int width = inner + 4;
  // Two borders, a blank row and the button row: two text lines make 6 rows, button at offset 4.
  const int height = static_cast<int>(lines.size()) + 4;
  const int top = std::max(0, (t.lines() - height) / 2);
  const int left = std::max(0, (t.columns() - width) / 2);
  draw_box(t, top, left, height, width, title);
  for (std::size_t i = 0; i < lines.size(); ++i)
    put_text(t, top + 1 + static_cast<int>(i), left + 2, lines[i], Style::kBox, inner);
  const int button_row = top + height - 2;
  const int button_col = left + (width - static_cast<int>(kButton.size())) / 2;
  put_text(t, button_row, button_col, kButton, Style::kSelected, inner);
  // Moved last, so the cursor rests on the O of the button.
  move(button_row, button_col + 2);
  refresh();
}

}  // namespace

void run_terminal_message_box(Terminal& terminal, std::string_view text, std::string_view title) {
  curs_set(1);
  for (;;) {
    draw(terminal, text, title);
    const Key k = terminal.read_key();
    if (is_enter(k) || (!k.alt && (k.code == kEscape || k.code == ' '))) return;
  }
}

}  // namespace qlrpt
