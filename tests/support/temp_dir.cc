/*
 * Gives tests a throwaway directory, whole-file reads and writes in binary mode, and a FIFO reader
 * on its own thread. The file helpers are lenient: reading a file that cannot be opened yields an
 * empty string, so check file_exists where the difference matters.
 */
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qlrpt::testing {

TempDir::TempDir() {
  // Always under /tmp: golden reports hold the client directory, and its
  // length must not depend on TMPDIR.
  std::string tmpl = "/tmp/ledgerly-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the real name afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code remove_all does not throw on a failed removal, which in a destructor would
  // end the process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

FifoReader::FifoReader(std::string path) : path_(std::move(path)) {
  // Opening a FIFO to read blocks until a writer opens it, so it must happen off the test's
  // thread.
  thread_ = std::thread([this] {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got_.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  });
}

FifoReader::~FifoReader() {
  if (thread_.joinable()) thread_.join();
}

std::string FifoReader::join() {
  // got_ may be read only after the join, as the thread appends to it without a lock.
  if (thread_.joinable()) thread_.join();
  return got_;
}

}  // namespace qlrpt::testing
