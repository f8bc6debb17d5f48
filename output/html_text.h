// Text set into an HTML page (the export's page, the pack's index, any page
// of host texts): markup characters as entities, so a name or a message
// never becomes markup; a control byte (but a line end or a tab) or a byte
// that is not part of well-formed UTF-8 as U+FFFD, rather than bytes a
// browser would guess at.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

void append_html_text(std::string& out, std::string_view text);
// True when append_html_text would set text as it is: printable ASCII
// without markup characters (a line end, a tab or UTF-8 are told apart by
// append_html_text itself).
bool html_text_unchanged(std::string_view text);
std::string html_text(std::string_view text);

}  // namespace qlrpt
