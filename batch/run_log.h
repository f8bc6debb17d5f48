// A run log of whole lines (the pack's pack.jsonl): each line goes to the
// file in one write with its line end, or not at all, so that a reader,
// even one reading while the run goes on, never meets half a line.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qlrpt {

class RunLog {
 public:
  RunLog() = default;
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Creates path, or empties it; false with "PATH: reason" in error.
  [[nodiscard]] bool open(const std::string& path, std::string& error);
  // Appends line and a line end. A write that put only part of it in the
  // file (a full disk, a file size limit) is cut back to the log's last
  // whole line; false when the line is not in the log.
  [[nodiscard]] bool append(std::string_view line);
  void close();

 private:
  void cut();

  int fd_ = -1;
  off_t whole_ = 0;    // the size of the log's whole lines
  bool torn_ = false;  // bytes of a part line may follow them
};

}  // namespace qlrpt
