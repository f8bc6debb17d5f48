#include "output/handoff.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/run_context.h"
#include "core/unshared_file.h"

namespace qlrpt {

namespace {

struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() { close(); }
  // 0 when closed without a fault.
  int close() { return fd < 0 ? 0 : ::close(std::exchange(fd, -1)); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

std::size_t last_separator(std::string_view path) { return path.find_last_of("\\/"); }

// The folder and its file (the hand-off; nothing else is ever put there).
void remove_folder(int parent_fd, const char* name, int folder_fd) {
  if (DIR* d = ::fdopendir(::dup(folder_fd))) {
    std::vector<std::string> inside;
    while (const dirent* e = ::readdir(d))
      if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") inside.emplace_back(e->d_name);
    for (const std::string& f : inside) ::unlinkat(folder_fd, f.c_str(), 0);
    ::closedir(d);
  }
  ::unlinkat(parent_fd, name, AT_REMOVEDIR);
}

}  // namespace

void remove_ended_hand_offs(const std::string& directory) {
  // A folder's link count is 2 and its subfolders: at 2 it holds no
  // hand-off folder, and the scan is left out. A file system that does not
  // count subfolders gives 1, and is scanned.
  struct stat st{};
  if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink == 2) return;
  DIR* d = ::opendir(directory.c_str());
  if (!d) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(d))
    if (std::string_view(e->d_name).starts_with(kHandOffFolderPrefix)) found.emplace_back(e->d_name);
  for (const std::string& name : found) {
    // Only a folder: a link or file of that name is nobody's hand-off.
    const Descriptor folder(::openat(::dirfd(d), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0) continue;
    // A live run holds its folder's lock until its hand-off is gone.
    if (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0) continue;
    remove_folder(::dirfd(d), name.c_str(), folder.fd);
  }
  ::closedir(d);
}

HandOffFile::HandOffFile(RunContext& ctx, std::string_view host_path) {
  const std::string file = ctx.files().resolve(host_path);
  const std::size_t slash = file.rfind('/');
  const std::size_t host_slash = last_separator(host_path);
  if (file.empty() || slash == std::string::npos || host_slash == std::string_view::npos) return;
  const Descriptor from(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st{};
  if (from.fd < 0 || ::fstat(from.fd, &st) != 0 || !S_ISREG(st.st_mode)) return;

  const std::string directory = slash == 0 ? "/" : file.substr(0, slash);
  remove_ended_hand_offs(directory);
  std::string folder = (directory == "/" ? "" : directory) + "/" + std::string(kHandOffFolderPrefix) + "XXXXXX";
  if (!::mkdtemp(folder.data())) return;
  folder_ = folder;
  name_ = file.substr(slash + 1);
  lock_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    remove();
    return;
  }
  // A second name of the file costs no copy; every write this library
  // makes to a client's file gives the file's own name a fresh inode first
  // (core/unshared_file.h), so this one keeps the bytes as they are now. The
  // name is linked as it leads (through a symbolic link) and must end at
  // the file that was opened and found regular.
  linked_ = ::linkat(AT_FDCWD, file.c_str(), lock_fd_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (linked_) {
    struct stat at{};
    if (::fstatat(lock_fd_, name_.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0 || at.st_dev != st.st_dev || at.st_ino != st.st_ino) {
      ::unlinkat(lock_fd_, name_.c_str(), 0);
      linked_ = false;
    }
  }
  // No link across file systems, past a file's link limit, where links are
  // not allowed or not known: a copy.
  if (!linked_) {
    Descriptor to(::openat(lock_fd_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (to.fd < 0 || !copy_file_bytes(from.fd, to.fd) || to.close() != 0) {
      remove();
      return;
    }
  }
  host_path_ = std::string(host_path.substr(0, host_slash + 1)) + folder_.substr(folder_.rfind('/') + 1) + "\\" + name_;
}

HandOffFile::~HandOffFile() { remove(); }

void HandOffFile::remove() {
  if (folder_.empty()) return;
  if (lock_fd_ >= 0) ::unlinkat(lock_fd_, name_.c_str(), 0);
  ::rmdir(folder_.c_str());
  // The lock goes last: no other run takes a live hand-off for one left behind.
  if (lock_fd_ >= 0) ::close(std::exchange(lock_fd_, -1));
  folder_.clear();
}

}  // namespace qlrpt
