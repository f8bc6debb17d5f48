// The client file "\CLIENT.": the host's description of one client, fixed
// 151-byte records without a header. Records 1 and 2 hold the profile,
// records 3 and 4 the two halves of the statements title; later records are
// not read. Text fields are blank-padded, no terminator.
//
// Record 1:
//   OFFSET  SIZE  FIELD        MEANING
//        0    35  CLIENTNAME   client name
//       35    35  CLIENTNAME2  second name line
//       70    35  CLIENTLINE3  third heading line
//      105    15  -            not read
//      120     6  CURDATE      current period date, MMDDYY
//      126     2  FYEND        signed 16-bit, decimal digits MMDD (1231, 630)
//      128     6  FIRSTINC     first income-statement account number
//      134     6  SECONDACCT   a second account number, read and not used
//      140     6  EXTRATEXT    text, read by two reports and not used
//      146     1  STMTTYPE     copied into STMTTYPE by some reports
//      147     4  -            single characters, read and not used
//
// Record 2:
//       93     1  YTDOPT       year-to-date option, "A" or "S" select saving
//      120    30  CLIENTLINE4  fourth heading line
//      150     1  PERIODSCODE  periods per year as a character code, 12 or 13
//
// Records 3 and 4:
//      105    46  TITLE        statements title halves (used when the file is
//                              longer than 302 bytes)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/fixed_record.h"

namespace qlrpt {

inline constexpr std::string_view kClientFileName = "CLIENT.";
inline constexpr std::size_t kClientRecordLength = 151;
// Every reader holds the client file as file number 1 while it reads it.
inline constexpr int kClientFileNumber = 1;

// FYEND as the reports that read the client file themselves take it: its
// decimal digits, with one "0" in front when there are fewer than four
// (630 reads 0630).
inline std::string fyend_text(int16_t stored) {
  std::string t = std::to_string(stored);
  if (t.size() < 4) t.insert(0, "0");
  return t;
}

class ClientRecord1 : public FixedRecord<kClientRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string CLIENTNAME() const { return text(0, 35); }
  std::string CLIENTNAME2() const { return text(35, 35); }
  std::string CLIENTLINE3() const { return text(70, 35); }
  std::string CURDATE() const { return text(120, 6); }
  int16_t FYEND() const { return read_le16(bytes_, 126); }
  std::string FIRSTINC() const { return text(128, 6); }
  std::string SECONDACCT() const { return text(134, 6); }
  std::string EXTRATEXT() const { return text(140, 6); }
  std::string STMTTYPE() const { return text(146, 1); }

  void set_CLIENTNAME(std::string_view t) { set_text(0, 35, t); }
  void set_CLIENTNAME2(std::string_view t) { set_text(35, 35, t); }
  void set_CLIENTLINE3(std::string_view t) { set_text(70, 35, t); }
  void set_CURDATE(std::string_view t) { set_text(120, 6, t); }
  void set_FYEND(int16_t mmdd) { write_le16(bytes_, 126, mmdd); }
  void set_FIRSTINC(std::string_view t) { set_text(128, 6, t); }
  void set_SECONDACCT(std::string_view t) { set_text(134, 6, t); }
  void set_EXTRATEXT(std::string_view t) { set_text(140, 6, t); }
  void set_STMTTYPE(std::string_view t) { set_text(146, 1, t); }
};

class ClientRecord2 : public FixedRecord<kClientRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string YTDOPT() const { return text(93, 1); }
  std::string CLIENTLINE4() const { return text(120, 30); }
  uint8_t PERIODSCODE() const { return read_u8(bytes_, 150); }

  void set_YTDOPT(std::string_view t) { set_text(93, 1, t); }
  void set_CLIENTLINE4(std::string_view t) { set_text(120, 30, t); }
  void set_PERIODSCODE(uint8_t code) { write_u8(bytes_, 150, code); }
};

// Records 3 and 4 of the client file.
class ClientTitleRecord : public FixedRecord<kClientRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string TITLE() const { return text(105, 46); }
  void set_TITLE(std::string_view t) { set_text(105, 46, t); }
};

}  // namespace qlrpt
