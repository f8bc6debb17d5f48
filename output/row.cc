#include "output/row.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "output/dates.h"
#include "print/cp437.h"

namespace qlrpt {

namespace {

bool digits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

}  // namespace

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  append_cp437_as_utf8(out, bytes);
  return out;
}

void append_cp437_as_utf8(std::string& out, std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.remove_suffix(1);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Control bytes in a description are no text: a blank keeps the width.
    if (b < 0x20 || b == 0x7F)
      out += ' ';
    else
      out += print::cp437_utf8(b);
  }
}

std::string iso_date(std::string_view d) {
  std::string mm, dd, year;
  if (d.size() == 6 && digits(d)) {
    mm = d.substr(0, 2), dd = d.substr(2, 2), year = d.substr(4, 2);
  } else if ((d.size() == 8 || d.size() == 10) && (d[2] == '/' || d[2] == '-') && d[5] == d[2]) {
    mm = d.substr(0, 2), dd = d.substr(3, 2), year = d.substr(6);
  } else {
    return {};
  }
  if (!digits(mm) || !digits(dd) || !digits(year)) return {};
  const int m = std::stoi(mm), day = std::stoi(dd);
  if (m < 1 || m > 12 || day < 1 || day > 31) return {};
  if (year.size() == 2) year = std::string(century(std::stoi(year))) + year;
  return year + "-" + mm + "-" + dd;
}

std::string decimal_text(int64_t hundredths) {
  std::string out;
  append_decimal(out, hundredths);
  return out;
}

void append_decimal(std::string& out, int64_t hundredths) {
  const bool negative = hundredths < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, magnitude / 100).ptr;
  if (negative) out += '-';
  out.append(buf, static_cast<std::size_t>(end - buf));
  out += '.';
  out += static_cast<char>('0' + magnitude % 100 / 10);
  out += static_cast<char>('0' + magnitude % 10);
}

Row& Row::date(std::string_view column, std::string_view mmddyy) & {
  if (!kept_) return *this;
  std::string iso = iso_date(mmddyy);
  if (iso.empty()) return *this;
  return put(column, ColumnType::kDate, 0, iso);
}

const Cell* Row::find(std::string_view column) const {
  for (const Cell& c : cells_)
    if (c.column == column) return &c;
  return nullptr;
}

void ColumnCheck::row(Row&& r) {
  if (problem_.empty()) {
    for (const Cell& c : r.cells()) {
      const auto column = std::find_if(columns_.begin(), columns_.end(), [&](const Column& k) { return k.name == c.column; });
      if (column != columns_.end() && column->type == c.type) continue;
      problem_ = "a row of kind \"" + std::string(r.kind()) + "\" has a cell \"" + std::string(c.column) + "\"";
      if (column == columns_.end())
        problem_ += ", which is no column of the report";
      else
        problem_ += " of type " + std::string(column_type_name(c.type)) + " in a column of type " +
                    std::string(column_type_name(column->type));
      break;
    }
  }
  next_.row(std::move(r));
}

}  // namespace qlrpt
