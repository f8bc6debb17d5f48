// What every exported entry shares: QLTEXT conversion, replacing a caller's
// text, the process-wide instance and the guard that keeps exceptions from
// crossing the C interface.
#pragma once

#include <cstdint>
#include <string>

#include "core/client_lock.h"
#include "core/run_context.h"
#include "qlrpt1.h"

namespace qlrpt::abi {

std::string to_string(QLTEXT text);

// The caller's text passed by reference, as a std::string for the call;
// commit() stores the value back when the entry changed it.
class TextRef {
 public:
  explicit TextRef(QLTEXT* ref) : ref_(ref), original_(ref ? to_string(*ref) : std::string()), value(original_) {}
  void commit();

 private:
  QLTEXT* ref_;
  std::string original_;

 public:
  std::string value;
};

// The one persistent context behind the host's C entries: its run state,
// its directory (the process's current one at each open) and its messages
// carry from call to call.
RunContext& instance();
// Starts a host entry's call: the environment is taken as it now stands.
void begin_host_call();

// Runs an entry body; nothing it throws leaves the library.
template <class F>
void guarded(F&& body) noexcept {
  try {
    begin_host_call();
    body();
  } catch (...) {
    try {
      instance().files().close_all();
    } catch (...) {
    }
  }
}

// Runs the body of an entry that works on the client *clientId under the
// client's lock (core/client_lock.h), held until the body has returned; a
// run refused the lock runs nothing. Every entry with a client comes through
// here, so a run is locked once however many reports it calls inside.
template <class F>
void guarded_client_run(QLTEXT* clientId, F&& body) noexcept {
  guarded([&] {
    const ClientLock lock(instance(), to_string(clientId ? *clientId : nullptr));
    if (!lock.refused()) body();
  });
}

// A report entry (clientId, text) as the report-type table shapes it: the
// caller's texts in, the entry on the process's instance, what it changed
// written back; nothing thrown leaves.
inline void report_entry(void (*entry)(RunContext&, std::string&, std::string&), QLTEXT* clientId, QLTEXT* text) noexcept {
  guarded_client_run(clientId, [&] {
    TextRef client(clientId);
    TextRef value(text);
    entry(instance(), client.value, value.value);
    client.commit();
    value.commit();
  });
}

// The same with the ledger's 16-bit option.
inline void report_entry(void (*entry)(RunContext&, std::string&, std::string&, int16_t&), QLTEXT* clientId,
                         QLTEXT* text, int16_t* option) noexcept {
  guarded_client_run(clientId, [&] {
    TextRef client(clientId);
    TextRef value(text);
    int16_t number = option ? *option : 0;
    entry(instance(), client.value, value.value, number);
    client.commit();
    value.commit();
    if (option) *option = number;
  });
}

}  // namespace qlrpt::abi
