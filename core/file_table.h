// The numbered file table: every file the library opens, by file number.
//
// Record files are read and written by record number, record n at byte
// (n - 1) x length. A record that lies wholly or partly past the end of the
// file reads as zero bytes for the missing part, so a missing or short file
// is ordinary input: it behaves as an empty one. That holds for a file
// another program shortens while we read it, too: records are read with
// pread in blocks, never through a mapping that would fault past the new
// end; a block read after the file was shortened reads zeros past it. Text
// files are written line by line and only ever written; they are opened only
// when they are regular files (or new), never blocking on a FIFO or device.
//
// Paths arrive in the host's form, clientId + "\" + name. The name is matched
// without regard to letter case and a trailing dot is optional ("\GLCOA" and
// "\GLCOA." open one file); a file created new takes the name as written,
// without a trailing dot.
//
// A host path holding a NUL byte, or starting with the separator (an empty
// client identifier, which would name the root directory), names no file:
// every open of it fails as for a missing directory, and nothing is created.
//
// A file opened for writing that has another name (a run's hand-off to its
// viewer, output/handoff.h) is never written in place: its name first gets
// an inode of its own, emptied or a copy (core/unshared_file.h), and the
// other name keeps its bytes.
//
// Every failure goes through Failures: with a handler armed the caller gets a
// HostError, otherwise the operation has no effect. A text output also keeps
// its first failure (not created, a short write, a failed flush or close) for
// the report that wrote it, after it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/host_error.h"

namespace qlrpt {

// A host path cut at its last separator ("\" or "/"), in this machine's form:
// the directory to search ("." when there is none), the prefix to put before
// a found name, and the name itself.
struct HostPathParts {
  std::string dir;
  std::string prefix;
  std::string name;
};
HostPathParts split_host_path(std::string_view host_path);

// The host path in this machine's form, with the name matched to an existing
// file when there is one, else the name a new file takes. A relative path
// starts from start when one is given, else from the current directory.
// Empty for a path that names no file (a NUL byte, an empty client
// identifier): opening "" fails, so nothing is ever opened or created there.
std::string resolve_host_path(std::string_view host_path, std::string_view start = {});
bool names_a_file(std::string_view host_path);

// The size of a regular file outside the table, by host path; none when it
// does not exist (nothing is created) or is not a regular file.
std::optional<std::uint64_t> host_file_size(std::string_view host_path, std::string_view start = {});

// A record number: from 1, counted in a file's records. Files hold at most
// 32,767 records of the host's own counters, but a damaged count or index
// can name any number, so the type is wide and every reader checks it.
using RecordNumber = long long;

// The system's words for an errno value, in no locale ("No space left on
// device").
std::string error_reason(int error_number);

// Why a text output did not reach its file whole.
struct OutputFailure {
  std::string path;    // this machine's path, or the host path when it named no file
  std::string reason;  // "No space left on device", "not a regular file"
};

class FileTable {
 public:
  static constexpr int kMaxFileNumber = 255;

  explicit FileTable(Failures& failures);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens for record access, read and write; read-only when writing is
  // refused, or when the file has another name and no copy of its own can
  // be made beside it; created empty when missing.
  void open_records(int number, std::string_view host_path, std::size_t record_length);
  // Text output, created or emptied.
  void open_output(int number, std::string_view host_path);
  // Text output continuing after the existing contents; created when missing.
  void open_append(int number, std::string_view host_path);

  // Writes held back, for a run that must leave every file as it found it
  // (an export): record files are opened for reading only, and a missing one
  // is not created but reads as empty; a record written reaches no file but
  // is kept, so that the run reads back what it wrote, as it would from a
  // copy of the files, until the table ends; a text output is created
  // nowhere and takes its bytes as if written. Set before the first open.
  void hold_back_writes() { held_back_ = true; }
  bool holds_back_writes() const { return held_back_; }
  // Whether the text output open under number keeps none of its bytes (a
  // run holding back its writes): its writer need not make them. False for
  // a number with nothing open, whose writes fail as ever.
  bool writes_nowhere(int number) const {
    return held_back_ && number >= 1 && number <= kMaxFileNumber && nowhere_[number];
  }

  // The directory relative host paths (a client identifier such as "C")
  // start from: the process's current directory, as the host has it, unless
  // set. Tests set it so that each finds its own client "C".
  void set_directory(std::string dir) { directory_ = std::move(dir); }
  // A host path in this machine's form, from the table's directory.
  std::string resolve(std::string_view host_path) const { return resolve_host_path(host_path, directory_); }
  std::optional<std::uint64_t> file_size(std::string_view host_path) const { return host_file_size(host_path, directory_); }

  bool is_open(int number) const;
  // The path opened under number (this machine's form); empty when not open.
  std::string path(int number) const;

  // Record n of a record file. The view holds the file's record length and
  // stays valid until the next record call on any file, or until its file is
  // closed; a write_record of the same bytes shows through it. A file that is
  // not open raises error 52 and yields an empty view (which reads as zeros).
  std::string_view record(int number, RecordNumber n);
  // Writes one whole record at its place (bytes are cut or zero-padded to
  // the record length).
  void write_record(int number, RecordNumber n, std::string_view bytes);
  // Length in bytes; 0 for a file that is not open (after raising 52).
  long long length(int number);
  // Records in the file: its length / record length, rounded to the nearest
  // whole number (halves to even).
  RecordNumber record_count(int number);
  // Forces a record file's written records to disk (error 75 when it fails).
  void sync(int number);

  // Appends bytes to a text file. Reports write many short pieces, so the
  // common case (the text file written last, with room in its buffer) is
  // served here without a look-up.
  [[gnu::always_inline]] void write(int number, std::string_view bytes) {
    if (number == hot_number_ && hot_ && hot_->size + bytes.size() <= kTextBufferSize) {
      if (bytes.empty()) return;  // an empty view may hold no pointer at all
      copy_small(hot_->bytes.get() + hot_->size, bytes.data(), bytes.size());
      hot_->size += bytes.size();
      return;
    }
    write_through_table(number, bytes);
  }
  // Appends n copies of c: the blanks before a column, set in place rather
  // than copied from a row of blanks piece by piece.
  [[gnu::always_inline]] void fill(int number, std::size_t n, char c) {
    if (number == hot_number_ && hot_ && hot_->size + n <= kTextBufferSize) {
      char* to = hot_->bytes.get() + hot_->size;
      // Most gaps before a column are short: one store of 16 when the
      // buffer has room for it (the bytes past n are written over next).
      if (n <= 16 && hot_->size + 16 <= kTextBufferSize)
        std::memset(to, c, 16);
      else
        std::memset(to, c, n);
      hot_->size += n;
      return;
    }
    write_through_table(number, std::string(n, c));
  }

  void close(int number);
  void close_all();

  // The first failure of the text output last opened under number, kept
  // after it is closed until the next open under that number or until taken.
  const OutputFailure* output_failure(int number) const;
  std::optional<OutputFailure> take_output_failure(int number);

 private:
  // Copies n bytes (n > 0): the short pieces a report writes in a few moves
  // of fixed size, over each other where they meet, without a call; longer
  // ones by memcpy.
  [[gnu::always_inline]] static void copy_small(char* to, const char* from, std::size_t n) {
    if (n > 32) {
      std::memcpy(to, from, n);
    } else if (n >= 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  // Bytes of a text file not yet written; allocated at the first write.
  static constexpr std::size_t kTextBufferSize = 1 << 20;
  struct TextBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
  };

  // Record files are read a block at a time, so that a report's many small
  // records cost one system call per block; the blocks of one file are kept
  // up to a bound, past which records are read one by one.
  static constexpr long long kBlockSize = 64 * 1024;
  static constexpr std::size_t kMaxCachedBytes = std::size_t{64} << 20;
  // Blocks a file read front to back keeps behind the one it reads (see
  // OpenFile::forward), for a reader that looks back a little.
  static constexpr std::size_t kBlocksKeptBehind = 2;

  struct OpenFile;
  // The records a run wrote to one file while writes are held back, by
  // byte offset, in the order they lie in the file.
  struct HeldRecords {
    std::map<long long, std::string> at;
    long long end = 0;  // past the last byte written
  };
  OpenFile* find(int number);
  const char* cached_block(OpenFile& f, long long block);
  static std::size_t read_at(int fd, char* into, std::size_t n, long long offset);
  // read_at of f's file, with the records held back for it laid over.
  std::size_t read_file(const OpenFile& f, char* into, std::size_t n, long long offset);
  bool flush(OpenFile& f);  // false after a failure, which is kept
  void fail_written(OpenFile& f, int error_number);
  void open_text(int number, std::string_view host_path, bool append);
  bool release(int number);  // closes without raising; false when pending bytes were lost
  void write_through_table(int number, std::string_view bytes);
  void fail_output(int number, std::string path, std::string reason);

  Failures& failures_;
  std::string directory_;  // empty: the current directory
  std::unique_ptr<OpenFile> files_[kMaxFileNumber + 1];
  std::optional<OutputFailure> output_failures_[kMaxFileNumber + 1];
  std::string scratch_;
  std::string last_failed_path_;
  bool held_back_ = false;
  bool nowhere_[kMaxFileNumber + 1] = {};  // a held-back text output is open under the number
  std::map<std::string, HeldRecords> held_;  // by this machine's path
  // The buffer of the text file written last; cleared whenever a file closes.
  int hot_number_ = 0;
  TextBuffer* hot_ = nullptr;
};

}  // namespace qlrpt
