/*
 * Runs a program on a pseudo-terminal and keeps a libvterm copy of its screen for tests to look
 * at. Keys go to the program through the terminal's master side; its output reaches the emulator
 * only when a wait function reads it, so a screen looked at straight after sending keys is still
 * the old one. The wait functions repeat a short read and a test of the screen until the condition
 * holds or time runs out. Waiting for the exit stores the status, which tells the destructor that
 * no process is left to kill.
 */
#include "tests/support/terminal_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

extern char** environ;

namespace qlrpt::testing {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuietMs = 40;

// Serves both as libvterm's output callback, for replies to queries the program sends its
// terminal, and as the writer behind send(). Short writes are continued; an error drops the rest.
void answer_terminal(const char* bytes, size_t len, void* user) {
  const int fd = *static_cast<int*>(user);
  while (len > 0) {
    const ssize_t n = ::write(fd, bytes, len);
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> envs;
  auto drop = [&envs](const std::string& name) {
    // The name is compared with its equals sign, so dropping LINES leaves a variable such as
    // LINES_MAX alone.
    std::erase_if(envs, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
  };
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  // Settings of the machine that runs the tests must not change what is drawn; a test that wants
  // one passes it in extra.
  for (const char* name : {"TERM", "NO_COLOR", "LINES", "COLUMNS", "LEDGERLY_PRINTER", "PAGER"}) drop(name);
  envs.emplace_back("TERM=xterm");
  for (const std::string& e : extra) {
    const std::size_t eq = e.find('=');
    drop(e.substr(0, eq));
    // For "PAGER=" eq is 5 and the size 6, so nothing is added and the drop alone remains.
    if (eq + 1 < e.size()) envs.push_back(e);
  }
  return envs;
}

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                 const std::string& cwd, int rows, int cols)
    : rows_(rows), cols_(cols) {
  std::vector<std::string> args = argv;
  args[0] = std::string(LEDGERLY_BUILD_DIR) + "/" + argv[0];
  std::vector<std::string> envs = child_environment(env);
  std::vector<char*> cargs, cenv;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  for (auto& e : envs) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  pid_ = ::forkpty(&fd_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(cargs[0], cargs.data(), cenv.data());
    ::_exit(127);
  }
  // Reached by the parent only: the child has either become the program or left with 126 or 127.
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  // libvterm keeps the address of fd_, which stays valid because a session cannot be copied.
  vterm_output_set_callback(vt_, answer_terminal, &fd_);
  vs_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(vs_, 1);
  vterm_screen_reset(vs_, 1);
}

TerminalSession::~TerminalSession() {
  // A negative status_ means the child has not been reaped yet. Once it has, its id may belong to
  // another process and must not be signalled.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) ::close(fd_);
  if (vt_) vterm_free(vt_);
}

void TerminalSession::send(std::string_view bytes) {
  if (fd_ >= 0) answer_terminal(bytes.data(), bytes.size(), &fd_);
}

void TerminalSession::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // The emulator changes size first, so that what the program redraws on the size signal lands on
  // a screen of the new size.
  vterm_set_size(vt_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(fd_, TIOCSWINSZ, &size);
}

bool TerminalSession::pump(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  quiet_ = ::poll(&p, 1, timeout_ms) <= 0;
  if (quiet_) return true;
  char buf[4096];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  // On Linux a read from the master side fails with EIO once the program's side is closed, so an
  // error counts as the end.
  if (n <= 0) return false;
  vterm_input_write(vt_, buf, static_cast<size_t>(n));
  return true;
}

bool TerminalSession::wait_until(const std::function<bool()>& done, int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (done()) {
      // A screen is drawn in several writes: what holds halfway through
      // counts once the program has gone quiet and it still holds.
      if (!pump(kQuietMs) || quiet_) return done();
      continue;
    }
    if (left <= 0) return false;
    if (!pump(static_cast<int>(std::min<long long>(left, 50)))) return done();
  }
}

bool TerminalSession::wait_for(std::string_view text, int timeout_ms) {
  return wait_until([&] { return find(text).row >= 0; }, timeout_ms);
}

bool TerminalSession::wait_gone(std::string_view text, int timeout_ms) {
  return wait_until([&] { return find(text).row < 0; }, timeout_ms);
}

bool TerminalSession::wait_cursor(ScreenPosition pos, int timeout_ms) {
  return wait_until([&] { return cursor() == pos; }, timeout_ms);
}

std::string TerminalSession::line(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vs_, VTermPos{row, col}, &cell);
    if (cell.width == 0) continue;
    append_utf8(out, cell.chars[0] ? cell.chars[0] : ' ');
  }
  // On a blank line find_last_not_of gives npos, and npos + 1 is 0, so everything is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string TerminalSession::screen() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) out += line(row) + "\n";
  return out;
}

ScreenPosition TerminalSession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

ScreenPosition TerminalSession::find(std::string_view text) const {
  // Columns count cells, so the text is looked for cell by cell: box
  // characters take one cell but several bytes.
  for (int row = 0; row < rows_; ++row) {
    std::string cells;
    for (int col = 0; col < cols_; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(vs_, VTermPos{row, col}, &cell);
      const uint32_t c = cell.chars[0] ? cell.chars[0] : ' ';
      // Each cell adds exactly one byte, which makes the index in cells the column; text beyond
      // ASCII therefore cannot be found.
      cells += c < 0x80 ? static_cast<char>(c) : '\x01';
    }
    const std::size_t at = cells.find(text);
    if (at != std::string::npos) return {row, static_cast<int>(at)};
  }
  return {-1, -1};
}

std::string TerminalSession::text_after(std::string_view label) const {
  const ScreenPosition at = find(label);
  if (at.row < 0) return "<no " + std::string(label) + ">";
  std::string out;
  for (int col = at.col + static_cast<int>(label.size()); col < cols_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vs_, VTermPos{at.row, col}, &cell);
    const uint32_t c = cell.chars[0] ? cell.chars[0] : ' ';
    if (c >= 0x80) break;  // the border
    out += static_cast<char>(c);
  }
  out.erase(out.find_last_not_of(' ') + 1);
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

bool TerminalSession::has_colour() const {
  for (int row = 0; row < rows_; ++row)
    for (int col = 0; col < cols_; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(vs_, VTermPos{row, col}, &cell);
      if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return true;
    }
  return false;
}

int TerminalSession::wait_exit(int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (status_ < 0) {
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
      break;
    }
    if (Clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // Marks the killed program as reaped for the destructor; a later call returns 255.
      status_ = 255;
      return -1;
    }
    // Keeps reading, so that a program writing its last screen does not
    // wait on a full terminal.
    if (!pump(20)) ::usleep(10000);
  }
  // The program may have written its last output just before it ended; what is left in the
  // terminal is read so that screen() shows it.
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !pump(0)) break;
  }
  return status_;
}

}  // namespace qlrpt::testing
