#include "data/last_client.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace qlrpt {

namespace {

// A name no other writer of the file uses at the same time: another
// process, or another run of this one.
std::string temporary_name(std::string_view path) {
  static std::atomic<unsigned> counter{0};
  std::string name(path);
  name += "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
  return name;
}

}  // namespace

void write_last_client(FileTable& files, int number, std::string_view path, std::string_view client) {
  const std::string target = files.resolve(path);
  if (target.empty()) return files.open_output(number, path);  // names no file: fails as it always did
  // Written whole under a name of its own, then renamed over the old file:
  // a reader sees the old line or the new one, never a half-written file.
  const std::string temp_host = temporary_name(path);
  const std::string temp = files.resolve(temp_host);
  try {
    files.open_output(number, temp_host);
    std::string line = "\"";
    line += client;
    line += "\"\r\n";
    files.write(number, line);
    files.close(number);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (files.output_failure(number) || std::rename(temp.c_str(), target.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace qlrpt
