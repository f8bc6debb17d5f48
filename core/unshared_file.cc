#include "core/unshared_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/output_file.h"
#include "core/temporary_files.h"

namespace qlrpt {

bool copy_file_bytes(int from, int to) {
  bool ranged = true;
  char buffer[1 << 16];
  for (;;) {
    if (ranged) {
      const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
      ranged = false;  // nothing was copied: the plain loop starts where it stands
    }
    const ssize_t r = ::read(from, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    if (!write_all(to, std::string_view(buffer, static_cast<std::size_t>(r)))) return false;
  }
}

std::string end_of_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return {};
    std::string next(buf, static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : folder_of(path) + "/" + next;
  }
  errno = ELOOP;
  return {};
}

bool give_name_its_own_inode(int& fd, struct stat& st, const std::string& path, bool keep_contents) {
  const std::string name = end_of_links(path);
  if (name.empty()) return false;
  // The name must still lead to the file that was opened: renaming over
  // another would drop a file this run never saw.
  struct stat at {};
  if (::lstat(name.c_str(), &at) != 0) return false;
  if (at.st_dev != st.st_dev || at.st_ino != st.st_ino) {
    errno = ESTALE;
    return false;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0) return false;
  // The new inode is made whole under a name of its own and renamed over
  // the old name, so that the name never stands empty or missing for the
  // host or a reader.
  const std::string temp = hidden_partial_name(name);
  // Created without O_APPEND, which copy_file_range refuses; set after.
  const int fresh = ::open(temp.c_str(), (status & O_ACCMODE) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fresh < 0) return false;
  keep_temporary(temp);
  const auto fail = [&] {
    const int e = errno;
    ::close(fresh);
    ::unlink(temp.c_str());
    forget_temporary(temp);
    errno = e;
    return false;
  };
  if (::fchmod(fresh, st.st_mode & 07777) != 0) return fail();
  if (keep_contents) {
    const int from = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (from < 0) return fail();
    const bool copied = copy_file_bytes(from, fresh);
    const int e = errno;
    ::close(from);
    errno = e;
    // The books themselves may be in it: on disk before the rename, so that
    // a power cut finds the old file or the whole new one.
    if (!copied || ::fdatasync(fresh) != 0) return fail();
  }
  struct stat made {};
  if (::fcntl(fresh, F_SETFL, status & (O_APPEND | O_NONBLOCK)) != 0 || ::fstat(fresh, &made) != 0) return fail();
  if (::rename(temp.c_str(), name.c_str()) != 0) return fail();
  forget_temporary(temp);
  ::close(fd);
  fd = fresh;
  st = made;
  return true;
}

int open_emptied(const std::string& path, int flags, mode_t mode) {
  const int fd = ::open(path.c_str(), flags | O_CREAT, mode);
  if (fd < 0) return -1;
  int to = fd;
  struct stat st {};
  bool ok = ::fstat(to, &st) == 0;
  if (ok && has_other_names(st)) ok = give_name_its_own_inode(to, st, path, false);
  else if (ok && S_ISREG(st.st_mode) && st.st_size > 0) ok = ::ftruncate(to, 0) == 0;
  if (!ok) {
    const int e = errno;
    ::close(to);
    errno = e;
    return -1;
  }
  return to;
}

bool unshare_before_writing(const std::string& path, bool keep_contents) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !has_other_names(st)) return true;
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && has_other_names(st)) ok = give_name_its_own_inode(fd, st, path, keep_contents);
  const int e = errno;
  ::close(fd);
  errno = e;
  return ok;
}

}  // namespace qlrpt
