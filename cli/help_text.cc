#include "cli/help_text.h"

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace qlrpt {

namespace {

// "  NAME  text": help2man takes two blanks or more as the end of the name.
std::string entry(std::string name, const std::string& text) {
  name.insert(0, "  ");
  name.resize(std::max<std::size_t>(name.size() + 2, 28), ' ');
  return name + text + "\n";
}

std::string synopsis(const CLI::App& sub) {
  std::string s = sub.get_name();
  for (const CLI::Option* o : sub.get_options([](const CLI::Option* o) { return o->get_positional(); })) {
    std::string name = o->get_name();
    if (o->get_expected_max() > 1) name += "...";
    s += " " + (o->get_required() ? name : "[" + name + "]");
  }
  return s + " [OPTIONS]";
}

std::string option_name(const CLI::Option* o) {
  std::string name = o->get_name(false, true);
  if (o->get_type_size_max() > 0 && !o->get_type_name().empty()) name += " " + o->get_type_name();
  return name;
}

// A footer's indented lines ("  PRNTJRNL CLIENT OUTMODE") as entries of
// their own, so that help2man does not run them together.
std::string footer_entries(const std::string& footer) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t end; at < footer.size(); at = end + 1) {
    end = footer.find('\n', at);
    if (end == std::string::npos) end = footer.size();
    const std::string line = footer.substr(at, end - at);
    const std::size_t gap = line.find(' ', 2);
    if (line.starts_with("  ") && line[2] != ' ' && gap != std::string::npos)
      out += entry(line.substr(2, gap - 2), line.substr(gap + 1));
    else
      out += line + "\n";
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

std::string man_help(const CLI::App& app) {
  // The description is the man page's own (cli/ledgerly.h2m).
  std::string s = "Usage: ledgerly SUBCOMMAND [OPTIONS]\n\nOptions:\n";
  for (const CLI::Option* o : app.get_options([](const CLI::Option* o) { return !o->get_group().empty(); }))
    s += entry(option_name(o), o->get_description());
  s += "\nCommands:\n";
  const auto subs = app.get_subcommands([](const CLI::App*) { return true; });
  for (const CLI::App* sub : subs) s += entry(synopsis(*sub), sub->get_description());
  for (const CLI::App* sub : subs) {
    // Each subcommand's own options; --help is the same everywhere.
    const auto options = sub->get_options([](const CLI::Option* o) {
      return !o->get_positional() && o->get_name() != "--help" && o->get_name() != "--help-all";
    });
    if (options.empty() && sub->get_footer().empty()) continue;
    s += "\nOptions of " + sub->get_name() + ":\n";
    for (const CLI::Option* o : options) s += entry(option_name(o), o->get_description());
    if (!sub->get_footer().empty()) s += "\n" + footer_entries(sub->get_footer()) + "\n";
  }
  return s + "\n" + kExitStatusHelp + "\n" + kEnvironmentHelp;
}

}  // namespace qlrpt
