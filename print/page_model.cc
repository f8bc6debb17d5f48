#include "print/page_model.h"

#include <array>

#include "print/printer_sequences.h"

namespace qlrpt::print {

namespace {

constexpr int kPica = 144;       // 10 cpi
constexpr int kElite = 120;      // 12 cpi
constexpr int kCondensedPica = 84;   // 17.14 cpi
constexpr int kCondensedElite = 72;  // 20 cpi
constexpr int kTabStop = 8;

// The sequence that rest begins with, or null. Sequences are one control
// byte, ESC and a byte, or ESC 34 and a byte.
const Sequence* find_sequence(std::string_view rest) {
  for (const Sequence& s : kSequences)
    if (rest.substr(0, s.bytes.size()) == s.bytes) return &s;
  return nullptr;
}

bool is_listed_control(unsigned char b) {
  for (const Sequence& s : kSequences)
    if (s.bytes.size() == 1 && static_cast<unsigned char>(s.bytes[0]) == b) return true;
  return false;
}

// Bytes taken by the sequence at the start of rest, parameters included;
// 0 when the file ends inside it.
std::size_t sequence_length(std::string_view rest) {
  if (rest[0] != 27) return 1;
  if (rest.size() < 2) return 0;
  std::size_t named = 2;
  if (rest[1] == '"') {
    if (rest.size() < 3) return 0;
    named = 3;
  }
  const Sequence* s = find_sequence(rest.substr(0, named));
  if (!s) return named;  // not listed: skipped as the bytes that name it
  std::size_t length = s->bytes.size() + s->parameters;
  // ESC "C" 0 n gives the page length in inches: one parameter more.
  if (s->bytes == "\x1b" "C" && rest.size() > 2 && rest[2] == 0) ++length;
  return rest.size() < length ? 0 : length;
}

class Reader {
 public:
  std::vector<Page> read(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b >= 32 && b != 127) {
        // A stretch of printed bytes at once: most of a report file is text.
        std::size_t end = i + 1;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 32 && bytes[end] != 127) ++end;
        print(bytes.substr(i, end - i));
        i = end;
        continue;
      }
      if (b != 27 && !is_listed_control(b)) {  // prints nothing, takes no room
        ++i;
        continue;
      }
      const PrinterStep step = step_at(bytes.substr(i));
      if (step.length == 0) break;  // cut off by the end of the file: the page ends there
      apply(step.effect, step.parameter);
      i += step.length;
    }
    end_page();
    return std::move(pages_);
  }

 private:
  int advance() const {
    if (condensed_) return elite_ ? kCondensedElite : kCondensedPica;
    return elite_ ? kElite : kPica;
  }

  void print(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == ' ' && !underline_) {
        // Blanks inside a line stay in its run once something follows them;
        // leading and trailing blanks print nothing.
        std::size_t end = text.find_first_not_of(' ', i);
        if (end == std::string_view::npos) end = text.size();
        if (run_open_) pending_blanks_ += static_cast<int>(end - i);
        step(static_cast<int>(end - i));
        i = end;
        continue;
      }
      // Up to the next blank; underlined blanks print, so all of it.
      std::size_t end = underline_ ? text.size() : text.find(' ', i);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view piece = text.substr(i, end - i);
      if (piece.find_first_not_of(' ') != std::string_view::npos) prints_ = true;
      if (!run_open_) {
        run_ = TextRun{};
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
      run_.text.append(static_cast<std::size_t>(pending_blanks_), ' ');
      pending_blanks_ = 0;
      run_.text += piece;
      step(static_cast<int>(piece.size()));
      i = end;
    }
  }

  void step(int cells) {
    column_ += cells;
    x_ += cells * advance();
  }

  void close_run() {
    if (!run_open_) return;
    // A long report holds all its pages at once: each run keeps only the
    // room its text takes.
    run_.text.shrink_to_fit();
    page_.runs.push_back(std::move(run_));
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
    if (prints_) {
      page_.runs.shrink_to_fit();
      pages_.push_back(std::move(page_));
    }
    page_ = Page{};
    prints_ = false;
    x_ = margin_;
    column_ = 0;
    y_ = 0;
  }

  std::vector<Page> pages_;
  Page page_;
  bool prints_ = false;  // the page holds a character other than a blank
  TextRun run_;
  bool run_open_ = false;
  int pending_blanks_ = 0;
  // The print head and the printer's settings, which carry across pages.
  int x_ = 0, column_ = 0, y_ = 0;
  int margin_ = 0;
  int spacing_ = kLineSpacing;
  bool elite_ = false, condensed_ = false, underline_ = false, emphasis_ = false;
};

}  // namespace

PrinterStep step_at(std::string_view rest) {
  const unsigned char b = static_cast<unsigned char>(rest[0]);
  if (b != 27 && !is_listed_control(b)) return {1, Effect::kNone, 0};  // prints nothing, takes no room
  const std::size_t length = sequence_length(rest);
  if (length == 0) return {0, Effect::kNone, 0};
  const Sequence* s = find_sequence(rest.substr(0, length));
  if (!s) return {length, Effect::kNone, 0};
  const auto argument = static_cast<unsigned char>(length > s->bytes.size() ? rest[s->bytes.size()] : '\0');
  return {length, s->effect, argument};
}

std::vector<Page> read_pages(std::string_view bytes) { return Reader().read(bytes); }

}  // namespace qlrpt::print
