// FILEDATETIME through the C interface on a client directory of any files:
// a first pattern from the input's 'M' chunk, then a second from its 'T'
// chunk with the date text the first call left. Both patterns stay in the
// client directory; their last part may hold any bytes, * and ?.
#include <cstdlib>
#include <string>

#include "qlrpt1.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string inside(const std::string& dir, std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  return dir + "/" + name;
}

void query(const std::string& pattern, QLTEXT* date) {
  QLTEXT name = QLTextAlloc(pattern.data(), static_cast<int32_t>(pattern.size()));
  FILEDATETIME(name, date);
  QLTextFree(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qlrpt::fuzz::ClientRun client_dir;
  const qlrpt::fuzz::EntryCall c = qlrpt::fuzz::decode(data, size);
  const std::string dir = client_dir.prepare(c);
  QLTEXT date = c.fields.empty() ? nullptr : QLTextAlloc(c.fields[0].second.data(), static_cast<int32_t>(c.fields[0].second.size()));
  query(inside(dir, c.mode), &date);
  const std::string first(date ? date : "", static_cast<std::size_t>(QLTextLength(date)));
  if (!c.files.empty() && c.mode == "*" && first.empty()) std::abort();  // a file is there: it has a date
  query(inside(dir, c.report_type), &date);
  QLTextFree(date);
  client_dir.check();
  return 0;
}
