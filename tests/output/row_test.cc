#include "output/row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlrpt {
namespace {

// A writer asks for its columns in its own order: each is found wherever the
// report put it, a column the row lacks is none, and of two cells of one
// column the first is found, as by name alone.
TEST(Row, FindsEachColumnFromAHintWhateverTheOrder) {
  const Row row = Row("line").text("b", "B").account("a", "100").count("c", 3).text("b", "second b");
  struct Case {
    std::vector<std::string_view> asked;
  };
  const Case cases[] = {
      {{"a", "b", "c"}},
      {{"b", "a", "c"}},
      {{"c", "b", "a", "missing"}},
      {{"missing", "c", "a", "b"}},
      {{"b", "a", "missing", "c"}},
  };
  for (const Case& c : cases) {
    std::size_t from = 0;
    for (std::string_view column : c.asked) EXPECT_EQ(row.find(column, from), row.find(column)) << column;
  }
  std::size_t from = 0;
  EXPECT_EQ(Row("empty").find("a", from), nullptr);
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
