// Reading a finished report in tests: its lines and columns, and the client
// identifier of a temporary client directory replaced by a fixed one for
// golden files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlrpt::testing {

// The report's lines without their CR LF; a last line without one is kept.
std::vector<std::string> lines_of(std::string_view report);

// Every "ID: " + client of the report with the client shown as the fixed
// identifier "C:\LEDGERLY\DEMO", padded to the client's length so that the
// columns after it stay where the report put them. A temporary directory is
// named anew on every run; its length is the same every time.
std::string with_fixed_client_id(std::string report, std::string_view client);

// s right-aligned in width columns, as an amount mask writes it; s itself
// when it is longer.
std::string right(std::string_view s, std::size_t width);

// The width characters of line from column (from 1); fewer at its end.
std::string text_at(std::string_view line, int column, std::size_t width);

// A line of texts at their columns (from 1, increasing), as TAB puts them.
std::string at_columns(std::initializer_list<std::pair<int, std::string_view>> parts);

}  // namespace qlrpt::testing
