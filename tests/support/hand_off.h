// Texts that name a run's own hand-off of a report it handed to its viewer or
// printer (CLIENT\.ledgerly-handoff-XXXXXX\report.txt), for tests that
// compare what was handed over with the report it was taken of.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt::testing {

// The text with every hand-off folder left out of the paths it names:
// CLIENT\report.txt for the hand-off of CLIENT\report.txt ("\" or "/").
std::string without_hand_off_folders(std::string_view text);

}  // namespace qlrpt::testing
