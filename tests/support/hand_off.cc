/*
 * Strips hand-off folder names out of path text, so that a path into a hand-off compares equal to
 * the report's own path.
 */
#include "tests/support/hand_off.h"

#include "output/handoff.h"

namespace qlrpt::testing {

std::string without_hand_off_folders(std::string_view text) {
  constexpr std::size_t kRandom = 6;  // mkdtemp's XXXXXX
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t found = text.find(kHandOffFolderPrefix, at);
    // When found is npos this sum wraps, harmlessly, since folder tests for npos first.
    const std::size_t end = found + kHandOffFolderPrefix.size() + kRandom;
    const bool folder = found != std::string_view::npos && found > 0 && end < text.size() &&
                        (text[found - 1] == '\\' || text[found - 1] == '/') && (text[end] == '\\' || text[end] == '/');
    if (!folder) {
      const std::size_t stop = found == std::string_view::npos ? text.size() : found + 1;
      out.append(text.substr(at, stop - at));
      at = stop;
      continue;
    }
    out.append(text.substr(at, found - at));
    // Skips the closing separator too; the one before the folder is already in out, so exactly one
    // remains.
    at = end + 1;
  }
  return out;
}

}  // namespace qlrpt::testing
