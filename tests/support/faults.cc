/*
 * Makes writes fail on demand, by a process-wide file size limit or a tiny tmpfs, for as long as
 * the object lives.
 */
#include "tests/support/faults.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace qlrpt::testing {

FileSizeLimit::FileSizeLimit(long long bytes) {
  ::getrlimit(RLIMIT_FSIZE, &saved_);
  // Ignored, SIGXFSZ no longer kills the process, and a write past the limit fails with EFBIG.
  saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_;
  // Only the soft limit drops; the hard one stays, so the destructor may raise it again.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, saved_handler_);
}

SmallTmpfs::SmallTmpfs(long long bytes) {
  std::string tmpl = "/tmp/ledgerly-tmpfs-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  const std::string options = "size=" + std::to_string(bytes);
  // The comma expressions below update step before each call, so why_ names the one that failed.
  // Mounts turn private first, keeping the tmpfs out of other namespaces.
  const char* step = "unshare(CLONE_NEWNS)";
  if (::unshare(CLONE_NEWNS) == 0 && (step = "making mounts private", ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) == 0 &&
      (step = "mount -t tmpfs", ::mount("ledgerly-test", path_.c_str(), "tmpfs", 0, options.c_str())) == 0) {
    mounted_ = true;
    return;
  }
  why_ = std::string(step) + ": " + std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qlrpt::testing
