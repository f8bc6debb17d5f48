// One transaction line of the journal or the ledger, laid out in a buffer on
// the stack and handed to the report writer in one piece. Both reports write
// a dozen fields and TABs on every line of a period, and each piece would
// otherwise be a trip through the file table of its own. The bytes and the
// column count come out as the writer's own text and tab make them once
// the line is flushed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "output/amount_mask.h"
#include "output/report_writer.h"

namespace qlrpt {

class JournalLine {
 public:
  explicit JournalLine(ReportWriter& out) : out_(out) {}
  JournalLine(const JournalLine&) = delete;
  JournalLine& operator=(const JournalLine&) = delete;

  JournalLine& text(std::string_view s) {
    if (s.size() > kCapacity - size_) {
      flush();
      if (s.size() > kCapacity) {
        out_.text(s);
        return *this;
      }
    }
    std::memcpy(buffer_ + size_, s.data(), s.size());
    size_ += s.size();
    return *this;
  }
  // As ReportWriter::tab. A column already passed ends the line, which the
  // writer does itself, so that its column count stays right.
  JournalLine& tab(int c) {
    const std::size_t target = c > 1 ? static_cast<std::size_t>(c - 1) : 0;
    const std::size_t column = out_.bytes_on_line() + size_;
    if (column > target || target - column > kCapacity - size_) {
      flush();
      out_.tab(c);
      return *this;
    }
    std::memset(buffer_ + size_, ' ', target - column);
    size_ += target - column;
    return *this;
  }
  JournalLine& amount(const AmountMask& mask, double value) {
    AmountMask::Text t;
    return text(mask.format_into(t, value));
  }
  // Writes what is laid out so far; the writer then holds the line. Called
  // by hand, never from a destructor: a write may raise a host error.
  ReportWriter& flush() {
    if (size_ > 0) out_.text(std::string_view(buffer_, size_));
    size_ = 0;
    return out_;
  }

 private:
  static constexpr std::size_t kCapacity = 192;
  ReportWriter& out_;
  char buffer_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace qlrpt
