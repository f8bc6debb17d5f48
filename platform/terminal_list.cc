#include "platform/terminal_list.h"

#include <curses.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace qlrpt {

namespace {

constexpr int kNumberedItems = 9;  // the digits 1 to 9 choose directly
constexpr int kNarrowest = 20;
// A pause this long between letters starts a new find.
constexpr std::chrono::milliseconds kFindPause{1000};

// The keys of a list that names none of its own.
const std::vector<std::string> kListKeys = {
    "Up, Down    move; Home, End",
    "Enter       choose",
    "1-9         choose that item",
    "F1, ?, h    this list",
    "Esc, q      leave",
};

int width_of(const std::string& s) { return static_cast<int>(s.size()); }

// Items past the ninth show a blank here, since no single digit reaches them.
std::string item_number(std::size_t i) { return i < kNumberedItems ? std::to_string(i + 1) : " "; }

bool starts_with_letters(std::string_view text, std::string_view typed) {
  if (text.size() < typed.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(typed[i])))
      return false;
  return true;
}

class ListView {
 public:
  // What lies under the list is drawn first: whatever was the terminal's
  // background when the list came up.
  ListView(Terminal& t, ListScreen& s) : t_(t), s_(s), under_(t.background) {}

  void draw();
  int enabled_from(int start, int step) const;
  // The first item that can be chosen whose text or note starts with
  // typed; -1 when none does.
  int found(std::string_view typed) const;

  std::string typed;  // the letters of the find under way, shown in the footer

 private:
  Terminal& t_;
  ListScreen& s_;
  std::function<void()> under_;
  int first_shown_ = 0;
};

int ListView::found(std::string_view letters) const {
  for (std::size_t i = 0; i < s_.items.size(); ++i) {
    const ListItem& item = s_.items[i];
    if (item.enabled && (starts_with_letters(item.text, letters) || starts_with_letters(item.note, letters)))
      return static_cast<int>(i);
  }
  return -1;
}

// Walks from start past disabled items, with step 1 or -1. A start outside the list gives -1 at
// once, so callers pass selected - 1 or selected + 1 unchecked.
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
  if (s_.find_by_letters) inner = std::max(inner, width_of("Find: ") + 2 + 8);
  for (const std::string& h : s_.header) inner = std::max(inner, width_of(h));
  for (const ListItem& item : s_.items)
    inner = std::max(inner, 4 + text_width + (item.note.empty() ? 0 : 2 + width_of(item.note)));
  inner = std::max(inner, width_of(s_.status));
  // Long lines (a path in the header, say) are cut rather than making the
  // list too wide for the terminal.
  inner = std::min(inner, t_.columns() - 4 - kLastColumn);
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

  if (under_)
    under_();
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
  // The footer as it fits, never cut in a word: the short form on a narrow
  // terminal. While letters find, they stand there instead.
  std::string footer = "Find: " + typed;
  if (typed.empty()) {
    footer = first_fitting({s_.footer, s_.short_footer}, inner - 2);
    if (footer.empty()) footer = s_.footer;  // no short form: cut at the border
  }
  if (!footer.empty()) put_text(t_, top + height - 1, left + 2, " " + footer + " ", Style::kBox, inner);
  curs_set(1);
  move(cursor_row, left + 2);
  refresh();
}

}  // namespace

int run_terminal_list(Terminal& terminal, ListScreen& screen,
                      const std::function<bool(const Key&, ListScreen&)>& on_key) {
  ListView view(terminal, screen);
  const BackgroundWhile shown(terminal, [&view] { view.draw(); });
  const int n = static_cast<int>(screen.items.size());
  if (screen.selected < 0 || screen.selected >= n || !screen.items[static_cast<std::size_t>(screen.selected)].enabled)
    screen.selected = std::max(0, view.enabled_from(0, 1));
  using Clock = std::chrono::steady_clock;
  Clock::time_point last_letter{};
  for (;;) {
    view.draw();
    // While letters find, the pause that ends the find also clears it from
    // the footer.
    std::optional<Key> key;
    if (view.typed.empty()) {
      key = terminal.read_key();
    } else {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_letter + kFindPause - Clock::now());
      key = terminal.read_key_within(static_cast<int>(left.count()));
    }
    if (!key) {
      view.typed.clear();
      continue;
    }
    const Key k = *key;
    if (k.code == KEY_RESIZE) continue;
    const bool letter = !k.alt && k.code >= 0 && k.code < 128 && std::isalpha(k.code);
    if (screen.find_by_letters && (letter || (is_backspace(k) && !view.typed.empty()))) {
      const Clock::time_point now = Clock::now();
      if (now - last_letter >= kFindPause) view.typed.clear();
      last_letter = now;
      if (!letter && view.typed.empty()) continue;  // after a pause nothing is left to take back
      std::string typed = view.typed;
      if (letter)
        typed += static_cast<char>(k.code);
      else
        typed.pop_back();
      const int at = typed.empty() ? -1 : view.found(typed);
      if (typed.empty() || at >= 0) {
        view.typed = typed;
        if (at >= 0) screen.selected = at;
      } else {
        beep();  // no item starts so: the letter is not taken
      }
      continue;
    }
    view.typed.clear();
    if (is_key_list_key(k, screen.find_by_letters ? Typing::kLetters : Typing::kNone)) {
      show_key_list(terminal, screen.keys.empty() ? kListKeys : screen.keys);
      continue;
    }
    if (on_key && on_key(k, screen)) continue;
    if (k.alt) continue;
    int to = -1;
    if (k.code == kEscape || (!screen.find_by_letters && (k.code == 'q' || k.code == 'Q'))) return -1;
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
