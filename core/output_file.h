// The one way a file the user or a run names is written.
//
// A regular file (or a name that holds nothing yet) is written under a
// temporary name in the folder of the file it will become, forced to disk,
// renamed over it only while it still is a regular file or nothing, and the
// folder forced to disk after the rename: a reader sees the old file or the
// new one, never a part. A symbolic link is written through: the file it
// leads to is replaced in its own folder and the link stays a link. A
// character device or a FIFO (`-o /dev/null`, `-o /dev/stdout`, a named
// pipe) is opened and written in place, never replaced. A folder, a block
// device or a socket is refused.
//
// The temporary file is created exclusively, never through a link, carries
// the mode of the file it replaces (the usual 0666 less the umask for a new
// one) and is locked (flock) while open, so that a sweep of leftovers can
// tell a live writer's file from a dead one's. Without commit() it is
// removed and the old file stays.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace qlrpt {

// The temporary name beside a file, from the file's path: by default
// ".NAME.partPID-XXXXXX" (the process id and six random characters) in the
// same folder, unless a writer keeps a family of names of its own.
using TemporaryName = std::function<std::string(const std::string& final_path)>;
std::string hidden_partial_name(const std::string& final_path);

// The folder of a path in this machine's form: "." for a bare name, "/" for
// a name at the root.
std::string folder_of(const std::string& path);

// Six characters of [A-Za-z0-9] from the system's random source.
std::string random_name_part();

class WholeFile {
 public:
  explicit WholeFile(TemporaryName name = hidden_partial_name) : name_(std::move(name)) {}
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Prepares target: the temporary file created beside the file it leads
  // to, or the device or FIFO opened. False with the reason in error
  // ("PATH: no such folder", "PATH: is a folder", ...); nothing is made.
  [[nodiscard]] bool open(const std::string& target, std::string& error);

  // Appends bytes; a failure is kept and given by commit(). A temporary
  // file is set to going to disk every few megabytes as it grows, so that
  // the commit's forcing it to disk waits only for the last of it.
  void write(std::string_view bytes);
  // The descriptor written (the temporary file, or the device itself).
  int fd() const { return fd_; }
  // A name a library that writes by name can open and fill (the temporary
  // file; for a device or FIFO, a file in memory copied into it at commit).
  const std::string& path_for_writer();
  // Whether the target is written in place (a character device or a FIFO).
  bool in_place() const { return in_place_; }

  // Whole on disk under the target's name; false with the reason in error,
  // the old file untouched and the temporary name gone.
  [[nodiscard]] bool commit(std::string& error);
  // Drops what was written (the temporary file goes).
  void discard();
  // The errno value of the last failure (EISDIR for a folder, EINVAL for a
  // target of another kind, ENOENT for a missing folder).
  int error_number() const { return error_number_; }

 private:
  bool fail(std::string& error, const std::string& what, int error_number);
  bool refuse(std::string& error, const std::string& text, int error_number);

  TemporaryName name_;
  std::string target_, final_, temp_, staged_;
  int fd_ = -1, staged_fd_ = -1;
  bool in_place_ = false;
  bool replaces_ = false;  // a regular file stands at final_
  int write_error_ = 0;
  int error_number_ = 0;
  std::size_t unsent_ = 0;  // bytes written since the disk was last set to writing
};

// A stream's bytes handed to an output file as they come (the stream
// writers buffer their own), for a writer that wants a std::ostream.
class WholeFileBuf : public std::streambuf {
 public:
  explicit WholeFileBuf(WholeFile& file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char ch = traits_type::to_char_type(c);
      file_.write(std::string_view(&ch, 1));
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    file_.write(std::string_view(s, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  WholeFile& file_;
};

// Writes all of bytes to fd, going on after a signal; false with errno set
// when the system refuses or stops short (a write that makes no progress
// counts as a full device).
bool write_all(int fd, std::string_view bytes);

// target written whole from bytes through an WholeFile; false with the
// reason in error.
[[nodiscard]] bool write_output_file(const std::string& target, std::string_view bytes, std::string& error);

}  // namespace qlrpt
