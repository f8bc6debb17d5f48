#include "core/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/file_table.h"
#include "core/temporary_files.h"
#include "core/unshared_file.h"

namespace qlrpt {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sync_folder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string random_name_part() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet (early boot): the clock and the process still make the
    // name unlikely, and O_EXCL makes a clash a retry, never a shared file.
    auto v = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<unsigned long long>(::getpid()) << 32);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(v);
      v = v * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  std::string s;
  for (unsigned char b : bytes) s += kAlphabet[b % (sizeof kAlphabet - 1)];
  return s;
}

std::string hidden_partial_name(const std::string& final_path) {
  return folder_of(final_path) + "/." + base_of(final_path) + ".part" + std::to_string(::getpid()) + "-" +
         random_name_part();
}

WholeFile::~WholeFile() { discard(); }

bool WholeFile::fail(std::string& error, const std::string& what, int error_number) {
  return refuse(error, what + ": " + error_reason(error_number), error_number);
}

bool WholeFile::refuse(std::string& error, const std::string& text, int error_number) {
  error = text;
  error_number_ = error_number;
  discard();
  return false;
}

bool WholeFile::open(const std::string& target, std::string& error) {
  discard();
  target_ = target;
  in_place_ = replaces_ = false;
  write_error_ = error_number_ = 0;
  unsent_ = 0;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      // A FIFO's open waits for its reader, as any writer of one does.
      fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) return fail(error, target, errno);
      final_ = target;
      in_place_ = true;
      return true;
    }
    if (S_ISDIR(st.st_mode)) return refuse(error, target + ": is a folder", EISDIR);
    if (!S_ISREG(st.st_mode)) return refuse(error, target + ": not a regular file", EINVAL);
    replaces_ = true;
  } else if (errno != ENOENT) {
    return fail(error, target, errno);
  }
  final_ = end_of_links(target);
  if (final_.empty()) return fail(error, target, errno);
  const std::string folder = folder_of(final_);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return refuse(error, folder + ": no such folder", ENOENT);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = name_(final_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int e = errno;
    temp_.clear();  // not ours: never removed
    return fail(error, folder, e);
  }
  keep_temporary(temp_);
  // Held while open: a live writer's file is never taken for a leftover.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  if (replaces_) ::fchmod(fd_, st.st_mode & 07777);
  return true;
}

void WholeFile::write(std::string_view bytes) {
  if (fd_ < 0 || write_error_ != 0) return;
  if (!write_all(fd_, bytes)) write_error_ = errno;
  if (in_place_) return;
  // A hint only: the commit's fsync is what tells whether it got there.
  constexpr std::size_t kSendEvery = std::size_t{4} << 20;
  unsent_ += bytes.size();
  if (unsent_ >= kSendEvery) {
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    unsent_ = 0;
  }
}

const std::string& WholeFile::path_for_writer() {
  if (!in_place_) return temp_;
  if (staged_fd_ < 0 && fd_ >= 0) {
    staged_fd_ = ::memfd_create("ledgerly-output", MFD_CLOEXEC);
    if (staged_fd_ >= 0) staged_ = "/proc/self/fd/" + std::to_string(staged_fd_);
  }
  return staged_;
}

bool WholeFile::commit(std::string& error) {
  if (fd_ < 0) return refuse(error, target_ + ": not open", EBADF);
  if (write_error_ != 0) return fail(error, target_, write_error_);
  if (in_place_) {
    if (staged_fd_ >= 0) {
      ::lseek(staged_fd_, 0, SEEK_SET);
      if (!copy_file_bytes(staged_fd_, fd_)) return fail(error, target_, errno);
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(error, target_, errno);
    discard();
    return true;
  }
  // Forced to disk before the rename, so that a power cut after it finds
  // the new bytes, not an empty file under the old name.
  if (::fsync(fd_) != 0) return fail(error, target_, errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return fail(error, target_, errno);
  // Whatever came to stand at the name since open must still be a file to
  // replace, never a device a privileged run would otherwise swap out.
  struct stat st {};
  if (::lstat(final_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(error, final_ + ": not a regular file", EINVAL);
  if (::rename(temp_.c_str(), final_.c_str()) != 0) return fail(error, target_, errno);
  forget_temporary(temp_);
  temp_.clear();
  // The folder too, so that the rename itself lasts.
  if (!sync_folder(folder_of(final_))) return fail(error, target_, errno);
  return true;
}

void WholeFile::discard() {
  if (staged_fd_ >= 0) ::close(staged_fd_);
  staged_fd_ = -1;
  staged_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    forget_temporary(temp_);
  }
  temp_.clear();
}

bool write_output_file(const std::string& target, std::string_view bytes, std::string& error) {
  WholeFile file;
  if (!file.open(target, error)) return false;
  file.write(bytes);
  return file.commit(error);
}

}  // namespace qlrpt
