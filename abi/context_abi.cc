// The handle-based entries: a fresh context per QLContextOpen, over a Linux
// platform of its own whose environment is read when the context is made.
#include <unistd.h>

#include <climits>
#include <memory>
#include <new>
#include <string>

#include "abi/abi_support.h"
#include "core/run_state.h"
#include "entry/report_request.h"
#include "platform/linux_platform.h"

struct QLContext {
  explicit QLContext(std::string directory) : ctx(platform, std::move(directory)) {
    ctx.set_lock_wait_ms(platform.lock_wait_ms());
  }
  qlrpt::LinuxPlatform platform;
  qlrpt::RunContext ctx;
};

namespace {

// A message's title or text on one line of the list: a backslash, line feed
// or carriage return inside it is written as \\, \n or \r.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::string current_directory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

}  // namespace

extern "C" {

QLContext* QLContextOpen(const char* directory) {
  try {
    std::string dir = directory && *directory ? std::string(directory) : current_directory();
    return new QLContext(std::move(dir));
  } catch (...) {
    return nullptr;
  }
}

int32_t QLContextSet(QLContext* c, const char* field, const char* value) {
  if (!c || !field || !value) return -1;
  const qlrpt::RunStateField* f = qlrpt::find_run_state_field(field);
  if (!f) return -1;
  try {
    qlrpt::set_field_text(c->ctx.state(), *f, value);
  } catch (...) {
    return -1;
  }
  return 0;
}

int32_t QLContextRun(QLContext* c, const char* clientId, const char* outMode, const char* reportType,
                     int16_t ledgerOption) {
  if (!c || !clientId) return -1;
  int32_t result = 0;
  try {
    std::string client(clientId), mode(outMode ? outMode : ""), type(reportType ? reportType : "");
    // Each run answers for itself; the state carries on, its findings do not.
    c->ctx.outcome() = {};
    qlrpt::ClientLock lock(c->ctx, client);
    if (!lock.refused()) qlrpt::REPORTPROC(c->ctx, client, mode, type, ledgerOption);
    result = qlrpt::c_api_return(c->ctx.outcome());
  } catch (...) {
    result = -1;
  }
  try {
    c->ctx.files().close_all();
  } catch (...) {
  }
  return result;
}

QLTEXT QLContextMessages(QLContext* c) {
  if (!c) return nullptr;
  try {
    std::string all;
    for (const qlrpt::RunMessage& m : c->ctx.messages()) {
      all += '[';
      append_escaped(all, m.title);
      all += "] ";
      append_escaped(all, m.text);
      all += '\n';
    }
    return all.empty() ? nullptr : QLTextAlloc(all.data(), static_cast<int32_t>(all.size()));
  } catch (...) {
    return nullptr;
  }
}

void QLContextClose(QLContext* c) {
  if (!c) return;
  try {
    c->ctx.files().close_all();
  } catch (...) {
  }
  delete c;
}

}  // extern "C"
