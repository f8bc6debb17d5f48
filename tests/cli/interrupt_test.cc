// Ctrl-C and SIGTERM at random moments of `ledgerly export` and `ledgerly
// pack`, 100 trials each: whatever the moment, the program ends (within a
// bound, never hangs), with 0 or 128 + the signal, and leaves only whole
// outputs (byte for byte those of a run left alone, or the old file), no
// temporary name beside them, nothing in $TMPDIR and the client's books as
// they were.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/demo_client.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace qlrpt {
namespace {

using testing::read_file;

constexpr int kTrials = 100;
constexpr int kBoundSeconds = 120;  // a run that outlives this has hung

// Every file below dir, by path relative to it.
std::map<std::string, std::string> files_below(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) files[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
  return files;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

bool whole_zip(const std::string& b) {
  if (b.size() < 22) return false;
  const std::size_t end = b.size() - 22;
  if (b.compare(end, 4, "PK\x05\x06") != 0) return false;
  const std::size_t directory = le32(b, end + 16);
  return directory < end && directory + le32(b, end + 12) == end && b.compare(directory, 4, "PK\x01\x02") == 0 &&
         b.starts_with("PK\x03\x04");
}

class Interrupts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp());
    fs::create_directories(home());
    for (const char* id : {"a", "b", "c"}) write_demo_client(clients() + "/" + id);
    fs::copy_file(clients() + "/a/QLCONFIG.F1", home() + "/QLCONFIG.F1");
    pristine_ = files_below(clients());
  }

  std::string clients() const { return dir.file("clients"); }
  std::string home() const { return dir.file("home"); }
  std::string tmp() const { return dir.file("tmp"); }
  std::vector<std::string> env() const {
    return {"LEDGERLY_TODAY=2026-12-01", "LEDGERLY_HOME=" + home(), "TMPDIR=" + tmp(),
            "LEDGERLY_PRINTER=x*LPT1:*drv*", "CUPS_SERVER=" + dir.file("no-cups.sock")};
  }

  // Runs args to its end, or interrupts it with signal after delay; its exit
  // status (-2: it did not end within the bound) and how long it took.
  std::pair<int, std::chrono::microseconds> run(std::vector<std::string> args, int signal,
                                                std::chrono::microseconds delay) {
    args[0] = std::string(LEDGERLY_BUILD_DIR) + "/" + args[0];
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = testing::start_process(args, env(), dir.file("stdout"), dir.file("stderr"), false);
    EXPECT_GT(pid, 0);
    if (signal != 0) {
      std::this_thread::sleep_for(delay);
      ::kill(pid, signal);
    }
    const int status = testing::wait_program_for(pid, kBoundSeconds);
    return {status, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)};
  }

  // What every export must leave: the books as they were (no held-back
  // write reaching them, no hand-off folder, no temporary), $TMPDIR empty.
  void expect_nothing_else_left(const std::string& trial) {
    EXPECT_EQ(files_below(clients()), pristine_) << trial;
    EXPECT_TRUE(testing::names_in(tmp()).empty()) << trial;
  }

  // A pack rewrites the books (the printed marks, the year-to-date files),
  // under no name an undisturbed pack does not leave.
  void expect_no_new_names(const std::set<std::string>& names, const std::string& trial) {
    for (const auto& [path, bytes] : files_below(clients())) EXPECT_TRUE(names.count(path)) << trial << ": " << path;
    EXPECT_TRUE(testing::names_in(tmp()).empty()) << trial;
  }

  void restore_books() {
    fs::remove_all(clients());
    for (const auto& [name, bytes] : pristine_) {
      fs::create_directories(fs::path(clients() + "/" + name).parent_path());
      testing::write_file(clients() + "/" + name, bytes);
    }
  }

  testing::TempDir dir;
  std::map<std::string, std::string> pristine_;
};

// Signals alternate SIGINT and SIGTERM; the moment is uniform over the
// whole of an undisturbed run and a little after.
int signal_of(int trial) { return trial % 2 == 0 ? SIGINT : SIGTERM; }

TEST_F(Interrupts, ExportLeavesTheWholeOutputTheOldFileOrNothing) {
  const std::string client = clients() + "/a";
  const std::vector<std::string> formats = {"csv", "json", "xlsx"};
  std::map<std::string, std::string> whole;
  std::chrono::microseconds longest{0};
  for (const std::string& f : formats) {
    const std::string out = dir.file("ref." + f);
    const auto [status, took] = run({"ledgerly", "export", client, "LEDG", "-o", out}, 0, {});
    ASSERT_EQ(status, 0) << read_file(dir.file("stderr"));
    whole[f] = read_file(out);
    longest = std::max(longest, took);
  }
  expect_nothing_else_left("undisturbed");

  std::mt19937 random(20270104);
  std::uniform_int_distribution<long> moment(0, longest.count() * 3 / 2);
  const std::string folder = dir.file("out");
  const std::string old = "an earlier export, kept unless a whole one replaces it\n";
  int stopped = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::string format = formats[trial % formats.size()];
    const bool replaces = (trial / formats.size()) % 2 == 1;
    const std::string target = folder + "/LEDG." + format;
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (replaces) testing::write_file(target, old);
    const int signal = signal_of(trial);
    const std::chrono::microseconds delay{moment(random)};
    const auto [status, took] = run({"ledgerly", "export", client, "LEDG", "-o", target}, signal, delay);
    const std::string name = "trial " + std::to_string(trial) + " (" + format + (replaces ? ", replacing" : "") +
                             ", signal " + std::to_string(signal) + " after " + std::to_string(delay.count()) + " us)";
    ASSERT_TRUE(status == 0 || status == 128 + signal) << name << ": status " << status << "\n"
                                                       << read_file(dir.file("stderr"));
    const std::vector<std::string> left = testing::names_in(folder);
    ASSERT_LE(left.size(), 1u) << name << ": " << left.size() << " names left, " << (left.empty() ? "" : left[0]);
    bool made = false;  // the new export stands at the target
    if (left.empty()) {
      EXPECT_FALSE(replaces) << name << ": the old file went";
    } else {
      ASSERT_EQ(left[0], "LEDG." + format) << name;
      const std::string bytes = read_file(target);
      made = bytes != old;
      if (!made) {
        EXPECT_TRUE(replaces) << name;
      } else if (format == "xlsx") {
        // A workbook carries the second it was made, so it is held to be
        // whole by its zip: the closing record at the very end, naming a
        // directory that ends where the record begins.
        EXPECT_TRUE(whole_zip(bytes)) << name;
      } else {
        EXPECT_EQ(bytes, whole[format]) << name;
      }
    }
    if (status == 0) {
      EXPECT_TRUE(made) << name;
    }
    stopped += !made;
    expect_nothing_else_left(name);
    if (HasFailure()) return;
  }
  // The moments reached into the runs, not only past their ends.
  EXPECT_GT(stopped, 0);
}

// An export or a pack waiting for a client another run holds stops at the
// signal, not at the end of its wait (an hour here: a wait that went on
// would hang the test until its bound kills it), and makes nothing of it.
TEST_F(Interrupts, AWaitForABusyClientStopsAtTheSignal) {
  const std::string client = clients() + "/a";
  const int held = ::open(client.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string out = dir.file("out");
  const std::vector<std::vector<std::string>> commands = {
      {"export", client, "TB", "-o", out + "/tb.csv"},
      {"pack", client, "--out", out, "--format", "text,csv", "--quiet"},
  };
  std::vector<std::string> e = env();
  e.insert(e.begin(), "LEDGERLY_LOCK_WAIT=3600");
  for (const std::vector<std::string>& command : commands) {
    fs::create_directories(out);
    std::vector<std::string> args = {std::string(LEDGERLY_BUILD_DIR) + "/ledgerly"};
    args.insert(args.end(), command.begin(), command.end());
    const pid_t pid = testing::start_process(args, e, dir.file("stdout"), dir.file("stderr"), false);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    EXPECT_EQ(testing::wait_program_for(pid, kBoundSeconds), 130) << command[0] << ": " << read_file(dir.file("stderr"));
    // Of a pack, only its empty log and its page.
    for (const auto& [path, bytes] : files_below(out)) {
      EXPECT_TRUE(path == "index.html" || (path == "pack.jsonl" && bytes.empty())) << command[0] << ": " << path;
    }
    fs::remove_all(out);
  }
  ::close(held);
  expect_nothing_else_left("busy");
}

TEST_F(Interrupts, PackLeavesOnlyWholeLoggedOutputs) {
  const std::vector<std::string> args = {"ledgerly", "pack", "--all", clients(), "--format", "text,csv,json",
                                         "--jobs", "2", "--account", "1010", "--quiet", "--out"};
  auto with_out = [&](const std::string& out) {
    std::vector<std::string> a = args;
    a.push_back(out);
    return a;
  };
  const std::string ref = dir.file("ref");
  const auto [ref_status, longest] = run(with_out(ref), 0, {});
  ASSERT_EQ(ref_status, 0) << read_file(dir.file("stderr"));
  const std::map<std::string, std::string> whole = files_below(ref);
  const std::size_t all_lines = std::count(whole.at("pack.jsonl").begin(), whole.at("pack.jsonl").end(), '\n');
  std::set<std::string> book_names;
  for (const auto& [path, bytes] : files_below(clients())) book_names.insert(path);

  std::mt19937 random(20270105);
  std::uniform_int_distribution<long> moment(0, longest.count() * 6 / 5);
  const std::string out = dir.file("out");
  int stopped = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    restore_books();
    fs::remove_all(out);
    const int signal = signal_of(trial);
    const std::chrono::microseconds delay{moment(random)};
    const auto [status, took] = run(with_out(out), signal, delay);
    const std::string name = "trial " + std::to_string(trial) + " (signal " + std::to_string(signal) + " after " +
                             std::to_string(delay.count()) + " us)";
    ASSERT_TRUE(status == 0 || status == 128 + signal) << name << ": status " << status << "\n"
                                                       << read_file(dir.file("stderr"));
    const std::map<std::string, std::string> left = files_below(out);
    // Every file there is one the log lists, the log and the page, each as
    // an undisturbed pack writes it.
    std::set<std::string> listed = {"pack.jsonl", "index.html"};
    std::size_t lines = 0;
    if (left.count("pack.jsonl")) {
      const std::string log = left.at("pack.jsonl");
      EXPECT_TRUE(log.empty() || log.back() == '\n') << name;
      std::istringstream in(log);
      for (std::string line; std::getline(in, line); ++lines) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << name << ": a log line is not whole: " << line;
        for (const std::string f : j.at("files")) listed.insert(f);
      }
    }
    for (const auto& [path, bytes] : left) {
      EXPECT_TRUE(listed.count(path)) << name << ": " << path << " is not in the log";
      if (path == "pack.jsonl") continue;
      if (path == "index.html") {
        EXPECT_TRUE(bytes.ends_with("</html>\n")) << name;
        continue;
      }
      ASSERT_TRUE(whole.count(path)) << name << ": " << path;
      EXPECT_EQ(bytes, whole.at(path)) << name << ": " << path << " is not whole";
    }
    if (status == 0) {
      EXPECT_EQ(lines, all_lines) << name;
    }
    if (lines < all_lines) ++stopped;
    expect_no_new_names(book_names, name);
    if (HasFailure()) return;
  }
  EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace qlrpt
