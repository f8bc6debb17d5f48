// The PDF written directly as text objects: a page of fixed-pitch text needs
// no drawing engine. Each printed byte is a one-byte code of a composite
// font whose embedded CMap sends it to its glyph, so a run's text goes into
// the page as its own bytes; each face of DejaVu Sans Mono (the Debian
// package's file, else found through fontconfig) is embedded as a subset of
// the glyphs of code page 437, and each stream is compressed once with
// libdeflate. Built into the PDF module (platform/devices.h), which a run
// opens when it renders.
#include "print/pdf_render.h"

#include <dlfcn.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <fontconfig/fontconfig.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "print/cp437.h"

namespace qlrpt::print {

namespace {

constexpr double kPointsPerX = 72.0 / kUnitsPerInch;
constexpr double kPointsPerY = 72.0 / kVerticalUnitsPerInch;
constexpr double kMinMargin = 12.0;      // 1/6 inch: nothing is drawn nearer the edge
constexpr double kPrinterOrigin = 18.0;  // 1/4 inch, where a printer's first column and line begin
constexpr double kLineBox = kLineSpacing * kPointsPerY;  // 12 points
// Glyphs are 10 points high at every pitch, as a printer's condensed
// characters keep their height; the baseline leaves room for the descent.
constexpr double kGlyphHeight = 10.0;
constexpr double kBaseline = 9.5;
constexpr double kUnderlineOffset = 1.6;
constexpr double kUnderlineWidth = 0.5;
constexpr double kLandscapeBelow = 0.9;
// Fast enough on page text that compressing costs less than writing it out
// uncompressed would, and within a fifth of the size the default level gives.
constexpr int kCompressionLevel = 1;
// Gaps of up to this many blanks inside a run are written as blanks.
constexpr std::size_t kBlanksAsText = 12;

struct Size {
  double width, height;
};

Size paper_size(Paper p, bool landscape) {
  const Size portrait = p == Paper::kA4 ? Size{595.276, 841.890} : Size{612.0, 792.0};
  return landscape ? Size{portrait.height, portrait.width} : portrait;
}

// Horizontal placement shared by every page: the printer's 1/4 inch origin
// when the widest line fits, else moved left down to the 1/6 inch margin,
// else scaled down.
struct Across {
  double origin = kPrinterOrigin;
  double scale = 1.0;
};

Across place_across(double content_width, double paper_width, bool fit) {
  if (content_width <= 0) return {};
  if (kPrinterOrigin + content_width <= paper_width - kMinMargin) return {};
  if (kMinMargin + content_width <= paper_width - kMinMargin) return {paper_width - kMinMargin - content_width, 1.0};
  return {kMinMargin, fit ? (paper_width - 2 * kMinMargin) / content_width : 1.0};
}

// ------------------------------------------------------------ numbers

// A coordinate or size as PDF wants it: at most `decimals` places (up to
// six), no exponent, no trailing zeros.
void put_number(std::string& out, double v, int decimals = 4) {
  static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  const long long scale = kScale[std::clamp(decimals, 0, 6)];
  long long n = std::llround(v * static_cast<double>(scale));
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n / scale);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
  long long frac = n % scale;
  if (frac == 0) return;
  char digits[8] = {'.'};
  std::size_t len = 1;
  for (long long unit = scale / 10; unit > 0; unit /= 10) digits[len++] = static_cast<char>('0' + frac / unit % 10);
  while (digits[len - 1] == '0') --len;
  out.append(digits, len);
}

void put_int(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void put_hex(std::string& out, unsigned v, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int k = digits - 1; k >= 0; --k) out += kHex[(v >> (4 * k)) & 0xF];
}

// A text string of the document's information: literal when it is plain
// ASCII, else UTF-16BE with its byte order mark, as PDF text strings are.
void put_text_string(std::string& out, std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 32 && c < 127; });
  if (ascii) {
    out += '(';
    for (char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    out += ')';
    return;
  }
  out += "<FEFF";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0xFFFD;
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > utf8.size()) len = 1;
    if (len == 1) {
      c = b < 0x80 ? b : 0xFFFD;
    } else {
      c = b & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += len;
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      put_hex(out, 0xD800 + (v >> 10), 4);
      put_hex(out, 0xDC00 + (v & 0x3FF), 4);
    } else {
      put_hex(out, c, 4);
    }
  }
  out += '>';
}

// ------------------------------------------------------------ the font

uint16_t u16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}
int16_t i16(std::string_view b, std::size_t at) { return static_cast<int16_t>(u16(b, at)); }
uint32_t u32(std::string_view b, std::size_t at) { return static_cast<uint32_t>(u16(b, at)) << 16 | u16(b, at + 2); }
void put_u16(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 8 & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void put_u32(std::string& out, uint32_t v) {
  put_u16(out, v >> 16);
  put_u16(out, v & 0xFFFF);
}
uint32_t table_checksum(std::string_view t) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0);
    sum += word;
  }
  return sum;
}

// A TrueType face read from its file: the glyph of each printed byte, the
// metrics the PDF states, and a subset holding only those glyphs.
class TrueTypeFace {
 public:
  static std::optional<TrueTypeFace> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    TrueTypeFace f;
    const std::streamoff size = in.tellg();
    if (size <= 0) return std::nullopt;
    f.file_.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(f.file_.data(), size)) return std::nullopt;
    if (!f.parse()) return std::nullopt;
    return f;
  }

  unsigned glyph(unsigned char b) const { return glyph_[b]; }
  const std::string& name() const { return name_; }
  // Per 1000 units of the em, as PDF states font metrics.
  double advance() const { return advance_ * 1000.0 / units_; }
  double scaled(int v) const { return v * 1000.0 / units_; }
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  const std::array<int, 4>& bbox() const { return bbox_; }

  // The font file with every glyph outside the code page emptied (composite
  // glyphs keep their parts), and the tables a PDF reader needs.
  std::string subset() const {
    std::vector<bool> keep(glyph_count_, false);
    keep[0] = true;
    std::vector<unsigned> todo;
    for (unsigned g : glyph_)
      if (g < glyph_count_ && !keep[g]) keep[g] = true, todo.push_back(g);
    while (!todo.empty()) {
      const unsigned g = todo.back();
      todo.pop_back();
      const std::string_view data = glyph_data(g);
      if (data.size() < 10 || i16(data, 0) >= 0) continue;
      for (std::size_t at = 10; at + 4 <= data.size();) {
        const uint16_t flags = u16(data, at);
        const unsigned part = u16(data, at + 2);
        if (part < glyph_count_ && !keep[part]) keep[part] = true, todo.push_back(part);
        at += 4 + ((flags & 0x1) ? 4 : 2) + ((flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
        if (!(flags & 0x20)) break;
      }
    }
    std::string glyf, loca;
    for (unsigned g = 0; g < glyph_count_; ++g) {
      put_u32(loca, static_cast<uint32_t>(glyf.size()));
      if (keep[g]) {
        glyf += glyph_data(g);
        while (glyf.size() % 4) glyf += '\0';
      }
    }
    put_u32(loca, static_cast<uint32_t>(glyf.size()));
    std::string head(table("head"));
    if (head.size() >= 54) {
      std::memset(head.data() + 8, 0, 4);  // checkSumAdjustment
      head[50] = 0;
      head[51] = 1;  // long offsets
    }
    std::map<std::string, std::string> tables{{"head", head}, {"loca", loca}, {"glyf", glyf}};
    for (const char* tag : {"hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep"})
      if (!table(tag).empty()) tables[tag] = std::string(table(tag));
    std::string out;
    put_u32(out, 0x00010000);
    const uint16_t n = static_cast<uint16_t>(tables.size());
    uint16_t power = 1, log2 = 0;
    while (power * 2 <= n) power = static_cast<uint16_t>(power * 2), ++log2;
    put_u16(out, n);
    put_u16(out, power * 16u);
    put_u16(out, log2);
    put_u16(out, n * 16u - power * 16u);
    std::size_t offset = 12 + 16 * tables.size();
    for (const auto& [tag, bytes] : tables) {
      out += tag;
      put_u32(out, table_checksum(bytes));
      put_u32(out, static_cast<uint32_t>(offset));
      put_u32(out, static_cast<uint32_t>(bytes.size()));
      offset += (bytes.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, bytes] : tables) {
      out += bytes;
      while (out.size() % 4) out += '\0';
    }
    return out;
  }

 private:
  std::string_view table(std::string_view tag) const {
    const std::string_view f(file_);
    const uint16_t count = u16(f, 4);
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t at = 12 + 16 * k;
      if (f.substr(at, 4) == tag) {
        const uint32_t offset = u32(f, at + 8), length = u32(f, at + 12);
        if (offset > f.size() || length > f.size() - offset) return {};
        return f.substr(offset, length);
      }
    }
    return {};
  }

  std::string_view glyph_data(unsigned g) const {
    if (g >= glyph_count_) return {};
    const std::string_view loca = table("loca"), glyf = table("glyf");
    std::size_t from, to;
    if (long_offsets_) {
      from = u32(loca, 4 * g);
      to = u32(loca, 4 * g + 4);
    } else {
      from = 2u * u16(loca, 2 * g);
      to = 2u * u16(loca, 2 * g + 2);
    }
    if (to <= from || to > glyf.size()) return {};
    return glyf.substr(from, to - from);
  }

  // The glyph of a code point from the Unicode BMP subtable (format 4).
  unsigned lookup(std::string_view sub, char32_t c) const {
    if (c > 0xFFFF) return 0;
    const std::size_t segments = u16(sub, 6) / 2;
    const std::size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    for (std::size_t i = 0; i < segments; ++i) {
      if (c > u16(sub, ends + 2 * i)) continue;
      const uint16_t start = u16(sub, starts + 2 * i);
      if (c < start) return 0;
      const uint16_t delta = u16(sub, deltas + 2 * i), range = u16(sub, ranges + 2 * i);
      if (range == 0) return (c + delta) & 0xFFFF;
      const uint16_t g = u16(sub, ranges + 2 * i + range + 2 * (c - start));
      return g == 0 ? 0 : (g + delta) & 0xFFFF;
    }
    return 0;
  }

  // The PostScript name (name 6), in its Macintosh or Windows record.
  std::string postscript_name() const {
    const std::string_view names = table("name");
    const std::size_t strings = u16(names, 4);
    for (std::size_t k = 0; k < u16(names, 2); ++k) {
      const std::size_t at = 6 + 12 * k;
      const uint16_t platform = u16(names, at), id = u16(names, at + 6), length = u16(names, at + 8);
      const std::size_t offset = strings + u16(names, at + 10);
      if (id != 6 || offset + length > names.size()) continue;
      std::string name;
      const bool wide = platform == 3 || platform == 0;
      for (std::size_t i = wide ? 1 : 0; i < length; i += wide ? 2 : 1) {
        const char c = names[offset + i];
        // A name in a PDF stays plain: letters, digits and a few marks.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') name += c;
      }
      if (!name.empty()) return name;
    }
    return {};
  }

  bool parse() {
    const std::string_view head = table("head"), hhea = table("hhea"), maxp = table("maxp"), hmtx = table("hmtx"),
                           cmap = table("cmap");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.empty() || cmap.empty() || table("loca").empty() ||
        table("glyf").empty())
      return false;
    units_ = u16(head, 18);
    if (units_ == 0) return false;
    bbox_ = {i16(head, 36), i16(head, 38), i16(head, 40), i16(head, 42)};
    long_offsets_ = i16(head, 50) == 1;
    ascent_ = i16(hhea, 4);
    descent_ = i16(hhea, 6);
    glyph_count_ = u16(maxp, 4);
    std::string_view sub;
    for (std::size_t k = 0; k < u16(cmap, 2); ++k) {
      const uint16_t platform = u16(cmap, 4 + 8 * k), encoding = u16(cmap, 6 + 8 * k);
      const uint32_t offset = u32(cmap, 8 + 8 * k);
      if (offset < cmap.size() && u16(cmap, offset) == 4 && ((platform == 3 && encoding == 1) || platform == 0))
        sub = cmap.substr(offset);
    }
    if (sub.empty()) return false;
    name_ = postscript_name();
    if (name_.empty()) name_ = "DejaVuSansMono";
    for (int b = 32; b < 256; ++b) glyph_[b] = lookup(sub, b < 128 ? static_cast<char32_t>(b) : cp437_to_unicode(static_cast<unsigned char>(b)));
    const uint16_t metrics = u16(hhea, 34);
    const unsigned m = glyph_['M'];
    advance_ = metrics == 0 ? 0 : u16(hmtx, 4 * std::min<unsigned>(m, metrics - 1u));
    if (advance_ == 0) advance_ = units_ * 6 / 10;
    return true;
  }

  std::string file_;
  std::string name_;
  std::array<unsigned, 256> glyph_{};
  unsigned glyph_count_ = 0;
  bool long_offsets_ = false;
  int units_ = 2048, advance_ = 0, ascent_ = 0, descent_ = 0;
  std::array<int, 4> bbox_{};
};

// fontconfig, opened only when a font file is not where the Debian package
// puts it: loading it (with freetype, expat, libpng and brotli) would take
// a rendering longer than most of its work. It stays loaded once opened.
class Fontconfig {
 public:
  Fontconfig() : handle_(::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (!handle_) return;
    ok_ = take(name_parse, "FcNameParse") && take(substitute, "FcConfigSubstitute") &&
          take(default_substitute, "FcDefaultSubstitute") && take(font_match, "FcFontMatch") &&
          take(pattern_destroy, "FcPatternDestroy") && take(get_string, "FcPatternGetString");
  }
  ~Fontconfig() {
    if (handle_) ::dlclose(handle_);
  }
  Fontconfig(const Fontconfig&) = delete;
  Fontconfig& operator=(const Fontconfig&) = delete;
  bool ok() const { return ok_; }

  decltype(&FcNameParse) name_parse = nullptr;
  decltype(&FcConfigSubstitute) substitute = nullptr;
  decltype(&FcDefaultSubstitute) default_substitute = nullptr;
  decltype(&FcFontMatch) font_match = nullptr;
  decltype(&FcPatternDestroy) pattern_destroy = nullptr;
  decltype(&FcPatternGetString) get_string = nullptr;

 private:
  template <typename F>
  bool take(F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(handle_, name));
    return f != nullptr;
  }
  void* handle_;
  bool ok_ = false;
};

// The face of DejaVu Sans Mono in the given style: the file of the Debian
// package fonts-dejavu-core where it is, else as fontconfig finds it (which
// takes a run a few milliseconds to load and set up, most of a short
// rendering); none when it is not installed.
std::optional<TrueTypeFace> load_face(const char* style, std::string_view packaged, std::string& error) {
  if (std::optional<TrueTypeFace> face = TrueTypeFace::read(std::string(packaged))) return face;
  const Fontconfig fc;
  if (!fc.ok()) {
    error = "the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core), nor fontconfig to find it";
    return std::nullopt;
  }
  const std::string name = std::string("DejaVu Sans Mono:style=") + style;
  FcPattern* pattern = fc.name_parse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pattern) return std::nullopt;
  fc.substitute(nullptr, pattern, FcMatchPattern);
  fc.default_substitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.font_match(nullptr, pattern, &result);
  fc.pattern_destroy(pattern);
  std::optional<TrueTypeFace> face;
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  if (match && fc.get_string(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string_view(reinterpret_cast<const char*>(family)) == "DejaVu Sans Mono" &&
      fc.get_string(match, FC_FILE, 0, &file) == FcResultMatch) {
    face = TrueTypeFace::read(reinterpret_cast<const char*>(file));
    if (!face) error = std::string("the font file ") + reinterpret_cast<const char*>(file) + " could not be read";
  } else {
    error = "the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)";
  }
  if (match) fc.pattern_destroy(match);
  return face;
}

constexpr std::string_view kPackagedRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr std::string_view kPackagedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// ------------------------------------------------------------ the document

// The vertical extent of a page in 1/216 inch: from its highest line top
// (or the top of the page) to the bottom of its lowest line.
struct Extent {
  int top = 0;
  int bottom = 0;
};

Extent extent_of(const Page& page) {
  Extent e{0, INT_MIN};
  for (const TextRun& r : page.runs) {
    e.top = std::min(e.top, r.y);
    e.bottom = std::max(e.bottom, r.y + kLineSpacing);
  }
  if (e.bottom == INT_MIN) e.bottom = 0;
  return e;
}

using CompressorPtr = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

// The objects of the file in the order they are written, each at its offset
// for the cross-reference table.
class Document {
 public:
  // expected: about the size the file will have, so that it grows seldom.
  explicit Document(std::size_t expected)
      : compressor_(libdeflate_alloc_compressor(kCompressionLevel), libdeflate_free_compressor) {
    out_.reserve(expected);
    out_ = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  }
  bool ok() const { return compressor_ != nullptr; }

  int reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }
  void object(int number, std::string_view body) {
    begin(number);
    out_ += body;
    out_ += "\nendobj\n";
  }
  // A stream compressed with FlateDecode; extra holds further dictionary entries.
  void stream(int number, std::string_view bytes, std::string_view extra = {}) {
    packed_.resize(libdeflate_zlib_compress_bound(compressor_.get(), bytes.size()));
    const std::size_t n = libdeflate_zlib_compress(compressor_.get(), bytes.data(), bytes.size(), packed_.data(), packed_.size());
    begin(number);
    out_ += "<< /Filter /FlateDecode /Length ";
    put_int(out_, static_cast<long long>(n));
    out_ += extra;
    out_ += " >>\nstream\n";
    out_.append(packed_.data(), n);
    out_ += "\nendstream\nendobj\n";
  }
  std::string finish(int root, int info) {
    const std::size_t xref = out_.size();
    out_ += "xref\n0 ";
    put_int(out_, static_cast<long long>(offsets_.size() + 1));
    out_ += "\n0000000000 65535 f \n";
    for (std::size_t at : offsets_) {
      char entry[21];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
      out_ += entry;
    }
    out_ += "trailer\n<< /Size ";
    put_int(out_, static_cast<long long>(offsets_.size() + 1));
    out_ += " /Root ";
    put_int(out_, root);
    out_ += " 0 R /Info ";
    put_int(out_, info);
    out_ += " 0 R >>\nstartxref\n";
    put_int(out_, static_cast<long long>(xref));
    out_ += "\n%%EOF\n";
    return std::move(out_);
  }

 private:
  void begin(int number) {
    offsets_[static_cast<std::size_t>(number - 1)] = out_.size();
    put_int(out_, number);
    out_ += " 0 obj\n";
  }

  CompressorPtr compressor_;
  std::string out_;
  std::vector<std::size_t> offsets_;
  std::vector<char> packed_;
};

// The advance the fonts state, per 1000 units of the em: the one the pages
// reckon with, so that a line ends where its characters do.
double stated_advance(const TrueTypeFace& face) { return std::round(face.advance() * 1e6) / 1e6; }

// Writes one face's objects; the number of the font the pages name.
int embed_face(Document& doc, const TrueTypeFace& face, std::string_view cmap_name) {
  const int font = doc.reserve(), cid = doc.reserve(), descriptor = doc.reserve(), file = doc.reserve(),
            to_unicode = doc.reserve(), encoding = doc.reserve(), cid_to_gid = doc.reserve();
  // A subset's name carries a tag of six capitals, here from its glyphs.
  uint32_t h = 2166136261u;
  for (unsigned char b = 32; b != 0; ++b) h = (h ^ face.glyph(b)) * 16777619u;
  for (char c : face.name()) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string base;
  for (int k = 0; k < 6; ++k, h /= 26) base += static_cast<char>('A' + h % 26);
  base += '+';
  base += face.name();

  std::string s = "<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding ";
  put_int(s, encoding);
  s += " 0 R /DescendantFonts [";
  put_int(s, cid);
  s += " 0 R] /ToUnicode ";
  put_int(s, to_unicode);
  s += " 0 R >>";
  doc.object(font, s);

  s = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
  put_int(s, descriptor);
  // Every code at the face's advance; stated for the whole range too, as
  // some readers take a default width only as a whole number.
  s += " 0 R /DW ";
  put_int(s, std::lround(face.advance()));
  s += " /W [0 255 ";
  put_number(s, stated_advance(face), 6);
  s += ']';
  s += " /CIDToGIDMap ";
  put_int(s, cid_to_gid);
  s += " 0 R >>";
  doc.object(cid, s);

  s = "<< /Type /FontDescriptor /FontName /" + base + " /Flags 33 /FontBBox [";
  for (int k = 0; k < 4; ++k) {
    if (k) s += ' ';
    put_number(s, face.scaled(face.bbox()[static_cast<std::size_t>(k)]));
  }
  s += "] /ItalicAngle 0 /Ascent ";
  put_number(s, face.scaled(face.ascent()));
  s += " /Descent ";
  put_number(s, face.scaled(face.descent()));
  s += " /CapHeight ";
  put_number(s, face.scaled(face.ascent()));
  s += " /StemV 80 /FontFile2 ";
  put_int(s, file);
  s += " 0 R >>";
  doc.object(descriptor, s);
  doc.stream(file, face.subset());

  // Codes are the printed bytes themselves: code b is CID b, drawn with the
  // glyph of b's character.
  std::string map;
  for (int b = 0; b < 256; ++b) put_u16(map, b >= 32 ? face.glyph(static_cast<unsigned char>(b)) : 0);
  doc.stream(cid_to_gid, map);

  s = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n/CMapName /";
  s += cmap_name;
  s += " def\n/CMapType 1 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
       "1 begincidrange\n<00> <FF> 0\nendcidrange\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  std::string dict = " /Type /CMap /CMapName /";
  dict += cmap_name;
  dict += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
  doc.stream(encoding, s, dict);

  s = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  for (int from = 32; from < 256; from += 100) {
    const int to = std::min(256, from + 100);
    put_int(s, to - from);
    s += " beginbfchar\n";
    for (int b = from; b < to; ++b) {
      const char32_t c = b < 128 ? static_cast<char32_t>(b) : cp437_to_unicode(static_cast<unsigned char>(b));
      s += '<';
      put_hex(s, static_cast<unsigned>(b), 2);
      s += "> <";
      put_hex(s, static_cast<unsigned>(c), 4);
      s += ">\n";
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  doc.stream(to_unicode, s);
  return font;
}

// The first byte of text in [from, end) that a run's string cannot copy as
// it is: a blank (a gap may be a move) or one to escape; end when none is.
// Sixteen bytes at a time where SSE2 is there (every x86-64).
std::size_t next_special(std::string_view text, std::size_t from, std::size_t end) {
  std::size_t i = from;
#ifdef __SSE2__
  const __m128i blank = _mm_set1_epi8(' '), open = _mm_set1_epi8('('), close = _mm_set1_epi8(')'),
                backslash = _mm_set1_epi8('\\');
  for (; i + 16 <= end; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, blank), _mm_cmpeq_epi8(x, open)),
                                     _mm_or_si128(_mm_cmpeq_epi8(x, close), _mm_cmpeq_epi8(x, backslash)));
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < end; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '(' || c == ')' || c == '\\') return i;
  }
  return end;
}

// The content of one sheet: every run a piece of one text object, the
// underlines drawn after it.
class Painter {
 public:
  Painter(double sheet_height, double unit_advance, bool bold) : height_(sheet_height), unit_(unit_advance), bold_(bold) {}

  // The sheet's content goes into out, which it empties first.
  void begin(std::string& out) {
    text_.swap(out);
    text_.clear();
    lines_.clear();
    text_ += "BT\n";
    font_ = -1;
    width_ = -1;
  }

  // Characters ending beyond right_edge are left out.
  void run(const TextRun& r, double x0, double top, double scale, double right_edge) {
    const double advance = r.advance * kPointsPerX * scale;
    const double x = x0 + r.x * kPointsPerX * scale;
    const double baseline = top + kBaseline * scale;
    // The characters that end within the edge: reckoned at once, then held
    // to the test each character would pass.
    const auto fits = [&](std::size_t n) { return x + static_cast<double>(n) * advance <= right_edge + 1e-6; };
    const double room = (right_edge + 1e-6 - x) / advance;
    std::size_t shown = room <= 0 ? 0 : room >= static_cast<double>(r.text.size()) ? r.text.size() : static_cast<std::size_t>(room);
    while (shown < r.text.size() && fits(shown + 1)) ++shown;
    while (shown > 0 && !fits(shown)) --shown;
    const std::string_view text = std::string_view(r.text).substr(0, shown);
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      const int font = r.emphasis && bold_ ? 1 : 0;
      if (font != font_) {
        text_ += font ? "/F2 1 Tf\n" : "/F1 1 Tf\n";
        font_ = font;
      }
      if (advance != matrix_advance_ || scale != matrix_scale_) {
        // Six places, rounded down: the error of the pitch adds up over a
        // line's characters, and the last may not pass the margin.
        matrix_.clear();
        put_number(matrix_, std::floor(advance / unit_ * 1e6) / 1e6, 6);
        matrix_ += " 0 0 ";
        put_number(matrix_, kGlyphHeight * scale);
        matrix_ += ' ';
        matrix_advance_ = advance;
        matrix_scale_ = scale;
      }
      text_ += matrix_;
      put_number(text_, x + static_cast<double>(first) * advance);
      text_ += ' ';
      put_number(text_, height_ - baseline);
      text_ += " Tm [(";
      // A short gap is cheaper as its blanks than as a move; a long one
      // moves on over the paper, as a printer's head does.
      const std::size_t last = text.find_last_not_of(' ');
      for (std::size_t i = first; i <= last;) {
        // A stretch copied whole: up to a byte to escape or a long gap.
        std::size_t j = i;
        for (; (j = next_special(text, j, last + 1)) <= last; ++j) {
          if (text[j] != ' ') break;
          std::size_t k = j;
          while (text[k] == ' ') ++k;
          if (k - j > kBlanksAsText) break;
          j = k - 1;
        }
        text_.append(text.data() + i, j - i);
        if (j > last) break;
        if (text[j] == ' ') {
          std::size_t k = j;
          while (text[k] == ' ') ++k;
          text_ += gap(k - j);
          i = k;
        } else {
          text_ += '\\';
          text_ += text[j];
          i = j + 1;
        }
      }
      text_ += ")] TJ\n";
    }
    if (r.underline) {
      const double width = kUnderlineWidth * scale;
      if (width != width_) {
        put_number(lines_, width);
        lines_ += " w\n";
        width_ = width;
      }
      const double y = height_ - (baseline + kUnderlineOffset * scale);
      put_number(lines_, x);
      lines_ += ' ';
      put_number(lines_, y);
      lines_ += " m ";
      put_number(lines_, x + advance * static_cast<double>(shown));
      lines_ += ' ';
      put_number(lines_, y);
      lines_ += " l S\n";
    }
  }

  // The move over n blanks inside a TJ array, made once for each n.
  const std::string& gap(std::size_t n) {
    if (n >= gaps_.size()) gaps_.resize(n + 1);
    std::string& g = gaps_[n];
    if (g.empty()) {
      g = ")-";
      put_number(g, static_cast<double>(n) * unit_ * 1000.0, 6);
      g += " (";
    }
    return g;
  }

  void end(std::string& out) {
    text_ += "ET\n";
    text_ += lines_;
    text_.swap(out);
  }

 private:
  double height_;
  double unit_;  // the advance of a glyph at size 1
  bool bold_;
  std::string text_, lines_;
  std::string matrix_;  // the text matrix's scale of the last run, as written
  double matrix_advance_ = -1, matrix_scale_ = -1;
  std::vector<std::string> gaps_;
  int font_ = -1;
  double width_ = -1;
};


// The pages' objects, written in their order by a second thread: each
// sheet's content is compressed there while the next is painted here. The
// fonts go first, then every sheet as it comes; the contents' buffers go
// back and forth, so that a sheet is painted into the room of an earlier one.
class SheetWriter {
 public:
  SheetWriter(Document& doc, std::string page_head, std::vector<std::function<void()>> first)
      : doc_(doc), page_head_(std::move(page_head)), first_(std::move(first)),
        worker_([this] { work(); }) {}
  ~SheetWriter() { stop(); }
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;

  // A sheet's content, taken from content, which is left holding room for
  // the next.
  void add(std::string& content) {
    std::unique_lock lock(mutex_);
    const auto has_room = [&] { return queued_.size() < kQueued || failed_; };
    if (!has_room()) {
      adder_waits_ = true;
      room_.wait(lock, has_room);
      adder_waits_ = false;
    }
    if (failed_) return;  // finish() says why
    queued_.push_back(std::move(content));
    content = spare_.empty() ? std::string() : std::move(spare_.back());
    if (!spare_.empty()) spare_.pop_back();
    // Woken only when it waits: a wake-up costs more than a small sheet.
    if (worker_waits_) work_.notify_one();
  }

  // Waits for every sheet; the pages' object references, in order.
  std::string finish() {
    stop();
    if (error_) std::rethrow_exception(error_);
    return std::move(kids_);
  }

 private:
  static constexpr std::size_t kQueued = 8;

  void stop() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    work_.notify_one();
    if (worker_.joinable()) worker_.join();
  }

  void work() noexcept {
    try {
      for (const auto& f : first_) f();
      std::string content, page;
      for (;;) {
        bool wake = false;
        {
          std::unique_lock lock(mutex_);
          if (!content.empty()) spare_.push_back(std::move(content));
          const auto has_work = [&] { return !queued_.empty() || done_; };
          if (!has_work()) {
            worker_waits_ = true;
            work_.wait(lock, has_work);
            worker_waits_ = false;
          }
          if (queued_.empty()) return;
          content = std::move(queued_.front());
          queued_.pop_front();
          // The painter, held up by a full queue, goes on once half of it
          // is done: the two take turns seldom.
          wake = adder_waits_ && queued_.size() <= kQueued / 2;
        }
        if (wake) room_.notify_one();
        const int page_object = doc_.reserve(), stream = doc_.reserve();
        doc_.stream(stream, content);
        page = page_head_;
        put_int(page, stream);
        page += " 0 R >>";
        doc_.object(page_object, page);
        put_int(kids_, page_object);
        kids_ += " 0 R ";
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      error_ = std::current_exception();
      failed_ = true;
      room_.notify_one();
    }
  }

  Document& doc_;
  const std::string page_head_;
  const std::vector<std::function<void()>> first_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::string> queued_;
  std::vector<std::string> spare_;
  bool done_ = false, failed_ = false;
  bool adder_waits_ = false, worker_waits_ = false;
  std::exception_ptr error_;
  std::string kids_;
  std::thread worker_;  // last: it starts once the rest is made
};

// Either the pages of a model made before, or those read from the printed
// bytes one at a time.
using PageFeed = std::function<void(const std::function<void(const Page&)>&)>;

PdfResult render(const PagesOutline& outline, std::size_t expected, const PageFeed& feed, const PdfOptions& options) {
  PdfResult result;
  const std::optional<TrueTypeFace> regular = load_face("Book", kPackagedRegular, result.error);
  if (!regular) return result;
  std::string no_bold;
  const std::optional<TrueTypeFace> bold = outline.emphasis ? load_face("Bold", kPackagedBold, no_bold) : std::nullopt;

  const double content_width = outline.widest * kPointsPerX;
  bool landscape = false;
  const bool fit = options.fit_width;
  const auto too_wide = [&](double paper_width) { return kMinMargin + content_width > paper_width - kMinMargin; };
  Across across = place_across(content_width, paper_size(options.paper, false).width, true);
  if (options.orientation == Orientation::kFollowContent && across.scale < kLandscapeBelow) {
    const Across wide = place_across(content_width, paper_size(options.paper, true).width, true);
    if (wide.scale > across.scale) {
      landscape = true;
      across = wide;
    }
  }
  const Size sheet = paper_size(options.paper, landscape);
  if (!fit) {
    across = place_across(content_width, sheet.width, false);
    result.cut = too_wide(sheet.width);
  }

  Document doc(expected / 3 + (1 << 16));
  if (!doc.ok()) {
    result.error = "no memory for the compressor";
    return result;
  }
  const int catalog = doc.reserve(), tree = doc.reserve(), info = doc.reserve(), resources = doc.reserve();
  // The fonts' objects come next, numbered as they are written.
  constexpr int kObjectsOfAFace = 7;
  const int regular_font = resources + 1;
  const int bold_font = bold ? regular_font + kObjectsOfAFace : 0;
  std::vector<std::function<void()>> fonts;
  fonts.emplace_back([&] {
    if (embed_face(doc, *regular, "Ledgerly-CP437") != regular_font) throw std::logic_error("font numbered out of turn");
    if (bold && embed_face(doc, *bold, "Ledgerly-CP437-Bold") != bold_font) throw std::logic_error("font numbered out of turn");
    std::string s = "<< /Font << /F1 ";
    put_int(s, regular_font);
    s += " 0 R";
    if (bold_font) {
      s += " /F2 ";
      put_int(s, bold_font);
      s += " 0 R";
    }
    s += " >> >>";
    doc.object(resources, s);
  });

  std::string page_head = "<< /Type /Page /Parent ";
  put_int(page_head, tree);
  page_head += " 0 R /MediaBox [0 0 ";
  put_number(page_head, sheet.width);
  page_head += ' ';
  put_number(page_head, sheet.height);
  page_head += "] /Resources ";
  put_int(page_head, resources);
  page_head += " 0 R /Contents ";

  Painter painter(sheet.height, stated_advance(*regular) / 1000.0, bold_font != 0);
  std::string kids;
  {
    SheetWriter writer(doc, page_head, std::move(fonts));
    std::string content;
    const double sc = across.scale;
    feed([&](const Page& page) {
      const Extent e = extent_of(page);
      const double height = (e.bottom - e.top) * kPointsPerY * sc;
      // The page's top line at the printer's 1/4 inch, or at 1/6 inch when
      // that makes it fit; a longer page goes on over further sheets.
      double origin = kPrinterOrigin;
      if (origin + height > sheet.height - kMinMargin) origin = kMinMargin;
      const double room = sheet.height - kMinMargin - origin;
      // Whole lines per sheet, so that no line is cut at a sheet's foot.
      const int span = std::max(1, static_cast<int>(room / (kLineBox * sc))) * kLineSpacing;
      const int sheets = height <= room ? 1 : (e.bottom - e.top + span - 1) / span;
      for (int k = 0; k < sheets; ++k) {
        const int band_top = e.top + k * span;
        painter.begin(content);
        for (const TextRun& r : page.runs) {
          if (sheets > 1 && (r.y < band_top || r.y >= band_top + span)) continue;
          painter.run(r, across.origin, origin + (r.y - band_top) * kPointsPerY * sc, sc, sheet.width - kMinMargin);
        }
        painter.end(content);
        writer.add(content);
        ++result.sheets;
      }
    });
    kids = writer.finish();
  }
  std::string s = "<< /Type /Pages /Kids [" + kids + "] /Count ";
  put_int(s, result.sheets);
  s += " >>";
  doc.object(tree, s);
  s = "<< /Type /Catalog /Pages ";
  put_int(s, tree);
  s += " 0 R >>";
  doc.object(catalog, s);
  s = "<< /Title ";
  put_text_string(s, options.title);
  s += " /Creator ";
  put_text_string(s, options.creator);
  s += " >>";
  doc.object(info, s);
  result.bytes = doc.finish(catalog, info);
  return result;
}

}  // namespace

PdfResult render_pdf(const std::vector<Page>& pages, const PdfOptions& options) {
  PagesOutline outline;
  std::size_t text_bytes = 0;
  for (const Page& p : pages)
    for (const TextRun& r : p.runs) {
      outline.widest = std::max(outline.widest, r.end_x());
      outline.emphasis = outline.emphasis || r.emphasis;
      text_bytes += r.text.size();
    }
  const PageFeed feed = [&](const std::function<void(const Page&)>& on_page) {
    for (const Page& p : pages) on_page(p);
  };
  return render(outline, text_bytes, feed, options);
}

PdfResult render_pdf_of(std::string_view bytes, const PdfOptions& options) {
  // Read twice: once for what places every page (the widest line, whether
  // any is bold), then page by page into the PDF, so that no page model of
  // the whole report is held.
  const PageFeed feed = [&](const std::function<void(const Page&)>& on_page) { for_each_page(bytes, on_page); };
  return render(outline_pages(bytes), bytes.size(), feed, options);
}

}  // namespace qlrpt::print
