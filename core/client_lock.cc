#include "core/client_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_table.h"
#include "core/run_context.h"

namespace qlrpt {

namespace {

constexpr std::string_view kLockedFileName = "GLTRAN.CTL";

// The whole file, exclusively; false while another description holds it.
bool try_lock(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;
  while (::fcntl(fd, F_OFD_SETLK, &l) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

ClientLock::ClientLock(RunContext& ctx, std::string_view client_id) {
  const std::string path = ctx.files().resolve(client_path(client_id, kLockedFileName));
  if (path.empty()) return;
  // Never created here: a report that does not write the control file must
  // not leave one behind.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  if (!try_lock(fd)) {
    if (errno != EAGAIN && errno != EACCES) {  // no locks on this file system
      ::close(fd);
      return;
    }
    ctx.message(kClientLockWaitMessage);
    bool locked = false;
    for (int waited = 0; waited < kClientLockWaitMs && !locked; waited += kClientLockStepMs) {
      ctx.platform().sleep_ms(kClientLockStepMs);
      locked = try_lock(fd);
    }
    if (!locked) {
      ::close(fd);
      refused_ = true;
      ctx.message(kClientLockBusyMessage);
      ctx.failures().raise(ErrorNumber::kPathFileAccess, path);
      return;
    }
  }
  fd_ = fd;
}

ClientLock::~ClientLock() {
  if (fd_ >= 0) ::close(fd_);  // the last close of the description releases the lock
}

}  // namespace qlrpt
