// Whole files: read at once, and written so that the path holds either
// nothing new or the whole file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlrpt {

// The bytes of a file; none when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

// Writes bytes to path as every output file is written (core/output_file.h),
// so the path holds either nothing new or the whole file; "PATH: reason"
// when it fails.
std::string write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace qlrpt
