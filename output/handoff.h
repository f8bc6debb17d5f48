// The run's own copy of a report file it hands to a viewer or a printer.
//
// A run lets the client's lock go before its viewer or printer reads the
// report (ReportFrame::deliver), and the next run on the client empties and
// rewrites report.txt at once. So the file is copied while the lock is still
// held, under its own name, into a folder of this run's own in the client
// directory:
//
//   CLIENT/.ledgerly-handoff-XXXXXX/report.txt
//
// The viewer and the printer get the copy, and it goes (file and folder)
// when they are done with it. The report file itself keeps its name and its
// contents for the host.
//
// The folder is locked (flock on its own descriptor) for as long as the copy
// lives. A run killed while its viewer was open leaves its folder behind;
// every copy taken on the client, under the client's lock, first removes
// the folders of that name whose lock can be had: those of runs that ended.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

class RunContext;

inline constexpr std::string_view kHandOffFolderPrefix = ".ledgerly-handoff-";

class HandOffCopy {
 public:
  // Copies the file at host_path (clientId + "\" + name) now, under the
  // caller's lock of the client. Not taken() when it cannot be: no such
  // file, not a regular file (a device or FIFO is never read here), or no
  // room or right to write beside it.
  HandOffCopy(RunContext& ctx, std::string_view host_path);
  ~HandOffCopy();
  HandOffCopy(const HandOffCopy&) = delete;
  HandOffCopy& operator=(const HandOffCopy&) = delete;

  bool taken() const { return lock_fd_ >= 0; }
  // The copy in the host's form: clientId + "\.ledgerly-handoff-XXXXXX\" +
  // the file's name as it stands on disk.
  const std::string& host_path() const { return host_path_; }

 private:
  void remove();

  std::string folder_;  // this machine's path of the run's folder
  std::string name_;    // the copy's name in it
  std::string host_path_;
  int lock_fd_ = -1;  // the folder, locked
};

// Removes the hand-off folders in directory whose runs have ended (their
// lock can be had), with the copy inside. The caller holds the client's lock.
void remove_ended_hand_offs(const std::string& directory);

}  // namespace qlrpt
