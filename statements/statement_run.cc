// The statement run in its stages: the client values, the fiscal period and
// the configuration; the layout; the lines through the line interpreter,
// with the page heading and footer on the report frame; the end of the
// statement, the last-client file, the printed mark and the delivery.
#include "statements/statement_run.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/century.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/rounding.h"
#include "data/client_file.h"
#include "data/client_reader.h"
#include "data/client_profile.h"
#include "data/fiscal_period.h"
#include "data/last_client.h"
#include "data/period_files.h"
#include "data/statement_config.h"
#include "data/statement_layout.h"
#include "output/rules.h"
#include "output/printer_codes.h"
#include "output/report_file.h"
#include "output/report_frame.h"
#include "statements/line_interpreter.h"

namespace qlrpt {

namespace {

constexpr int kLayoutFile = 2;
constexpr int kIndexFile = 3;
constexpr int kConfigFile = 4;
constexpr int kLastClientFile = 5;

constexpr std::array<std::string_view, 13> kNumberWords = {
    "ONE ", "TWO ", "THREE ", "FOUR ", "FIVE ", "SIX ", "SEVEN ",
    "EIGHT ", "NINE ", "TEN ", "ELEVEN ", "TWELVE ", "THIRTEEN "};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};

struct Run {
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  FileTable& files;
  const std::string& client;
  ReportWriter& w;
  bool screen = false;
  int periods = 0;  // record 2 byte 150, as stored
  // The second name line as stored (35 characters): the run's own, so the
  // run state's CLIENTNAME2 stays as the profile loader left it, trimmed.
  std::string client_name2;
  std::string client_title;
  StatementConfig config;
  int width = 80;    // W: the title, caption and footers are centred on it
  int width79 = 79;  // the client name lines are centred on it
  std::string caption;
  StatementSettings settings;
  // The file a "not found" failure names.
  std::string last_path;

  Run(RunContext& l, const std::string& c, std::string& m)
      : frame(l, c, m), ctx(l), st(l.state()), files(l.files()), client(c), w(frame.out()) {}

  std::string home_path(std::string_view name) const { return home_file_path(ctx.platform().home_directory(), name); }
  int column_of_headings() const { return settings.pitch12 ? 57 : 49; }
};

// -- set-up

void read_client(Run& r) {
  RunState& st = r.st;
  r.last_path = client_path(r.client, kClientFileName);
  const ClientFile file = read_client_file(r.files, r.last_path);
  if (file.whole_record1) {
    const ClientRecord1& r1 = file.record1;
    st.CLIENTNAME = r1.CLIENTNAME();
    r.client_name2 = r1.CLIENTNAME2();
    st.CURDATE = r1.CURDATE();
    st.FYEND = number_digits(r1.FYEND());
    if (st.FYEND.size() < 4) st.FYEND = "0" + st.FYEND;
  }
  if (file.has_title) r.client_title = rtrim(file.title1.TITLE()) + trim(file.title2.TITLE());
  r.periods = file.record2.PERIODSCODE();
  if (st.CURDATE.empty()) st.CURDATE = "013192";
  if (st.FYEND.empty()) st.FYEND = "12";
}

int month_of(std::string_view mmdd) { return static_cast<int>(round_half_even(text_value(mid(mmdd, 0, 2)))); }

void fiscal_period(Run& r) {
  RunState& st = r.st;
  st.FISCALPER = fiscal_period(FiscalRule::kStatements, {st.CURDATE, st.FYEND, r.periods, true, st.FISCALPER});
}

// FOR THE <n> MONTHS ENDED <MONTH DD>, <YYYY>: a month outside 1 to 12 has
// no name, and the run goes on.
std::string period_caption(const RunState& st, int periods) {
  const int p = st.FISCALPER;
  std::string c = "FOR THE ";
  c += kNumberWords[static_cast<std::size_t>(std::clamp(p, 1, 13) - 1)];
  if (periods == 13) {
    c += p == 1 ? "PERIOD ENDED " : "PERIODS ENDED ";
  } else {
    c += p == 1 ? "MONTH ENDED " : "MONTHS ENDED ";
  }
  const int month = month_of(st.CURDATE);
  if (month >= 1 && month <= 12) c += kMonthNames[static_cast<std::size_t>(month - 1)];
  const std::string_view year = mid(st.CURDATE, 4, 2);
  c.append(" ").append(mid(st.CURDATE, 2, 2)).append(in_2000s(text_value(year)) ? ", 20" : ", 19").append(year);
  return upper(c);
}

void read_config(Run& r) {
  r.last_path = r.home_path(statement_config_file_name(r.st.LEDGOPT));
  r.config = load_statement_config(r.files, kConfigFile, r.last_path, r.client_title);
  if (r.config.missing) {
    const std::string path = r.files.resolve(r.last_path);
    r.ctx.outcome().missing_statement_config = path;
    r.ctx.add_finding({Finding::Kind::warning, Finding::Reason::file_missing, path,
                       "no statement configuration " + path + "; the statements ran without its title and footers"});
  }
  r.st.CURRSYM = r.config.CURRSYM;
  r.width = static_cast<int>(round_half_even(r.config.scale * 80));
  r.width79 = static_cast<int>(round_half_even(r.config.scale * 79));
}

// The layout's entry count; 0 when it has none.
long long open_layout(Run& r) {
  r.last_path = client_path(r.client, kStatementLayoutFileName);
  r.files.open_records(kLayoutFile, r.last_path, kStatementLineRecordLength);
  r.last_path = client_path(r.client, kStatementIndexFileName);
  r.files.open_records(kIndexFile, r.last_path, kStatementIndexRecordLength);
  return r.files.record_count(kIndexFile);
}

// Type "1" or "2" as typed, "3" for anything else; "PX" always prints "1".
StatementType statement_type(Run& r) {
  std::string& t = r.st.STMTTYPE;
  if (t < "1" || t > "3") t = "3";
  if (r.frame.mode().is(OutputKind::kCollection)) t = "1";
  if (t == "1") return StatementType::kCurrentYear;
  if (t == "2") return StatementType::kComparative;
  return StatementType::kThreeColumn;
}

// -- pages

void column_headings(Run& r) {
  static constexpr std::string_view kHeadings[2][2] = {
      {"----- CURRENT  YEAR ----- ", "---M-T-D---   ---Y-T-D--- "},
      {"-THIS YEAR-   -LAST YEAR- ", "---Y-T-D---   ---Y-T-D--- "},
  };
  if (r.settings.type == StatementType::kThreeColumn) {
    r.w.end_line();
    return;
  }
  const auto& lines = kHeadings[r.settings.type == StatementType::kCurrentYear ? 0 : 1];
  const int column = r.column_of_headings();
  r.w.tab(column).text(lines[0]).end_line();
  r.w.tab(column).text(lines[1]).end_line();
  r.w.tab(column).text(repeat(r.st.RULE1, 25)).end_line();
}

// The length of s without its trailing blanks: the heading and footer of
// every page centre their texts by it, and need no trimmed copies for that.
std::size_t trimmed_length(std::string_view s) { return s.find_last_not_of(' ') + 1; }

void page_heading(Run& r) {
  RunState& st = r.st;
  ReportWriter& w = r.w;
  if (!r.screen) {
    w.control(codes::kPageSetupK).control(codes::kPageSetupY).end_line();
    w.control(codes::kTenPitch).control(codes::left_margin(1));
    use_printer_rules(st);
    w.end_line();
  }
  st.CLIENTNAME.resize(trimmed_length(st.CLIENTNAME));
  w.tab(centre_column(r.width79, st.CLIENTNAME.size())).text(st.CLIENTNAME).end_line();
  const std::size_t name2_length = trimmed_length(r.client_name2);
  const bool second_name = name2_length != 0;
  if (second_name) w.tab(centre_column(r.width79, name2_length)).text(r.client_name2).end_line();
  // A title wider than the page starts in column 1.
  const std::string_view title = std::string_view(r.config.STMTTITLE).substr(0, trimmed_length(r.config.STMTTITLE));
  // The line is empty here, so the TAB writes exactly the blanks before it.
  w.tab(1 + std::max(0, centre_column(r.width, title.size())));
  w.text(title).end_line();
  w.tab(centre_column(r.width, r.caption.size())).text(r.caption).end_line();
  if (!r.screen) w.end_line();
  column_headings(r);
  r.frame.lines() = second_name ? 8 : r.screen ? 5 : 7;
}

// Blank lines to the foot of the page, then the two footer lines, the
// second left open for the form feed that follows it.
void page_footer(Run& r) {
  while (r.frame.lines() < kStatementPageLength) {
    r.w.text(" ").end_line();
    r.frame.count();
  }
  r.w.tab(centre_column(r.width, trimmed_length(r.config.FOOT1))).text(r.config.FOOT1).end_line();
  r.w.tab(centre_column(r.width, trimmed_length(r.config.FOOT2))).text(r.config.FOOT2);
}

void set_up_pages(Run& r) {
  r.frame.set_pages(kStatementPageLength, [&r] { page_heading(r); });
  if (r.screen) {
    r.frame.set_page_start(PageStart::kNothing);
  } else {
    r.frame.set_footer([&r] { page_footer(r); });
  }
}

// -- lines

void statement_lines(Run& r, long long count) {
  LineInterpreter lines(r.frame, r.settings);
  StatementLine line;
  StatementLineRecord rec;
  for (long long n = 1; n <= count; ++n) {
    const int16_t record = StatementIndexEntry::record_number_of(r.files.record(kIndexFile, n));
    // A record number of 0 or below names no line: it reads as a zero record.
    rec.assign(record >= 1 ? r.files.record(kLayoutFile, record) : std::string_view());
    if (rec.is_deleted()) continue;
    line.read(rec, r.st.FISCALPER);
    lines.interpret(line);
  }
}

// -- end

void end_statement(Run& r) {
  if (!r.screen) {
    r.frame.end_pages();
    r.w.end_line();
    r.w.control(codes::kFormFeed).end_line();
  }
  r.files.close(kReportFileNumber);
}

void write_last_client_file(Run& r) {
  r.last_path = r.home_path(last_client_file_name(r.st.LEDGOPT));
  write_last_client(r.files, kLastClientFile, r.last_path, r.client);
}

void deliver(Run& r) {
  r.frame.deliver({.report = "CIP", .rows = kViewerOrPrinterOnly, .mark = PrintedMark::kAlways, .printed_position = kPrintedStatements});
}

// The statement from the client file on; an early stop shows its message.
void statement(Run& r) {
  read_client(r);
  if (r.periods > 13) {
    r.ctx.message("Warning: Number of yearly periods incorrect", Finding::Kind::warning, Finding::Reason::file_torn);
    r.files.close_all();
    return;
  }
  fiscal_period(r);
  read_config(r);
  if (r.st.RPTDATE.empty()) r.st.RPTDATE = r.st.CURDATE;
  const long long count = open_layout(r);
  if (count <= 0) {
    r.ctx.message("No CIP Records to print", Finding::Kind::warning, Finding::Reason::nothing_to_report);
    r.files.close_all();
    return;
  }
  if (r.frame.mode().is(OutputKind::kCollection)) {
    r.frame.open_mode_file();
    r.w.control(codes::kFormFeed).end_line();
  }
  r.settings = {.type = statement_type(r), .pitch12 = r.config.pitch12, .currsym = r.st.CURRSYM};
  r.caption = period_caption(r.st, r.periods);
  set_up_pages(r);
  statement_lines(r, count);
  end_statement(r);
  write_last_client_file(r);
  deliver(r);
}

// The run's own message for an error number, shown once its files are
// closed; error 1 ends the run without one. Nothing is delivered.
void failed(Run& r, int number) {
  std::string text;
  switch (number) {
    case 1:
      return;
    case 24:
    case 25:
    case 27:
    case 68:
      text = "PRINTER ERROR -- CHECK LPT -- ";
      break;
    case 5:
      text = "illegal function call";
      break;
    case 53:
    case 62:
      text = "File " + r.last_path + " not found";
      break;
    default:
      text = "Error " + number_text(number);
      break;
  }
  r.ctx.platform().message_box(text + " -- Hit <RETURN> to exit ", "Error " + number_text(number));
}

}  // namespace

void PRTCIPX(RunContext& ctx, std::string& clientId, std::string& outMode) {
  if (clientId.empty() || upper(clientId) == "A") {
    ctx.files().close_all();
    return;
  }
  RunState& st = ctx.state();
  if (st.LEDGOPT == 0) st.LEDGOPT = 1;
  st.STMTOUTMODE = outMode;
  Run r(ctx, clientId, outMode);
  r.screen = r.frame.mode().is_screen();
  r.frame.run_guarded([&] { statement(r); }, [&](int number) { failed(r, number); });
}

}  // namespace qlrpt
