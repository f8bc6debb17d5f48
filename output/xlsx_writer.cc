// The XLSX form of an export, through libxlsxwriter: one sheet per report,
// the heading lines above a bold frozen header row, amounts as numbers in
// the accountant's format, dates as date cells, widths that fit.
#include <xlsxwriter.h>

#include <algorithm>
#include <set>

#include "output/export_writers.h"

namespace qlrpt {

namespace {

constexpr const char* kAmountFormat = "#,##0.00;[Red]-#,##0.00";
constexpr const char* kPercentFormat = "0.00";
constexpr const char* kDateFormat = "yyyy-mm-dd";
constexpr lxw_row_t kHeadingRows = 3;  // title, client, period

// Characters, not bytes: a width is counted in what a reader sees.
std::size_t shown_width(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

struct Formats {
  lxw_format* bold;
  lxw_format* amount;
  lxw_format* percent;
  lxw_format* date;
  lxw_format* title;
};

std::string sheet_name(const ExportDocument& doc, std::set<std::string>& used) {
  std::string base = doc.code.empty() ? "Report" : doc.code.substr(0, 28);
  for (char& c : base)
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
  std::string name = base;
  for (int k = 2; used.count(name); ++k) name = base + " " + std::to_string(k);
  used.insert(name);
  return name;
}

void write_sheet(lxw_workbook* wb, const Formats& f, const ExportDocument& doc, const std::string& name) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
  const std::size_t ncols = doc.columns.size() + 1;
  std::vector<std::size_t> width(ncols, 4);
  width[0] = std::max<std::size_t>(4, 6);
  for (std::size_t c = 0; c < doc.columns.size(); ++c) width[c + 1] = std::max(width[c + 1], doc.columns[c].name.size());
  for (const Row& r : doc.rows) {
    width[0] = std::max(width[0], r.kind().size());
    for (std::size_t c = 0; c < doc.columns.size(); ++c) {
      const Cell* cell = r.find(doc.columns[c].name);
      if (!cell) continue;
      std::size_t w = 10;
      switch (cell->type) {
        case ColumnType::kAmount: w = decimal_text(cell->number).size() + decimal_text(cell->number).size() / 4 + 1; break;
        case ColumnType::kPercent: w = decimal_text(cell->number).size(); break;
        case ColumnType::kCount: w = std::to_string(cell->number).size(); break;
        case ColumnType::kDate: w = 10; break;
        default: w = shown_width(cp437_to_utf8(cell->text)); break;
      }
      width[c + 1] = std::max(width[c + 1], w);
    }
  }
  // The constant-memory mode wants the column settings first and the rows in order.
  for (std::size_t c = 0; c < ncols; ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), static_cast<double>(std::min<std::size_t>(width[c], 60) + 2), nullptr);

  worksheet_write_string(ws, 0, 0, doc.title.c_str(), f.title);
  worksheet_write_string(ws, 1, 0, (doc.client_name + " (" + doc.client_id + ")").c_str(), nullptr);
  if (!doc.period_end.empty()) worksheet_write_string(ws, 2, 0, ("Period ending " + doc.period_end).c_str(), nullptr);
  const lxw_row_t header = kHeadingRows + (doc.messages.empty() ? 0 : static_cast<lxw_row_t>(doc.messages.size()));
  for (std::size_t m = 0; m < doc.messages.size(); ++m)
    worksheet_write_string(ws, static_cast<lxw_row_t>(kHeadingRows + m), 0, doc.messages[m].c_str(), nullptr);

  worksheet_write_string(ws, header, 0, "kind", f.bold);
  for (std::size_t c = 0; c < doc.columns.size(); ++c)
    worksheet_write_string(ws, header, static_cast<lxw_col_t>(c + 1), std::string(doc.columns[c].name).c_str(), f.bold);
  worksheet_freeze_panes(ws, header + 1, 0);

  lxw_row_t at = header + 1;
  for (const Row& r : doc.rows) {
    worksheet_write_string(ws, at, 0, std::string(r.kind()).c_str(), nullptr);
    for (std::size_t c = 0; c < doc.columns.size(); ++c) {
      const Cell* cell = r.find(doc.columns[c].name);
      if (!cell) continue;
      const auto col = static_cast<lxw_col_t>(c + 1);
      switch (cell->type) {
        case ColumnType::kAmount:
          worksheet_write_number(ws, at, col, static_cast<double>(cell->number) / 100.0, f.amount);
          break;
        case ColumnType::kPercent:
          worksheet_write_number(ws, at, col, static_cast<double>(cell->number) / 100.0, f.percent);
          break;
        case ColumnType::kCount: worksheet_write_number(ws, at, col, static_cast<double>(cell->number), nullptr); break;
        case ColumnType::kDate: {
          // Rows hold dates as YYYY-MM-DD only.
          lxw_datetime d{};
          d.year = std::stoi(cell->text.substr(0, 4));
          d.month = std::stoi(cell->text.substr(5, 2));
          d.day = std::stoi(cell->text.substr(8, 2));
          worksheet_write_datetime(ws, at, col, &d, f.date);
          break;
        }
        default: worksheet_write_string(ws, at, col, cp437_to_utf8(cell->text).c_str(), nullptr); break;
      }
    }
    ++at;
  }
}

}  // namespace

bool write_xlsx(const std::string& path, std::span<const ExportDocument> sheets, std::string& error) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  if (!wb) {
    error = "cannot create " + path;
    return false;
  }
  Formats f{};
  f.bold = workbook_add_format(wb);
  format_set_bold(f.bold);
  f.title = workbook_add_format(wb);
  format_set_bold(f.title);
  format_set_font_size(f.title, 14);
  f.amount = workbook_add_format(wb);
  format_set_num_format(f.amount, kAmountFormat);
  f.percent = workbook_add_format(wb);
  format_set_num_format(f.percent, kPercentFormat);
  f.date = workbook_add_format(wb);
  format_set_num_format(f.date, kDateFormat);

  std::string title, subject;
  for (const ExportDocument& d : sheets) {
    if (!title.empty()) title += ", ";
    title += d.title;
    if (subject.find(d.client_name) == std::string::npos) subject += (subject.empty() ? "" : ", ") + d.client_name;
  }
  lxw_doc_properties props{};
  props.title = title.data();
  props.subject = subject.data();
  props.company = subject.data();
  std::string author = "Ledgerly";
  props.author = author.data();
  workbook_set_properties(wb, &props);

  std::set<std::string> used;
  for (const ExportDocument& d : sheets) write_sheet(wb, f, d, sheet_name(d, used));
  if (sheets.empty()) workbook_add_worksheet(wb, nullptr);
  const lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) {
    error = "cannot write " + path + ": " + lxw_strerror(err);
    return false;
  }
  return true;
}

}  // namespace qlrpt
