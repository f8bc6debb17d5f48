#include "platform/terminal_list.h"

#include <curses.h>

#include <algorithm>
#include <string>

#include "platform/terminal.h"

namespace qlrpt {

namespace {

constexpr int kNumberedItems = 9;  // the digits 1 to 9 choose directly
constexpr int kNarrowest = 20;

int width_of(const std::string& s) { return static_cast<int>(s.size()); }

std::string item_number(std::size_t i) { return i < kNumberedItems ? std::to_string(i + 1) : " "; }

class ListView {
 public:
  ListView(Terminal& t, ListScreen& s) : t_(t), s_(s) {}

  void draw();
  int enabled_from(int start, int step) const;

 private:
  Terminal& t_;
  ListScreen& s_;
  int first_shown_ = 0;
};

int ListView::enabled_from(int start, int step) const {
  const int n = static_cast<int>(s_.items.size());
  for (int i = start; i >= 0 && i < n; i += step)
    if (s_.items[static_cast<std::size_t>(i)].enabled) return i;
  return -1;
}

void ListView::draw() {
  int text_width = 0;
  for (const ListItem& item : s_.items) text_width = std::max(text_width, width_of(item.text));
  int inner = std::max(width_of(s_.title) + 2, width_of(s_.footer) + 2);
  for (const std::string& h : s_.header) inner = std::max(inner, width_of(h));
  for (const ListItem& item : s_.items)
    inner = std::max(inner, 4 + text_width + (item.note.empty() ? 0 : 2 + width_of(item.note)));
  inner = std::max(inner, width_of(s_.status));
  // Long lines (a path in the header, say) are cut rather than making the
  // list too wide for the terminal.
  inner = std::min(inner, t_.columns() - 4);
  const int width = inner + 4;
  const int above = static_cast<int>(s_.header.size()) + (s_.header.empty() ? 0 : 1);
  const int below = s_.status.empty() ? 0 : 2;
  const int items = static_cast<int>(s_.items.size());
  const int room = t_.lines() - 2 - above - below;
  if (inner < kNarrowest || room < std::min(items, 1)) {
    draw_too_small(t_, 2 + above + below + std::min(items, 1), kNarrowest + 4);
    refresh();
    return;
  }
  const int shown = std::min(items, room);
  if (s_.selected < first_shown_) first_shown_ = s_.selected;
  if (s_.selected >= first_shown_ + shown) first_shown_ = s_.selected - shown + 1;

  if (t_.background)
    t_.background();
  else
    erase();
  const int height = 2 + above + shown + below;
  const int top = (t_.lines() - height) / 2;
  const int left = (t_.columns() - width) / 2;
  draw_box(t_, top, left, height, width, s_.title);
  int row = top + 1;
  for (const std::string& h : s_.header) put_text(t_, row++, left + 2, h, Style::kBox, inner);
  if (!s_.header.empty()) ++row;
  int cursor_row = row;
  for (int i = first_shown_; i < first_shown_ + shown; ++i, ++row) {
    const ListItem& item = s_.items[static_cast<std::size_t>(i)];
    std::string line = item_number(static_cast<std::size_t>(i)) + "  " + item.text;
    if (!item.note.empty()) line += std::string(static_cast<std::size_t>(4 + text_width) - line.size() + 2, ' ') + item.note;
    line.resize(static_cast<std::size_t>(inner), ' ');
    // A list longer than the room scrolls; the edges say that more lie
    // beyond them.
    if (i == first_shown_ && first_shown_ > 0) line.back() = '^';
    if (i == first_shown_ + shown - 1 && i < items - 1) line.back() = 'v';
    const Style style = i == s_.selected ? Style::kSelected : item.enabled ? Style::kBox : Style::kDisabled;
    put_text(t_, row, left + 2, line, style, inner);
    if (i == s_.selected) cursor_row = row;
  }
  if (!s_.status.empty()) put_text(t_, row + 1, left + 2, s_.status, Style::kBox, inner);
  if (!s_.footer.empty()) put_text(t_, top + height - 1, left + 2, " " + s_.footer + " ", Style::kBox, inner);
  curs_set(1);
  move(cursor_row, left + 2);
  refresh();
}

}  // namespace

int run_terminal_list(Terminal& terminal, ListScreen& screen,
                      const std::function<bool(const Key&, ListScreen&)>& on_key) {
  ListView view(terminal, screen);
  const int n = static_cast<int>(screen.items.size());
  if (screen.selected < 0 || screen.selected >= n || !screen.items[static_cast<std::size_t>(screen.selected)].enabled)
    screen.selected = std::max(0, view.enabled_from(0, 1));
  for (;;) {
    view.draw();
    const Key k = terminal.read_key();
    if (k.code == KEY_RESIZE) continue;
    if (on_key && on_key(k, screen)) continue;
    if (k.alt) continue;
    int to = -1;
    if (k.code == kEscape || k.code == 'q' || k.code == 'Q') return -1;
    if (is_enter(k) && n > 0 && screen.items[static_cast<std::size_t>(screen.selected)].enabled)
      return screen.selected;
    if (k.code >= '1' && k.code <= '9') {
      const int i = k.code - '1';
      if (i < n && screen.items[static_cast<std::size_t>(i)].enabled) return i;
    }
    if (k.code == KEY_UP) to = view.enabled_from(screen.selected - 1, -1);
    if (k.code == KEY_DOWN) to = view.enabled_from(screen.selected + 1, 1);
    if (k.code == KEY_HOME) to = view.enabled_from(0, 1);
    if (k.code == KEY_END) to = view.enabled_from(n - 1, -1);
    if (to >= 0) screen.selected = to;
  }
}

}  // namespace qlrpt
