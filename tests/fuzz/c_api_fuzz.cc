// The C interface as a host uses it: two entries per input, chosen by its
// 'E' chunks, on one client directory, the second on what the first left
// (the library's own run state, the texts it gave back, the files it
// wrote). Each goes through its exception guard and the client's lock. The
// printer choice and map come from the input through LEDGERLY_PRINTER and
// LEDGERLY_PRINTERS; the print service is one that cannot be reached, so a
// job for CUPS fails with its message, and a PDF job writes its file.
//
// The library keeps one run state per process, so an input also meets what
// the inputs before it left there, as the calls of a long host session do.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <string>

#include "qlrpt1.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using qlrpt::fuzz::EntryCall;

// The caller's variables of one session.
struct Texts {
  QLTEXT client, mode, type;
  int16_t option;
  ~Texts() {
    QLTextFree(client);
    QLTextFree(mode);
    QLTextFree(type);
  }
};

QLTEXT text(const std::string& s) { return QLTextAlloc(s.data(), static_cast<int32_t>(s.size())); }

// A name inside the client directory: no directory parts of its own.
std::string inside(const std::string& dir, std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  return dir + "/" + (name == "." || name == ".." ? "_" : name);
}

bool names_pdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".pdf";
}

// The printer choice with its field 3 made safe to try: a PDF's name is put
// in the client directory; any other (the driver's name, which is never to
// be written) is one bare name, so that a file written there lands in the
// current directory, where the check finds it.
std::string printer_choice(const std::string& dir, const std::string& choice) {
  std::size_t start = choice.find('*');
  if (start != std::string::npos) start = choice.find('*', start + 1);
  if (start == std::string::npos) return choice;
  const std::size_t end = choice.find('*', start + 1);
  const std::string field3 = choice.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
  if (field3.empty()) return choice;
  std::string safe = inside(dir, field3);
  if (!names_pdf(field3)) safe.erase(0, dir.size() + 1);
  return choice.substr(0, start + 1) + safe + (end == std::string::npos ? "" : choice.substr(end));
}

void call(uint8_t entry, Texts& t, const std::string& dir) {
  switch (entry % 10) {
    case 0: REPORTPROC(&t.client, &t.mode, &t.type, &t.option); break;
    case 1: TRIALBALANCE(&t.client, &t.mode); break;
    case 2: PRNTJRNL(&t.client, &t.mode); break;
    case 3: PRINTLEDGER(&t.client, &t.mode, &t.option); break;
    case 4: GPAX(&t.client, &t.mode); break;
    case 5: QLTAX1(&t.client, &t.mode); break;
    case 6: PRTCIPX(&t.client, &t.mode); break;
    case 7: QLDET(&t.client, &t.mode); break;
    case 8: LEDYD(&t.client, &t.mode); break;
    default: {
      // A pattern of the client directory; the date goes into the mode.
      QLTEXT pattern = text(inside(dir, std::string(t.type ? t.type : "", static_cast<std::size_t>(QLTextLength(t.type)))));
      FILEDATETIME(pattern, &t.mode);
      QLTextFree(pattern);
    }
  }
}

}  // namespace

// The waits the entries make (a report's pause after its message, the
// client lock's steps) pass at once: the time is not what is tried here.
extern "C" int nanosleep(const struct timespec*, struct timespec*) { return 0; }
extern "C" int clock_nanosleep(clockid_t, int, const struct timespec*, struct timespec*) { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Standard input and output are no terminal: no viewer starts and no
  // printer is asked for. Messages go to standard error, which is not read.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  std::cerr.rdbuf(nullptr);
  ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  ::setenv("LEDGERLY_TODAY", "2026-12-21", 1);
  ::unsetenv("LEDGERLY_VIEWER");
  ::unsetenv("LEDGERLY_VGA");
  ::unsetenv("LEDGERLY_PRINT_LOG");
  ::unsetenv("LEDGERLY_PAPER");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qlrpt::fuzz::ClientRun client_dir;
  const EntryCall c = qlrpt::fuzz::decode(data, size);
  const std::string dir = client_dir.prepare(c);
  ::setenv("LEDGERLY_HOME", dir.c_str(), 1);
  ::setenv("LEDGERLY_PRINTERS", c.printer_map.c_str(), 1);
  if (c.printer)
    ::setenv("LEDGERLY_PRINTER", printer_choice(dir, *c.printer).c_str(), 1);
  else
    ::unsetenv("LEDGERLY_PRINTER");
  Texts t{text(dir), text(c.mode), text(c.report_type), c.option};
  call(c.entries.size() > 0 ? c.entries[0] : 0, t, dir);
  call(c.entries.size() > 1 ? c.entries[1] : 0, t, dir);
  client_dir.check();
  return 0;
}
