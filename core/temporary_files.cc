/*
 * Keeps a mutex-guarded list of temporary paths, each with the process that registered it. A path
 * is added when its file is made and taken off once renamed or removed, and the exit path unlinks
 * what is left.
 */
#include "core/temporary_files.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace qlrpt {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<pid_t, std::string>> names;
};

// Never destroyed: the exit path reads it after static destructors may
// have run.
Registry& registry() {
  static Registry& r = *new Registry;
  return r;
}

}  // namespace

void keep_temporary(const std::string& path) {
  Registry& r = registry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  r.names.emplace_back(::getpid(), path);
}

void forget_temporary(const std::string& path) {
  Registry& r = registry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  const pid_t self = ::getpid();
  // Takes off one entry only, and a path not registered by this process is passed over.
  const auto found = std::find(r.names.begin(), r.names.end(), std::make_pair(self, path));
  if (found != r.names.end()) r.names.erase(found);
}

void remove_temporaries() {
  Registry& r = registry();
  const std::lock_guard<std::mutex> hold(r.mutex);
  const pid_t self = ::getpid();
  std::erase_if(r.names, [self](const std::pair<pid_t, std::string>& n) {
    // A forked child inherits the parent's entries; the pid keeps it from unlinking them.
    if (n.first != self) return false;
    ::unlink(n.second.c_str());
    return true;
  });
}

}  // namespace qlrpt
