/*
 * Takes up to four client records in one opening, giving the file number back before it returns.
 */
#include "data/client_reader.h"

namespace qlrpt {

ClientFile read_client_file(FileTable& files, const std::string& path) {
  constexpr int n = kClientFileNumber;
  constexpr auto kRecord = static_cast<long long>(kClientRecordLength);
  ClientFile c;
  files.open_records(n, path, kClientRecordLength);
  c.length = files.length(n);
  // A file just created by the opening has length 0, so whole_record1 stays false and record1
  // keeps its zeros.
  if (c.length >= kRecord) {
    c.record1.assign(files.record(n, 1));
    c.whole_record1 = true;
  }
  c.record2.assign(files.record(n, 2));
  if (c.length > 2 * kRecord) {
    c.has_title = true;
    c.title1.assign(files.record(n, 3));
    c.title2.assign(files.record(n, 4));
  }
  files.close(n);
  return c;
}

}  // namespace qlrpt
