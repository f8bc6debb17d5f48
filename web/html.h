// Text into HTML: every text the pages show is escaped here, and the host's
// texts (a client's name, an account's description) are read as code page
// 437 first.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt::web {

// The shared escaper (output/html_text.h): &, <, > and " as entities, for
// element text and attributes in double quotes, which are all the pages use.
std::string escape(std::string_view utf8);
// A host text (CP437 bytes) as escaped UTF-8.
std::string host_text(std::string_view cp437);
// A path's segments percent-encoded for a URL, its slashes kept.
std::string url_path(std::string_view path);

}  // namespace qlrpt::web
