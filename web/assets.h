// The pages' style sheet and script, served by the server itself.
#pragma once

#include <string_view>

namespace qlrpt::web {

extern const std::string_view kStyleSheet;
// The clients' filter box and the month end's live progress; the pages work
// without it.
extern const std::string_view kScript;

}  // namespace qlrpt::web
