// The terminal at its edges, each in a child process of its own on a
// pseudo-terminal: the input ending under a screen, and a signal arriving
// while the screen is taken.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/terminal.h"

namespace qlrpt {
namespace {

struct ChildRun {
  int status = -1;      // as waitpid gives it; -1 when it had to be killed
  std::string output;   // what it wrote to the terminal
  termios after{};      // the terminal's attributes once it ended
};

// Runs body in a child whose standard output (and input, unless
// input_at_end) is a fresh pseudo-terminal; input_at_end gives it an input
// that has already ended.
ChildRun run_on_terminal(bool input_at_end, const std::function<void()>& body) {
  ChildRun run;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::setsid();
    const int in = input_at_end ? ::open("/dev/null", O_RDONLY) : slave;
    ::dup2(in, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    body();
    ::_exit(0);
  }
  ::close(slave);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.status = status;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
  }
  ::tcgetattr(master, &run.after);
  ::close(master);
  return run;
}

TEST(TerminalEdges, ReadKeyGivesEscapeWhenTheInputHasEnded) {
  const ChildRun run = run_on_terminal(true, [] {
    Terminal t;
    Terminal::Session screen(t);
    if (!screen.ok()) ::_exit(2);
    const Key k = t.read_key();
    ::_exit(k.code == kEscape && !k.alt ? 0 : 1);
  });
  ASSERT_NE(run.status, -1) << "read_key kept waiting on an input that had ended";
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

TEST(TerminalEdges, ASignalGivesTheScreenBackThenEndsTheProcess) {
  const ChildRun run = run_on_terminal(false, [] {
    Terminal t;
    Terminal::Session screen(t);
    if (!screen.ok()) ::_exit(2);
    ::raise(SIGTERM);
    ::_exit(3);  // not reached: the signal ends the process
  });
  ASSERT_NE(run.status, -1);
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
  // The shell's screen again (xterm's rmcup), and the line discipline as
  // it was: echo and whole lines.
  EXPECT_NE(run.output.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_GT(run.output.rfind("\x1b[?1049l"), run.output.rfind("\x1b[?1049h"));
  EXPECT_TRUE(run.after.c_lflag & ECHO);
  EXPECT_TRUE(run.after.c_lflag & ICANON);
}

}  // namespace
}  // namespace qlrpt
