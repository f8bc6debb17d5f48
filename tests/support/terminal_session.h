// A program of the build run on a pseudo-terminal, its screen read through a
// terminal emulator (libvterm): tests type keys and look at what a person
// would see, text and cursor.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace qlrpt::testing {

// Keys as an xterm sends them with the keypad switched on.
namespace keys {
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kBackTab = "\x1b[Z";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kUp = "\x1bOA";
inline constexpr std::string_view kDown = "\x1bOB";
inline constexpr std::string_view kRight = "\x1bOC";
inline constexpr std::string_view kLeft = "\x1bOD";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kBackspace = "\x7f";
}  // namespace keys

struct ScreenPosition {
  int row = 0;
  int col = 0;
  bool operator==(const ScreenPosition&) const = default;
};

class TerminalSession {
 public:
  // Starts build/argv[0] with TERM=xterm, env added to this process's
  // environment (NAME=VALUE; NAME= alone removes NAME), in the directory cwd
  // (this one when empty).
  explicit TerminalSession(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                           const std::string& cwd = {}, int rows = 24, int cols = 80);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void send(std::string_view bytes);
  void resize(int rows, int cols);

  // Reads the program's output until done() holds; false when it has not
  // within the time.
  bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);
  // Until text is on the screen.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  // Until text has gone from the screen.
  bool wait_gone(std::string_view text, int timeout_ms = 5000);
  // Until the cursor stands at pos.
  bool wait_cursor(ScreenPosition pos, int timeout_ms = 5000);

  // The screen's lines, trailing blanks removed, joined by newlines; box
  // characters as UTF-8.
  std::string screen() const;
  std::string line(int row) const;
  ScreenPosition cursor() const;
  // Where text first stands on the screen; row -1 when it is not there.
  ScreenPosition find(std::string_view text) const;
  // What stands on the line of label after it, up to the box's border,
  // blanks trimmed: the edit box beside a prompt.
  std::string text_after(std::string_view label) const;
  // True when some cell is drawn in a colour of its own.
  bool has_colour() const;

  // The exit status, 128 + the signal when a signal ended the program, -1
  // when it did not end within the time (it is then killed).
  int wait_exit(int timeout_ms = 5000);

 private:
  // Feeds what the program wrote within timeout_ms to the emulator; false
  // when the program has closed the terminal. quiet_ tells whether it wrote
  // nothing in that time.
  bool pump(int timeout_ms);

  int rows_, cols_;
  int fd_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool quiet_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* vs_ = nullptr;
};

}  // namespace qlrpt::testing
