// A run context: the report run state, the numbered file table and the
// platform services one run works on. Every entry and report is a function of
// a context; the C ABI's host entries keep one persistent context, tests and
// new callers make their own.
#pragma once

#include "core/file_table.h"
#include "core/host_error.h"
#include "core/run_outcome.h"
#include "core/run_state.h"
#include "core/platform.h"

namespace qlrpt {

// The title of every message box of the library.
inline constexpr const char* kProductTitle = "Ledgerly";

class RunContext {
 public:
  explicit RunContext(Platform& platform) : platform_(platform), files_(failures_) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  RunState& state() { return state_; }
  const RunState& state() const { return state_; }
  FileTable& files() { return files_; }
  Failures& failures() { return failures_; }
  Platform& platform() { return platform_; }
  RunOutcome& outcome() { return outcome_; }

  // A message box titled "Ledgerly".
  void message(std::string_view text) { platform_.message_box(text, kProductTitle); }

 private:
  Platform& platform_;
  RunState state_;
  Failures failures_;
  RunOutcome outcome_;
  FileTable files_;
};

// Host path of a file in the client directory: clientId + "\" + name.
inline std::string client_path(std::string_view client_id, std::string_view name) {
  std::string p(client_id);
  p += '\\';
  p += name;
  return p;
}

}  // namespace qlrpt
