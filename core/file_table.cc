#include "core/file_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qlrpt {

namespace {

// Record files are mapped into memory at open, so that a record read is a
// copy from the page cache; a file that cannot be mapped is read record by
// record.

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

HostPathParts split_host_path(std::string_view host_path) {
  std::string p(host_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {".", "", p};
  return {slash == 0 ? "/" : p.substr(0, slash), p.substr(0, slash + 1), p.substr(slash + 1)};
}

std::string resolve_host_path(std::string_view host_path, std::string_view start) {
  if (!start.empty() && !host_path.empty() && host_path[0] != '/' && host_path[0] != '\\') {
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
  if (::stat(resolve_host_path(host_path, start).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

struct FileTable::OpenFile {
  int fd = -1;
  std::string path;
  bool text = false;
  bool writable = false;
  std::size_t record_length = 0;
  // Record files: the mapping of the file's first mapped_size bytes.
  const char* mapped = nullptr;
  std::size_t mapped_size = 0;
  long long size = 0;
  // Text files: bytes not yet written.
  TextBuffer pending;
};

FileTable::FileTable(Failures& failures) : failures_(failures) {}

FileTable::~FileTable() {
  // Destruction never throws: whatever is pending is written as far as it goes.
  for (auto& f : files_)
    if (f) {
      if (f->text && f->pending.size > 0) write_all(f->fd, f->pending.bytes.get(), f->pending.size);
      unmap(*f);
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
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return failures_.raise(ErrorNumber::kFileNotFound, p);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failures_.raise(ErrorNumber::kPathFileAccess, p);
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->path = p;
  f->writable = writable;
  f->record_length = record_length;
  f->size = st.st_size;
  map(*f);
  files_[number] = std::move(f);
}

void FileTable::open_text(int number, std::string_view host_path, bool append) {
  if (number < 1 || number > kMaxFileNumber)
    return failures_.raise(ErrorNumber::kIllegalFunctionCall, std::string(host_path));
  if (files_[number]) return failures_.raise(ErrorNumber::kFileAlreadyOpen, std::string(host_path));
  const std::string p = resolve(host_path);
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(p.c_str(), flags, 0666);
  if (fd < 0) return failures_.raise(errno == ENOENT ? ErrorNumber::kFileNotFound : ErrorNumber::kPathFileAccess, p);
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->path = p;
  f->text = true;
  f->writable = true;
  files_[number] = std::move(f);
}

void FileTable::open_output(int number, std::string_view host_path) { open_text(number, host_path, false); }
void FileTable::open_append(int number, std::string_view host_path) { open_text(number, host_path, true); }

std::string_view FileTable::record(int number, RecordNumber n) {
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
  if (start >= f->size) {
    scratch_.assign(len, '\0');
    return scratch_;
  }
  const std::size_t avail = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(len), f->size - start));
  if (!f->mapped) map(*f);
  if (f->mapped && start + static_cast<long long>(avail) <= static_cast<long long>(f->mapped_size)) {
    // Only the part past the end of the file needs zeros.
    scratch_.resize(len);
    std::memcpy(scratch_.data(), f->mapped + start, avail);
    std::memset(scratch_.data() + avail, 0, len - avail);
  } else {
    scratch_.assign(len, '\0');
    std::size_t got = 0;
    while (got < avail) {
      const ssize_t r = ::pread(f->fd, scratch_.data() + got, avail - got, static_cast<off_t>(start + static_cast<long long>(got)));
      if (r <= 0) {
        if (r < 0 && errno == EINTR) continue;
        break;
      }
      got += static_cast<std::size_t>(r);
    }
  }
  return scratch_;
}

void FileTable::write_record(int number, RecordNumber n, std::string_view bytes) {
  OpenFile* f = find(number);
  if (!f || f->text) return failures_.raise(ErrorNumber::kBadFileNumber);
  if (n < 1) return failures_.raise(ErrorNumber::kBadRecordNumber);
  if (!f->writable) return failures_.raise(ErrorNumber::kPathFileAccess, f->path);
  std::string rec(bytes.substr(0, f->record_length));
  rec.resize(f->record_length, '\0');
  const long long start = (n - 1) * static_cast<long long>(f->record_length);
  std::size_t done = 0;
  while (done < rec.size()) {
    const ssize_t w = ::pwrite(f->fd, rec.data() + done, rec.size() - done, static_cast<off_t>(start + static_cast<long long>(done)));
    if (w < 0) {
      if (errno == EINTR) continue;
      return failures_.raise(ErrorNumber::kPathFileAccess, f->path);
    }
    done += static_cast<std::size_t>(w);
  }
  // The shared mapping sees the written bytes; a file that grew is mapped
  // anew at the next read.
  const long long end = start + static_cast<long long>(rec.size());
  if (end > f->size) {
    f->size = end;
    unmap(*f);
  }
}

long long FileTable::length(int number) {
  OpenFile* f = find(number);
  if (!f) {
    failures_.raise(ErrorNumber::kBadFileNumber);
    return 0;
  }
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
  if (bytes.empty()) return;
  if (!f->pending.bytes) f->pending.bytes.reset(new char[kTextBufferSize]);  // no need to zero it
  if (f->pending.size + bytes.size() > kTextBufferSize) flush(*f);
  if (bytes.size() > kTextBufferSize) {
    // A piece larger than the whole buffer goes straight to the file.
    if (!write_all(f->fd, bytes.data(), bytes.size())) failures_.raise(ErrorNumber::kPathFileAccess, f->path);
    return;
  }
  std::memcpy(f->pending.bytes.get() + f->pending.size, bytes.data(), bytes.size());
  f->pending.size += bytes.size();
  hot_number_ = number;
  hot_ = &f->pending;
}

void FileTable::flush(OpenFile& f) {
  if (f.pending.size == 0) return;
  const bool ok = write_all(f.fd, f.pending.bytes.get(), f.pending.size);
  f.pending.size = 0;
  if (!ok) failures_.raise(ErrorNumber::kPathFileAccess, f.path);
}

void FileTable::map(OpenFile& f) {
  if (f.mapped || f.size <= 0 || f.text) return;
  void* p = ::mmap(nullptr, static_cast<std::size_t>(f.size), PROT_READ, MAP_SHARED, f.fd, 0);
  if (p == MAP_FAILED) return;
  f.mapped = static_cast<const char*>(p);
  f.mapped_size = static_cast<std::size_t>(f.size);
}

void FileTable::unmap(OpenFile& f) {
  if (f.mapped) ::munmap(const_cast<char*>(f.mapped), f.mapped_size);
  f.mapped = nullptr;
  f.mapped_size = 0;
}

bool FileTable::release(int number) {
  hot_ = nullptr;
  hot_number_ = 0;
  std::unique_ptr<OpenFile> f = std::move(files_[number]);
  unmap(*f);
  const bool ok = f->pending.size == 0 || write_all(f->fd, f->pending.bytes.get(), f->pending.size);
  ::close(f->fd);
  if (!ok) last_failed_path_ = f->path;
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
