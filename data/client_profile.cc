#include "data/client_profile.h"

#include <cmath>

#include "data/client_file.h"
#include "data/client_reader.h"
#include "data/fiscal_period.h"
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

// c taken off both ends of s, in place: a page heading cleans its names on
// every page.
void strip(std::string& s, char c) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == c) --e;
  s.erase(e);
  std::size_t b = 0;
  while (b < s.size() && s[b] == c) ++b;
  s.erase(0, b);
}

}  // namespace

void LOADCLIENT(RunContext& ctx, std::string_view clientId) {
  RunState& st = ctx.state();
  FileTable& files = ctx.files();
  // Whatever handler the caller armed, a client file that cannot be opened
  // or read only leaves the profile as it was.
  const Failures::Disarmed quiet(ctx.failures());
  const ClientFile c = read_client_file(files, client_path(clientId, kClientFileName));
  if (c.whole_record1) {
    const ClientRecord1& r1 = c.record1;
    st.CLIENTNAME = collapse_ampersands(r1.CLIENTNAME());
    st.CLIENTNAME2 = rtrim(r1.CLIENTNAME2());
    st.CLIENTLINE3 = r1.CLIENTLINE3();
    st.CURDATE = r1.CURDATE();
    st.FYEND = number_digits(r1.FYEND());
    st.FIRSTINC = r1.FIRSTINC();
  }
  const ClientRecord2& r2 = c.record2;
  st.CLIENTLINE4 = r2.CLIENTLINE4();
  const int code = r2.PERIODSCODE();
  st.PERIODSPERYEAR = static_cast<int16_t>(code < 12 || code > 13 ? 12 : code);
  st.YTDOPT = r2.YTDOPT();

  // The first two characters of FYEND must be the month: 630 is 0630; a
  // five-digit value gets the same "0", which the host never stores.
  st.FYEND = trim(st.FYEND);
  if (st.FYEND.size() < 4 || st.FYEND.size() == 5) st.FYEND = "0" + st.FYEND;
  st.FISCALPER = fiscal_period(FiscalRule::kClientProfile, {st.CURDATE, st.FYEND, st.PERIODSPERYEAR});
}

ClientFields read_client_fields(RunContext& ctx, std::string_view clientId) {
  RunState& st = ctx.state();
  ClientFields out;
  out.file = read_client_file(ctx.files(), client_path(clientId, kClientFileName));
  const ClientFile& c = out.file;
  if (c.whole_record1) {
    const ClientRecord1& r1 = c.record1;
    st.CLIENTNAME = r1.CLIENTNAME();
    st.CLIENTLINE3 = r1.CLIENTLINE3();
    st.CURDATE = r1.CURDATE();
    st.FYEND = fyend_text(r1.FYEND());
    st.FIRSTINC = r1.FIRSTINC();
    st.STMTTYPE = r1.STMTTYPE();
    out.record1 = true;
  }
  const int code = c.record2.PERIODSCODE();
  out.periods_per_year = static_cast<int16_t>(code == 13 ? 13 : 12);
  return out;
}

int16_t PERIOD13(RunContext& ctx, std::string_view date) {
  RunState& st = ctx.state();
  st.FISCALPER = four_week_period(st.FYEND, date);
  return st.FISCALPER;
}

const std::string& CLEANTEXT(std::string& s) {
  for (int pass = 0; pass < 2; ++pass) {
    strip(s, '\0');
    strip(s, ' ');
  }
  return s;
}

}  // namespace qlrpt
