// The body every fuzz target shares: decode the input, fill the client
// directory, make a fresh library instance over the recording platform (a
// pinned date, a printer choice) and call the target's entry once. Besides
// the sanitizers' findings, a run fails when it leaves a file open or
// writes outside the client directory (ClientRun::check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "tests/fuzz/fuzz_input.h"

namespace qlrpt::fuzz {

template <class Entry>
int run_entry(const uint8_t* data, std::size_t size, Entry entry) {
  static ClientRun client_dir;  // one directory for the whole fuzzing run
  const EntryCall call = decode(data, size);
  std::string client = client_dir.prepare(call);
  FakePlatform platform;
  platform.printer_choice = "x*LPT1:*drv*N";
  platform.home = client;  // files named without a directory stay in the client's
  RunContext ctx(platform);
  client_dir.set_fields(ctx, call);
  EntryCall args = call;
  entry(ctx, client, args);
  client_dir.check();
  ctx.files().close_all();
  return 0;
}

}  // namespace qlrpt::fuzz
