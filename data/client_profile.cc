#include "data/client_profile.h"

#include <cmath>

#include "data/client_file.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/rounding.h"

namespace qlrpt {

namespace {

// Every run of "&" becomes one "&": the host doubles them for its dialogs.
std::string collapse_ampersands(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name)
    if (!(c == '&' && !out.empty() && out.back() == '&')) out += c;
  return out;
}

// Month, day or year of a MMDDYY text: the leading number of two characters.
float date_part(std::string_view date, std::size_t pos) {
  return static_cast<float>(text_value(mid(date, pos, 2)));
}

// 365 x YY + YY / 4 (truncated) + DD + the lengths of the months before MM,
// February always 28. Single precision, as the host holds day numbers.
float day_number(std::string_view date) {
  static constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const float mm = date_part(date, 0);
  const float dd = date_part(date, 2);
  const float yy = date_part(date, 4);
  float n = 365.0f * yy + static_cast<float>(static_cast<int>(yy / 4.0f)) + dd;
  for (int i = 1; i <= 12; ++i)
    if (mm > static_cast<float>(i)) n += static_cast<float>(kMonthLength[i - 1]);
  return n;
}

std::string strip(std::string_view s, char c) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == c) ++b;
  while (e > b && s[e - 1] == c) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

void LOADCLIENT(RunContext& ctx, std::string_view clientId) {
  RunState& st = ctx.state();
  FileTable& files = ctx.files();
  // Whatever handler the caller armed, a client file that cannot be opened
  // or read only leaves the profile as it was.
  const Failures::Disarmed quiet(ctx.failures());
  constexpr int n = kClientFileNumber;
  files.open_records(n, client_path(clientId, kClientFileName), kClientRecordLength);
  if (files.length(n) >= static_cast<long long>(kClientRecordLength)) {
    const ClientRecord1 r1(files.record(n, 1));
    st.CLIENTNAME = collapse_ampersands(r1.CLIENTNAME());
    st.CLIENTNAME2 = rtrim(r1.CLIENTNAME2());
    st.CLIENTLINE3 = r1.CLIENTLINE3();
    st.CURDATE = r1.CURDATE();
    st.FYEND = number_digits(r1.FYEND());
    st.FIRSTINC = r1.FIRSTINC();
  }
  const ClientRecord2 r2(files.record(n, 2));
  st.CLIENTLINE4 = r2.CLIENTLINE4();
  const int code = r2.PERIODSCODE();
  st.PERIODSPERYEAR = static_cast<int16_t>(code < 12 || code > 13 ? 12 : code);
  st.YTDOPT = r2.YTDOPT();
  files.close(n);

  // The first two characters of FYEND must be the month: 630 is 0630; a
  // five-digit value gets the same "0", which the host never stores.
  st.FYEND = trim(st.FYEND);
  if (st.FYEND.size() < 4 || st.FYEND.size() == 5) st.FYEND = "0" + st.FYEND;
  const double year_end_month = text_value(mid(st.FYEND, 0, 2));

  if (st.PERIODSPERYEAR == 12) {
    double p = text_value(mid(st.CURDATE, 0, 2)) - year_end_month;
    if (p < 1) p += 12;
    st.FISCALPER = static_cast<int16_t>(round_half_even(p));
  } else {
    PERIOD13(ctx, st.CURDATE);
  }
}

ClientFields read_client_fields(RunContext& ctx, std::string_view clientId) {
  RunState& st = ctx.state();
  FileTable& files = ctx.files();
  constexpr int n = kClientFileNumber;
  ClientFields out;
  files.open_records(n, client_path(clientId, kClientFileName), kClientRecordLength);
  if (files.length(n) >= static_cast<long long>(kClientRecordLength)) {
    const ClientRecord1 r1(files.record(n, 1));
    st.CLIENTNAME = r1.CLIENTNAME();
    st.CLIENTLINE3 = r1.CLIENTLINE3();
    st.CURDATE = r1.CURDATE();
    st.FYEND = fyend_text(r1.FYEND());
    st.FIRSTINC = r1.FIRSTINC();
    st.STMTTYPE = r1.STMTTYPE();
    out.record1 = true;
  }
  const int code = ClientRecord2(files.record(n, 2)).PERIODSCODE();
  out.periods_per_year = static_cast<int16_t>(code == 13 ? 13 : 12);
  files.close(n);
  return out;
}

int16_t PERIOD13(RunContext& ctx, std::string_view date) {
  RunState& st = ctx.state();
  std::string year_end = st.FYEND;
  if (year_end.size() == 4) year_end += date.substr(date.size() < 2 ? 0 : date.size() - 2);
  float d = day_number(year_end) - day_number(date);
  while (d < 0) d += 365.0f;
  const double q = std::trunc(round_half_even(d) / 28.0);
  st.FISCALPER = static_cast<int16_t>(13 - q);
  return st.FISCALPER;
}

std::string CLEANTEXT(std::string& s) {
  for (int pass = 0; pass < 2; ++pass) s = strip(strip(s, '\0'), ' ');
  return s;
}

}  // namespace qlrpt
