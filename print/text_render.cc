#include "print/text_render.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "print/cp437.h"
#include "print/printer_sequences.h"

namespace qlrpt::print {

namespace {

struct Cell {
  unsigned char byte = ' ';
  bool underline = false;
  bool emphasis = false;
};
using Row = std::vector<Cell>;

struct PageRows {
  std::vector<Row> rows;  // top to bottom, blank lines included
};

// Runs closer than a third of a line to the first of a group share its text
// line: on paper they print on or over it (the client name fed back onto
// the date line, a rule fed back 6/216 inch to double the one above). Every
// other vertical position is a text line of its own, in order, after as
// many empty lines as whole line steps it lies below the one above, less one.
constexpr int kSameLine = kLineSpacing / 3;

PageRows lay_out(const Page& page) {
  std::vector<int> ys;
  ys.reserve(page.runs.size());
  for (const TextRun& r : page.runs) ys.push_back(r.y);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  PageRows out;
  std::vector<std::size_t> row_of(ys.size());
  int line_y = 0;
  for (std::size_t k = 0; k < ys.size(); ++k) {
    if (k > 0 && ys[k] - line_y < kSameLine) {
      row_of[k] = row_of[k - 1];
      continue;
    }
    if (k > 0) {
      const int blanks = (ys[k] - line_y + kLineSpacing - 1) / kLineSpacing - 1;
      out.rows.resize(out.rows.size() + static_cast<std::size_t>(std::max(blanks, 0)));
    }
    line_y = ys[k];
    row_of[k] = out.rows.size();
    out.rows.emplace_back();
  }
  for (const TextRun& r : page.runs) {
    const std::size_t k = static_cast<std::size_t>(std::lower_bound(ys.begin(), ys.end(), r.y) - ys.begin());
    Row& row = out.rows[row_of[k]];
    const std::size_t end = static_cast<std::size_t>(r.column) + r.text.size();
    if (row.size() < end) row.resize(end);
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      Cell& cell = row[static_cast<std::size_t>(r.column) + i];
      const unsigned char b = static_cast<unsigned char>(r.text[i]);
      // Overprinted text: what is printed later wins, but a blank erases nothing.
      if (b != ' ' || cell.byte == ' ') cell.byte = b;
      cell.underline = cell.underline || r.underline;
      cell.emphasis = cell.emphasis || r.emphasis;
    }
  }
  return out;
}

std::size_t used_length(const Row& row, bool attributes) {
  std::size_t n = row.size();
  while (n > 0 && row[n - 1].byte == ' ' && !(attributes && row[n - 1].underline)) --n;
  return n;
}

constexpr std::string_view kPlain = "\x1b[0m";

void append_attributes(std::string& out, const Cell& c) {
  out += "\x1b[";
  if (c.emphasis) out += "1;";
  if (c.underline) out += "4;";
  out.back() = 'm';
}

template <typename LineWriter>
std::string render(const std::vector<Page>& pages, LineWriter&& write_line, std::string_view between_pages) {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out += between_pages;
    for (const Row& row : lay_out(pages[p]).rows) {
      write_line(out, row);
      out += '\n';
    }
  }
  return out;
}

}  // namespace

std::string render_text(const std::vector<Page>& pages) {
  return render(
      pages,
      [](std::string& out, const Row& row) {
        const std::size_t n = used_length(row, false);
        for (std::size_t i = 0; i < n; ++i) out += cp437_utf8(row[i].byte);
      },
      "\n");
}

std::optional<std::string> render_text_direct(std::string_view bytes) {
  std::string out, page, line;
  bool page_prints = false, line_prints = false, pages_out = false;
  std::size_t column = 0, blank_rows = 0;
  // A line is a row of the page once it prints something; blank lines
  // between two such rows are kept, those above the first and below the
  // last are not, as the page model lays the page out.
  const auto end_line = [&] {
    if (line_prints) {
      page.append(blank_rows, '\n');
      blank_rows = 0;
      std::size_t n = line.size();
      while (n > 0 && line[n - 1] == ' ') --n;
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        if (b < 128) page += static_cast<char>(b);
        else page += cp437_utf8(b);
      }
      page += '\n';
      page_prints = true;
    } else if (page_prints) {
      ++blank_rows;
    }
    line.clear();
    line_prints = false;
    column = 0;
  };
  const auto end_page = [&] {
    end_line();
    if (page_prints) {
      if (pages_out) out += '\n';
      out += page;
      pages_out = true;
    }
    page.clear();
    page_prints = false;
    blank_rows = 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 32 && b != 127) {
      if (b != ' ') {
        if (line.size() <= column) line.resize(column + 1, ' ');
        // Printed over after a carriage return: a blank erases nothing.
        line[column] = static_cast<char>(b);
        line_prints = true;
      }
      ++column;
      ++i;
      continue;
    }
    const PrinterStep step = step_at(bytes.substr(i));
    if (step.length == 0) break;  // cut off by the end of the file: the page ends there
    i += step.length;
    switch (step.effect) {
      case Effect::kCarriageReturn:
        column = 0;
        break;
      case Effect::kLineFeed:
        end_line();
        break;
      case Effect::kFormFeed:
        end_page();
        break;
      case Effect::kTab:
        column = (column / kTabStop + 1) * kTabStop;
        break;
      // Lines moved by other steps than a line feed, and underlined blanks,
      // which print, are laid out by the page model.
      case Effect::kReverseFeed:
      case Effect::kForwardFeed:
      case Effect::kSpacingEighth:
      case Effect::kSpacingSixth:
      case Effect::kSpacing216:
      case Effect::kSpacing72:
        return std::nullopt;
      case Effect::kUnderline:
        if (step.parameter == 1 || step.parameter == '1') return std::nullopt;
        break;
      default:  // pitch, margin, emphasis: the text's cells stay where they are
        break;
    }
  }
  end_page();
  return out;
}

std::string render_text_of(std::string_view bytes) {
  if (std::optional<std::string> direct = render_text_direct(bytes)) return std::move(*direct);
  return render_text(read_pages(bytes));
}

std::string render_ansi(const std::vector<Page>& pages, const AnsiOptions& options) {
  // The line between pages: a faint rule in colour, an empty line without.
  const std::string between = options.colour ? "\x1b[2;36m" + std::string(40, '-') + "\x1b[0m\n" : "\n";
  return render(
      pages,
      [](std::string& out, const Row& row) {
        const std::size_t n = used_length(row, true);
        bool styled = false;
        const Cell* last = nullptr;
        for (std::size_t i = 0; i < n; ++i) {
          const Cell& c = row[i];
          const bool wants = c.underline || c.emphasis;
          if (!last || c.underline != last->underline || c.emphasis != last->emphasis) {
            if (styled) out += kPlain;
            styled = false;
            if (wants) {
              append_attributes(out, c);
              styled = true;
            }
          }
          out += cp437_utf8(c.byte);
          last = &c;
        }
        if (styled) out += kPlain;
      },
      between);
}

bool terminal_takes_colour(const char* no_color, const char* term) {
  if (no_color && *no_color) return false;
  if (!term || !*term) return false;
  return std::string_view(term) != "dumb";
}

}  // namespace qlrpt::print
