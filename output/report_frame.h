// The frame every report stands on: the run's library, state, client and
// output mode; the report writer; the pages (length, heading, footer, line
// count); the output files a mode names; and the one delivery, driven by a
// table from output mode to viewer, printer, "vga " program or nothing.
//
// A report reads as its description: set-up, heading, lines, totals,
// deliver(plan). Each report keeps its own Part's predicates through need(n)
// and count(n); the frame only turns the page.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/run_context.h"
#include "core/output_mode.h"
#include "output/report_file.h"
#include "output/report_writer.h"
#include "output/row.h"

namespace qlrpt {

enum class Delivery { kNone, kViewer, kPrinter, kVga };

struct DeliveryRow {
  OutputKind mode;
  Delivery delivery;
};

// Screen to the viewer, "P" and "FJP" to the printer; every other mode is
// left on disk.
inline constexpr DeliveryRow kViewerOrPrinter[] = {
    {OutputKind::kScreen, Delivery::kViewer},
    {OutputKind::kPrinter, Delivery::kPrinter},
    {OutputKind::kOwnPrintFile, Delivery::kPrinter},
};

// How a page after the first begins: a form feed where the last page ended,
// a line holding only a form feed, or nothing (a screen form without them).
enum class PageStart { kFormFeed, kFormFeedLine, kNothing };

// Screen to the viewer and "P" to the printer; "FJP" and every other mode
// stay on disk.
inline constexpr DeliveryRow kViewerOrPrinterOnly[] = {
    {OutputKind::kScreen, Delivery::kViewer},
    {OutputKind::kPrinter, Delivery::kPrinter},
};

// "P" to the printer, every other mode on disk: the reports without a
// screen delivery of their own.
inline constexpr DeliveryRow kPrinterOnly[] = {{OutputKind::kPrinter, Delivery::kPrinter}};

// When the report's position in the period control record's printed flags
// is set: never, before any delivery whatever the mode, or after the file
// was handed to the printer.
enum class PrintedMark { kNever, kAlways, kWhenPrinted };

// Followed by the file's path, ": " and the reason.
inline constexpr std::string_view kReportFailureMessage = "The report could not be written, nothing was delivered: ";

struct DeliveryPlan {
  std::string_view report{};  // the report's type code ("TB"), for the print job's title
  std::span<const DeliveryRow> rows = kViewerOrPrinter;
  std::string_view file = kReportFileName;  // the file shown or printed
  PrintedMark mark = PrintedMark::kNever;
  int printed_position = 0;
  int pause_ms = 0;  // a wait after the files are closed, before delivery
};

class ReportFrame {
 public:
  // The writer writes under file_number (15 but in the year-to-date detail).
  ReportFrame(RunContext& ctx, const std::string& clientId, std::string& outMode,
              int file_number = kReportFileNumber);
  ReportFrame(const ReportFrame&) = delete;
  ReportFrame& operator=(const ReportFrame&) = delete;

  RunContext& ctx() { return ctx_; }
  RunState& state() { return ctx_.state(); }
  FileTable& files() { return ctx_.files(); }
  const std::string& client() const { return client_; }
  const OutputMode& mode() const { return mode_; }
  // Changes the caller's output mode text too (the year-to-date detail's "C").
  void set_mode(std::string_view text);
  ReportWriter& out() { return out_; }
  // clientId + "\" + name.
  std::string path(std::string_view name) const { return client_path(client_, name); }

  // -- output files, under the writer's number
  // "PX" appends to QLFS.DSK and "FJP" creates report.txt: a report file the
  // caller left open under the number is closed first (what it holds is
  // kept), so that the report reaches the file its mode names. Other modes
  // write where the caller opened the file.
  void open_mode_file();
  void create_file(std::string_view name);  // created, or emptied
  void append_file(std::string_view name);  // written after what it holds

  // -- pages
  void set_pages(int length, std::function<void()> heading);
  // Written at the end of each page before the next page's form feed, and by
  // end_pages() at the end of the last.
  void set_footer(std::function<void()> footer) { footer_ = std::move(footer); }
  void set_page_start(PageStart start) { page_start_ = start; }
  // The footer of the page ending, the page start when a page was written
  // already, the next page number, a zero line count, then the heading.
  void new_page();
  void end_pages();
  int page() const { return page_; }
  int length() const { return length_; }
  int& lines() { return lines_; }
  void count(int n = 1) { lines_ += n; }
  // A new page when n more lines would pass the page length; true when one
  // was started. Inline: reports ask after every line.
  bool need(int n) {
    if (lines_ + n <= length_) return false;
    new_page();
    return true;
  }

  // -- rows: the line just printed as data, for an export. A printed run
  // has no sink and the row is dropped.
  bool exporting() const { return ctx_.row_sink() != nullptr; }
  // A row for the line being printed, kept only when the run exports.
  Row new_row(std::string_view kind) { return exporting() ? Row(kind, std::move(spare_)) : Row(kind, false); }
  // A row the sink did not keep leaves its room to the next.
  void row(Row&& r) {
    if (RowSink* sink = ctx_.row_sink()) {
      sink->row(std::move(r));
      spare_ = std::move(r);
    }
  }

  // -- delivery: every file closed, the printed mark as the plan says, then
  // the row of the plan's table for the output mode.
  //
  // A report file that was not written whole (not created, a short write,
  // a failed flush or close) is never delivered as if it were: the run shows
  // one message naming the file and the reason, and nothing is shown,
  // printed or marked. deliver() is then false, and the report makes none
  // of its own write-backs either.
  bool deliver(const DeliveryPlan& plan);

  // -- failures: body runs with the run's error handler armed. A failure it
  // raises ends it; every file is closed (as close_files() closes them: a
  // report file not written whole is told by its path, and style is then
  // not asked) and style shows the error number as this report words its
  // errors. True when body ran to its end.
  //
  //   frame.run_guarded([&] { set_up(r); report(r); }, [&](int n) { ctx.message(error_text(n)); });
  bool run_guarded(const std::function<void()>& body, const std::function<void(int number)>& style);
  // Closes every file; false (after the message) when the report file was
  // not written whole. A report with write-backs before its delivery asks
  // here first.
  bool close_files();

 private:
  RunContext& ctx_;
  const std::string& client_;
  std::string& caller_mode_;
  OutputMode mode_;
  ReportWriter out_;
  Row spare_{{}, false};  // the room of the row handed over last
  std::function<void()> heading_;
  std::function<void()> footer_;
  PageStart page_start_ = PageStart::kFormFeed;
  int length_ = 0;
  int page_ = 0;  // 0 before the first page
  int lines_ = 0;
  bool failed_ = false;  // the report file's failure was shown
};

}  // namespace qlrpt
