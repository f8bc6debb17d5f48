// The XLSX form of an export, through libxlsxwriter in its constant-memory
// mode (rows go to disk as they come): one sheet per report, the heading
// lines above a bold frozen header row, amounts as numbers in the
// accountant's format, dates as date cells, widths that fit what was
// written, title and client in the document properties.
#include <dlfcn.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <set>

#include "output/export_writers.h"

namespace qlrpt {

namespace {

// Positive and zero amounts take the part before the semicolon, negative ones the red part with
// its own minus sign: 1234.5 shows as 1,234.50 and -1234.5 as a red -1,234.50.
constexpr const char* kAmountFormat = "#,##0.00;[Red]-#,##0.00";
constexpr const char* kPercentFormat = "0.00";
constexpr const char* kDateFormat = "yyyy-mm-dd";
// Rows count from 0, so the header is the sheet's fourth line and the first data row is index 4.
constexpr lxw_row_t kHeaderRow = 3;  // below the title, client and period
// In characters, before the margin of two that end() adds.
constexpr std::size_t kWidestColumn = 60;

// Characters, not bytes: a width is counted in what a reader sees.
std::size_t shown_width(std::string_view utf8) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts once,
  // at its first byte: the two bytes of an accented e give 1.
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The characters of n written out, its sign included.
std::size_t written_width(int64_t n) {
  // The magnitude is taken in unsigned arithmetic because negating the lowest int64_t would
  // overflow.
  uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  // One digit is there even for 0, and a minus sign makes the start 2: -45 starts at 2 and gains
  // one for its second digit, giving 3.
  std::size_t w = n < 0 ? 2 : 1;
  while (m >= 10) m /= 10, ++w;
  return w;
}

// The characters of decimal_text(hundredths).
std::size_t decimal_width(int64_t hundredths) {
  // The sign is counted apart from the whole part, since dividing a small negative value by 100
  // leaves 0 and would lose it. The final 3 is the point and two decimals: -5 is "-0.05", 1 + 1 +
  // 3 = 5.
  return (hundredths < 0 ? 1 : 0) + written_width(static_cast<int64_t>(
      (hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths)) / 100)) + 3;
}

// Reads n digits of s from position at, without checking: the caller must know that they lie
// inside s and are digits. From "2024-03-31", position 5 and length 2 give 3.
int digits_at(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// libxlsxwriter, with the zip and crypto libraries it needs, takes every
// start of the program about 1.8 ms to load and bind, more than a small
// report takes to run; only a workbook needs it, so the writer opens it when
// one is made.
class XlsxLibrary {
 public:
  // RTLD_NOW binds the library's symbols here, so an unresolved one fails the opening instead of a
  // later call; RTLD_LOCAL keeps its names out of other libraries' lookups.
  XlsxLibrary() : handle_(::dlopen(LEDGERLY_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      // dlerror may return null, and a string must not be built from null, so the library's name
      // stands in. It also keeps error_ from being empty, which would read as success.
      const char* e = ::dlerror();
      error_ = e ? e : LEDGERLY_XLSXWRITER_LIBRARY;
      return;
    }
    bind(workbook_new_opt, "workbook_new_opt");
    bind(workbook_add_format, "workbook_add_format");
    bind(workbook_add_worksheet, "workbook_add_worksheet");
    bind(workbook_set_properties, "workbook_set_properties");
    bind(workbook_close, "workbook_close");
    bind(format_set_bold, "format_set_bold");
    bind(format_set_font_size, "format_set_font_size");
    bind(format_set_num_format, "format_set_num_format");
    bind(worksheet_write_string, "worksheet_write_string");
    bind(worksheet_write_number, "worksheet_write_number");
    bind(worksheet_write_datetime, "worksheet_write_datetime");
    bind(worksheet_freeze_panes, "worksheet_freeze_panes");
    bind(worksheet_set_column, "worksheet_set_column");
    bind(lxw_strerror, "lxw_strerror");
  }
  ~XlsxLibrary() {
    // Every function pointer below is dead after this, so whatever calls through them must be
    // finished first.
    if (handle_) ::dlclose(handle_);
  }
  XlsxLibrary(const XlsxLibrary&) = delete;
  XlsxLibrary& operator=(const XlsxLibrary&) = delete;

  // Why the library cannot be used; empty when every function was found.
  const std::string& error() const { return error_; }

  // Each pointer takes its type from the declaration in xlsxwriter.h. decltype does not evaluate
  // its operand, so naming the function here creates no link-time need for the library.
  decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
  decltype(&::workbook_add_format) workbook_add_format = nullptr;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
  decltype(&::workbook_set_properties) workbook_set_properties = nullptr;
  decltype(&::workbook_close) workbook_close = nullptr;
  decltype(&::format_set_bold) format_set_bold = nullptr;
  decltype(&::format_set_font_size) format_set_font_size = nullptr;
  decltype(&::format_set_num_format) format_set_num_format = nullptr;
  decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
  decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
  decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
  decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
  decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
  decltype(&::lxw_strerror) lxw_strerror = nullptr;

 private:
  template <class F>
  void bind(F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(handle_, name));
    // The first missing function is the one reported; later ones leave the message as it is.
    if (!f && error_.empty()) error_ = std::string(LEDGERLY_XLSXWRITER_LIBRARY) + " has no " + name;
  }

  void* handle_;
  std::string error_;
};

// Writes a workbook of one or more reports: for each one begin(), then write() per row, then
// end(), and after the last report finish(). A failure to open the library or create the workbook
// leaves wb_ null, which turns the calls before finish() into no-ops; finish() then gives the
// reason. Rows are written strictly downwards through at_, as the constant-memory mode needs,
// while width_ gathers the widest content of each column until end() applies it.
class XlsxWriter : public ExportWriter {
 public:
  explicit XlsxWriter(const std::string& path) : path_(path) {
    // No library function may be called when the library is unusable, since some or all of the
    // pointers are null.
    if (!lib_.error().empty()) return;
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is begun, so cells must be written row by row
    // and a finished row cannot be changed.
    options.constant_memory = LXW_TRUE;
    wb_ = lib_.workbook_new_opt(path.c_str(), &options);
    if (!wb_) return;
    bold_ = lib_.workbook_add_format(wb_);
    lib_.format_set_bold(bold_);
    title_ = lib_.workbook_add_format(wb_);
    lib_.format_set_bold(title_);
    lib_.format_set_font_size(title_, 14);
    amount_ = lib_.workbook_add_format(wb_);
    lib_.format_set_num_format(amount_, kAmountFormat);
    percent_ = lib_.workbook_add_format(wb_);
    lib_.format_set_num_format(percent_, kPercentFormat);
    date_ = lib_.workbook_add_format(wb_);
    lib_.format_set_num_format(date_, kDateFormat);
  }
  ~XlsxWriter() override {
    // Reached with wb_ set only when finish() did not close the workbook; closing is also what
    // frees it.
    if (wb_) lib_.workbook_close(wb_);
  }

  void begin(const ExportHead& head) override {
    if (!wb_) return;
    columns_ = head.columns;
    // Must come before the first write(), which asks by_column_ to place each row's cells in this
    // column order.
    by_column_.set_columns(head.columns);
    ws_ = lib_.workbook_add_worksheet(wb_, sheet_name(head.code).c_str());
    // Title and client gather over all reports of the workbook and go into the document properties
    // in finish().
    if (!titles_.empty()) titles_ += ", ";
    titles_ += head.title;
    if (clients_.find(head.client_name) == std::string::npos) clients_ += (clients_.empty() ? "" : ", ") + head.client_name;
    lib_.worksheet_write_string(ws_, 0, 0, head.title.c_str(), title_);
    lib_.worksheet_write_string(ws_, 1, 0, (head.client_name + " (" + head.client_id + ")").c_str(), nullptr);
    if (!head.period_end.empty()) lib_.worksheet_write_string(ws_, 2, 0, ("Period ending " + head.period_end).c_str(), nullptr);
    // One more than the report's columns: index 0 is the "kind" column, so report column c sits at
    // c + 1 here and on the sheet.
    width_.assign(columns_.size() + 1, 6);
    lib_.worksheet_write_string(ws_, kHeaderRow, 0, "kind", bold_);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      lib_.worksheet_write_string(ws_, kHeaderRow, static_cast<lxw_col_t>(c + 1), std::string(columns_[c].name).c_str(), bold_);
      // The header name sets the starting width, replacing the 6, which remains only for "kind".
      width_[c + 1] = columns_[c].name.size();
    }
    // Rows 0 to 3 stay in view, from the title down to the header; no column is frozen.
    lib_.worksheet_freeze_panes(ws_, kHeaderRow + 1, 0);
    at_ = kHeaderRow + 1;
  }

  void write(const Row& r) override {
    if (!ws_) return;
    widen(0, r.kind().size());
    // The library takes null-terminated strings, so the text is copied into text_, which is reused
    // from cell to cell to save allocations.
    text_.assign(r.kind());
    lib_.worksheet_write_string(ws_, at_, 0, text_.c_str(), nullptr);
    const std::span<const Cell* const> cells = by_column_.place(r);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const Cell* cell = cells[c];
      // The row has nothing for this column; the sheet's cell stays blank.
      if (!cell) continue;
      const auto col = static_cast<lxw_col_t>(c + 1);
      switch (cell->type) {
        case ColumnType::kAmount:
          // Amounts are held in hundredths: 12345 is written as 123.45.
          lib_.worksheet_write_number(ws_, at_, col, static_cast<double>(cell->number) / 100.0, amount_);
          // A third more than the plain digits, plus one, makes room for the thousands separators:
          // 1234567.89 has 10 characters, giving 10 * 4 / 3 + 1 = 14, and "1,234,567.89" needs 12.
          widen(c + 1, decimal_width(cell->number) * 4 / 3 + 1);
          break;
        case ColumnType::kPercent:
          lib_.worksheet_write_number(ws_, at_, col, static_cast<double>(cell->number) / 100.0, percent_);
          widen(c + 1, decimal_width(cell->number));
          break;
        case ColumnType::kCount:
          lib_.worksheet_write_number(ws_, at_, col, static_cast<double>(cell->number), nullptr);
          widen(c + 1, written_width(cell->number));
          break;
        case ColumnType::kDate: {
          // A row's date is YYYY-MM-DD, or no cell at all.
          const std::string_view d = r.text(*cell);
          lxw_datetime t{};
          // Guards the fixed positions read below; a text of another length leaves the cell blank.
          if (d.size() != 10) break;
          t.year = digits_at(d, 0, 4);
          t.month = digits_at(d, 5, 2);
          t.day = digits_at(d, 8, 2);
          lib_.worksheet_write_datetime(ws_, at_, col, &t, date_);
          widen(c + 1, 10);
          break;
        }
        case ColumnType::kText:
        case ColumnType::kAccount:
          text_.clear();
          // The row's text is in code page 437 while the library expects UTF-8. The width is
          // therefore taken from the converted text.
          append_cp437_as_utf8(text_, r.text(*cell));
          lib_.worksheet_write_string(ws_, at_, col, text_.c_str(), nullptr);
          widen(c + 1, shown_width(text_));
          break;
      }
    }
    ++at_;
  }

  // The messages below the rows, after a blank line; then the widths.
  void end(const std::vector<std::string>& messages) override {
    // Also passes over an end() without a begin(), or a second one in a row.
    if (!ws_) return;
    if (!messages.empty()) ++at_;
    // Messages do not widen the first column, so a long one runs over the cells to its right.
    for (const std::string& m : messages) lib_.worksheet_write_string(ws_, at_++, 0, m.c_str(), nullptr);
    for (std::size_t c = 0; c < width_.size(); ++c)
      lib_.worksheet_set_column(ws_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           static_cast<double>(std::min(width_[c], kWidestColumn) + 2), nullptr);
    // The sheet belongs to the workbook and is only let go here; write() does nothing until the
    // next begin().
    ws_ = nullptr;
  }

  bool finish(std::string& error) override {
    // Tested before wb_, which is null in this case too and would give the less exact message.
    if (!lib_.error().empty()) {
      error = "cannot write " + path_ + ": the workbook library cannot be opened: " + lib_.error();
      return false;
    }
    if (!wb_) {
      error = "cannot create " + path_;
      return false;
    }
    // No report was begun, and a workbook needs at least one sheet; a null name lets the library
    // choose one.
    if (used_.empty()) lib_.workbook_add_worksheet(wb_, nullptr);
    std::string author = "Ledgerly";
    lxw_doc_properties props{};
    // The property fields are plain char pointers, hence data() on strings that live past the
    // call.
    props.title = titles_.data();
    props.subject = clients_.data();
    props.company = clients_.data();
    props.author = author.data();
    lib_.workbook_set_properties(wb_, &props);
    const lxw_error err = lib_.workbook_close(wb_);
    // Closing frees the workbook even when it fails, so the pointer is dropped before err is
    // looked at; otherwise the destructor would close it again.
    wb_ = nullptr;
    if (err == LXW_NO_ERROR) return true;
    error = "cannot write " + path_ + ": " + lib_.lxw_strerror(err);
    return false;
  }

 private:
  void widen(std::size_t c, std::size_t w) { width_[c] = std::max(width_[c], w); }

  // The report code, unique in the workbook, without the characters a
  // sheet name may not hold.
  std::string sheet_name(std::string_view code) {
    // Excel allows 31 characters in a sheet name; cutting at 28 leaves room for a blank and a
    // number of up to two digits.
    std::string base = code.empty() ? "Report" : std::string(code.substr(0, 28));
    for (char& c : base)
      if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
    std::string name = base;
    // A repeated code gets a number from 2 up: "AB", "AB 2", "AB 3".
    for (int k = 2; used_.count(name); ++k) name = base + " " + std::to_string(k);
    used_.insert(name);
    return name;
  }

  XlsxLibrary lib_;  // first: the workbook is closed through it
  std::string path_;
  lxw_workbook* wb_ = nullptr;
  lxw_worksheet* ws_ = nullptr;
  lxw_format *bold_ = nullptr, *title_ = nullptr, *amount_ = nullptr, *percent_ = nullptr, *date_ = nullptr;
  // A view, not a copy: the columns given to begin() must stay alive until end().
  std::span<const Column> columns_;
  CellsByColumn by_column_;
  std::vector<std::size_t> width_;
  std::set<std::string> used_;
  std::string titles_, clients_, text_;
  lxw_row_t at_ = 0;
};

}  // namespace

// Always gives a writer, even when the library or the workbook could not be opened; the caller
// learns of that from finish().
std::unique_ptr<ExportWriter> xlsx_writer(const std::string& path) { return std::make_unique<XlsxWriter>(path); }

}  // namespace qlrpt
