/*
 * Finds client folders below a root and checks folder names against it. folder_below checks a name
 * first as text and then as a resolved path, client_below adds the test for a client file, and
 * clients_below walks the tree with that same test.
 */
#include "web/client_paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "core/file_table.h"
#include "core/run_context.h"
#include "data/client_file.h"

namespace qlrpt::web {

namespace {

namespace fs = std::filesystem;

// How deep below the root clients are looked for.
constexpr int kClientDepth = 4;

bool holds_client_file(const std::string& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && host_file_size(client_path(dir, kClientFileName)).has_value();
}

}  // namespace

std::optional<std::string> folder_below(const std::string& root, std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  // With <= a trailing slash gives an empty last part, so "a/" is refused.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
  // The text check cannot see symbolic links; realpath resolves them, and it fails when the path
  // does not exist.
  const std::string joined = root + "/" + std::string(name);
  char real[PATH_MAX];
  if (!::realpath(joined.c_str(), real)) return std::nullopt;
  const std::string path(real);
  // The slash after the prefix matters: with root /srv/books, /srv/books2 has the same beginning
  // but is not below it.
  if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
    return std::nullopt;
  return path;
}

std::optional<std::string> client_below(const std::string& root, std::string_view name) {
  std::optional<std::string> dir = folder_below(root, name);
  if (!dir || !holds_client_file(*dir)) return std::nullopt;
  return dir;
}

std::vector<std::string> clients_below(const std::string& root) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code kind;
    if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
    const std::string name = fs::relative(it->path(), root, kind).generic_string();
    if (it.depth() == 0 && it->path().filename() == kPackFolder) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().filename().string().starts_with(".")) {
      it.disable_recursion_pending();
      continue;
    }
    if (holds_client_file(it->path().string())) names.push_back(name);
    // Depth 0 is a folder directly below the root, so at depth 3, the fourth level, the walk goes
    // no deeper.
    if (it.depth() + 1 >= kClientDepth) it.disable_recursion_pending();
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qlrpt::web
