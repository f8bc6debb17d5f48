#include "platform/terminal.h"
#include "platform/terminal_message_box.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qlrpt {

namespace {

// Numbering starts at 1 because curses keeps pair 0 for the terminal's default colours.
enum ColourPair : short { kBoxPair = 1, kTitlePair, kFieldPair, kSelectedPair, kDisabledPair };

// Esc alone is Cancel; a key sent right behind it is Alt and that key. Curses
// waits this long after Esc for the rest of a sequence.
constexpr int kEscapeDelayMs = 25;

// The signals after which the screen is given back before the process ends
// as the signal says: Ctrl-C and the other stops, and the crash signals.
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What a signal handler needs to give the screen back, saved while the
// screen is taken: curses itself may not be called there (it is not
// async-signal-safe), so the handler writes the terminal's own reset
// sequence with write(2) and puts the saved attributes back with tcsetattr.
// The terminal is the process's one, so this is too.
struct SavedTerminal {
  char reset[256] = {};
  std::size_t reset_length = 0;
  struct termios attributes {};
  volatile sig_atomic_t has_attributes = 0;
};
SavedTerminal saved_terminal;

void append_capability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (!cap || cap == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(cap);
  if (saved_terminal.reset_length + n > sizeof saved_terminal.reset) return;
  std::memcpy(saved_terminal.reset + saved_terminal.reset_length, cap, n);
  saved_terminal.reset_length += n;
}

// Before the screen is taken: the attributes as the shell had them.
void save_attributes() {
  saved_terminal.has_attributes = ::tcgetattr(STDIN_FILENO, &saved_terminal.attributes) == 0 ? 1 : 0;
}

// After: the sequences that end the screen (attributes off, keypad and
// cursor back, the shell's screen again).
void save_reset_sequence() {
  saved_terminal.reset_length = 0;
  for (const char* name : {"sgr0", "rmkx", "cnorm", "rmcup"}) append_capability(name);
}

// SA_RESETHAND has put the default action back, so raising the signal again
// ends the process the way it would have ended.
void give_back_screen(int sig) {
  const int saved_errno = errno;
  for (std::size_t done = 0; done < saved_terminal.reset_length;) {
    const ssize_t w = ::write(STDOUT_FILENO, saved_terminal.reset + done, saved_terminal.reset_length - done);
    if (w <= 0 && errno != EINTR) break;
    if (w > 0) done += static_cast<std::size_t>(w);
  }
  if (saved_terminal.has_attributes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal.attributes);
  errno = saved_errno;
  ::raise(sig);
}

}  // namespace

Terminal::Terminal(bool no_colour_asked) : no_colour_asked_(no_colour_asked) {}

Terminal::~Terminal() {
  while (depth_ > 0) end();
}

bool Terminal::begin() {
  if (depth_ > 0) {
    ++depth_;
    return true;
  }
  std::fflush(stdout);
  save_attributes();
  SCREEN* s = newterm(nullptr, stdout, stdin);
  if (!s) return false;
  screen_ = s;
  set_term(s);
  save_reset_sequence();
  install_signal_handlers();
  cbreak();  // Ctrl-C still raises SIGINT
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  colours_ = has_colors() && !no_colour_asked_;
  if (colours_) {
    start_color();
    init_pair(kBoxPair, COLOR_BLACK, COLOR_WHITE);
    init_pair(kTitlePair, COLOR_BLUE, COLOR_WHITE);
    init_pair(kFieldPair, COLOR_WHITE, COLOR_BLUE);
    init_pair(kSelectedPair, COLOR_WHITE, COLOR_BLACK);
    init_pair(kDisabledPair, COLOR_BLACK, COLOR_WHITE);
  }
  depth_ = 1;
  return true;
}

void Terminal::end() {
  // With two sessions open, the first end only lowers the depth from 2 to 1; an end at 0 does
  // nothing.
  if (depth_ == 0 || --depth_ > 0) return;
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  restore_signal_handlers();
  std::fflush(stdout);
}

void Terminal::install_signal_handlers() {
  saved_handlers_.clear();
  struct sigaction action {};
  action.sa_handler = give_back_screen;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : kRestoringSignals) {
    struct sigaction old {};
    // Only handlers really replaced are saved, so restoring touches no others.
    if (sigaction(sig, &action, &old) == 0) saved_handlers_.emplace_back(sig, old);
  }
}

void Terminal::restore_signal_handlers() {
  for (const auto& [sig, old] : saved_handlers_) sigaction(sig, &old, nullptr);
  saved_handlers_.clear();
}

int Terminal::lines() const { return LINES; }
int Terminal::columns() const { return COLS; }

Key Terminal::read_key() {
  int c;
  for (;;) {
    errno = 0;
    if ((c = wgetch(stdscr)) != ERR) break;
    if (errno != EINTR) return {kEscape, false};  // the input has ended
  }
  if (c != kEscape) return {c, false};
  nodelay(stdscr, TRUE);
  const int next = wgetch(stdscr);
  nodelay(stdscr, FALSE);
  return next == ERR ? Key{kEscape, false} : Key{next, true};
}

std::optional<Key> Terminal::read_key_within(int ms) {
  wtimeout(stdscr, std::max(0, ms));
  errno = 0;
  const int c = wgetch(stdscr);
  wtimeout(stdscr, -1);
  if (c == ERR) return std::nullopt;  // the time is up (an ended input shows at the next read_key)
  ungetch(c);
  return read_key();
}

int Terminal::attributes(Style s) const {
  if (colours_) {
    switch (s) {
      case Style::kBox: return COLOR_PAIR(kBoxPair);
      case Style::kTitle: return COLOR_PAIR(kTitlePair) | A_BOLD;
      case Style::kField: return COLOR_PAIR(kFieldPair);
      case Style::kSelected: return COLOR_PAIR(kSelectedPair) | A_BOLD;
      case Style::kDisabled: return COLOR_PAIR(kDisabledPair) | A_DIM;
      case Style::kHotkey: return COLOR_PAIR(kBoxPair) | A_UNDERLINE;
    }
  }
  // Without colour, video attributes alone tell the styles apart; fields and hotkeys are both
  // underlined.
  switch (s) {
    case Style::kBox: return A_NORMAL;
    case Style::kTitle: return A_BOLD;
    case Style::kField: return A_UNDERLINE;
    case Style::kSelected: return A_REVERSE;
    case Style::kDisabled: return A_DIM;
    case Style::kHotkey: return A_UNDERLINE;
  }
  return A_NORMAL;
}

void Terminal::outside(const std::function<void()>& f) {
  if (depth_ == 0) return f();
  // Saves the curses terminal modes for reset_prog_mode, since endwin puts the shell's back. What
  // f printed is unknown to curses, so clearok forces a full repaint.
  def_prog_mode();
  endwin();
  f();
  reset_prog_mode();
  clearok(stdscr, TRUE);
  if (background) background();
  refresh();
}

void put_text(Terminal& t, int row, int col, std::string_view text, Style style, int max_width) {
  if (max_width <= 0 || row < 0 || row >= t.lines()) return;
  attrset(t.attributes(style));
  int written = 0;
  for (char ch : text) {
    if (written == max_width || col + written >= t.columns()) break;
    const unsigned char b = static_cast<unsigned char>(ch);
    mvaddch(row, col + written, b >= 32 && b < 127 ? b : '?');
    ++written;
  }
}

void draw_box(Terminal& t, int top, int left, int height, int width, std::string_view title) {
  const int box = t.attributes(Style::kBox);
  attrset(box);
  for (int r = 0; r < height; ++r) mvhline(top + r, left, ' ', width);
  mvaddch(top, left, ACS_ULCORNER);
  mvhline(top, left + 1, ACS_HLINE, width - 2);
  mvaddch(top, left + width - 1, ACS_URCORNER);
  mvvline(top + 1, left, ACS_VLINE, height - 2);
  mvvline(top + 1, left + width - 1, ACS_VLINE, height - 2);
  mvaddch(top + height - 1, left, ACS_LLCORNER);
  mvhline(top + height - 1, left + 1, ACS_HLINE, width - 2);
  mvaddch(top + height - 1, left + width - 1, ACS_LRCORNER);
  if (!title.empty()) {
    const std::string shown = " " + std::string(title) + " ";
    // In a box 40 wide, "Print" with its blanks is 7 long and starts at left + 16. A title too
    // long starts at left + 1 and is cut to spare the corners.
    const int col = left + std::max(1, (width - static_cast<int>(shown.size())) / 2);
    put_text(t, top, col, shown, Style::kTitle, width - 2);
  }
}

void draw_too_small(Terminal& t, int lines_needed, int columns_needed) {
  attrset(A_NORMAL);
  erase();
  const std::string lines[] = {
      "The terminal is too small.",
      "This needs " + std::to_string(columns_needed) + " columns and " + std::to_string(lines_needed) + " lines;",
      "it has " + std::to_string(t.columns()) + " and " + std::to_string(t.lines()) + ".",
      "Enlarge it, or press Esc to cancel.",
  };
  const int top = std::max(0, (t.lines() - 4) / 2);
  for (int i = 0; i < 4; ++i) {
    const int col = std::max(0, (t.columns() - static_cast<int>(lines[i].size())) / 2);
    attrset(A_NORMAL);
    mvaddnstr(top + i, col, lines[i].c_str(), t.columns() - col);
  }
  move(top + 3, std::max(0, (t.columns() - static_cast<int>(lines[3].size())) / 2));
}

bool is_enter(const Key& k) { return !k.alt && (k.code == '\n' || k.code == '\r' || k.code == KEY_ENTER); }
// Backspace may arrive as 127 or 8 when curses does not map it to KEY_BACKSPACE.
bool is_backspace(const Key& k) { return !k.alt && (k.code == KEY_BACKSPACE || k.code == 127 || k.code == 8); }

bool is_key_list_key(const Key& k, Typing typing) {
  if (k.alt) return false;
  if (k.code == KEY_F(1)) return true;
  if (k.code == '?') return typing != Typing::kText;
  return k.code == 'h' && typing == Typing::kNone;
}

void show_key_list(Terminal& t, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
  run_terminal_message_box(t, text, "Keys");
}

std::string_view first_fitting(std::initializer_list<std::string_view> forms, int width) {
  for (std::string_view f : forms)
    if (static_cast<int>(f.size()) <= width) return f;
  return {};
}

}  // namespace qlrpt
