#include "output/row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlrpt {
namespace {

// A writer asks for every column of every row: each gets the cell Row::find
// gives, wherever the report put it, whether the report named its column by
// a literal or by bytes of its own, with two cells of one column in a row
// and with one column twice in the report's list.
TEST(Row, CellsByColumnAreTheCellsFoundByName) {
  const std::string own_a = "a";  // the name's bytes elsewhere than the literal's
  const Row rows[] = {
      Row("line").text("b", "B").account("a", "100").count("c", 3).text("b", "second b"),
      Row("other").count("c", 1).text(own_a, "A").amount("d", 5),
      Row("none").text("z", "Z"),
      Row("empty"),
  };
  const std::vector<Column> lists[] = {
      {{"a", ColumnType::kText}, {"b", ColumnType::kText}, {"c", ColumnType::kCount}},
      {{"c", ColumnType::kCount}, {"missing", ColumnType::kText}, {"b", ColumnType::kText}, {"a", ColumnType::kText}},
      {{"b", ColumnType::kText}, {"a", ColumnType::kText}, {"b", ColumnType::kText}},
      {},
  };
  CellsByColumn by_column;
  for (const std::vector<Column>& columns : lists) {
    by_column.set_columns(columns);
    for (int pass = 0; pass < 2; ++pass)  // the second with every name already met
      for (const Row& row : rows) {
        const std::span<const Cell* const> cells = by_column.place(row);
        ASSERT_EQ(cells.size(), columns.size());
        for (std::size_t k = 0; k < columns.size(); ++k)
          EXPECT_EQ(cells[k], row.find(columns[k].name)) << row.kind() << " " << columns[k].name;
      }
  }
}

// A column named by bytes that are later another name's: the second row's
// cell goes to its own column.
TEST(Row, CellsByColumnTellBytesReusedForAnotherName) {
  const std::vector<Column> columns = {{"a", ColumnType::kText}, {"b", ColumnType::kText}};
  CellsByColumn by_column;
  by_column.set_columns(columns);
  char name[] = "a";
  {
    const Row first = Row("line").text(std::string_view(name, 1), "1");
    EXPECT_EQ(by_column.place(first)[0], first.find("a"));
  }
  name[0] = 'b';
  const Row second = Row("line").text(std::string_view(name, 1), "2");
  const std::span<const Cell* const> cells = by_column.place(second);
  EXPECT_EQ(cells[0], nullptr);
  EXPECT_EQ(cells[1], second.find("b"));
}

TEST(Row, DatesAsIso) {
  struct Case {
    const char* date;
    const char* iso;
  };
  const Case cases[] = {
      {"113026", "2026-11-30"}, {"010580", "1980-01-05"}, {"11/30/26", "2026-11-30"}, {"11-30-2026", "2026-11-30"},
      {"11/30-26", ""},         {"133026", ""},           {"113226", ""},           {"1130 6", ""},
      {"", ""},                 {"11/30/2026x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iso_date(c.date), c.iso) << c.date;
    const Row row = Row("line").date("date", c.date);
    const Cell* cell = row.find("date");
    EXPECT_EQ(cell ? std::string(row.text(*cell)) : std::string(), c.iso) << c.date;
  }
}

TEST(Row, Cp437TextBecomesUtf8WithControlBytesAsBlanks) {
  struct Case {
    std::string cp437, utf8;
  };
  const Case cases[] = {
      {"Plain text", "Plain text"},
      {"Caf\x82 \xC4\xC4 ok", "Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 ok"},
      {"\x82start", "\xC3\xA9start"},
      {"end\x82", "end\xC3\xA9"},
      {"tab\there\rcr\x7F", "tab here cr "},
      {"kept   ", "kept"},
      {std::string("zeros\0\0 ", 8), "zeros"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = "[";
    append_cp437_as_utf8(out, c.cp437);
    EXPECT_EQ(out, "[" + c.utf8) << c.cp437;
    EXPECT_EQ(cp437_to_utf8(c.cp437), c.utf8) << c.cp437;
  }
}

}  // namespace
}  // namespace qlrpt
