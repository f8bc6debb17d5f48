// The printed pages as text for a screen: UTF-8 without printer bytes, and
// the same with underline and emphasis as terminal attributes. A run fed
// back onto an earlier line (the client name beside the date, a rule
// doubling the one above) joins that line; a rule fed back by half a line
// gets a line of its own directly under the caption it belongs to; blank
// lines keep their place. Pages are parted by an empty line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/page_model.h"

namespace qlrpt::print {

std::string render_text(const std::vector<Page>& pages);
// render_text(read_pages(bytes)), made straight from the bytes where they
// allow it: the lines move only by line and form feeds (no reverse or
// forward feed, no change of line spacing) and no blank is underlined. Most
// screen reports are such; a long one is then a fraction of the work.
std::optional<std::string> render_text_direct(std::string_view bytes);
// The text of a report file: straight from its bytes where they allow it,
// else through the page model.
std::string render_text_of(std::string_view bytes);

struct AnsiOptions {
  // Colour for the line between pages; attributes are used either way.
  bool colour = true;
};
std::string render_ansi(const std::vector<Page>& pages, const AnsiOptions& options);

// Whether a terminal of this environment takes colour: not when NO_COLOR is
// set and not empty, nor when TERM is unset or "dumb".
bool terminal_takes_colour(const char* no_color, const char* term);

}  // namespace qlrpt::print
