#include "entry/dialog_script.h"

#include <gtest/gtest.h>

#include "entry/options_dialog.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using Kind = DialogAction::Kind;

struct ScriptFixture : testing::LibraryFixture {
  // Shows one dialog of type to driver and returns it, ended.
  std::unique_ptr<OptionsDialog> show(const std::string& type, const std::function<void(OptionsDialog&)>& driver) {
    ctx.state().RPTTYPE = type;
    auto d = std::make_unique<OptionsDialog>(ctx, type);
    driver(*d);
    return d;
  }
};

TEST(DialogScript, ActionsGoToTheDialogsInTurn) {
  ScriptFixture f;
  const auto driver = scripted_dialog({{Kind::kType, 101, "1000"}, {Kind::kOk}, {Kind::kType, 101, "2000"}});
  const auto copy = driver;  // the platform may hold a copy; both share one place in the list
  EXPECT_FALSE(f.show("DET", driver)->is_open());
  EXPECT_EQ(f.ctx.state().RPTDATE, "1000");
  EXPECT_FALSE(f.show("DET", copy)->is_open()) << "confirmed once the actions ran out";
  EXPECT_EQ(f.ctx.state().RPTDATE, "2000");
  EXPECT_EQ(f.ctx.state().CANCELLED, 0);
  f.ctx.state().RPTDATE.clear();
  EXPECT_FALSE(f.show("DET", driver)->is_open());
  EXPECT_EQ(f.ctx.state().RPTDATE, "");
  EXPECT_TRUE(f.platform.events.empty());
}

TEST(DialogScript, RefusedConfirmationCancels) {
  ScriptFixture f;
  f.ctx.state().RECFROM = "1";
  f.ctx.state().RECTO = "0";
  EXPECT_FALSE(f.show("JRNL", scripted_dialog({}))->is_open());
  EXPECT_EQ(f.ctx.state().CANCELLED, 1);
  EXPECT_EQ(f.platform.events, std::vector<std::string>{"message [] Invalid Parameters for report"});
}

TEST(DialogScript, ActionWithoutItsControlIsUsedUp) {
  ScriptFixture f;
  // The trial balance dialog has no option buttons; the click is spent and
  // the Cancel after it still reaches this dialog.
  const auto driver = scripted_dialog({{Kind::kClick, 125}, {Kind::kType, 127, "1000"}, {Kind::kCancel}, {Kind::kEnter}});
  EXPECT_FALSE(f.show("TB", driver)->is_open());
  EXPECT_EQ(f.ctx.state().CANCELLED, 1);
  EXPECT_EQ(f.ctx.state().YTDSCOPE, "");
  f.ctx.state().CANCELLED = 0;
  EXPECT_FALSE(f.show("TB", driver)->is_open()) << "the Enter is left for the next dialog";
  EXPECT_EQ(f.ctx.state().CANCELLED, 0);
}

}  // namespace
}  // namespace qlrpt
