// The man page is made from ledgerly's help: every subcommand, environment
// variable and exit status --help shows is in it.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

// The first words of the lines of a --help section ("Subcommands:").
std::vector<std::string> section_names(const std::string& help, const std::string& heading) {
  std::vector<std::string> names;
  std::istringstream in(help.substr(help.find("\n" + heading + "\n") + heading.size() + 2));
  for (std::string line; std::getline(in, line) && !line.empty();) {
    if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
    names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

// Whether the rendered page lists name at the start of an entry.
bool listed(const std::string& page, const std::string& name) {
  const std::string start = "\n       " + name;
  for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const char next = page[at + start.size()];
    if (next == ' ' || next == '\t' || next == '\n') return true;
  }
  return false;
}

TEST(ManPage, HoldsEverySubcommandEnvironmentVariableAndExitStatusOfTheHelp) {
  if (!testing::has_tool("man") || !testing::file_exists(LEDGERLY_BUILD_DIR "/ledgerly.1"))
    GTEST_SKIP() << "man or help2man is not installed";
  const auto help = testing::run_program({"ledgerly", "--help"});
  ASSERT_EQ(help.status, 0);
  const auto page = testing::run_tool({"man", "-l", LEDGERLY_BUILD_DIR "/ledgerly.1"}, {"MANWIDTH=200", "MAN_KEEP_FORMATTING="});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::vector<std::string> subcommands = section_names(help.out, "Subcommands:");
  const std::vector<std::string> variables = section_names(help.out, "Environment:");
  const std::vector<std::string> statuses = section_names(help.out, "Exit status:");
  EXPECT_GE(subcommands.size(), 6u) << help.out;
  EXPECT_GE(variables.size(), 10u) << help.out;
  EXPECT_EQ(statuses, (std::vector<std::string>{"0", "1", "2", "3", "75", "130"})) << help.out;
  for (const auto& names : {subcommands, variables})
    for (const std::string& name : names) {
      EXPECT_TRUE(listed(page.out, name)) << name << " is not in the man page";
    }
  for (const std::string& status : statuses) EXPECT_TRUE(listed(page.out, status)) << status;
  // Each entry of `call` an entry of its own, not a run-together line; the
  // sections the page adds; no stray copy of the program's one-line summary.
  for (const char* entry : {"PRNTJRNL", "TRIALBALANCE", "QLTAX1", "REPORTPROC"}) EXPECT_TRUE(listed(page.out, entry)) << entry;
  for (const char* section : {"\nKEYS OF OPEN\n", "\nFILES\n", "\nDIAGNOSTICS\n", "CUPS_SERVER"})
    EXPECT_NE(page.out.find(section), std::string::npos) << section;
  EXPECT_EQ(page.out.find("ledgerly: runs the"), std::string::npos);
  // The page calls the busy client's end by its exit status.
  EXPECT_NE(page.out.find("75"), std::string::npos);
  EXPECT_EQ(page.out.find("error 75"), std::string::npos);
}

}  // namespace
}  // namespace qlrpt
