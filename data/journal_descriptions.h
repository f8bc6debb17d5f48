// The journal descriptions file "\QLJDESC": one 24-byte record per journal
// code, giving the printable name the journal listing shows as its title.
// Records = length / 24, rounded.
//
//   OFFSET  SIZE  FIELD   MEANING
//        0     4  JDCODE  journal code, padded with blanks or NULs
//        4    20  JDDESC  description of the journal
#pragma once

#include <string>
#include <string_view>

#include "data/fixed_record.h"

namespace qlrpt {

inline constexpr std::string_view kJournalDescriptionsFileName = "QLJDESC";
inline constexpr std::size_t kJournalDescriptionRecordLength = 24;

class JournalDescriptionRecord : public FixedRecord<kJournalDescriptionRecordLength> {
 public:
  using FixedRecord::FixedRecord;
  JournalDescriptionRecord(std::string_view code, std::string_view description) {
    set_JDCODE(code);
    set_JDDESC(description);
  }

  std::string JDCODE() const { return text(0, 4); }
  std::string JDDESC() const { return text(4, 20); }

  void set_JDCODE(std::string_view t) { set_text(0, 4, t); }
  void set_JDDESC(std::string_view t) { set_text(4, 20, t); }
};

}  // namespace qlrpt
