// Every run the web pages make: a report's rows for its view and its
// downloads, its printed text or PDF, a print, the month-end pack. The pages
// reach the report library only through these functions.
//
// A view or a download is the batch layer's export run, in this process. A
// PDF, a text, a print and a pack are the program's own subcommands
// (`ledgerly request -o`, `request --mode P`, `pack`), started with an
// argument vector: the batch's client run takes no dialog actions, and its
// worker pool forks, which a process with the server's threads must not.
//
// Views and downloads are read-only: the export runs on the client's files
// with every write held back; a PDF or a text runs on a scratch copy of
// them. A print runs on the client itself, with the write-backs a print
// makes. A client whose lock another program holds past
// the lock's wait comes back busy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/client_lock.h"
#include "core/platform.h"
#include "entry/dialog_script.h"
#include "output/export_writers.h"

namespace qlrpt::web {

// What the process needs to start the program's own subcommands: its path,
// and the environment they get (the server's, read once at start).
struct ProgramPaths {
  std::string program;                // the ledgerly program
  std::vector<std::string> environment;  // NAME=VALUE
  std::string scratch;                // a folder of the server's own, for scratch copies
  int lock_wait_ms = kClientLockWaitMs;  // how long a run waits for a client another program holds
};

struct RunRequest {
  std::string client;  // the client's directory, below the root
  std::string code;    // the report type's code
  std::vector<DialogAction> actions;  // typing and clicking in its dialog before OK
  std::vector<std::string> accounts;  // the account detail's accounts
};

enum class RunStatus {
  kDone,
  kRefused,  // the dialog refused the options
  kFailed,
  kBusy,     // another program kept the client's lock past the wait
};

struct ViewResult {
  RunStatus status = RunStatus::kDone;
  std::string message;
  ExportDocument document;
};

struct FileResult {
  RunStatus status = RunStatus::kDone;
  std::string message;
  std::string bytes;
};

// The report's rows, as the export collects them.
ViewResult view_report(Platform& platform, const ProgramPaths& paths, const RunRequest& request);
// The report's rows written as a download (CSV, JSON, XLSX).
FileResult export_report(Platform& platform, const ProgramPaths& paths, const RunRequest& request, ExportFormat format);
// The report as printed: its plain text, or its PDF; rewritten, when
// given, gets the client files a print would rewrite (the write-backs).
enum class Printed { kText, kPdf };
FileResult printed_report(Platform& platform, const ProgramPaths& paths, const RunRequest& request, Printed form,
                          std::vector<std::string>* rewritten = nullptr);
// Prints the report on the client, in mode "P", through the printer choice
// ("" for the default printer); its write-backs are made.
FileResult print_report(const ProgramPaths& paths, const RunRequest& request);

// A month-end pack running in the background.
struct PackRequest {
  std::vector<std::string> clients;  // directories
  std::vector<std::string> reports;  // codes; empty: every report
  std::vector<std::string> formats;  // "text", "pdf", "csv", ...
  std::string out;                   // its folder, which must not exist yet
};

class PackRun {
 public:
  virtual ~PackRun() = default;
  // Whether it has ended, and then its exit status.
  virtual bool finished() const = 0;
  virtual int exit_status() const = 0;
  // Asks it to stop after the reports running now, and waits for it.
  virtual void stop() = 0;
};

// Starts the pack; none with the reason in error when it could not start.
std::unique_ptr<PackRun> start_pack(const ProgramPaths& paths, const PackRequest& request, std::string& error);

}  // namespace qlrpt::web
