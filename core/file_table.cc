#include "core/file_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/output_file.h"
#include "core/unshared_file.h"

namespace qlrpt {

namespace {

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

constexpr std::string_view kNotRegular = "not a regular file";

}  // namespace

bool names_a_file(std::string_view host_path) {
  return !host_path.empty() && host_path.find('\0') == std::string_view::npos && host_path.front() != '\\';
}

std::string error_reason(int error_number) {
  const char* d = ::strerrordesc_np(error_number);
  return d ? std::string(d) : "error " + std::to_string(error_number);
}

HostPathParts split_host_path(std::string_view host_path) {
  std::string p(host_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {".", "", p};
  return {slash == 0 ? "/" : p.substr(0, slash), p.substr(0, slash + 1), p.substr(slash + 1)};
}

std::string resolve_host_path(std::string_view host_path, std::string_view start) {
  if (!names_a_file(host_path)) return {};
  if (!start.empty() && host_path[0] != '/') {
    std::string rooted(start);
    rooted += '/';
    rooted += host_path;
    return resolve_host_path(rooted);
  }
  const auto [dir, prefix, name] = split_host_path(host_path);
  std::string base = name;
  if (!base.empty() && base.back() == '.') base.pop_back();
  if (base.empty()) return prefix + name;

  // Exact spellings first, then any letter case.
  for (const std::string& candidate : {name, base, base + "."})
    if (exists(prefix + candidate)) return prefix + candidate;
  if (DIR* d = ::opendir(dir.c_str())) {
    std::string found;
    const std::string dotted = base + ".";
    while (dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, base.c_str()) == 0 || ::strcasecmp(e->d_name, dotted.c_str()) == 0) {
        found = e->d_name;
        break;
      }
    }
    ::closedir(d);
    if (!found.empty()) return prefix + found;
  }
  return prefix + base;
}

std::optional<std::uint64_t> host_file_size(std::string_view host_path, std::string_view start) {
  struct stat st;
  const std::string p = resolve_host_path(host_path, start);
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

struct FileTable::OpenFile {
  int fd = -1;
  int number = 0;
  std::string path;
  bool text = false;
  bool writable = false;
  std::size_t record_length = 0;
  long long size = 0;  // record files: the length at open, grown by our writes
  // Writes held back: the records written, and the length of the file
  // itself (none when it does not exist); fd is then -1 for a missing
  // record file and for every text output.
  HeldRecords* held = nullptr;
  long long disk_size = 0;
  long long discarded = 0;  // text bytes taken and dropped
  // Record files: blocks of kBlockSize bytes as read with pread, filled at
  // their first record read; zeros past the end.
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t cached_bytes = 0;
  // A file read front to back hands the blocks it has left behind on to the
  // ones ahead: a long file is then read through a few buffers already in
  // memory instead of into fresh pages, each a page fault, that are never
  // looked at again. The first read of a block behind the furthest one read
  // (a reader going back) ends that for the file, which from then on keeps
  // every block as a file read in any order does.
  bool forward = true;
  std::size_t furthest = 0;  // the furthest block read so far
  std::size_t passed = 0;    // while forward, the blocks below it were handed on
  std::vector<std::unique_ptr<char[]>> spare;
  // Text files: bytes not yet written; after the first failure nothing more
  // is written.
  TextBuffer pending;
  bool failed = false;
};

FileTable::FileTable(Failures& failures) : failures_(failures) {}

FileTable::~FileTable() {
  // Destruction never throws: whatever is pending is written as far as it goes.
  settle_hot();
  for (auto& f : files_)
    if (f) {
      if (f->fd < 0) continue;
      if (f->text && !f->failed && f->pending.size > 0) write_all(f->fd, std::string_view(f->pending.bytes.get(), f->pending.size));
      ::close(f->fd);
      f.reset();
    }
}

FileTable::OpenFile* FileTable::find(int number) {
  if (number < 1 || number > kMaxFileNumber) return nullptr;
  return files_[number].get();
}

bool FileTable::is_open(int number) const {
  return number >= 1 && number <= kMaxFileNumber && files_[number] != nullptr;
}

std::string FileTable::path(int number) const {
  return is_open(number) ? files_[number]->path : std::string();
}

void FileTable::open_records(int number, std::string_view host_path, std::size_t record_length) {
  if (number < 1 || number > kMaxFileNumber || record_length == 0)
    return failures_.raise(ErrorNumber::kIllegalFunctionCall, std::string(host_path));
  if (files_[number]) return failures_.raise(ErrorNumber::kFileAlreadyOpen, std::string(host_path));
  const std::string p = resolve(host_path);
  bool writable = true;
  // Non-blocking, so that a FIFO in a data file's place is refused below
  // instead of holding the run until a writer comes.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = -1;
  bool missing = false;
  if (held_back_) {
    fd = ::open(p.c_str(), O_RDONLY | kFlags);
    // Missing in a folder that is there: the empty file a run would create.
    missing = fd < 0 && errno == ENOENT && !p.empty() && exists(split_host_path(p).dir);
  } else {
    fd = ::open(p.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      writable = false;
      fd = ::open(p.c_str(), O_RDONLY | kFlags);
    }
  }
  if (fd < 0 && !missing) return failures_.raise(ErrorNumber::kFileNotFound, p);
  struct stat st{};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return failures_.raise(ErrorNumber::kPathFileAccess, p);
  }
  // Another name of the file (a viewer's hand-off) keeps what it holds: the
  // records are written to a copy of their own. Without one the file is
  // read as it is and a write refused, as for a file we may not write.
  if (!held_back_ && writable && has_other_names(st) && !give_name_its_own_inode(fd, st, p, true)) writable = false;
  forget_read_block(number);
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->path = p;
  f->writable = writable;
  f->number = number;
  f->record_length = record_length;
  f->size = st.st_size;
  if (held_back_) {
    f->held = &held_[p];
    f->disk_size = f->size;
    f->size = std::max(f->size, f->held->end);
  }
  files_[number] = std::move(f);
}

void FileTable::open_text(int number, std::string_view host_path, bool append) {
  if (number < 1 || number > kMaxFileNumber)
    return failures_.raise(ErrorNumber::kIllegalFunctionCall, std::string(host_path));
  if (files_[number]) return failures_.raise(ErrorNumber::kFileAlreadyOpen, std::string(host_path));
  output_failures_[number].reset();
  const std::string p = resolve(host_path);
  const std::string shown = p.empty() ? std::string(host_path) : p;
  if (held_back_ && !p.empty()) {
    auto f = std::make_unique<OpenFile>();
    f->number = number;
    f->path = p;
    f->text = true;
    f->writable = true;
    files_[number] = std::move(f);
    nowhere_[number] = true;
    return;
  }
  // Opened without emptying and without blocking: a FIFO or a device in the
  // report's place is refused before a byte is written or anyone waits on it.
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0), 0666);
  if (fd < 0) {
    const int e = errno;
    fail_output(number, shown, error_reason(e));
    return failures_.raise(e == ENOENT ? ErrorNumber::kFileNotFound : ErrorNumber::kPathFileAccess, shown);
  }
  struct stat st;
  std::string refused;
  if (::fstat(fd, &st) != 0) {
    refused = error_reason(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refused = kNotRegular;
  } else if (has_other_names(st)) {
    // Emptied or continued, the bytes go to an inode of the name's own,
    // never to another name's (a viewer's hand-off).
    if (!give_name_its_own_inode(fd, st, p, append)) refused = error_reason(errno);
  } else if (!append && ::ftruncate(fd, 0) != 0) {
    refused = error_reason(errno);
  }
  if (!refused.empty()) {
    ::close(fd);
    fail_output(number, p, std::move(refused));
    return failures_.raise(ErrorNumber::kPathFileAccess, p);
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->number = number;
  f->path = p;
  f->text = true;
  f->writable = true;
  files_[number] = std::move(f);
}

void FileTable::open_output(int number, std::string_view host_path) { open_text(number, host_path, false); }
void FileTable::open_append(int number, std::string_view host_path) { open_text(number, host_path, true); }

std::string_view FileTable::record_through_table(int number, RecordNumber n) {
  OpenFile* f = find(number);
  if (!f || f->text) {
    failures_.raise(ErrorNumber::kBadFileNumber);
    return {};
  }
  if (n < 1) {
    failures_.raise(ErrorNumber::kBadRecordNumber);
    return {};
  }
  const std::size_t len = f->record_length;
  const long long start = (n - 1) * static_cast<long long>(len);
  // The common case, a record wholly inside one cached block and inside the
  // file, is handed out as a view of the block itself, without a copy. That
  // keeps the view's promise: a block is only dropped or refilled by a later
  // record call (a truncation found out) or by closing its file, and only
  // write_record changes its bytes, to what the file then holds. The size is
  // checked again after the block is read: reading it may be what finds the
  // file shortened, and the bytes past the new end must then read as zeros,
  // which the copying path below makes sure of.
  if (start < f->size) {
    const long long end = start + static_cast<long long>(len);
    const long long b = start / kBlockSize;
    if (end <= f->size && (end - 1) / kBlockSize == b) {
      if (const char* block = cached_block(*f, b); block && end <= f->size) {
        const long long in_block = std::min((b + 1) * kBlockSize, f->size) - b * kBlockSize;
        read_blocks_[number] = {block, static_cast<uint64_t>(b * kBlockSize),
                                static_cast<uint64_t>(in_block - static_cast<long long>(len) + 1), len};
        return {block + (start - b * kBlockSize), len};
      }
    }
  }
  scratch_.assign(len, '\0');
  if (start >= f->size) return scratch_;
  const long long end = start + static_cast<long long>(len);
  // f->size may shrink inside the loop (a truncated file found out): what
  // lies past it stays zero.
  for (long long at = start; at < std::min(end, f->size);) {
    const long long b = at / kBlockSize;
    const long long piece_end = std::min({(b + 1) * kBlockSize, end, f->size});
    char* into = scratch_.data() + (at - start);
    const std::size_t piece = static_cast<std::size_t>(piece_end - at);
    if (const char* block = cached_block(*f, b)) std::memcpy(into, block + (at - b * kBlockSize), piece);
    else read_file(*f, into, piece, at);
    at = piece_end;
  }
  return scratch_;
}

const char* FileTable::cached_block(OpenFile& f, long long b) {
  const std::size_t i = static_cast<std::size_t>(b);
  if (i < f.blocks.size() && f.blocks[i]) return f.blocks[i].get();
  forget_read_block(f.number);
  if (i < f.furthest) f.forward = false;
  if (f.forward) {
    f.furthest = i;
    for (; f.passed + kBlocksKeptBehind < i; ++f.passed)
      if (f.passed < f.blocks.size() && f.blocks[f.passed]) {
        f.spare.push_back(std::move(f.blocks[f.passed]));
        f.cached_bytes -= kBlockSize;
      }
  }
  if (f.cached_bytes + kBlockSize > kMaxCachedBytes) return nullptr;
  if (i >= f.blocks.size()) f.blocks.resize(i + 1);
  std::unique_ptr<char[]> block;
  if (f.spare.empty()) {
    block.reset(new char[kBlockSize]);
  } else {
    block = std::move(f.spare.back());
    f.spare.pop_back();
  }
  const long long offset = b * kBlockSize;
  const std::size_t want = static_cast<std::size_t>(std::min<long long>(kBlockSize, f.size - offset));
  const std::size_t got = read_file(f, block.get(), want, offset);
  std::memset(block.get() + got, 0, static_cast<std::size_t>(kBlockSize) - got);
  f.cached_bytes += kBlockSize;
  f.blocks[i] = std::move(block);
  if (got < want) {
    // Shortened since it was opened (another program truncated it): from
    // here on the file ends where it ends now, and blocks read earlier
    // past that end are forgotten.
    struct stat st;
    const long long now = ::fstat(f.fd, &st) == 0 ? static_cast<long long>(st.st_size) : offset + static_cast<long long>(got);
    f.size = std::min(f.size, now);
    if (f.held) {
      f.disk_size = std::min(f.disk_size, now);
      f.size = std::max(f.size, f.held->end);
    }
    for (std::size_t k = static_cast<std::size_t>(f.size / kBlockSize) + 1; k < f.blocks.size(); ++k)
      if (f.blocks[k] && k != i) {
        f.blocks[k].reset();
        f.cached_bytes -= kBlockSize;
      }
  }
  return f.blocks[i].get();
}

std::size_t FileTable::read_at(int fd, char* into, std::size_t n, long long offset) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, into + got, n - got, static_cast<off_t>(offset + static_cast<long long>(got)));
    if (r <= 0) {
      if (r < 0 && errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  return got;
}

std::size_t FileTable::read_file(const OpenFile& f, char* into, std::size_t n, long long offset) {
  const std::size_t got = f.fd >= 0 ? read_at(f.fd, into, n, offset) : 0;
  if (!f.held) return got;
  std::memset(into + got, 0, n - got);
  const long long end = offset + static_cast<long long>(n);
  const auto& at = f.held->at;
  auto it = at.upper_bound(offset);
  if (it != at.begin()) --it;
  for (; it != at.end() && it->first < end; ++it) {
    const long long from = std::max(offset, it->first);
    const long long to = std::min(end, it->first + static_cast<long long>(it->second.size()));
    if (from < to) std::memcpy(into + (from - offset), it->second.data() + (from - it->first), static_cast<std::size_t>(to - from));
  }
  // Short only where the file itself came up short of its length at open.
  const long long on_disk = std::clamp(f.disk_size - offset, 0LL, static_cast<long long>(n));
  return static_cast<long long>(got) < on_disk ? got : n;
}

void FileTable::write_record(int number, RecordNumber n, std::string_view bytes) {
  OpenFile* f = find(number);
  if (!f || f->text) return failures_.raise(ErrorNumber::kBadFileNumber);
  if (n < 1) return failures_.raise(ErrorNumber::kBadRecordNumber);
  if (!f->writable) return failures_.raise(ErrorNumber::kPathFileAccess, f->path);
  forget_read_block(number);
  std::string rec(bytes.substr(0, f->record_length));
  rec.resize(f->record_length, '\0');
  const long long start = (n - 1) * static_cast<long long>(f->record_length);
  if (f->held) {
    f->held->at[start] = rec;
    f->held->end = std::max(f->held->end, start + static_cast<long long>(rec.size()));
  } else {
    for (std::size_t done = 0; done < rec.size();) {
      const ssize_t w = ::pwrite(f->fd, rec.data() + done, rec.size() - done, static_cast<off_t>(start + static_cast<long long>(done)));
      if (w < 0 && errno == EINTR) continue;
      // A write that makes no progress would be tried for ever: it counts as
      // a full device, as for text files.
      if (w <= 0) return failures_.raise(ErrorNumber::kPathFileAccess, f->path);
      done += static_cast<std::size_t>(w);
    }
  }
  const long long end = start + static_cast<long long>(rec.size());
  if (end > f->size) f->size = end;
  // Cached blocks see the record as written.
  for (long long at = start; at < end;) {
    const long long b = at / kBlockSize;
    const long long block_end = std::min((b + 1) * kBlockSize, end);
    const std::size_t i = static_cast<std::size_t>(b);
    if (i < f->blocks.size() && f->blocks[i])
      std::memcpy(f->blocks[i].get() + (at - b * kBlockSize), rec.data() + (at - start), static_cast<std::size_t>(block_end - at));
    at = block_end;
  }
}

void FileTable::sync(int number) {
  OpenFile* f = find(number);
  if (!f || f->text) return failures_.raise(ErrorNumber::kBadFileNumber);
  if (f->writable && !f->held && ::fdatasync(f->fd) != 0) failures_.raise(ErrorNumber::kPathFileAccess, f->path);
}

long long FileTable::length(int number) {
  OpenFile* f = find(number);
  if (!f) {
    failures_.raise(ErrorNumber::kBadFileNumber);
    return 0;
  }
  settle_hot();
  if (f->text && f->fd < 0) return f->discarded + static_cast<long long>(f->pending.size);
  if (f->text) return static_cast<long long>(::lseek(f->fd, 0, SEEK_END)) + static_cast<long long>(f->pending.size);
  return f->size;
}

RecordNumber FileTable::record_count(int number) {
  const long long len = length(number);
  OpenFile* f = find(number);
  if (!f || f->text || f->record_length == 0) return 0;
  return static_cast<long long>(std::nearbyint(static_cast<double>(len) / static_cast<double>(f->record_length)));
}

void FileTable::write_through_table(int number, std::string_view bytes) {
  OpenFile* f = find(number);
  if (!f || !f->text) return failures_.raise(ErrorNumber::kBadFileNumber);
  if (bytes.empty() || f->failed) return;
  // Taken up again below once the bytes are in a buffer.
  drop_hot();
  if (!f->pending.bytes) f->pending.bytes.reset(new char[kTextBufferSize]);  // no need to zero it
  if (f->pending.size + bytes.size() > kTextBufferSize && !flush(*f)) return;
  if (bytes.size() > kTextBufferSize) {
    // A piece larger than the whole buffer goes straight to the file.
    if (f->fd < 0) f->discarded += static_cast<long long>(bytes.size());
    else if (!write_all(f->fd, bytes)) fail_written(*f, errno);
    return;
  }
  std::memcpy(f->pending.bytes.get() + f->pending.size, bytes.data(), bytes.size());
  f->pending.size += bytes.size();
  hot_number_ = number;
  hot_ = &f->pending;
  hot_at_ = f->pending.bytes.get() + f->pending.size;
  hot_end_ = f->pending.bytes.get() + kTextBufferSize;
}

bool FileTable::flush(OpenFile& f) {
  if (f.pending.size == 0) return true;
  if (f.fd < 0) {
    f.discarded += static_cast<long long>(f.pending.size);
    f.pending.size = 0;
    return true;
  }
  const bool ok = write_all(f.fd, std::string_view(f.pending.bytes.get(), f.pending.size));
  f.pending.size = 0;
  if (!ok) fail_written(f, errno);
  return ok;
}

void FileTable::fail_output(int number, std::string path, std::string reason) {
  if (!output_failures_[number]) output_failures_[number] = OutputFailure{std::move(path), std::move(reason)};
}

void FileTable::fail_written(OpenFile& f, int error_number) {
  if (hot_ == &f.pending) drop_hot();
  f.failed = true;
  f.pending.size = 0;
  fail_output(f.number, f.path, error_reason(error_number));
  failures_.raise(ErrorNumber::kPathFileAccess, f.path);
}

const OutputFailure* FileTable::output_failure(int number) const {
  if (number < 1 || number > kMaxFileNumber || !output_failures_[number]) return nullptr;
  return &*output_failures_[number];
}

std::optional<OutputFailure> FileTable::take_output_failure(int number) {
  if (number < 1 || number > kMaxFileNumber) return std::nullopt;
  return std::exchange(output_failures_[number], std::nullopt);
}

bool FileTable::release(int number) {
  drop_hot();
  forget_read_block(number);
  std::unique_ptr<OpenFile> f = std::move(files_[number]);
  nowhere_[number] = false;
  bool ok = true;
  int error_number = 0;
  if (f->fd < 0) return true;  // held back: nothing to write or close
  if (f->text && !f->failed && f->pending.size > 0 && !write_all(f->fd, std::string_view(f->pending.bytes.get(), f->pending.size))) {
    ok = false;
    error_number = errno;
  }
  // A text output's bytes may first fail to reach the file at close (a full
  // quota, a network file system).
  if (::close(f->fd) != 0 && f->text && ok && !f->failed && errno != EINTR) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    fail_output(number, f->path, error_reason(error_number));
    last_failed_path_ = f->path;
  }
  return ok;
}

void FileTable::close(int number) {
  if (!find(number)) return;
  if (!release(number)) failures_.raise(ErrorNumber::kPathFileAccess, last_failed_path_);
}

void FileTable::close_all() {
  // Every file is closed before a failure is raised.
  bool ok = true;
  for (int n = 1; n <= kMaxFileNumber; ++n)
    if (files_[n]) ok = release(n) && ok;
  if (!ok) failures_.raise(ErrorNumber::kPathFileAccess, last_failed_path_);
}

}  // namespace qlrpt
