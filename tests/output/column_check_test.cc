/*
 * Feeds rows through a checker that sits in front of a collecting sink, and compares the problem
 * it remembers with the sentence expected. A cell fails by a name no column has or by a type the
 * column does not take.
 */
#include <gtest/gtest.h>

#include "output/row.h"

namespace qlrpt {
namespace {

constexpr Column kColumns[] = {{"account", ColumnType::kAccount}, {"debit", ColumnType::kAmount}};

TEST(ColumnCheck, KeepsTheFirstCellTheColumnsDoNotHaveAndPassesEveryRowOn) {
  const struct {
    Row row;
    std::string problem;
  } cases[] = {
      {Row("account").account("account", "1010").amount("debit", 5), ""},
      {Row("account").account("account", "1010").amount("debt", 5),
       "a row of kind \"account\" has a cell \"debt\", which is no column of the report"},
      {Row("total").text("debit", "5.00"),
       "a row of kind \"total\" has a cell \"debit\" of type text in a column of type amount"},
  };
  for (const auto& c : cases) {
    std::vector<Row> kept;
    RowCollector collector(kept);
    ColumnCheck check(collector, kColumns);
    check.row(Row(c.row));
    check.row(Row("total").amount("credit", 1));  // a later stray cell: the first is kept
    // The faulty rows arrive as well: a problem is noted, nothing is held back.
    EXPECT_EQ(kept.size(), 2u);
    // Where the first row fits, the second row's "credit" is the first stray cell.
    EXPECT_EQ(check.problem(), c.problem.empty() ? "a row of kind \"total\" has a cell \"credit\", which is no column of the report"
                                                 : c.problem);
  }
}

}  // namespace
}  // namespace qlrpt
