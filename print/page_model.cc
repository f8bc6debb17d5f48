#include "print/page_model.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <iterator>

#include "print/printer_sequences.h"

namespace qlrpt::print {

namespace {

constexpr int kPica = 144;       // 10 cpi
constexpr int kElite = 120;      // 12 cpi
constexpr int kCondensedPica = 84;   // 17.14 cpi
constexpr int kCondensedElite = 72;  // 20 cpi

// Where each sequence is found in kSequences, by the bytes that name it: a
// control byte, ESC and a byte, or ESC 34 and a byte (the first listed
// wins, as a search of the list in order would find).
struct SequenceIndex {
  std::array<int8_t, 32> control{};
  std::array<int8_t, 256> escape{};
  std::array<int8_t, 256> escape_quote{};
};

constexpr SequenceIndex make_index() {
  SequenceIndex index;
  index.control.fill(-1);
  index.escape.fill(-1);
  index.escape_quote.fill(-1);
  for (std::size_t k = 0; k < std::size(kSequences); ++k) {
    const std::string_view b = kSequences[k].bytes;
    int8_t* slot = b.size() == 1 ? &index.control[static_cast<unsigned char>(b[0])]
                   : b.size() == 2 ? &index.escape[static_cast<unsigned char>(b[1])]
                                   : &index.escape_quote[static_cast<unsigned char>(b[2])];
    if (*slot < 0) *slot = static_cast<int8_t>(k);
  }
  return index;
}

constexpr SequenceIndex kIndex = make_index();
static_assert(std::size(kSequences) < 128);

bool is_listed_control(unsigned char b) { return b < 32 && kIndex.control[b] >= 0; }

bool is_printed(unsigned char b) { return b >= 32 && b != 127; }

// The end of the stretch of printed bytes that starts at from: the first
// control byte (0-31, 127) at or after it, or the end. Sixteen bytes at a
// time where SSE2 is there (every x86-64): most of a report is text.
std::size_t printed_end(std::string_view bytes, std::size_t from) {
  std::size_t i = from;
#ifdef __SSE2__
  const __m128i below = _mm_set1_epi8(31), del = _mm_set1_epi8(127), zero = _mm_setzero_si128();
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    // x <= 31 exactly where subtracting 31 with saturation leaves 0.
    const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_subs_epu8(x, below), zero), _mm_cmpeq_epi8(x, del));
    if (const int mask = _mm_movemask_epi8(control)) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < bytes.size() && is_printed(static_cast<unsigned char>(bytes[i]))) ++i;
  return i;
}

// How a reader keeps what it reads: every page whole, one page at a time
// (its runs' room used again by the next), or only the extent of the runs.
enum class Keep { kAllPages, kOnePage, kOutline };

template <Keep kKeep, typename OnPage>
class Reader {
 public:
  explicit Reader(OnPage& on_page) : on_page_(on_page) {}

  void read(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (is_printed(b)) {
        // A stretch of printed bytes at once: most of a report file is text.
        const std::size_t end = printed_end(bytes, i + 1);
        print(bytes.substr(i, end - i));
        i = end;
        continue;
      }
      const PrinterStep step = step_at(bytes.substr(i));
      if (step.length == 0) break;  // cut off by the end of the file: the page ends there
      apply(step.effect, step.parameter);
      i += step.length;
    }
    end_page();
  }

  const PagesOutline& outline() const { return outline_; }

 private:
  int advance() const {
    if (condensed_) return elite_ ? kCondensedElite : kCondensedPica;
    return elite_ ? kElite : kPica;
  }

  void print(std::string_view text) {
    // Underlined blanks print; else leading and trailing blanks print
    // nothing, and blanks inside a line stay in its run once something
    // follows them.
    std::size_t first = 0, last = text.size();
    if (!underline_) {
      first = text.find_first_not_of(' ');
      if (first == std::string_view::npos) {
        if (run_open_) pending_blanks_ += static_cast<int>(text.size());
        step(static_cast<int>(text.size()));
        return;
      }
      last = text.find_last_not_of(' ') + 1;
      if (run_open_) pending_blanks_ += static_cast<int>(first);
      step(static_cast<int>(first));
    }
    const std::string_view piece = text.substr(first, last - first);
    if (!underline_ || piece.find_first_not_of(' ') != std::string_view::npos) prints_ = true;
    if (!run_open_) open_run();
    if constexpr (kKeep == Keep::kOutline) {
      run_length_ += static_cast<std::size_t>(pending_blanks_) + piece.size();
    } else {
      run_.text.append(static_cast<std::size_t>(pending_blanks_), ' ');
      run_.text += piece;
    }
    pending_blanks_ = 0;
    step(static_cast<int>(piece.size()));
    const int trailing = static_cast<int>(text.size() - last);
    pending_blanks_ += trailing;
    step(trailing);
  }

  void open_run() {
    if constexpr (kKeep == Keep::kOnePage) {
      // The room of a run of the last page, its text emptied.
      if (!spare_.empty()) {
        run_.text = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    run_.text.clear();
    run_length_ = 0;
    run_.column = column_;
    run_.x = x_;
    run_.y = y_;
    run_.left_margin = margin_;
    run_.advance = advance();
    run_.condensed = condensed_;
    run_.underline = underline_;
    run_.emphasis = emphasis_;
    run_open_ = true;
  }

  void step(int cells) {
    column_ += cells;
    x_ += cells * advance();
  }

  void close_run() {
    if (!run_open_) return;
    if constexpr (kKeep == Keep::kOutline) {
      page_widest_ = std::max(page_widest_, run_.x + run_.advance * static_cast<int>(run_length_));
      page_emphasis_ = page_emphasis_ || run_.emphasis;
    } else {
      // A long report holds all its pages at once: each run keeps only the
      // room its text takes.
      if constexpr (kKeep == Keep::kAllPages) run_.text.shrink_to_fit();
      page_.runs.push_back(std::move(run_));
      run_.text = std::string();
    }
    run_open_ = false;
    pending_blanks_ = 0;
  }

  void carriage_return() {
    close_run();
    x_ = margin_;
    column_ = 0;
  }

  void apply(Effect e, unsigned char n) {
    switch (e) {
      case Effect::kNone:
        return;
      case Effect::kCarriageReturn:
        carriage_return();
        return;
      case Effect::kLineFeed:
        carriage_return();
        y_ += spacing_;
        return;
      case Effect::kFormFeed:
        end_page();
        return;
      case Effect::kTab: {
        close_run();
        const int to = (column_ / kTabStop + 1) * kTabStop;
        step(to - column_);
        return;
      }
      case Effect::kCondensedOn:
        close_run();
        condensed_ = true;
        return;
      case Effect::kCondensedOff:
        close_run();
        condensed_ = false;
        return;
      case Effect::kPica:
      case Effect::kElite:
        close_run();
        elite_ = e == Effect::kElite;
        condensed_ = false;
        return;
      case Effect::kLeftMargin: {
        const bool at_line_start = column_ == 0;
        margin_ = n * advance();
        if (at_line_start) x_ = margin_;
        return;
      }
      case Effect::kReverseFeed:
        close_run();
        y_ -= n;
        return;
      case Effect::kForwardFeed:
        close_run();
        y_ += n;
        return;
      case Effect::kEmphasisOn:
      case Effect::kEmphasisOff:
        close_run();
        emphasis_ = e == Effect::kEmphasisOn;
        return;
      case Effect::kUnderline:
        close_run();
        underline_ = n == 1 || n == '1';
        return;
      case Effect::kSpacingEighth:
        spacing_ = 27;
        return;
      case Effect::kSpacingSixth:
        spacing_ = kLineSpacing;
        return;
      case Effect::kSpacing216:
        spacing_ = n;
        return;
      case Effect::kSpacing72:
        spacing_ = 3 * n;
        return;
      case Effect::kReset:
        close_run();
        elite_ = condensed_ = underline_ = emphasis_ = false;
        margin_ = 0;
        spacing_ = kLineSpacing;
        if (column_ == 0) x_ = 0;
        return;
    }
  }

  void end_page() {
    close_run();
    if constexpr (kKeep == Keep::kOutline) {
      if (prints_) {
        outline_.widest = std::max(outline_.widest, page_widest_);
        outline_.emphasis = outline_.emphasis || page_emphasis_;
      }
      page_widest_ = 0;
      page_emphasis_ = false;
    } else if constexpr (kKeep == Keep::kAllPages) {
      if (prints_) {
        page_.runs.shrink_to_fit();
        on_page_(std::move(page_));
      }
      page_ = Page{};
    } else {
      if (prints_) on_page_(static_cast<const Page&>(page_));
      for (TextRun& r : page_.runs) spare_.push_back(std::move(r.text));
      page_.runs.clear();
    }
    prints_ = false;
    x_ = margin_;
    column_ = 0;
    y_ = 0;
  }

  OnPage& on_page_;
  PagesOutline outline_;
  Page page_;
  std::vector<std::string> spare_;  // room of the last page's runs
  bool prints_ = false;  // the page holds a character other than a blank
  TextRun run_;
  std::size_t run_length_ = 0;  // of the open run, when its text is not kept
  int page_widest_ = 0;
  bool page_emphasis_ = false;
  bool run_open_ = false;
  int pending_blanks_ = 0;
  // The print head and the printer's settings, which carry across pages.
  int x_ = 0, column_ = 0, y_ = 0;
  int margin_ = 0;
  int spacing_ = kLineSpacing;
  bool elite_ = false, condensed_ = false, underline_ = false, emphasis_ = false;
};

struct NoPage {
  void operator()(const Page&) const {}
};

}  // namespace

PrinterStep step_at(std::string_view rest) {
  const unsigned char b = static_cast<unsigned char>(rest[0]);
  if (b != 27) {
    if (!is_listed_control(b)) return {1, Effect::kNone, 0};  // prints nothing, takes no room
    return {1, kSequences[static_cast<std::size_t>(kIndex.control[b])].effect, 0};
  }
  if (rest.size() < 2) return {0, Effect::kNone, 0};
  std::size_t named = 2;
  int found = kIndex.escape[static_cast<unsigned char>(rest[1])];
  if (rest[1] == '"') {
    if (rest.size() < 3) return {0, Effect::kNone, 0};
    named = 3;
    found = kIndex.escape_quote[static_cast<unsigned char>(rest[2])];
  }
  if (found < 0) return {named, Effect::kNone, 0};  // not listed: skipped as the bytes that name it
  const Sequence& s = kSequences[static_cast<std::size_t>(found)];
  std::size_t length = s.bytes.size() + s.parameters;
  // ESC "C" 0 n gives the page length in inches: one parameter more.
  if (s.bytes == "\x1b" "C" && rest.size() > 2 && rest[2] == 0) ++length;
  if (rest.size() < length) return {0, Effect::kNone, 0};
  const auto argument = static_cast<unsigned char>(length > s.bytes.size() ? rest[s.bytes.size()] : '\0');
  return {length, s.effect, argument};
}

std::vector<Page> read_pages(std::string_view bytes) {
  std::vector<Page> pages;
  auto keep = [&](Page&& p) { pages.push_back(std::move(p)); };
  Reader<Keep::kAllPages, decltype(keep)>(keep).read(bytes);
  return pages;
}

void for_each_page(std::string_view bytes, const std::function<void(const Page&)>& on_page) {
  Reader<Keep::kOnePage, const std::function<void(const Page&)>>(on_page).read(bytes);
}

PagesOutline outline_pages(std::string_view bytes) {
  NoPage none;
  Reader<Keep::kOutline, NoPage> reader(none);
  reader.read(bytes);
  return reader.outline();
}

}  // namespace qlrpt::print
