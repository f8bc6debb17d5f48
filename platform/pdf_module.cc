// The entry of ledgerly-pdf.so: the PDF writer behind its C table
// (platform/device_table.h), in a module of its own so that a rendering
// loads libdeflate and nothing of the printing or the terminal. The entry
// catches what its code throws; nothing of this module's C++ runtime leaves
// it but bytes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/device_table.h"
#include "platform/device_wire.h"
#include "platform/devices.h"
#include "print/pdf_render.h"

namespace qlrpt {

namespace {

using wire::guarded;
using wire::Reader;
using wire::Writer;

// A report file's bytes: a regular file mapped (its pages are the page
// cache's, read once and never copied), anything else read whole; nothing
// when it cannot be read.
class ReportBytes {
 public:
  static std::optional<ReportBytes> open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ReportBytes r;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (map != MAP_FAILED) {
        r.map_ = map;
        r.size_ = static_cast<std::size_t>(st.st_size);
        ::close(fd);
        return r;
      }
    }
    char chunk[1 << 16];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return std::nullopt;
      }
      r.read_.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return r;
  }
  ReportBytes(ReportBytes&& o) noexcept
      : map_(std::exchange(o.map_, nullptr)), size_(std::exchange(o.size_, 0)), read_(std::move(o.read_)) {}
  ReportBytes& operator=(ReportBytes&&) = delete;
  ~ReportBytes() {
    if (map_) ::munmap(map_, size_);
  }
  std::string_view bytes() const { return map_ ? std::string_view(static_cast<const char*>(map_), size_) : read_; }

 private:
  ReportBytes() = default;
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string read_;
};

// The report is the caller's, read in place, or read here from its file.
int c_render_pdf(const char* report, size_t report_size, const char* in, size_t in_size, ledgerly_buffer* out) {
  return guarded([&] {
    Reader r(in, in_size);
    print::PdfOptions options;
    options.paper = static_cast<print::Paper>(r.integer());
    options.orientation = static_cast<print::Orientation>(r.integer());
    options.fit_width = r.number() != 0;
    options.title = r.text();
    options.creator = r.text();
    const std::string report_path = r.text();
    if (!r.ok() || (!report && report_size > 0)) return false;
    print::PdfResult pdf;
    if (report) {
      pdf = print::render_pdf_of(std::string_view(report, report_size), options);
    } else if (std::optional<ReportBytes> bytes = ReportBytes::open(report_path)) {
      pdf = print::render_pdf_of(bytes->bytes(), options);
    } else {
      pdf.error = "cannot read " + report_path;
    }
    const std::string_view bytes = pdf.bytes;
    return Writer().text(pdf.error).number(pdf.sheets).number(pdf.cut).into(out, &bytes);
  });
}

constexpr ledgerly_pdf_entries kTable{
    .size = sizeof(ledgerly_pdf_entries),
    .release = std::free,
    .render_pdf = c_render_pdf,
};

}  // namespace

}  // namespace qlrpt

extern "C" __attribute__((visibility("default"))) const ledgerly_pdf_entries* ledgerly_pdf_table(const char* build_id) {
  return build_id && std::strcmp(build_id, qlrpt::kDevicesBuildId) == 0 ? &qlrpt::kTable : nullptr;
}
