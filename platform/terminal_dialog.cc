#include "platform/terminal_dialog.h"

#include <curses.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/dialog_model.h"
#include "platform/terminal.h"

namespace qlrpt {

namespace {

using K = ControlKind;

// A label or button text as drawn: "&&" is one "&", a single "&" marks the
// next letter, which is drawn underlined.
struct ShownText {
  std::string text;
  int hotkey = -1;  // index into text
};

ShownText shown(const DialogControl& c) {
  if (c.kind == K::kEditBox) return {c.text, -1};
  ShownText s;
  for (std::size_t i = 0; i < c.text.size(); ++i) {
    if (c.text[i] == '&' && i + 1 < c.text.size()) {
      ++i;
      if (c.text[i] != '&' && s.hotkey < 0) s.hotkey = static_cast<int>(s.text.size());
    }
    s.text += c.text[i];
  }
  return s;
}

// The keys of every dialog: the key list, and their hint on the box's last
// line in the longest form that fits.
const std::vector<std::string> kDialogKeys = {
    "Tab, S-Tab  next, previous field",
    "Enter       OK, or the button on",
    "Esc         cancel",
    "Space       press the button on",
    "Up, Down    choose among options",
    "Alt+letter  the underlined one",
    "Left, Right, Home, End: in a box",
    "F1 (? h off a box)  this list",
};
constexpr std::string_view kHint = "Tab: next  Enter: OK  Esc: cancel  F1: keys";
constexpr std::string_view kShortHint = "Tab Enter:OK Esc:cancel F1:keys";
constexpr std::string_view kShortestHint = "F1: keys";

int cells(int units) { return units / kUnitsPerColumn; }
// A one-line control stands on the line through its middle, so that a
// button twice as tall as a line sits in the middle of its frame.
int line_of(const DialogControl& c) { return (c.y + c.height / 2) / kUnitsPerLine; }
// A frame's edges go to the nearest cell.
int nearest_line(int units) { return (units + kUnitsPerLine / 2) / kUnitsPerLine; }
int nearest_column(int units) { return (units + kUnitsPerColumn / 2) / kUnitsPerColumn; }

// Where a control stands, in cells from the top left of the box's inside;
// a label of the narrow form may take several lines.
struct Place {
  int row = 0, col = 0;
  int width = 0;  // an edit box's cells; the cells a push button is centred in
  bool shown = true;
  std::vector<std::string> lines;  // a label broken at blanks
};

// The dialog as its units place it, or, on a terminal too small for that,
// in a narrow form: each line of controls in its order, a control that does
// not fit on to the next line (an edit box at the right), a label too long
// for the box broken at blanks, no frames, blank lines between the lines
// only where there is room. A 40 x 12 terminal takes every dialog so.
struct Layout {
  int lines = 0, columns = 0;  // inside the border
  std::vector<Place> places;   // by the controls' order
};

constexpr int kNarrowestForm = 30;

int natural_width(const DialogControl& c, const std::string& shown_text) {
  const int text = static_cast<int>(shown_text.size());
  switch (c.kind) {
    case ControlKind::kLabel: return text;
    case ControlKind::kEditBox: return std::max(1, c.width / kUnitsPerColumn);
    case ControlKind::kOptionButton: return 4 + text;
    case ControlKind::kPushButton: return text + 4;
    case ControlKind::kFrame: return 0;
  }
  return 0;
}

// A word wider than the box is broken after its last comma that fits, or
// where the box ends.
std::vector<std::string> broken_at_blanks(const std::string& text, int width) {
  std::vector<std::string> lines(1);
  std::string word;
  const auto put = [&] {
    if (word.empty()) return;
    while (static_cast<int>(word.size()) > width) {
      const std::size_t comma = word.rfind(',', static_cast<std::size_t>(width - 1));
      const std::size_t cut = comma == std::string::npos ? static_cast<std::size_t>(width) : comma + 1;
      if (!lines.back().empty()) lines.emplace_back();
      lines.back() = word.substr(0, cut);
      lines.emplace_back();
      word.erase(0, cut);
    }
    if (word.empty()) return;
    if (!lines.back().empty() && static_cast<int>(lines.back().size() + 1 + word.size()) > width) lines.emplace_back();
    lines.back() += (lines.back().empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ') put();
    else word += c;
  }
  put();
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

// Where the user is in the focused edit box.
struct EditState {
  std::size_t cursor = 0;
  std::size_t scroll = 0;  // first character shown
  bool selected = false;   // the whole text, as when the box got the focus
};

class DialogScreen {
 public:
  DialogScreen(Terminal& t, DialogModel& d) : t_(t), d_(d) {
    int first = d.focus();
    const DialogControl* named = d.control(first);
    if (!named || !takes_focus(*named)) first = first_focusable(true);
    move_focus(first);
    model_focus_ = d.focus();
  }

  void draw();
  void handle(const Key& k);

 private:
  Layout wide() const;
  Layout narrow(int columns, int room_lines) const;
  // The form that fits the terminal; none when neither does.
  std::optional<Layout> layout() const;

  int first_focusable(bool edit_box_first) const;
  std::vector<int> tab_order() const;
  void move_focus(int id);
  void step_focus(int direction);
  void step_option(int direction);
  // After each operation: a handler that moved the focus (OK after "Print
  // all accounts", the account box after "Print 1 account") is followed.
  void follow_model_focus();
  bool jump_to_mnemonic(int letter);

  void type_char(char ch);
  void erase_char(bool before_cursor);
  void move_cursor(int key);
  void press_enter();

  void draw_control(const DialogControl& c, const Place& p, const Layout& l, int top, int left);
  void draw_edit_box(const DialogControl& c, int row, int col, int width);

  Terminal& t_;
  DialogModel& d_;
  int focus_ = 0;
  int model_focus_ = 0;
  EditState edit_;
};

std::vector<int> DialogScreen::tab_order() const {
  std::vector<int> ids;
  for (const DialogControl& c : d_.controls())
    if (takes_focus(c)) ids.push_back(c.id);
  return ids;
}

int DialogScreen::first_focusable(bool edit_box_first) const {
  if (edit_box_first)
    for (const DialogControl& c : d_.controls())
      if (c.kind == K::kEditBox) return c.id;
  const std::vector<int> ids = tab_order();
  return ids.empty() ? 0 : ids.front();
}

void DialogScreen::move_focus(int id) {
  focus_ = id;
  edit_ = {};
  const DialogControl* c = d_.control(id);
  if (c && c->kind == K::kEditBox) {
    edit_.cursor = c->text.size();
    edit_.selected = !c->text.empty();
  }
}

void DialogScreen::step_focus(int direction) {
  const std::vector<int> ids = tab_order();
  if (ids.empty()) return;
  auto it = std::find(ids.begin(), ids.end(), focus_);
  const int n = static_cast<int>(ids.size());
  const int at = it == ids.end() ? 0 : static_cast<int>(it - ids.begin());
  move_focus(ids[static_cast<std::size_t>((at + direction + n) % n)]);
}

void DialogScreen::step_option(int direction) {
  std::vector<int> options;
  for (const DialogControl& c : d_.controls())
    if (c.kind == K::kOptionButton) options.push_back(c.id);
  auto it = std::find(options.begin(), options.end(), focus_);
  if (it == options.end()) return;
  const int n = static_cast<int>(options.size());
  const int next = options[static_cast<std::size_t>((static_cast<int>(it - options.begin()) + direction + n) % n)];
  move_focus(next);
  d_.click(next);
}

void DialogScreen::follow_model_focus() {
  const int now = d_.focus();
  if (now != model_focus_ && now != focus_ && d_.control(now)) move_focus(now);
  model_focus_ = now;
}

bool DialogScreen::jump_to_mnemonic(int letter) {
  const auto controls = d_.controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const char m = mnemonic(controls[i]);
    if (!m || std::tolower(static_cast<unsigned char>(m)) != std::tolower(letter)) continue;
    const DialogControl& c = controls[i];
    if (c.kind == K::kLabel) {
      // A label names the control after it.
      for (std::size_t j = i + 1; j < controls.size(); ++j)
        if (takes_focus(controls[j])) {
          move_focus(controls[j].id);
          return true;
        }
      return false;
    }
    move_focus(c.id);
    d_.click(c.id);
    return true;
  }
  return false;
}

void DialogScreen::type_char(char ch) {
  const DialogControl* c = d_.control(focus_);
  std::string text = c->text;
  std::size_t cursor = std::min(edit_.cursor, text.size());
  if (edit_.selected) {
    text.clear();
    cursor = 0;
  }
  // A box that does not scroll takes no more than fits in it.
  if (c->max_chars > 0 && text.size() >= c->max_chars) {
    beep();
    return;
  }
  text.insert(cursor, 1, ch);
  edit_.selected = false;
  edit_.cursor = cursor + 1;
  d_.set_text(focus_, text);
}

void DialogScreen::erase_char(bool before_cursor) {
  std::string text = d_.text(focus_);
  std::size_t cursor = std::min(edit_.cursor, text.size());
  if (edit_.selected) {
    text.clear();
    cursor = 0;
  } else if (before_cursor && cursor > 0) {
    text.erase(--cursor, 1);
  } else if (!before_cursor && cursor < text.size()) {
    text.erase(cursor, 1);
  } else {
    return;
  }
  edit_.selected = false;
  edit_.cursor = cursor;
  d_.set_text(focus_, text);
}

void DialogScreen::move_cursor(int key) {
  const std::size_t size = d_.text(focus_).size();
  std::size_t& cursor = edit_.cursor;
  cursor = std::min(cursor, size);
  if (key == KEY_LEFT && cursor > 0) --cursor;
  if (key == KEY_RIGHT && cursor < size) ++cursor;
  if (key == KEY_HOME) cursor = 0;
  if (key == KEY_END) cursor = size;
  edit_.selected = false;
}

// A focused push button is pressed by Enter, as on the host's screen;
// anywhere else Enter is the dialog's default command.
void DialogScreen::press_enter() {
  const DialogControl* c = d_.control(focus_);
  if (c && c->kind == K::kPushButton)
    d_.click(focus_);
  else
    d_.enter();
}

void DialogScreen::handle(const Key& k) {
  if (k.code == KEY_RESIZE) return;
  if (!k.alt && k.code == kEscape) {
    // A terminal user expects Esc to leave; the model's own Escape command
    // stays ignored, so Esc is Cancel here.
    d_.cancel();
    return;
  }
  if (!layout()) return;
  const DialogControl* c = d_.control(focus_);
  const K kind = c ? c->kind : K::kLabel;
  // In an edit box ? and h are text; F1 shows the keys everywhere.
  if (is_key_list_key(k, kind == K::kEditBox ? Typing::kText : Typing::kNone)) {
    show_key_list(t_, kDialogKeys);
    return;
  }
  if (k.alt) {
    jump_to_mnemonic(k.code);
  } else if (k.code == '\t') {
    step_focus(1);
  } else if (k.code == KEY_BTAB) {
    step_focus(-1);
  } else if (is_enter(k)) {
    press_enter();
  } else if (kind == K::kEditBox) {
    if (is_backspace(k))
      erase_char(true);
    else if (k.code == KEY_DC)
      erase_char(false);
    else if (k.code == KEY_LEFT || k.code == KEY_RIGHT || k.code == KEY_HOME || k.code == KEY_END)
      move_cursor(k.code);
    else if (k.code >= 32 && k.code < 127)
      type_char(static_cast<char>(k.code));
  } else if (kind == K::kOptionButton && (k.code == KEY_UP || k.code == KEY_LEFT)) {
    step_option(-1);
  } else if (kind == K::kOptionButton && (k.code == KEY_DOWN || k.code == KEY_RIGHT)) {
    step_option(1);
  } else if (k.code == ' ' && (kind == K::kOptionButton || kind == K::kPushButton)) {
    d_.click(focus_);
  } else if (k.code > 32 && k.code < 127) {
    jump_to_mnemonic(k.code);
  }
  follow_model_focus();
}

void DialogScreen::draw_edit_box(const DialogControl& c, int row, int col, int width) {
  const bool focused = c.id == focus_;
  std::size_t scroll = 0;
  if (focused) {
    edit_.cursor = std::min(edit_.cursor, c.text.size());
    // Only a box without a typing limit scrolls; the others hold no more
    // than they show.
    if (c.max_chars == 0) {
      const std::size_t w = static_cast<std::size_t>(width);
      if (edit_.cursor < edit_.scroll) edit_.scroll = edit_.cursor;
      if (edit_.cursor >= edit_.scroll + w) edit_.scroll = edit_.cursor - w + 1;
      scroll = edit_.scroll;
    }
  }
  attrset(t_.attributes(Style::kField));
  mvhline(row, col, ' ', width);
  const std::string visible = c.text.substr(std::min(scroll, c.text.size()));
  put_text(t_, row, col, visible, focused && edit_.selected ? Style::kSelected : Style::kField, width);
}

Layout DialogScreen::wide() const {
  Layout l;
  l.lines = (d_.height() + kUnitsPerLine - 1) / kUnitsPerLine;
  l.columns = cells(d_.width());
  for (const DialogControl& c : d_.controls())
    l.places.push_back({c.kind == K::kFrame ? nearest_line(c.y) : line_of(c), cells(c.x), cells(c.width)});
  return l;
}

Layout DialogScreen::narrow(int columns, int room_lines) const {
  const std::span<const DialogControl> controls = d_.controls();
  // The lines of controls as the units place them, each in its order.
  std::map<int, std::vector<std::size_t>> lines;
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].kind != K::kFrame) lines[line_of(controls[i])].push_back(i);
  for (auto& [line, ids] : lines)
    std::stable_sort(ids.begin(), ids.end(), [&](std::size_t a, std::size_t b) { return controls[a].x < controls[b].x; });
  const auto build = [&](bool spaced) {
    Layout l;
    l.columns = columns;
    l.places.resize(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) l.places[i].shown = controls[i].kind != K::kFrame;
    int row = 0;
    for (const auto& [line, ids] : lines) {
      if (spaced && row > 0) ++row;
      int col = 1;
      bool used = false;
      for (const std::size_t i : ids) {
        const DialogControl& c = controls[i];
        const std::string text = shown(c).text;
        Place& p = l.places[i];
        const int w = natural_width(c, text);
        if (c.kind == K::kLabel && w > columns - 2) {
          if (used) ++row;
          p.lines = broken_at_blanks(text, columns - 2);
          p.row = row;
          p.col = 1;
          p.width = columns - 2;
          row += static_cast<int>(p.lines.size()) - 1;
          col = 1 + static_cast<int>(p.lines.back().size());
        } else {
          int at = used ? col + (c.kind == K::kPushButton ? 2 : 1) : col;
          if (used && at + w > columns - 1) {
            ++row;
            at = c.kind == K::kEditBox ? std::max(1, columns - 1 - w) : 1;
          }
          p.row = row;
          p.col = at;
          p.width = w;
          col = at + w;
        }
        used = true;
      }
      ++row;
    }
    l.lines = row;
    return l;
  };
  Layout spaced = build(true);
  return spaced.lines <= room_lines ? spaced : build(false);
}

std::optional<Layout> DialogScreen::layout() const {
  Layout l = wide();
  if (t_.lines() >= l.lines + 2 && t_.columns() >= l.columns + 2) return l;
  const int columns = std::min(t_.columns() - 2 - kLastColumn, l.columns);
  if (columns < kNarrowestForm) return std::nullopt;
  l = narrow(columns, t_.lines() - 2);
  if (t_.lines() < l.lines + 2) return std::nullopt;
  return l;
}

void DialogScreen::draw_control(const DialogControl& c, const Place& p, const Layout& l, int top, int left) {
  if (!p.shown) return;
  const int row = top + p.row;
  const int col = left + p.col;
  const int room = l.columns - p.col;  // to the dialog's right edge
  const bool focused = c.id == focus_;
  const ShownText s = shown(c);
  switch (c.kind) {
    case K::kFrame: {
      const int bottom = top + nearest_line(c.y + c.height);
      const int right = left + nearest_column(c.x + c.width);
      attrset(t_.attributes(Style::kBox));
      mvhline(row, col + 1, ACS_HLINE, right - col - 1);
      mvhline(bottom, col + 1, ACS_HLINE, right - col - 1);
      mvvline(row + 1, col, ACS_VLINE, bottom - row - 1);
      mvvline(row + 1, right, ACS_VLINE, bottom - row - 1);
      mvaddch(row, col, ACS_ULCORNER);
      mvaddch(row, right, ACS_URCORNER);
      mvaddch(bottom, col, ACS_LLCORNER);
      mvaddch(bottom, right, ACS_LRCORNER);
      return;
    }
    case K::kLabel:
      if (!p.lines.empty()) {
        for (std::size_t i = 0; i < p.lines.size(); ++i)
          put_text(t_, row + static_cast<int>(i), col, p.lines[i], Style::kBox, room);
        return;
      }
      // Shown whole as far as the dialog reaches, even past the label's own
      // width, so that no prompt is cut short.
      put_text(t_, row, col, s.text, Style::kBox, room);
      if (s.hotkey >= 0) put_text(t_, row, col + s.hotkey, s.text.substr(s.hotkey, 1), Style::kHotkey, 1);
      return;
    case K::kEditBox:
      draw_edit_box(c, row, col, std::max(1, std::min(p.width, room)));
      return;
    case K::kOptionButton:
      put_text(t_, row, col, c.checked ? "(*) " : "( ) ", Style::kBox, room);
      put_text(t_, row, col + 4, s.text, focused ? Style::kSelected : Style::kBox, room - 4);
      if (s.hotkey >= 0) put_text(t_, row, col + 4 + s.hotkey, s.text.substr(s.hotkey, 1), Style::kHotkey, 1);
      return;
    case K::kPushButton: {
      const std::string face = "[ " + s.text + " ]";
      const int start = col + std::max(0, (p.width - static_cast<int>(face.size())) / 2);
      put_text(t_, row, start, face, focused ? Style::kSelected : Style::kBox, left + l.columns - start);
      if (s.hotkey >= 0) put_text(t_, row, start + 2 + s.hotkey, s.text.substr(s.hotkey, 1), Style::kHotkey, 1);
      return;
    }
  }
}

void DialogScreen::draw() {
  const std::optional<Layout> shown_as = layout();
  if (!shown_as) {
    // What the narrow form needs on the narrowest terminal it is drawn on.
    const Layout l = narrow(kNarrowestForm, 0);
    draw_too_small(t_, l.lines + 2, l.columns + 2 + kLastColumn);
    refresh();
    return;
  }
  const Layout& l = *shown_as;
  const int box_lines = l.lines + 2, box_columns = l.columns + 2;
  attrset(A_NORMAL);
  erase();
  const int top = (t_.lines() - box_lines) / 2;
  const int left = (t_.columns() - box_columns) / 2;
  draw_box(t_, top, left, box_lines, box_columns, d_.caption());
  if (const std::string_view hint = first_fitting({kHint, kShortHint, kShortestHint}, box_columns - 6); !hint.empty())
    put_text(t_, top + box_lines - 1, left + 2, " " + std::string(hint) + " ", Style::kBox, box_columns - 4);
  const std::span<const DialogControl> controls = d_.controls();
  // Frames first, so that the controls inside them are drawn over them.
  for (const bool frames : {true, false})
    for (std::size_t i = 0; i < controls.size(); ++i)
      if ((controls[i].kind == K::kFrame) == frames) draw_control(controls[i], l.places[i], l, top + 1, left + 1);

  // The cursor stands where the user types, or on the focused button.
  curs_set(1);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const DialogControl* c = &controls[i];
    if (c->id != focus_) continue;
    const Place& p = l.places[i];
    const int row = top + 1 + p.row;
    int col = left + 1 + p.col;
    if (c->kind == K::kEditBox) {
      col += static_cast<int>(edit_.cursor - (c->max_chars == 0 ? edit_.scroll : 0));
    } else if (c->kind == K::kOptionButton) {
      col += 1;
    } else if (c->kind == K::kPushButton) {
      const int face = static_cast<int>(shown(*c).text.size()) + 4;
      col += std::max(0, (p.width - face) / 2) + 2;
    }
    move(row, col);
    break;
  }
  refresh();
}

}  // namespace

void run_terminal_dialog(Terminal& terminal, DialogModel& dialog) {
  DialogScreen screen(terminal, dialog);
  const BackgroundWhile shown(terminal, [&screen] { screen.draw(); });
  while (dialog.is_open()) {
    screen.draw();
    screen.handle(terminal.read_key());
  }
}

}  // namespace qlrpt
