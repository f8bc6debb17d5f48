#include "output/handoff.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/client_lock.h"
#include "core/run_context.h"
#include "entry/report_request.h"
#include "output/report_frame.h"
#include "platform/fake_platform.h"
#include "tests/support/faults.h"
#include "tests/support/hand_off.h"
#include "tests/support/library_fixture.h"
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

TEST(HandOff, TheCopyIsTheFileAsItStoodUnderItsOwnNameAndGoesWithTheRun) {
  testing::LibraryFixture f;
  write_file(f.dir.file("REPORT.TXT"), "first run\r\n");
  std::string copy;
  {
    const HandOffCopy handed(f.ctx, f.client() + "\\report.txt");
    ASSERT_TRUE(handed.taken());
    EXPECT_EQ(testing::without_hand_off_folders(handed.host_path()), f.client() + "\\REPORT.TXT");
    copy = resolve_host_path(handed.host_path());
    write_file(f.dir.file("REPORT.TXT"), "the next run\r\n");
    EXPECT_EQ(read_file(copy), "first run\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(fs::path(copy).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "nobody else's to read";
  }
  EXPECT_FALSE(file_exists(copy));
  EXPECT_TRUE(hand_off_folders(f.client()).empty());
  EXPECT_EQ(read_file(f.dir.file("REPORT.TXT")), "the next run\r\n");
}

// No copy, and nothing left: the caller hands over the file itself.
TEST(HandOff, NoCopyOfWhatIsNotAWholeRegularFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    long long size_limit;  // 0: none
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, 0},
      {"a FIFO, never read", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 0},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, 0},
      {"a copy that cannot be written whole", [](const std::string& p) { write_file(p, std::string(4096, 'x')); }, 1024},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    c.make(f.dir.file("report.txt"));
    std::optional<testing::FileSizeLimit> limit;
    if (c.size_limit > 0) limit.emplace(c.size_limit);
    const HandOffCopy handed(f.ctx, f.client() + "\\report.txt");
    limit.reset();
    EXPECT_FALSE(handed.taken()) << c.what;
    EXPECT_TRUE(hand_off_folders(f.client()).empty()) << c.what;
  }
}

// A run killed while its viewer was open leaves its folder; the next copy
// on the client removes it, never a live run's, nor anything else of the
// name.
TEST(HandOff, TheFoldersOfEndedRunsGoAndLiveOnesStay) {
  testing::LibraryFixture f;
  write_file(f.dir.file("report.txt"), "report\r\n");
  const std::string ended = f.dir.file(std::string(kHandOffFolderPrefix) + "Ended1");
  fs::create_directory(ended);
  write_file(ended + "/report.txt", "a killed run's copy");
  const std::string file = f.dir.file(std::string(kHandOffFolderPrefix) + "AFile1");
  write_file(file, "not a folder");
  const std::string link = f.dir.file(std::string(kHandOffFolderPrefix) + "ALink1");
  const std::string elsewhere = f.dir.file("elsewhere");
  fs::create_directory(elsewhere);
  write_file(elsewhere + "/keep.txt", "kept");
  fs::create_directory_symlink(elsewhere, link);

  const HandOffCopy live(f.ctx, f.client() + "\\report.txt");
  ASSERT_TRUE(live.taken());
  EXPECT_FALSE(fs::exists(ended));
  const HandOffCopy next(f.ctx, f.client() + "\\report.txt");
  ASSERT_TRUE(next.taken());
  EXPECT_TRUE(file_exists(resolve_host_path(live.host_path())));
  EXPECT_EQ(read_file(file), "not a folder");
  EXPECT_EQ(read_file(elsewhere + "/keep.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink(link));
}

// Without a copy the lock is kept until the viewer is done, so that no
// other run writes the file it reads.
TEST(HandOff, WithoutACopyTheLockStaysThroughTheViewer) {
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
  void run_and_wait(std::string_view command, std::string_view directory) override {
    pause();
    received.push_back(read_file(resolve_host_path(command.substr(command.find(' ') + 1), directory)));
  }
  std::string get_the_printer(std::string_view) override {
    pause();
    return "x*LPT1*drv*N";
  }
  void dll_print(const PrintJob& job) override {
    pause();
    received.push_back(read_file(resolve_host_path(job.path, job.directory)));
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
  const Request requests[] = {{"TB", "S"}, {"TB", "P"}, {"GPA", "P"}, {"TAXSUM", "S"}};
  std::vector<std::vector<std::string>> want;
  for (const Request& r : requests) {
    want.push_back(received(dir.path(), r, 0, 0));
    ASSERT_EQ(want.back().size(), 1u) << r.code << " " << r.mode;
    ASSERT_FALSE(want.back().front().empty()) << r.code;
  }
  ASSERT_NE(want[0], want[1]) << "the screen and the printed form differ";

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

}  // namespace
}  // namespace qlrpt
