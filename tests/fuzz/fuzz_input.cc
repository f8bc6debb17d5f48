/*
 * Turns raw fuzz bytes into an EntryCall and back, and looks after the directory that call runs
 * in. A target decodes its input, has prepare() refill the client directory, in most targets loads
 * the run state through set_fields(), and calls check() once the entry has returned. check()
 * compares the disk and the open descriptors with what the constructor recorded, so the ClientRun
 * must exist before the first entry runs. encode() writes the chunks decode() reads and serves the
 * seed writer.
 */
#include "tests/fuzz/fuzz_input.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/run_context.h"
#include "core/run_state.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::fuzz {

using testing::names_in;

namespace {

// Reading past the end gives 0 or a shorter string and never fails, so decode() needs no length
// checks.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool done() const { return p_ >= end_; }
  unsigned byte() { return done() ? 0 : *p_++; }
  unsigned u16() { return byte() | (byte() << 8); }
  std::string bytes(std::size_t n) {
    // A length byte of 200 with 3 bytes left gives those 3.
    const std::size_t k = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - p_));
    std::string s(reinterpret_cast<const char*>(p_), k);
    p_ += k;
    return s;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The index is the count of files decoded so far: a third file named ".." becomes "file2".
std::string safe_name(std::string name, std::size_t index) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return "file" + std::to_string(index);
  return name;
}

// Low byte first: 0x1234 goes out as 34 12, and higher bits are dropped.
void put_u16(std::string& s, std::size_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// Length and text are cut at the same 255; otherwise decode() would take the surplus text for
// tags.
void put_text(std::string& s, const std::string& t) {
  s += static_cast<char>(std::min<std::size_t>(t.size(), 255));
  s += t.substr(0, 255);
}

}  // namespace

EntryCall decode(const uint8_t* data, std::size_t size) {
  EntryCall call;
  Reader r(data, size);
  // Each turn takes at least the tag byte, so the loop ends. Files, fields and entries add up; for
  // the other chunks the last one counts, and a missing one leaves EntryCall's default.
  while (!r.done()) {
    switch (r.byte()) {
      case 'F': {
        // Name and contents are read in separate statements because each read moves the reader,
        // and C++ does not fix the order in which arguments are evaluated.
        std::string name = r.bytes(r.byte());
        std::string bytes = r.bytes(r.u16());
        call.files.emplace_back(safe_name(std::move(name), call.files.size()), std::move(bytes));
        break;
      }
      case 'S': {
        const std::size_t field = r.byte();
        call.fields.emplace_back(field, r.bytes(r.byte()));
        break;
      }
      case 'M':
        call.mode = r.bytes(r.byte());
        break;
      case 'T':
        call.report_type = r.bytes(r.byte());
        break;
      case 'O':
        call.option = static_cast<int16_t>(r.u16());
        break;
      case 'E':
        call.entries.push_back(static_cast<uint8_t>(r.byte()));
        break;
      case 'P':
        call.printer = r.bytes(r.byte());
        break;
      case 'R':
        call.printer_map = r.bytes(r.byte());
        break;
      default:
        break;
    }
  }
  return call;
}

// Mode, type and option are written even at their defaults. The printer is written whenever it is
// set, even if empty, since unset and empty are different cases.
std::string encode(const EntryCall& call) {
  std::string s;
  s += 'M';
  put_text(s, call.mode);
  s += 'T';
  put_text(s, call.report_type);
  s += 'O';
  put_u16(s, static_cast<uint16_t>(call.option));
  for (const uint8_t e : call.entries) {
    s += 'E';
    s += static_cast<char>(e);
  }
  if (call.printer) {
    s += 'P';
    put_text(s, *call.printer);
  }
  if (!call.printer_map.empty()) {
    s += 'R';
    put_text(s, call.printer_map);
  }
  for (const auto& [field, text] : call.fields) {
    s += 'S';
    // The index has one byte, so it must stay below 256.
    s += static_cast<char>(field);
    put_text(s, text);
  }
  for (const auto& [name, bytes] : call.files) {
    s += 'F';
    put_text(s, name);
    // The size has two bytes, so a longer file is cut to its first 65535.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFF);
    put_u16(s, n);
    s += bytes.substr(0, n);
  }
  return s;
}

namespace {

// Aborting is what makes the fuzzer record the input as a failure. The message goes through stdio
// because the C interface target detaches std::cerr.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "==fuzz check== %s\n", what.c_str());
  std::abort();
}

// The descriptors open now on files, directories and sockets, each with
// what it refers to. (The fuzzer's own leak check opens pipes for a moment.)
std::vector<std::string> open_descriptors() {
  std::vector<std::string> open;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return open;
  const int own = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    // Listing the directory opens a descriptor of its own, which must not count.
    if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
    char target[512] = {};
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    const std::string what = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
    if (what.starts_with("pipe:") || what.starts_with("anon_inode:")) continue;
    // Number and target together: a number reused for another file counts as new.
    open.push_back(std::string(e->d_name) + " -> " + what);
  }
  ::closedir(d);
  std::sort(open.begin(), open.end());
  return open;
}

}  // namespace

ClientRun::ClientRun() {
  // In memory where the machine has it: a run writes several files.
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // mkdtemp replaces the X's in place, so the real name is known only after the call.
  std::string tmpl = std::string(base) + "/ledgerly-fuzz-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  scratch_ = tmpl;
  dir_ = scratch_ + "/client";
  for (const std::string& d : {dir_, scratch_ + "/tmp"})
    if (::mkdir(d.c_str(), 0700) != 0) throw std::runtime_error("mkdir failed: " + d);
  // A file put in TMPDIR and left there lands beside the client directory.
  ::setenv("TMPDIR", (scratch_ + "/tmp").c_str(), 1);
  // What is already here before the first run is not held against an input.
  in_cwd_at_start_ = names_in(".");
  open_at_start_ = open_descriptors();
}

ClientRun::~ClientRun() {
  // With an error code, remove_all reports a failed removal without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
}

// Must run while the library instance still holds its files: run_entry() calls it before
// close_all(), which would hide a file left open. The comparison and the binary search rely on
// names_in() giving sorted names.
void ClientRun::check() const {
  const std::vector<std::string> expected{"client", "tmp"};
  if (names_in(scratch_) != expected) fail("a file was written beside the client directory in " + scratch_);
  if (const auto left = names_in(scratch_ + "/tmp"); !left.empty()) fail("a file was left in TMPDIR: " + left.front());
  for (const std::string& name : names_in("."))
    if (!std::binary_search(in_cwd_at_start_.begin(), in_cwd_at_start_.end(), name))
      fail("a file was written in the current directory: " + name);
  const std::vector<std::string> open = open_descriptors();
  for (const std::string& fd : open)
    if (std::find(open_at_start_.begin(), open_at_start_.end(), fd) == open_at_start_.end())
      fail("a descriptor was left open: " + fd);
}

const std::string& ClientRun::prepare(const EntryCall& call) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) std::filesystem::remove_all(e.path(), ec);
  // Of two files with the same name the later one wins, through O_TRUNC. A file that cannot be
  // created is left out and the run goes on.
  for (const auto& [name, bytes] : call.files) {
    const std::string path = dir_ + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
  }
  return dir_;
}

void ClientRun::set_fields(RunContext& ctx, const EntryCall& call) const {
  const auto fields = run_state_fields();
  // The index wraps round the table: in a table of 40 fields, 45 would set field 5. Chunks apply
  // in input order.
  for (const auto& [index, text] : call.fields) set_field_text(ctx.state(), fields[index % fields.size()], text);
}

}  // namespace qlrpt::fuzz
