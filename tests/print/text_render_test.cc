/*
 * Checks how printer bytes become text for a screen. read_pages lays the bytes out as pages, and
 * render_text or render_ansi turns those into plain text or text with terminal attributes.
 * render_text_direct skips the page model and gives no value for bytes it cannot take, so its
 * results are held against the page model's.
 */
#include "print/text_render.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::print {
namespace {

std::string golden_input(const std::string& name) {
  return testing::read_file(std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden/" + name);
}

// The printed demo reports, as a screen shows them: rules under their
// captions, the client name on the date line, no printer bytes.
TEST(RenderText, PrintedDemoReportsWhole) {
  // The inputs are the printed goldens of the report tests, so a change to one of those reports
  // can change the golden under render/ as well.
  for (const char* report : {"trial_balance", "journal", "ledger", "gross_profit", "statements", "tax_summary"}) {
    const std::string printed = golden_input(std::string(report) + "/demo_printed.txt");
    EXPECT_GOLDEN(std::string("render/") + report + "_printed.txt", render_text(read_pages(printed))) << report;
  }
}

TEST(RenderText, LinesFromVerticalPositions) {
  struct Case {
    std::string_view what;
    // Literals are split, as in "\x1b\x0f" "AB", where a letter or digit after a hex escape would
    // be read as part of it.
    std::string bytes;
    std::string want;
  };
  // Feeds count in 1/216 inch and a line is 36 of them. In the first case the caption is at 0, the
  // line end moves to 36, \x12 goes back 18 and the rule prints at 18; the second \x12 returns to
  // 0 and the next line end puts NEXT at 36. In the third, \x1e goes back 30 to 6, near enough to
  // the rule at 0 to share its line.
  const Case cases[] = {
      {"a half-line reverse feed gets its own line under the caption",
       "CAPTION\r\n\x1bj\x12\xc4\xc4\x1bj\x12\r\nNEXT\r\n", "CAPTION\n\u2500\u2500\nNEXT\n"},
      {"a whole-line reverse feed joins the line above", "11/30/26\r\n\x1bj$          NAME\r\n", "11/30/26  NAME\n"},
      {"a rule fed back 6/216 inch doubles the rule above: one line", "\xc4\xc4\xc4\r\n\x1bj\x1e\xc4\xc4\xc4\x1bj\x06\r\nX\r\n",
       "\u2500\u2500\u2500\nX\n"},
      {"blank lines keep their place, also after a half-line rule", "A\r\n\x1bj\x12-\x1bj\x12\r\n\r\nB\r\n\r\n\r\nC\r\n",
       "A\n-\n\nB\n\n\nC\n"},
      {"overprinted: later text wins, blanks erase nothing", "ABCD\rX  Y\r\n", "XBCY\n"},
      {"pages parted by an empty line; code page 437 mapped", "\xcd\xba\x0c\x9c\x0c", "\u2550\u2551\n\n\u00a3\n"},
      {"columns count characters at every pitch", "\x1b\x0f" "AB\x1bP" "CD\r\n", "ABCD\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_text(read_pages(c.bytes)), c.want) << c.what;
}

// The text made straight from the bytes is the page model's, byte for byte,
// wherever it is made: every report file of the goldens and the cases above
// it may take, and those it must leave to the page model.
TEST(RenderText, StraightFromTheBytesAsThePageModelLaysThemOut) {
  std::vector<std::string> inputs;
  // The render directory is skipped because its files hold rendered text, not printer bytes.
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden"))
    if (e.path().extension() == ".txt" && e.path().parent_path().filename() != "render") inputs.push_back(testing::read_file(e.path().string()));
  // Counts the files taken straight; without it the loop would pass even if every file were
  // declined.
  std::size_t direct = 0;
  for (const std::string& bytes : inputs) {
    if (const std::optional<std::string> text = render_text_direct(bytes)) {
      ++direct;
      EXPECT_EQ(*text, render_text(read_pages(bytes)));
    }
  }
  EXPECT_GT(direct, 0u) << "no report file taken straight";
  struct Case {
    std::string_view what;
    std::string bytes;
    bool direct;
  };
  // The last four cases must be declined: feeds and a changed spacing move text off the even
  // lines, and underlined blanks leave a mark that plain blanks do not. Turning underline off when
  // it was never on changes nothing, so that case is taken.
  const Case cases[] = {
      {"blank lines above and below the text of a page", "\r\n\r\n  A  \r\n\r\n B\r\n\r\n\r\n\x0c\r\nC", true},
      {"a page of blanks only, and a form feed at the end", "A\x0c   \r\n\x0c\x0cB\r\n\x0c", true},
      {"a form feed inside a line", "AB\x0c" "CD\r\n", true},
      {"overprinted after a carriage return", "ABCD\rX  Y\r\n\r\rZ", true},
      {"tabs, pitches, margins, emphasis, unlisted codes and a cut sequence", "A\tB\x1bl\x05\x1b\x0f" "C\x1b" "E\x01\x7f" "D\x1b", true},
      {"code page 437 and the non-breaking 255", "\xcd\xba \xff\r\n\xff\r\n", true},
      {"underline off only", "A\x1b-0B\r\n", true},
      {"a reverse feed", "CAPTION\r\n\x1bj\x12\xc4\xc4\x1bj\x12\r\nNEXT\r\n", false},
      {"a forward feed", "A\x1bJ\x12" "B\r\n", false},
      {"line spacing changed", "\x1b" "0A\r\nB\r\n", false},
      {"underlined blanks print", "\x1b-1   \x1b-0\r\nA\r\n", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> text = render_text_direct(c.bytes);
    EXPECT_EQ(text.has_value(), c.direct) << c.what;
    if (text) {
      EXPECT_EQ(*text, render_text(read_pages(c.bytes))) << c.what;
    }
    // Checked for declined cases too: render_text_of has to give the page model's text for either
    // kind of input.
    EXPECT_EQ(render_text_of(c.bytes), render_text(read_pages(c.bytes))) << c.what;
  }
}

TEST(RenderAnsi, UnderlineAndEmphasisAsAttributes) {
  // Underline covers B C with its blank, and emphasis only the first E, since the second is part
  // of the code that follows.
  const std::vector<Page> pages = read_pages("A\x1b-1" "B C\x1b-0 D\x1b" "EE\x1b" "F\r\n\x0cP2\r\n");
  EXPECT_EQ(render_ansi(pages, {false}), "A\x1b[4mB C\x1b[0m D\x1b[1mE\x1b[0m\n\nP2\n");
  // With colour only the line between pages changes.
  EXPECT_EQ(render_ansi(pages, {true}),
            "A\x1b[4mB C\x1b[0m D\x1b[1mE\x1b[0m\n\x1b[2;36m" + std::string(40, '-') + "\x1b[0m\nP2\n");
}

TEST(RenderAnsi, ColourOnlyWhereTheTerminalTakesIt) {
  // The first argument is the value of NO_COLOR, the second the terminal's name; nullptr stands
  // for a variable that is not set.
  EXPECT_TRUE(terminal_takes_colour(nullptr, "xterm-256color"));
  EXPECT_FALSE(terminal_takes_colour("1", "xterm-256color"));
  EXPECT_TRUE(terminal_takes_colour("", "xterm"));  // NO_COLOR set but empty does not count
  EXPECT_FALSE(terminal_takes_colour(nullptr, "dumb"));
  EXPECT_FALSE(terminal_takes_colour(nullptr, nullptr));
}

}  // namespace
}  // namespace qlrpt::print
