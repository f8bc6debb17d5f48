#include "output/handoff.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/client_lock.h"
#include "core/unshared_file.h"
#include "core/run_context.h"
#include "entry/report_request.h"
#include "output/report_frame.h"
#include "platform/fake_platform.h"
#include "tests/support/faults.h"
#include "tests/support/hand_off.h"
#include "tests/support/library_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

namespace fs = std::filesystem;
using testing::file_exists;
using testing::read_file;
using testing::write_file;

// The hand-off folders in a directory.
std::vector<std::string> hand_off_folders(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(kHandOffFolderPrefix)) found.push_back(e.path().string());
  return found;
}

TEST(HandOff, TheHandOffIsTheFileAsItStoodUnderItsOwnNameAndGoesWithTheRun) {
  testing::LibraryFixture f;
  write_file(f.dir.file("REPORT.TXT"), "first run\r\n");
  std::string hand_off;
  {
    const HandOffFile handed(f.ctx, f.client() + "\\report.txt");
    ASSERT_TRUE(handed.taken());
    EXPECT_EQ(testing::without_hand_off_folders(handed.host_path()), f.client() + "\\REPORT.TXT");
    hand_off = resolve_host_path(handed.host_path());
    f.ctx.files().open_output(1, f.client() + "\\report.txt");
    f.ctx.files().write(1, "the next run\r\n");
    f.ctx.files().close(1);
    EXPECT_EQ(read_file(hand_off), "first run\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(fs::path(hand_off).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "nobody else's to read";
  }
  EXPECT_FALSE(file_exists(hand_off));
  EXPECT_TRUE(hand_off_folders(f.client()).empty());
  EXPECT_EQ(read_file(f.dir.file("REPORT.TXT")), "the next run\r\n");
}

// No hand-off, and nothing left: the caller hands over the file itself.
TEST(HandOff, NoHandOffOfWhatIsNotARegularFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    long long size_limit;  // 0: none
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, 0},
      {"a FIFO, never read", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 0},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, 0},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    c.make(f.dir.file("report.txt"));
    const HandOffFile handed(f.ctx, f.client() + "\\report.txt");
    EXPECT_FALSE(handed.taken()) << c.what;
    EXPECT_TRUE(hand_off_folders(f.client()).empty()) << c.what;
  }
}

// The report's bytes over one record block, so that a record written in the
// middle and an append both land in a file of some size.
std::string first_report() {
  std::string bytes;
  for (int line = 0; line < 1000; ++line) bytes += "first run, line " + std::to_string(line) + std::string(60, '.') + "\r\n";
  return bytes;
}

// Every way the library opens an existing file for writing, after a
// hand-off of the file was taken: the hand-off keeps the bytes it was taken
// with; the file's own name gets the new ones, with its mode, and a
// symbolic link in its place stays one.
TEST(HandOff, EveryLaterWriteOfTheFileLeavesTheHandOffAsItWas) {
  const std::string before = first_report();
  struct Case {
    const char* what;
    std::function<void(RunContext& ctx, const std::string& host_path)> write;
    std::string after;
  };
  std::string updated = before;
  updated.replace(10, 10, "RECORD TWO");
  const Case cases[] = {
      {"emptied",
       [](RunContext& ctx, const std::string& p) {
         ctx.files().open_output(1, p);
         ctx.files().write(1, "the next run\r\n");
         ctx.files().close(1);
       },
       "the next run\r\n"},
      {"appended",
       [](RunContext& ctx, const std::string& p) {
         ctx.files().open_append(1, p);
         ctx.files().write(1, "appended\r\n");
         ctx.files().close(1);
       },
       before + "appended\r\n"},
      {"a record written",
       [](RunContext& ctx, const std::string& p) {
         ctx.files().open_records(1, p, 10);
         ctx.files().write_record(1, 2, "RECORD TWO");
         ctx.files().close(1);
       },
       updated},
      {"emptied outside the file table",
       [](RunContext& ctx, const std::string& p) {
         const int fd = open_emptied(ctx.files().resolve(p), O_WRONLY | O_CLOEXEC, 0666);
         ASSERT_GE(fd, 0) << std::strerror(errno);
         EXPECT_EQ(::write(fd, "log\n", 4), 4);
         ::close(fd);
       },
       "log\n"},
      {"appended by a stream",
       [](RunContext& ctx, const std::string& p) {
         ASSERT_TRUE(unshare_before_writing(ctx.files().resolve(p), true));
         std::ofstream(ctx.files().resolve(p), std::ios::app | std::ios::binary) << "print log\n";
       },
       before + "print log\n"},
  };
  for (const Case& c : cases) {
    for (const bool through_link : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (through_link ? ", through a symbolic link" : ""));
      testing::LibraryFixture f;
      const std::string file = f.dir.file(through_link ? "kept.txt" : "report.txt");
      write_file(file, before);
      ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
      if (through_link) fs::create_symlink("kept.txt", f.dir.file("report.txt"));
      const std::vector<std::string> names = testing::names_in(f.client());

      const HandOffFile handed(f.ctx, f.client() + "\\report.txt");
      ASSERT_TRUE(handed.linked());
      const std::string hand_off = resolve_host_path(handed.host_path());
      c.write(f.ctx, f.client() + "\\report.txt");

      // Compared whole, shown by size: the bytes run to 80 KB.
      const std::string kept = read_file(hand_off), written = read_file(f.dir.file("report.txt"));
      EXPECT_TRUE(kept == before) << "the hand-off holds " << kept.size() << " bytes, not the " << before.size() << " taken";
      EXPECT_TRUE(written == c.after) << "the file holds " << written.size() << " bytes, not " << c.after.size();
      EXPECT_EQ(fs::is_symlink(f.dir.file("report.txt")), through_link);
      struct stat st{};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(st.st_nlink, 1u);
      // Nothing else beside it: no temporary name left.
      std::vector<std::string> now = testing::names_in(f.client());
      std::erase_if(now, [](const std::string& n) { return n.starts_with(kHandOffFolderPrefix); });
      EXPECT_EQ(now, names);
    }
  }
}

// No room for the file's own copy: nothing goes through the link. The
// append is refused with the reason, and the record file is read as it is
// but not written; both names keep their bytes and no temporary is left.
TEST(HandOff, NoRoomForAFreshInodeWritesNothingThroughTheLink) {
  const std::string before = first_report();
  const testing::SmallTmpfs small(static_cast<long long>(before.size()) + 32 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  write_file(small.path() + "/report.txt", before);
  FakePlatform platform;
  RunContext ctx(platform);
  const std::string report = small.path() + "/report.txt";
  const HandOffFile handed(ctx, report);
  ASSERT_TRUE(handed.linked());
  const std::vector<std::string> names = testing::names_in(small.path());

  ctx.files().open_append(1, report);
  EXPECT_FALSE(ctx.files().is_open(1));
  ASSERT_NE(ctx.files().output_failure(1), nullptr);
  EXPECT_EQ(ctx.files().output_failure(1)->reason, "No space left on device");

  ctx.files().open_records(2, report, 10);
  ASSERT_TRUE(ctx.files().is_open(2));
  EXPECT_EQ(ctx.files().record(2, 1), before.substr(0, 10));
  ctx.files().write_record(2, 1, "RECORD ONE");
  ctx.files().close(2);

  EXPECT_TRUE(read_file(report) == before);
  EXPECT_TRUE(read_file(resolve_host_path(handed.host_path())) == before);
  EXPECT_EQ(testing::names_in(small.path()), names);
}

// Where the report lies on another file system (behind a symbolic link), no
// link can be made: the hand-off is a copy, kept as it was by any writer; a
// copy that cannot be written whole is no hand-off.
TEST(HandOff, ACopyWhereNoLinkCanBeMade) {
  const testing::SmallTmpfs elsewhere(1 << 20);
  if (!elsewhere.mounted()) GTEST_SKIP() << elsewhere.why();
  const std::string before = first_report();
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "no room for the copy" : "room for the copy");
    testing::LibraryFixture f;
    const std::string file = elsewhere.path() + "/report" + (limited ? "1" : "0") + ".txt";
    write_file(file, before);
    fs::create_symlink(file, f.dir.file("report.txt"));
    std::optional<testing::FileSizeLimit> limit;
    if (limited) limit.emplace(1024);
    const HandOffFile handed(f.ctx, f.client() + "\\report.txt");
    limit.reset();
    if (limited) {
      EXPECT_FALSE(handed.taken());
      EXPECT_TRUE(hand_off_folders(f.client()).empty());
      continue;
    }
    ASSERT_TRUE(handed.taken());
    EXPECT_FALSE(handed.linked());
    write_file(file, "written in place by another program\r\n");
    EXPECT_TRUE(read_file(resolve_host_path(handed.host_path())) == before);
  }
}

// A run killed while its viewer was open leaves its folder; the next hand-off
// on the client removes it, never a live run's, nor anything else of the
// name.
TEST(HandOff, TheFoldersOfEndedRunsGoAndLiveOnesStay) {
  testing::LibraryFixture f;
  write_file(f.dir.file("report.txt"), "report\r\n");
  const std::string ended = f.dir.file(std::string(kHandOffFolderPrefix) + "Ended1");
  fs::create_directory(ended);
  write_file(ended + "/report.txt", "a killed run's hand-off");
  const std::string file = f.dir.file(std::string(kHandOffFolderPrefix) + "AFile1");
  write_file(file, "not a folder");
  const std::string link = f.dir.file(std::string(kHandOffFolderPrefix) + "ALink1");
  const std::string elsewhere = f.dir.file("elsewhere");
  fs::create_directory(elsewhere);
  write_file(elsewhere + "/keep.txt", "kept");
  fs::create_directory_symlink(elsewhere, link);

  const HandOffFile live(f.ctx, f.client() + "\\report.txt");
  ASSERT_TRUE(live.taken());
  EXPECT_FALSE(fs::exists(ended));
  const HandOffFile next(f.ctx, f.client() + "\\report.txt");
  ASSERT_TRUE(next.taken());
  EXPECT_TRUE(file_exists(resolve_host_path(live.host_path())));
  EXPECT_EQ(read_file(file), "not a folder");
  EXPECT_EQ(read_file(elsewhere + "/keep.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink(link));
}

// Without a hand-off the lock is kept until the viewer is done, so that no
// other run writes the file it reads.
TEST(HandOff, WithoutAHandOffTheLockStaysThroughTheViewer) {
  testing::LibraryFixture f, other;
  const std::string shown = f.dir.file("shown.fifo");
  ASSERT_EQ(::mkfifo(shown.c_str(), 0600), 0);
  bool refused = false;
  f.platform.on_run = [&](std::string_view) { refused = ClientLock(other.ctx, f.client()).refused(); };
  {
    const ClientLock lock(f.ctx, f.client());
    std::string id = f.client(), mode = "S";
    ReportFrame frame(f.ctx, id, mode);
    frame.create_file(kReportFileName);
    frame.out().text("report").end_line();
    EXPECT_TRUE(frame.deliver({.file = "shown.fifo"}));
    EXPECT_TRUE(lock.held());
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(f.platform.events.at(0), "run notepad " + f.client() + "\\shown.fifo");
}

// -- under load

// A viewer and a printer that take their time before reading the file
// handed to them, as a person and a print spooler do. The lock's wait is
// real, a tenth as long: these runs hold it for milliseconds.
class SlowHands : public FakePlatform {
 public:
  SlowHands(unsigned seed, int most_ms) : random_(seed), most_ms_(most_ms) {}
  Delivered run_and_wait(std::string_view command, std::string_view directory) override {
    pause();
    received.push_back(read_file(resolve_host_path(command.substr(command.find(' ') + 1), directory)));
    return {};
  }
  std::string get_the_printer(std::string_view) override {
    pause();
    return "x*LPT1*drv*N";
  }
  Delivered dll_print(const PrintJob& job) override {
    pause();
    received.push_back(read_file(resolve_host_path(job.path, job.directory)));
    return {};
  }
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 10)); }

  std::vector<std::string> received;

 private:
  void pause() {
    if (most_ms_ > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, most_ms_)(random_)));
  }
  std::mt19937 random_;
  int most_ms_;
};

struct Request {
  const char* code;
  const char* mode;
};

// What one request's viewer or printer received, run as a host runs it:
// under the client's lock.
std::vector<std::string> received(const std::string& client, const Request& r, unsigned seed, int most_ms) {
  SlowHands platform(seed, most_ms);
  platform.home = client;
  RunContext ctx(platform);
  const ClientLock lock(ctx, client);
  std::string id = client, mode = r.mode, code = r.code;
  int16_t option = 0;
  REPORTPROC(ctx, id, mode, code, option);
  return platform.received;
}

// Runs on one client at once, each with a slow viewer or printer, while
// the others rewrite report.txt: each receives exactly its own report.
TEST(HandOffLoad, EachRunsViewerAndPrinterReceiveThatRunsReport) {
  testing::TempDir dir;
  write_demo_client(dir.path());
  const Request requests[] = {{"TB", "S"}, {"TB", "P"}, {"GPA", "P"}, {"TAXSUM", "S"}, {"TAXSUM", "P"}};
  std::vector<std::vector<std::string>> want;
  for (const Request& r : requests) {
    want.push_back(received(dir.path(), r, 0, 0));
    ASSERT_EQ(want.back().size(), 1u) << r.code << " " << r.mode;
    ASSERT_FALSE(want.back().front().empty()) << r.code;
  }
  ASSERT_NE(want[0], want[1]) << "the screen and the printed form differ";
  ASSERT_NE(want[3], want[4]);

  for (unsigned trial = 0; trial < 100; ++trial) {
    std::vector<std::vector<std::string>> got(std::size(requests));
    std::vector<std::thread> runs;
    for (std::size_t k = 0; k < std::size(requests); ++k)
      runs.emplace_back([&, k] { got[k] = received(dir.path(), requests[k], trial * 8 + static_cast<unsigned>(k), 15); });
    for (std::thread& t : runs) t.join();
    for (std::size_t k = 0; k < std::size(requests); ++k)
      EXPECT_EQ(got[k], want[k]) << "trial " << trial << ": " << requests[k].code << " " << requests[k].mode;
    EXPECT_TRUE(hand_off_folders(dir.path()).empty()) << "trial " << trial;
  }
}

// A person at the viewer who takes a moment to open the report, then keeps
// what they saw.
constexpr std::string_view kSlowViewer =
    "#!/bin/sh\n"
    "sleep \"$HANDOFF_PAUSE\"\n"
    "cat \"$1\" > \"$HANDOFF_SEEN.part\" && mv \"$HANDOFF_SEEN.part\" \"$HANDOFF_SEEN\"\n";

// 200 runs of `ledgerly request` over 20 clients at once, a fifth of them
// killed at a random moment: every run that ends shows in its viewer, or
// prints (to a PDF, and to -o through the printer choice), exactly its own
// report, and the folders of the killed runs go with the next run on
// their client.
TEST(HandOffLoad, TwoHundredProcessesOverTwentyClientsWithRandomKills) {
  if (!testing::has_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed (scripts/setup)";
  testing::TempDir dir;
  const std::string viewer = dir.file("viewer");
  write_file(viewer, kSlowViewer);
  ::chmod(viewer.c_str(), 0755);
  constexpr int kClients = 20, kRuns = 200;
  const auto client = [&](int c) { return dir.file("c" + std::to_string(c)); };
  for (int c = 0; c < kClients; ++c) ASSERT_EQ(testing::run_program({"ledgerly", "demo", client(c)}).status, 0);

  // A run: its kind says what it delivers and where that is kept.
  enum Kind { kViewTrialBalance, kViewTaxSummary, kPrintOut, kPrintPdf, kKinds };
  struct Run {
    int client;
    Kind kind;
    std::string kept;  // the file the viewer, -o or the PDF wrote
    pid_t pid = -1;
    int kill_after_ms = -1;  // -1: left to end
  };
  // A PDF's name says so; -o writes the printer's bytes to any other.
  const auto kept = [](std::string name, int kind) { return name + (kind == kPrintPdf ? ".pdf" : ".bin"); };
  const auto start = [&](Run& r, int pause_ms) {
    std::vector<std::string> argv = {std::string(LEDGERLY_BUILD_DIR) + "/ledgerly", "request", client(r.client)};
    std::vector<std::string> env = {"LEDGERLY_TODAY=2026-12-21", "LEDGERLY_VIEWER=" + viewer, "HANDOFF_SEEN=" + r.kept,
                                    "HANDOFF_PAUSE=0." + std::to_string(100 + pause_ms).substr(1), "LEDGERLY_PRINT_LOG="};
    switch (r.kind) {
      case kViewTrialBalance: argv.insert(argv.end(), {"TB", "--ok"}); break;
      case kViewTaxSummary: argv.insert(argv.end(), {"TAXSUM", "--ok"}); break;
      case kPrintOut: argv.insert(argv.end(), {"GPA", "--mode", "P", "--ok", "-o", r.kept}); break;
      case kPrintPdf:
        argv.insert(argv.end(), {"TB", "--mode", "P", "--ok"});
        env.push_back("LEDGERLY_PRINTER=x*PDF*" + r.kept);
        break;
      case kKinds: break;
    }
    r.pid = testing::start_process(argv, env, "/dev/null", r.kept + ".err", false);
    ASSERT_GT(r.pid, 0);
  };
  const auto delivered = [](const Run& r) {
    return r.kind == kPrintPdf ? testing::text_lines(testing::pdf_text(r.kept)) : std::vector<std::string>{read_file(r.kept)};
  };

  // What each client's runs deliver, one run at a time.
  std::vector<std::vector<std::vector<std::string>>> want(kClients);
  for (int c = 0; c < kClients; ++c) {
    for (int k = 0; k < kKinds; ++k) {
      Run alone{c, static_cast<Kind>(k), kept(dir.file("alone-" + std::to_string(c) + "-" + std::to_string(k)), k)};
      start(alone, 0);
      ASSERT_EQ(testing::wait_program(alone.pid), 0) << read_file(alone.kept + ".err");
      want[static_cast<std::size_t>(c)].push_back(delivered(alone));
      ASSERT_FALSE(want[static_cast<std::size_t>(c)].back().empty()) << c << " " << k;
      ASSERT_FALSE(want[static_cast<std::size_t>(c)].back().front().empty()) << c << " " << k;
    }
  }

  std::mt19937 random(29);
  std::vector<Run> runs;
  for (int i = 0; i < kRuns; ++i) {
    const int kind = (i / kClients) % kKinds;
    Run r{i % kClients, static_cast<Kind>(kind), kept(dir.file("run-" + std::to_string(i)), kind)};
    if (random() % 5 == 0) r.kill_after_ms = static_cast<int>(random() % 150);
    runs.push_back(std::move(r));
  }
  const auto began = std::chrono::steady_clock::now();
  for (Run& r : runs) start(r, static_cast<int>(random() % 60));
  std::vector<Run*> to_kill;
  for (Run& r : runs)
    if (r.kill_after_ms >= 0) to_kill.push_back(&r);
  std::sort(to_kill.begin(), to_kill.end(), [](const Run* a, const Run* b) { return a->kill_after_ms < b->kill_after_ms; });
  for (Run* r : to_kill) {
    std::this_thread::sleep_until(began + std::chrono::milliseconds(r->kill_after_ms));
    ::kill(r->pid, SIGKILL);
  }
  int checked = 0;
  for (Run& r : runs) {
    const int status = testing::wait_program(r.pid);
    if (r.kill_after_ms >= 0 && status != 0) continue;  // killed before it ended
    EXPECT_EQ(status, 0) << read_file(r.kept + ".err");
    EXPECT_EQ(delivered(r), want[static_cast<std::size_t>(r.client)][r.kind]) << r.kept << ": client " << r.client << " kind " << r.kind;
    ++checked;
  }
  EXPECT_GE(checked, kRuns * 3 / 4);

  // A run on each client afterwards: no run's folder is left.
  for (int c = 0; c < kClients; ++c) {
    Run last{c, kPrintOut, kept(dir.file("last-" + std::to_string(c)), kPrintOut)};
    start(last, 0);
    EXPECT_EQ(testing::wait_program(last.pid), 0);
    EXPECT_TRUE(hand_off_folders(client(c)).empty()) << client(c);
  }
}

}  // namespace
}  // namespace qlrpt
