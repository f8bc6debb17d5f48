// FILEDATETIME: the last-write date of the first file matching a name, in
// the user's short date format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlrpt {

// The date text, or nothing when no file matches. The name may hold * and ?
// in its last component; they are matched against the names of that one
// directory, without regard to letter case, and nothing else is expanded.
// When several names match, the first in byte order is taken. A relative
// name starts from start (a run context's directory); empty: the current
// directory, as the host's entry has it.
std::optional<std::string> FILEDATETIME(std::string_view file_name, std::string_view start = {});

// Whether name matches pattern (* any run, ? one character, letter case ignored).
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace qlrpt
