// A text made from another and kept while that other stays the same: the
// pieces of a page heading that every page repeats (a period phrase, a
// rule) are made once, not on each of a long report's thousands of pages.
//
//   KeptText rule;
//   w.text(rule.of(st.RULE1, [&] { return repeat(st.RULE1, 79); }));
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

class KeptText {
 public:
  // The text make() gives for from: made at the first call and again only
  // when from differs from the last call's.
  template <class Make>
  const std::string& of(std::string_view from, Make make) {
    if (!made_ || from != from_) {
      text_ = make();
      from_ = from;
      made_ = true;
    }
    return text_;
  }

 private:
  bool made_ = false;
  std::string from_;
  std::string text_;
};

}  // namespace qlrpt
