// The statement layout record, the configuration reader with its footer
// wrap, and the last-client file.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/host_text.h"
#include "data/byte_order.h"
#include "data/last_client.h"
#include "data/statement_config.h"
#include "data/statement_layout.h"
#include "testing/client_builder.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::read_file;
using testing::write_file;

TEST(StatementLineRecord, TextCodeAndAmountsAsTheStatementUsesThem) {
  StatementLineRecord r;
  r.set_DESC("Cash at bank");
  std::string bytes = r.bytes();
  bytes.replace(56, 5, std::string("A\0\t\rB", 5));
  write_packed(bytes, 61, {-1, 99});   // AMT1 -0.01
  write_packed(bytes, 66, {2, 50});    // AMT2 2.50
  write_packed(bytes, 71, {10, 0});    // AMT3 10.00
  write_packed(bytes, 76, {100, 5});   // slot 1 100.05
  write_packed(bytes, 76 + 5 * 11, {-13, 66});  // slot 12 -12.34
  write_packed(bytes, 76 + 5 * 13, {999, 0});   // slot 14, never read
  const StatementLineRecord line(bytes);
  EXPECT_EQ(line.line_text(), fixed("Cash at bank", 30) + "A   B");
  EXPECT_EQ(line.PERIODAMT().cents(), 249);
  EXPECT_EQ(line.YTDAMT(2).cents(), 249 + 1000 + 10005);
  EXPECT_EQ(line.YTDAMT(1).cents(), 249);
  EXPECT_EQ(line.LASTYEARAMT().cents(), -1234);
  EXPECT_FALSE(line.is_deleted());

  // A record past the end of the file: NUL text and code, zero amounts.
  const StatementLineRecord zero;
  EXPECT_EQ(zero.line_text(), std::string(30, '\0') + "     ");
  EXPECT_EQ(zero.code(1), '\0');
  EXPECT_EQ(zero.YTDAMT(5).cents(), 0);
  EXPECT_FALSE(zero.is_deleted());

  StatementLineRecord deleted;
  deleted.set_DESC("***DELETED***");
  EXPECT_TRUE(deleted.is_deleted());
}

class StatementConfigFile : public ::testing::Test, public testing::LibraryFixture {
 protected:
  StatementConfig load(std::string_view client_title = "") {
    return load_statement_config(ctx.files(), 4, dir.file("QLCONFIG.F1"), client_title);
  }
};

TEST_F(StatementConfigFile, MissingFileIsNotCreatedAndReadsAsEmpty) {
  const StatementConfig c = load();
  EXPECT_FALSE(testing::file_exists(dir.file("QLCONFIG.F1")));
  EXPECT_TRUE(c.missing);
  EXPECT_EQ(c.scale, 1);
  EXPECT_FALSE(c.pitch12);
  EXPECT_EQ(c.CURRSYM, std::string(1, '\0'));
  EXPECT_EQ(c.STMTTITLE, "");
  EXPECT_EQ(c.FOOT1, " ");
  EXPECT_EQ(c.FOOT2, " ");
  EXPECT_FALSE(ctx.files().is_open(4));
}

TEST_F(StatementConfigFile, PitchSymbolTitleAndFooters) {
  ClientBuilder::write_statement_config(
      client(), 1, {.pitch = "12", .currsym = "$", .lines = {"a", "b", "c", "TITLE  ", "Foot one  ", "and two", "Second  "}});
  StatementConfig c = load();
  EXPECT_DOUBLE_EQ(c.scale, 1.2);
  EXPECT_TRUE(c.pitch12);
  EXPECT_EQ(c.CURRSYM, "$");
  EXPECT_EQ(c.STMTTITLE, "TITLE");
  EXPECT_EQ(c.FOOT1, "Foot one and two");
  EXPECT_EQ(c.FOOT2, " Second");

  // The client's own title wins; blanks are not one.
  EXPECT_EQ(load("  Own title").STMTTITLE, "  Own title");
  EXPECT_EQ(load("   ").STMTTITLE, "TITLE");

  ClientBuilder::write_statement_config(client(), 1, {.pitch = " 8"});
  c = load();
  EXPECT_DOUBLE_EQ(c.scale, 0.8);
  EXPECT_FALSE(c.pitch12);
  ClientBuilder::write_statement_config(client(), 1, {.pitch = "  "});
  EXPECT_EQ(load().scale, 1);
}

// Records past the end are empty lines; a record cut off by the end of the
// file holds what the file has of it.
TEST_F(StatementConfigFile, ConfigurationOfAnyLength) {
  const std::string full = ClientBuilder::statement_config_bytes(
      {.pitch = "10", .currsym = "#", .lines = {"", "", "", "Title line", "Five", "Six", "Seven"}});
  for (std::size_t length = 0; length <= full.size(); ++length) {
    write_file(dir.file("QLCONFIG.F1"), full.substr(0, length));
    const StatementConfig c = load();
    const auto line = [&](int k) {
      const std::size_t start = static_cast<std::size_t>(k) * 35;
      return length > start ? rtrim(full.substr(start, std::min<std::size_t>(35, length - start))) : std::string();
    };
    EXPECT_FALSE(c.missing) << length;
    EXPECT_EQ(c.CURRSYM, length > 21 ? "#" : std::string(1, '\0')) << length;
    EXPECT_EQ(c.STMTTITLE, line(4)) << length;
    EXPECT_EQ(c.FOOT1, line(5) + " " + line(6)) << length;
    EXPECT_EQ(c.FOOT2, " " + line(7)) << length;
  }
}

TEST(FooterWrap, KeepsAWordEndingAt55ElseBreaksAtTheLastBlankBefore56) {
  struct Case {
    std::string foot1, foot2, want1, want2;
  };
  const std::string a35 = "Prepared without audit or review by";  // 35
  const std::string b35 = "the accountants named on the report";  // 35
  const Case cases[] = {
      // 55 characters: no wrap, FOOT2 keeps its blanks.
      {std::string(54, 'x') + "y", "  tail ", std::string(54, 'x') + "y", "  tail "},
      // 71 characters, the two lines joined: the break after "accountants".
      {a35 + " " + b35, " See report ", a35 + " the accountants ", "named on the report See report"},
      // Position 56 a blank: the word ending at 55 stays, with that blank.
      {std::string(30, 'a') + " " + std::string(24, 'b') + " cc", " x",
       std::string(30, 'a') + " " + std::string(24, 'b') + " ", "cc x"},
      // Lines 5 and 6 whose word ends at 55, line 7 "Page".
      {"Unaudited - see accompanying notes xxxxxxxxxxxxxxxxxxxx yyyyyyyyyyyyyy", " Page",
       "Unaudited - see accompanying notes xxxxxxxxxxxxxxxxxxxx ", "yyyyyyyyyyyyyy Page"},
      // Position 57 a blank, 56 not: the break goes back before 56.
      {std::string(30, 'a') + " " + std::string(25, 'b') + " cc", " x", std::string(30, 'a') + " ",
       std::string(25, 'b') + " cc x"},
      // No blank within 55 (never from a file): 55 characters stay.
      {std::string(60, 'z'), " x", std::string(55, 'z'), "zzzzz x"},
  };
  for (const Case& c : cases) {
    std::string f1 = c.foot1, f2 = c.foot2;
    wrap_footers(f1, f2);
    EXPECT_EQ(f1, c.want1) << c.foot1;
    EXPECT_EQ(f2, c.want2) << c.foot1;
    EXPECT_LE(f1.size(), kFooterWidth + 1);
  }
}

TEST(LastClientFile, OneLineWhateverWasThere) {
  testing::LibraryFixture f;
  const std::string path = f.dir.file("DEFAULT.I1");
  const std::string old = "\"an older and much longer client directory\"\r\n";
  write_file(path, old);
  // A second name of the old file: the new file comes in beside it and is
  // renamed into place, so the old bytes are never written over.
  ASSERT_EQ(::link(path.c_str(), f.dir.file("seen-before").c_str()), 0);
  write_last_client(f.ctx.files(), 5, path, "C:\\CLIENTS\\0417");
  EXPECT_EQ(read_file(path), "\"C:\\CLIENTS\\0417\"\r\n");
  EXPECT_EQ(read_file(f.dir.file("seen-before")), old);
  EXPECT_FALSE(f.ctx.files().is_open(5));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DEFAULT.I1", "seen-before"}));
}

TEST(HomeFilePath, BareNameOrInTheHomeDirectory) {
  EXPECT_EQ(home_file_path("", "QLCONFIG.F1"), "QLCONFIG.F1");
  EXPECT_EQ(home_file_path("/srv/ledgerly", "DEFAULT.I2"), "/srv/ledgerly/DEFAULT.I2");
}

}  // namespace
}  // namespace qlrpt
