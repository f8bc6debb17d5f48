// The run's own name of a report file it hands to a viewer or a printer.
//
// A run lets the client's lock go before its viewer or printer reads the
// report (ReportFrame::deliver), and the next run on the client empties and
// rewrites report.txt at once. So while the lock is still held the file is
// given a second name, in a folder of this run's own in the client
// directory:
//
//   CLIENT/.ledgerly-handoff-XXXXXX/report.txt
//
// The second name is a hard link: it costs no copy, whatever the report's
// size. It keeps this run's bytes because no write of this library goes to
// a file in place while the file has another name: the writer first gives
// its own name a fresh inode (core/unshared_file.h), and the link keeps the
// old one. Where no link can be made (another file system behind a
// symbolic link, the file's link limit, a file system without links, a
// link refused) the file is copied there instead. The viewer and the
// printer get that name, and it goes (name and folder) when they are done
// with it. The report file itself keeps its name and its contents for the
// host.
//
// The folder is locked (flock on its own descriptor) for as long as the
// hand-off lives. A run killed while its viewer was open leaves its folder
// behind; every hand-off taken on the client, under the client's lock,
// first removes the folders of that name whose lock can be had: those of
// runs that ended.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

class RunContext;

inline constexpr std::string_view kHandOffFolderPrefix = ".ledgerly-handoff-";

class HandOffFile {
 public:
  // Links (or copies) the file at host_path (clientId + "\" + name) now,
  // under the caller's lock of the client. Not taken() when it cannot be:
  // no such file, not a regular file (a device or FIFO is never read
  // here), or no room or right to write beside it.
  HandOffFile(RunContext& ctx, std::string_view host_path);
  ~HandOffFile();
  HandOffFile(const HandOffFile&) = delete;
  HandOffFile& operator=(const HandOffFile&) = delete;

  bool taken() const { return lock_fd_ >= 0; }
  // A second name of the file itself, not a copy.
  bool linked() const { return taken() && linked_; }
  // The hand-off in the host's form: clientId +
  // "\.ledgerly-handoff-XXXXXX\" + the file's name as it stands on disk.
  const std::string& host_path() const { return host_path_; }

 private:
  void remove();

  std::string folder_;  // this machine's path of the run's folder
  std::string name_;    // the hand-off's name in it
  std::string host_path_;
  int lock_fd_ = -1;  // the folder, locked
  bool linked_ = false;
};

// Removes the hand-off folders in directory whose runs have ended (their
// lock can be had), with the file inside. The caller holds the client's lock.
void remove_ended_hand_offs(const std::string& directory);

}  // namespace qlrpt
