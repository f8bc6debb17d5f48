// The clients a server offers: the folders below its root that hold a
// client file, each named by its path below the root. A name from a
// request is taken only when it stays below the root: no empty, "." or ".."
// part, no absolute path, no symbolic link that leads out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlrpt::web {

// The folder the server keeps its month-end packs in, below the root.
inline constexpr std::string_view kPackFolder = "pack";

// The real path of the folder name leads to below root (itself a real
// path), when it is one; none otherwise.
std::optional<std::string> folder_below(const std::string& root, std::string_view name);

// The client folder name leads to below root; none when it leads out or
// holds no client file.
std::optional<std::string> client_below(const std::string& root, std::string_view name);

// Every client below root, by name, sorted; the pack folder is skipped.
std::vector<std::string> clients_below(const std::string& root);

}  // namespace qlrpt::web
