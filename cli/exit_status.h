// The exit statuses of every ledgerly subcommand, and the checks each run
// makes before it starts and after it ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_outcome.h"

#include "platform/linux_platform.h"

namespace qlrpt {

class RunContext;

// The exit statuses as --help and the man page show them.
extern const char* const kExitStatusHelp;
// The environment variables as --help and the man page show them.
extern const char* const kEnvironmentHelp;

// A variable the runs read holding a value they cannot use, as a message
// ("LEDGERLY_TODAY=garbage is not a date YYYY-MM-DD"); none when all are
// usable.
std::optional<std::string> environment_problem(const Environment& environment = Environment::current());

// Refuses a client folder that does not exist or holds no client file,
// saying so on standard error; true when the client is there.
bool client_is_here(const std::string& client);
// The same; when the client is there, warns of a missing chart or
// transaction file the report of code reads (every one for an empty code),
// with which the run goes on as the host runs it, and of what the check
// finds in the files the report reads. Each is a finding of the context's
// run.
bool check_client(RunContext& ctx, const std::string& client, std::string_view code = {});

// The statements read their configuration (QLCONFIG.F<set>) from the home
// folder, and go on without it when it is missing. For the host program that
// is a warning naming the file and the folder searched; empty when the run
// found it or did not look. Taking the warning clears the run's note of it,
// so that a context that runs again warns of its own run only.
std::string take_statement_config_warning(RunContext& ctx);

}  // namespace qlrpt
