// The terminal as a screen (curses): one session shared by whatever is shown
// at once (the report menu, a dialog over it, a message box over that), the
// styles the boxes are drawn in, keys with Alt, and the screen handed to a
// program started meanwhile. The screen is given back to the shell when the
// last user ends, and on Ctrl-C or a crash signal.
#pragma once

#include <csignal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"

namespace qlrpt {

enum class Style {
  kBox,       // a box's background and border
  kTitle,     // a box's title
  kField,     // an edit box
  kSelected,  // selected text, the focused button, the chosen list item
  kDisabled,  // a list item that cannot be chosen
  kHotkey,    // the letter of a mnemonic
};

class Terminal {
 public:
  // no_colour_asked: NO_COLOR was set in the environment the platform took
  // when it was made (the terminal reads no environment of its own).
  explicit Terminal(bool no_colour_asked = false);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();

  // Holds the screen while it lives; ok() is false when the terminal cannot
  // be used as a screen (no terminal description, say).
  class Session {
   public:
    explicit Session(Terminal& t) : t_(t), ok_(t.begin()) {}
    ~Session() {
      if (ok_) t_.end();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool ok() const { return ok_; }

   private:
    Terminal& t_;
    bool ok_;
  };

  bool active() const { return depth_ > 0; }
  int lines() const;
  int columns() const;

  // The next key; waits. When the input has ended (or fails), Escape: every
  // screen takes it as Cancel, so nothing waits on a terminal that is gone.
  Key read_key();
  // The next key if one comes within ms; none when none did.
  std::optional<Key> read_key_within(int ms);
  // The curses attributes of a style: colours only where the terminal has
  // them and NO_COLOR is not set.
  int attributes(Style s) const;

  // Runs f with the screen handed back to the shell (a viewer started from
  // the menu), and takes it again afterwards.
  void outside(const std::function<void()>& f);

  // Redraws what lies under a box (the dialog under its message box) when
  // the terminal is resized. Whoever draws a screen sets it while it is
  // shown, and puts back what was there before.
  std::function<void()> background;

 private:
  bool begin();
  void end();
  void install_signal_handlers();
  void restore_signal_handlers();

  void* screen_ = nullptr;  // the curses SCREEN
  int depth_ = 0;
  bool colours_ = false;
  bool no_colour_asked_ = false;
  std::vector<std::pair<int, struct sigaction>> saved_handlers_;
};

// What is drawn under the boxes shown (a list under its key list, a dialog
// under a message), set for as long as this lives.
class BackgroundWhile {
 public:
  BackgroundWhile(Terminal& t, std::function<void()> draw) : t_(t), under_(t.background) { t.background = std::move(draw); }
  ~BackgroundWhile() { t_.background = under_; }
  BackgroundWhile(const BackgroundWhile&) = delete;
  BackgroundWhile& operator=(const BackgroundWhile&) = delete;

 private:
  Terminal& t_;
  std::function<void()> under_;
};

// A box leaves the terminal's last column empty: a terminal may take a
// character written there as the end of the line and put the box's corner
// at the start of the next one.
inline constexpr int kLastColumn = 1;

// Writes text at row, col in style, cut at max_width columns; bytes a
// terminal cannot show as they are (controls, bytes above 126) show as "?".
void put_text(Terminal& t, int row, int col, std::string_view text, Style style, int max_width);
// A box with a border and its title on the top line; the inside is cleared.
void draw_box(Terminal& t, int top, int left, int height, int width, std::string_view title);
// Says that the terminal is too small for what is to be shown, centred on a
// cleared screen.
void draw_too_small(Terminal& t, int lines_needed, int columns_needed);

bool is_enter(const Key& k);
bool is_backspace(const Key& k);
// What typing means where a key is read: nothing, letters (a find among a
// list's items) or any text (an edit box).
enum class Typing { kNone, kLetters, kText };
// F1, ? or h: the key list; only F1 and ? where letters find, only F1 in an
// edit box.
bool is_key_list_key(const Key& k, Typing typing);

// The key list of a screen, one key a line, in a box over the screen until
// Enter, Esc or Space. Each line fits a 40-column terminal (36 characters)
// and a list fits its 12 lines (8 of them).
void show_key_list(Terminal& t, const std::vector<std::string>& lines);

// The first of forms (the longest first) no wider than width, for a
// footer or the keys on a box's last line; empty when none fits.
std::string_view first_fitting(std::initializer_list<std::string_view> forms, int width);

}  // namespace qlrpt
