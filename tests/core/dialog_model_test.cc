/*
 * Checks by table which character mnemonic() finds in a control's text, with 0 for none.
 */
#include "core/dialog_model.h"

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

TEST(DialogModel, MnemonicIsTheLetterASingleAmpersandMarks) {
  using K = ControlKind;
  struct Case {
    ControlKind kind;
    std::string_view text;
    char want;
  };
  // In "A &&&B" the first two ampersands pair off and the third marks B. Letter case is kept:
  // "Can&cel" gives 'c'.
  const Case cases[] = {
      {K::kLabel, "&Report Type", 'R'},
      {K::kPushButton, "Can&cel", 'c'},
      {K::kOptionButton, "Print &1 account", '1'},
      {K::kLabel, "( 1=M-T-D && Y-T-D,  2=Compararitive", 0},  // "&&" is one "&"
      {K::kLabel, "A &&&B", 'B'},
      {K::kLabel, "ends in &", 0},
      {K::kEditBox, "&typed", 0},  // an edit box's text is data
  };
  for (const Case& c : cases) {
    DialogControl control;
    control.kind = c.kind;
    control.text = std::string(c.text);
    EXPECT_EQ(mnemonic(control), c.want) << c.text;
  }
}

}  // namespace
}  // namespace qlrpt
