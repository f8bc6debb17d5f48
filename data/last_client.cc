#include "data/last_client.h"

#include <string>

#include "core/output_file.h"

namespace qlrpt {

void write_last_client(FileTable& files, int number, std::string_view path, std::string_view client) {
  const std::string target = files.resolve(path);
  if (target.empty()) return files.open_output(number, path);  // names no file: fails as it always did
  // A run whose writes are held back (an export) leaves the home as it is.
  if (files.holds_back_writes()) return;
  // Written whole beside the old file and renamed over it: a reader sees
  // the old line or the new one, never a half-written file. A file that
  // cannot be written leaves the old one, as the host's own run did.
  std::string line = "\"";
  line += client;
  line += "\"\r\n";
  std::string error;
  (void)write_output_file(target, line, error);
}

}  // namespace qlrpt
