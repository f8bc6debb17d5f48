#include "core/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_table.h"
#include "core/run_context.h"

namespace qlrpt {

namespace {

// Exclusively; false while another open of the directory holds it.
bool try_lock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

// This machine's path of the client's directory; empty when the
// identifier names none.
std::string client_directory(RunContext& ctx, std::string_view client_id) {
  const std::string inside = ctx.files().resolve(client_path(client_id, "."));
  if (inside.empty()) return {};
  return split_host_path(inside).dir;
}

}  // namespace

ClientLock::ClientLock(RunContext& ctx, std::string_view client_id) : ctx_(ctx), dir_(client_directory(ctx, client_id)) {
  acquire();
}

void ClientLock::acquire() {
  refused_ = false;
  if (dir_.empty()) return;
  const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  if (!try_lock(fd)) {
    if (errno != EWOULDBLOCK) {  // no locks on this file system
      ::close(fd);
      return;
    }
    ctx_.message(kClientLockWaitMessage);
    bool locked = false;
    for (int waited = 0; waited < ctx_.lock_wait_ms() && !locked; waited += kClientLockStepMs) {
      ctx_.platform().sleep_ms(kClientLockStepMs);
      locked = try_lock(fd);
    }
    if (!locked) {
      ::close(fd);
      refused_ = true;
      ctx_.message(kClientLockBusyMessage, Finding::Kind::error, Finding::Reason::busy, dir_);
      ctx_.failures().raise(ErrorNumber::kPathFileAccess, dir_);
      return;
    }
  }
  fd_ = fd;
  ctx_.hold_client_lock([this] { release(); }, [this] { return retake(); });
  registered_ = true;
}

bool ClientLock::retake() {
  if (fd_ >= 0) return true;
  acquire();
  return !refused_;
}

void ClientLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // the last close of the description releases the lock
  fd_ = -1;
}

ClientLock::~ClientLock() {
  if (registered_) ctx_.hold_client_lock(nullptr, nullptr);
  release();
}

}  // namespace qlrpt
