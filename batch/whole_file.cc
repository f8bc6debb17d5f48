/*
 * Reads a file into memory with POSIX calls, and hands writing on to write_output_file.
 */
#include "batch/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/output_file.h"

namespace qlrpt {

std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string bytes;
  // The size only saves reallocations; the loop reads until read returns 0, so a file that grew is
  // still taken to its end.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// An empty string means success.
std::string write_whole_file(const std::string& path, std::string_view bytes) {
  std::string error;
  return write_output_file(path, bytes, error) ? std::string() : error;
}

}  // namespace qlrpt
