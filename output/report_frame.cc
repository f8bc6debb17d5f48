#include "output/report_frame.h"

#include <optional>

#include "core/host_error.h"
#include "data/period_files.h"
#include "output/delivery.h"
#include "output/handoff.h"
#include "output/printer_codes.h"

namespace qlrpt {

ReportFrame::ReportFrame(RunContext& ctx, const std::string& clientId, std::string& outMode, int file_number)
    : ctx_(ctx), client_(clientId), caller_mode_(outMode), mode_(OutputMode::parse(outMode)),
      out_(ctx.files(), file_number) {}

void ReportFrame::set_mode(std::string_view text) {
  caller_mode_ = std::string(text);
  mode_ = OutputMode::parse(text);
}

void ReportFrame::open_mode_file() {
  if (mode_.is(OutputKind::kCollection)) {
    files().close(out_.file_number());
    append_file(kCollectionFileName);
  } else if (mode_.is(OutputKind::kOwnPrintFile)) {
    files().close(out_.file_number());
    create_file(kReportFileName);
  }
}

void ReportFrame::create_file(std::string_view name) { files().open_output(out_.file_number(), path(name)); }

void ReportFrame::append_file(std::string_view name) { files().open_append(out_.file_number(), path(name)); }

void ReportFrame::set_pages(int length, std::function<void()> heading) {
  length_ = length;
  heading_ = std::move(heading);
}

void ReportFrame::new_page() {
  // page_ is still 0 on the first call, so no footer or form feed comes before page 1.
  if (page_ > 0) {
    if (footer_) footer_();
    if (page_start_ != PageStart::kNothing) out_.control(codes::kFormFeed);
    if (page_start_ == PageStart::kFormFeedLine) out_.end_line();
  }
  ++page_;
  lines_ = 0;
  if (heading_) heading_();
}

void ReportFrame::end_pages() {
  if (page_ > 0 && footer_) footer_();
}

bool ReportFrame::need(int n) {
  // A page may fill exactly: with length 60 and 57 lines counted, need(3) stays on the page and
  // need(4) turns it.
  if (lines_ + n <= length_) return false;
  new_page();
  return true;
}

bool ReportFrame::close_files() {
  files().close_all();
  if (const std::optional<OutputFailure> f = files().take_output_failure(out_.file_number())) {
    failed_ = true;
    const std::string message = std::string(kReportFailureMessage) + f->path + ": " + f->reason;
    ctx_.message(message, Finding::Kind::error, Finding::Reason::not_written_whole, f->path);
  }
  return !failed_;
}

bool ReportFrame::deliver(const DeliveryPlan& plan) {
  if (!close_files()) return false;
  if (plan.mark == PrintedMark::kAlways) mark_printed(ctx_, client_, plan.printed_position);
  if (plan.pause_ms > 0) ctx_.platform().sleep_ms(plan.pause_ms);
  Delivery delivery = Delivery::kNone;
  for (const DeliveryRow& row : plan.rows)
    if (row.mode == mode_.kind) delivery = row.delivery;
  const std::string file = path(plan.file);
  // Every file is closed and written back: the client's lock goes before
  // the viewer or the printer choice waits on a person. The next run may
  // then rewrite the file at once, so what they read is this run's own
  // name of it, taken under the lock; without one the lock stays until
  // they are done.
  std::optional<HandOffFile> hand_off;
  if (delivery != Delivery::kNone && ctx_.holds_client_lock()) hand_off.emplace(ctx_, file);
  const bool own = hand_off && hand_off->taken();
  if (own || delivery == Delivery::kNone) ctx_.release_client_lock();
  const std::string handed = own ? hand_off->host_path() : file;
  switch (delivery) {
    case Delivery::kViewer:
      show_in_viewer(ctx_, handed);
      break;
    case Delivery::kPrinter:
      PRINTFILE(ctx_, handed, plan.report, own ? std::string_view(file) : std::string_view());
      // The mark is a write-back of its own, under the lock again.
      if (plan.mark == PrintedMark::kWhenPrinted && ctx_.retake_client_lock())
        mark_printed(ctx_, client_, plan.printed_position);
      break;
    case Delivery::kVga:
      run_vga(ctx_, handed);
      break;
    case Delivery::kNone:
      break;
  }
  return true;
}

bool ReportFrame::run_guarded(const std::function<void()>& body, const std::function<void(int number)>& style) {
  try {
    const Failures::Armed handler(ctx_.failures());
    body();
    return true;
  } catch (const HostError& e) {
    // A report file not written whole is told by close_files(), by its path,
    // in place of the error that its failure may have raised.
    if (close_files()) {
      // The report's own message ends the run: what it showed is the
      // run's finding, for every caller that tells success from failure.
      const std::size_t shown = ctx_.messages().size();
      style(e.number());
      std::string text;
      for (std::size_t i = shown; i < ctx_.messages().size(); ++i)
        text += (text.empty() ? "" : "\n") + ctx_.messages()[i].text;
      if (text.empty()) text = "error " + std::to_string(e.number());
      ctx_.add_finding({Finding::Kind::error, Finding::Reason::report_error, e.detail(), std::move(text)});
    }
    return false;
  }
}

}  // namespace qlrpt
