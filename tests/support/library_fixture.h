// A library instance over a fresh client directory: the smallest set-up of a
// test that reads or writes client files.
#pragma once

#include <string>
#include <string_view>

#include "core/run_context.h"
#include "core/output_mode.h"
#include "output/rules.h"
#include "output/report_file.h"
#include "platform/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::testing {

struct LibraryFixture {
  // The files named without a directory go to the client directory too, not
  // to the tests' working directory.
  LibraryFixture() { platform.home = dir.path(); }

  TempDir dir;
  FakePlatform platform;
  RunContext ctx{platform};

  // The client identifier: the directory itself.
  const std::string& client() const { return dir.path(); }
};

// What REPORTPROC leaves for a report once its dialog is confirmed: RPTTYPE,
// PRTDEST ("S" or "P"), the screen rules in mode "S", and report.txt
// created, but for a line printer and the two modes a host uses without
// REPORTPROC ("PX", "FJP"), where the report opens its own file.
inline void prepare_as_reportproc(RunContext& ctx, const std::string& client, std::string_view type, std::string_view mode) {
  RunState& s = ctx.state();
  s.RPTTYPE = std::string(type);
  const OutputKind kind = classify_output_mode(mode);
  s.PRTDEST = kind == OutputKind::kScreen ? "S" : "P";
  if (kind == OutputKind::kScreen) use_screen_rules(s);
  if (kind != OutputKind::kCollection && kind != OutputKind::kOwnPrintFile && kind != OutputKind::kLinePrinter)
    ctx.files().open_output(kReportFileNumber, report_path(client));
}

}  // namespace qlrpt::testing
