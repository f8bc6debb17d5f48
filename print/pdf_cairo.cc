// The PDF drawn with cairo, its font found through fontconfig: built into
// the devices module (platform/devices.h), which a run opens when it prints
// or renders.
#include "print/pdf_render.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>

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

using CairoPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using FacePtr = std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)>;
using ScaledPtr = std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)>;

// The font face of DejaVu Sans Mono in the given style, found through
// fontconfig; null when it is not installed.
FacePtr load_face(const char* style, std::string& error) {
  const std::string name = std::string("DejaVu Sans Mono:style=") + style;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pattern) return {nullptr, cairo_font_face_destroy};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FacePtr face(nullptr, cairo_font_face_destroy);
  FcChar8* family = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string_view(reinterpret_cast<const char*>(family)) == "DejaVu Sans Mono") {
    face.reset(cairo_ft_font_face_create_for_pattern(match));
  } else {
    error = "the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)";
  }
  if (match) FcPatternDestroy(match);
  return face;
}

// One face at every pitch in use: the glyph of each printed byte, and the
// scaled font of each character width.
class FontSet {
 public:
  explicit FontSet(FacePtr face) : face_(std::move(face)) {
    options_ = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
    ScaledPtr unit = scaled(1.0, 1.0);
    for (int b = 32; b < 256; ++b) {
      const std::string_view utf8 = cp437_utf8(static_cast<unsigned char>(b));
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      if (cairo_scaled_font_text_to_glyphs(unit.get(), 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                           &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
          count == 1)
        glyph_[b] = glyphs[0].index;
      cairo_glyph_free(glyphs);
    }
    cairo_text_extents_t m{};
    cairo_glyph_t g{glyph_['M'], 0, 0};
    cairo_scaled_font_glyph_extents(unit.get(), &g, 1, &m);
    unit_advance_ = m.x_advance > 0 ? m.x_advance : 0.6;
  }
  ~FontSet() { cairo_font_options_destroy(options_); }
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  unsigned long glyph(unsigned char b) const { return glyph_[b]; }

  // The font whose advance is exactly width points and whose glyphs are
  // height points high.
  cairo_scaled_font_t* at(double width, double height) {
    for (auto& [w, h, font] : cache_)
      if (w == width && h == height) return font.get();
    cache_.push_back({width, height, scaled(width / unit_advance_, height)});
    return std::get<2>(cache_.back()).get();
  }

 private:
  ScaledPtr scaled(double xx, double yy) {
    cairo_matrix_t font, ctm;
    cairo_matrix_init(&font, xx, 0, 0, yy, 0, 0);
    cairo_matrix_init_identity(&ctm);
    return ScaledPtr(cairo_scaled_font_create(face_.get(), &font, &ctm, options_), cairo_scaled_font_destroy);
  }

  FacePtr face_;
  cairo_font_options_t* options_ = nullptr;
  std::array<unsigned long, 256> glyph_{};
  double unit_advance_ = 0.6;
  std::vector<std::tuple<double, double, ScaledPtr>> cache_;
};

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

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

double widest_line(const std::vector<Page>& pages) {
  int widest = 0;
  for (const Page& p : pages)
    for (const TextRun& r : p.runs) widest = std::max(widest, r.end_x());
  return widest * kPointsPerX;
}

class Painter {
 public:
  Painter(cairo_t* cr, FontSet& regular, FontSet& bold) : cr_(cr), regular_(regular), bold_(bold) {}

  // Characters ending beyond right_edge are left out.
  void run(const TextRun& r, double x0, double top, double scale, double right_edge) {
    FontSet& fonts = r.emphasis ? bold_ : regular_;
    const double advance = r.advance * kPointsPerX * scale;
    const double x = x0 + r.x * kPointsPerX * scale;
    const double baseline = top + kBaseline * scale;
    glyphs_.clear();
    std::size_t shown = 0;
    while (shown < r.text.size() && x + static_cast<double>(shown + 1) * advance <= right_edge + 1e-6) ++shown;
    for (std::size_t i = 0; i < shown; ++i) {
      const unsigned char b = static_cast<unsigned char>(r.text[i]);
      if (b == ' ') continue;
      glyphs_.push_back({fonts.glyph(b), x + static_cast<double>(i) * advance, baseline});
    }
    if (!glyphs_.empty()) {
      cairo_set_scaled_font(cr_, fonts.at(advance, kGlyphHeight * scale));
      cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    }
    if (r.underline) {
      const double y = baseline + kUnderlineOffset * scale;
      cairo_set_line_width(cr_, kUnderlineWidth * scale);
      cairo_move_to(cr_, x, y);
      cairo_line_to(cr_, x + advance * static_cast<double>(shown), y);
      cairo_stroke(cr_);
    }
  }

 private:
  cairo_t* cr_;
  FontSet& regular_;
  FontSet& bold_;
  std::vector<cairo_glyph_t> glyphs_;
};

}  // namespace

PdfResult render_pdf(const std::vector<Page>& pages, const PdfOptions& options) {
  PdfResult result;
  FacePtr regular_face = load_face("Book", result.error);
  if (!regular_face) return result;
  std::string no_bold;
  FacePtr bold_face = load_face("Bold", no_bold);
  FontSet regular(std::move(regular_face));
  std::unique_ptr<FontSet> bold_set = bold_face ? std::make_unique<FontSet>(std::move(bold_face)) : nullptr;
  FontSet& bold = bold_set ? *bold_set : regular;

  const double content_width = widest_line(pages);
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

  SurfacePtr surface(cairo_pdf_surface_create_for_stream(append_to_string, &result.bytes, sheet.width, sheet.height),
                     cairo_surface_destroy);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, options.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, options.creator.c_str());
  CairoPtr cr(cairo_create(surface.get()), cairo_destroy);
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  Painter painter(cr.get(), regular, bold);

  const double s = across.scale;
  for (const Page& page : pages) {
    const Extent e = extent_of(page);
    const double height = (e.bottom - e.top) * kPointsPerY * s;
    // The page's top line at the printer's 1/4 inch, or at 1/6 inch when
    // that makes it fit; a longer page goes on over further sheets.
    double origin = kPrinterOrigin;
    if (origin + height > sheet.height - kMinMargin) origin = kMinMargin;
    const double room = sheet.height - kMinMargin - origin;
    // Whole lines per sheet, so that no line is cut at a sheet's foot.
    const int span = std::max(1, static_cast<int>(room / (kLineBox * s))) * kLineSpacing;
    const int sheets = height <= room ? 1 : (e.bottom - e.top + span - 1) / span;
    for (int k = 0; k < sheets; ++k) {
      const int band_top = e.top + k * span;
      for (const TextRun& r : page.runs) {
        if (sheets > 1 && (r.y < band_top || r.y >= band_top + span)) continue;
        painter.run(r, across.origin, origin + (r.y - band_top) * kPointsPerY * s, s, sheet.width - kMinMargin);
      }
      cairo_show_page(cr.get());
      ++result.sheets;
    }
  }
  cr.reset();
  cairo_surface_finish(surface.get());
  if (const cairo_status_t st = cairo_surface_status(surface.get()); st != CAIRO_STATUS_SUCCESS) {
    result.error = std::string("cairo: ") + cairo_status_to_string(st);
    result.bytes.clear();
  }
  return result;
}

}  // namespace qlrpt::print
