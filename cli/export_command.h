// ledgerly export: one report's rows as CSV, JSON, XLSX or HTML.
#pragma once

#include <optional>
#include <string>

#include "cli/request_fields.h"

namespace CLI {
class App;
class Option;
}

namespace qlrpt {

class LinuxPlatform;

class ExportCommand {
 public:
  explicit ExportCommand(CLI::App& app);
  bool chosen() const;
  // The exit status: 0 done, 2 usage, 3 the run failed.
  int run(LinuxPlatform& platform) const;

 private:
  CLI::App* command_ = nullptr;
  std::string client_, code_, format_, output_ = "-";
  std::string columns_;
  bool csv_raw_ = false;
  std::optional<DialogOptions> dialog_;  // made once the options before it are
};

}  // namespace qlrpt
