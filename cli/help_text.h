// The help of every subcommand in one text that help2man turns into the man
// page (`ledgerly --help-man`), so that the page and --help cannot drift.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace qlrpt {

std::string man_help(const CLI::App& app);

}  // namespace qlrpt
