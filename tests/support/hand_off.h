// Texts that name a run's own copy of a report it handed to its viewer or
// printer (CLIENT\.ledgerly-handoff-XXXXXX\report.txt), for tests that
// compare what was handed over with the report it is a copy of.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt::testing {

// The text with every hand-off folder left out of the paths it names:
// CLIENT\report.txt for the copy of CLIENT\report.txt ("\" or "/").
std::string without_hand_off_folders(std::string_view text);

}  // namespace qlrpt::testing
