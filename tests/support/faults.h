// Faults a test provokes on purpose: a file size limit that makes writes
// fail part-way (EFBIG, as a full disk fails them), and a small tmpfs that
// really fills up, mounted in a mount namespace of the test's own.
#pragma once

#include <sys/resource.h>

#include <string>

namespace qlrpt::testing {

// While alive, no file of this process grows past bytes; SIGXFSZ is ignored
// so that the write fails instead of the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = nullptr;
};

// A tmpfs of the given size at a fresh directory, mounted in a private mount
// namespace that this test process enters (nothing is mounted for the rest
// of the machine, and it goes when the process ends). mounted() is false,
// with why(), where the process may not mount.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(long long bytes);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace qlrpt::testing
