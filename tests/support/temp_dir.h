// A fresh directory under the system's temporary folder, removed with its
// contents when the test ends.
#pragma once

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qlrpt::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);
// The names in a folder, sorted ("." and ".." left out).
std::vector<std::string> names_in(const std::string& dir);

// Reads a FIFO from another thread while the test writes into it.
class FifoReader {
 public:
  explicit FifoReader(std::string path);
  ~FifoReader();
  // What came through, once the writer has closed its end.
  std::string join();

 private:
  std::string path_, got_;
  std::thread thread_;
};

}  // namespace qlrpt::testing
