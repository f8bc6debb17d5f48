/*
 * Runs one report request from a fresh RunContext to a RequestResult. The context is set up first,
 * then begin_report loads the dialog's answers, and REPORTPROC does the run.
 */
#include "batch/report_run.h"

#include "core/run_context.h"
#include "entry/report_request.h"
#include "output/report_name.h"

namespace qlrpt {

RequestResult run_request(HeadlessPlatform& platform, const ReportType& type, const RequestRun& request) {
  RequestResult result;
  RunContext ctx(platform);
  ctx.set_lock_wait_ms(request.lock_wait_ms);
  if (request.hold_back_writes) ctx.files().hold_back_writes();
  ctx.set_row_sink(request.rows);
  platform.begin_report(ctx.state(), request_dialog_actions(type, request.actions, request.accounts));
  // Local copies, because request is const; mode is read back afterwards to tell how the request
  // ended.
  std::string client = request.client, mode = request.mode, code(type.code);
  int16_t option = 0;
  try {
    REPORTPROC(ctx, client, mode, code, option);
  } catch (const std::exception& e) {
    ctx.message(std::string("The report stopped: ") + e.what(), Finding::Kind::error, Finding::Reason::stopped);
  }
  // Files are closed after a stopped run too, and a failure in closing does not replace the
  // result.
  try {
    ctx.files().close_all();
  } catch (...) {
  }
  result.outcome = std::move(ctx.outcome());
  result.boxes = ctx.messages();
  result.messages = platform.shown();
  result.mode = mode;
  result.period = report_period(ctx.state());
  return result;
}

}  // namespace qlrpt
