/*
 * Serves the web pages with cpp-httplib: the client list, the report forms and their runs, the
 * month-end packs and the packs' files. A request reaches a route after screen has let it through,
 * and a posted form must also carry the token tied to its session cookie. A report run waits for
 * its client's queue, puts the answers to the dialog, and then goes to the functions of
 * web/runs.h, whose status becomes a page or a download. The library's worker threads share the
 * sessions, the queues and the packs, each under its own mutex. Bind must succeed before run,
 * which blocks until stop.
 */
#include "web/server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <sys/random.h>
#include <sys/socket.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "batch/batch_job.h"
#include "batch/whole_file.h"
#include "core/report_type.h"
#include "core/run_context.h"
#include "data/client_check.h"
#include "data/client_profile.h"
#include "output/formats.h"
#include "output/row.h"
#include "web/assets.h"
#include "web/client_paths.h"
#include "web/html.h"
#include "core/quiet_platform.h"
#include "web/report_form.h"

namespace qlrpt::web {

namespace {

namespace fs = std::filesystem;

// What one request may carry.
constexpr std::size_t kMaxBody = 64 * 1024;
constexpr std::size_t kMaxHeaders = 64;
// Checked twice: screen counts the fields of the address, and too_many_fields counts again once
// the library has read a posted form. The month end allows this many on top of one field per
// client.
constexpr std::size_t kMaxFields = 64;
constexpr int kReadSeconds = 10;
constexpr int kWriteSeconds = 30;
// Visitors whose anti-forgery token is kept; the oldest goes first.
constexpr std::size_t kMaxSessions = 4096;
// Connections waiting to be taken.
constexpr int kListenQueue = 512;

constexpr const char* kSessionCookie = "ledgerly_session";
constexpr const char* kTokenCookie = "ledgerly_token";
constexpr const char* kCsrfField = "csrf";

// Scripts and styles load only from this server's own addresses, so an inline script or style
// attribute added to a page would be blocked by the browser; such code belongs in /app.js or
// /style.css.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
// A pack's own pages and exports: their inline style shown, nothing run.
constexpr const char* kPackFilePolicy = "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; sandbox";

// The actions of a report's form.
struct Action {
  std::string_view name;
  std::string_view label;
};
// The order is the order of the buttons. A browser submits with a form's first button when Enter
// is pressed in a field, so the first entry is also what Enter chooses. "print-confirmed" is left
// out on purpose of this table: run_page accepts it, but the button for it stands on the
// confirmation page.
constexpr Action kActions[] = {{"view", "View"}, {"pdf", "PDF"},   {"csv", "CSV"},     {"json", "JSON"},
                               {"xlsx", "XLSX"}, {"text", "Text"}, {"print", "Print…"}};

// Differences are gathered over the whole length instead of stopping at the first one, so the time
// taken does not tell how many leading characters matched. The sizes must be equal before the
// loop, because it indexes b by a's length.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The value of one cookie, or an empty string when it is absent. From "a=1; ledgerly_session=ab"
// the second part, with its leading space removed, gives "ab". With a name sent twice the first
// one counts.
std::string cookie(const httplib::Request& req, std::string_view name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string_view part = std::string_view(header).substr(pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    // The size test comes first so that the index of "=" stays inside the part. Testing for "="
    // right after the name keeps a longer cookie name with the same beginning from matching.
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    pos = end + 1;
  }
  return {};
}

// The title is plain text and is escaped here; the body goes in as finished HTML, so a caller must
// escape what it puts there. Escaping a title beforehand would show it escaped twice.
std::string page(std::string_view title, const std::string& body) {
  std::string s = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>";
  s += escape(title);
  s += " · Ledgerly</title><link rel=\"stylesheet\" href=\"/style.css\"><script src=\"/app.js\" defer></script></head>\n"
       "<body><header><span class=\"brand\">Ledgerly</span><a href=\"/\">Clients</a><a href=\"/monthend\">Month end</a>"
       "</header>\n<main>\n";
  s += body;
  s += "</main></body></html>\n";
  return s;
}

void send_page(httplib::Response& res, int status, std::string_view title, const std::string& body) {
  res.status = status;
  res.set_content(page(title, body), "text/html; charset=utf-8");
}

// Both texts are plain and are escaped here, so messages from a run or names from a request can be
// passed as they are.
void send_error(httplib::Response& res, int status, std::string_view title, std::string_view text) {
  send_page(res, status, title, "<h1>" + escape(title) + "</h1><p class=\"error\">" + escape(text) + "</p>\n");
}

std::string cell_text(const Row& row, const Cell& c) {
  switch (c.type) {
    case ColumnType::kText:
    case ColumnType::kAccount: return host_text(row.text(c));
    case ColumnType::kDate: return escape(row.text(c));
    case ColumnType::kAmount:
    case ColumnType::kPercent: return decimal_text(c.number);
    case ColumnType::kCount: return std::to_string(c.number);
  }
  return {};
}

bool numeric(ColumnType t) { return t == ColumnType::kAmount || t == ColumnType::kPercent || t == ColumnType::kCount; }

std::string table_of(const ExportDocument& doc) {
  std::string s = "<table class=\"rows\"><thead><tr><th>kind</th>";
  for (const Column& c : doc.columns) s += "<th>" + escape(c.name) + "</th>";
  s += "</tr></thead><tbody>\n";
  for (const Row& row : doc.rows) {
    s += "<tr class=\"" + escape(row.kind()) + "\"><td>" + escape(row.kind()) + "</td>";
    for (const Column& col : doc.columns) {
      // Cells are looked up by the column's name, not by position. A row without that column still
      // gets an empty table cell, which keeps the cells after it under their own headings.
      const Cell* c = row.find(col.name);
      s += numeric(col.type) ? "<td class=\"num\">" : "<td>";
      if (c) s += cell_text(row, *c);
      s += "</td>";
    }
    s += "</tr>\n";
  }
  s += "</tbody></table>\n";
  return s;
}

// A client's name and period, read from its client file.
struct ClientInfo {
  std::string name;  // CP437
  std::string period_end;
  int fiscal_period = 0;
};

// The check's findings of a client as one short cell: their count, and the
// findings themselves when opened, in the words of `ledgerly check` run in
// the root (the folder named as below it, not by this machine's path).
std::string check_cell(const std::string& dir, const std::string& name) {
  const std::vector<ClientFinding> findings = check_client_files(dir);
  if (findings.empty()) return "<span class=\"muted\">none</span>";
  std::string s = "<details class=\"findings\"><summary>" + std::to_string(findings.size()) +
                  (findings.size() == 1 ? " finding" : " findings") + "</summary><ul>";
  for (const ClientFinding& f : findings) s += "<li>" + escape(client_finding_line(name, f)) + "</li>";
  s += "</ul></details>";
  return s;
}

// Loads the client through a QuietPlatform wrapped around the real one, into a RunContext made for
// this call, so nothing loaded for one client is left over in the state read for the next.
ClientInfo client_info(Platform& platform, const std::string& dir) {
  QuietPlatform quiet(platform);
  RunContext ctx(quiet);
  LOADCLIENT(ctx, dir);
  return {ctx.state().CLIENTNAME, iso_date(ctx.state().CURDATE), ctx.state().FISCALPER};
}

// Replaces whatever is not a letter, digit, "-" or "_", byte by byte, so the result can stand
// inside the quotes of the Content-Disposition header: "a b/c" becomes "a_b_c". Different names
// can give the same result, so it must not serve as a key.
std::string file_name_part(std::string_view id) {
  std::string s;
  for (const char c : id) s += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return s;
}

// A download's format, from the one table of output formats; none for an
// action that is no format.
const OutputFormat* format_of(std::string_view action) {
  // The list is narrower than the table of formats: a format that the table knows but this line
  // does not name is no action of a report's form, while the month end accepts whatever
  // output_format_named finds.
  if (action != "csv" && action != "json" && action != "xlsx" && action != "text" && action != "pdf") return nullptr;
  return output_format_named(action);
}

// The UTC time to the second, such as "20240131-101500". Its fixed width makes text order the same
// as time order, which earlier_packs relies on, and its characters pass pack_name_ok.
std::string pack_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// One to 64 letters, digits, "-" or "_". With no dot or slash possible, a name that passes is a
// single folder name and cannot be "..", and the pages put it into links and attributes without
// escaping. Allowing more characters here would mean changing those places too.
bool pack_name_ok(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

// A log that is missing or cannot be opened gives an empty list, the same as a pack that has not
// finished a report yet.
std::vector<nlohmann::json> pack_log(const std::string& dir) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(dir + "/pack.jsonl");
  std::string line;
  while (std::getline(in, line)) {
    // Parsing with exceptions turned off marks a bad line as discarded, so a blank or half-written
    // line is skipped and the lines around it still count.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.is_object()) lines.push_back(std::move(j));
  }
  return lines;
}

// A missing key and a value that is no string both give an empty string, so an unexpected log
// entry shows blanks instead of making the page fail with an exception.
std::string json_text(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A host as a URL names it: an IPv6 address in brackets.
std::string url_host(const std::string& host) {
  // "::1" becomes "[::1]", since the colons would otherwise run into the one before the port. A
  // host already in brackets, an IPv4 address or a name stays as it is.
  return host.find(':') != std::string::npos && !host.starts_with("[") ? "[" + host + "]" : host;
}

// A pack's file by its extension: the formats' own media types, but printer
// bytes shown as text; the pack's log and pictures beside them.
std::string media_type_of(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".jsonl") return "application/json";
  if (ext == ".png") return "image/png";
  if (const OutputFormat* f = output_format_of_path(p.string()); f && f->kind != OutputFormat::Kind::kPrinterBytes)
    return std::string(f->media_type);
  return "text/plain; charset=utf-8";
}

}  // namespace

bool is_loopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// Sixteen bytes from the system's random source, written as 32 hexadecimal digits. Both the
// session's name and its anti-forgery token come from here.
std::string random_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    // getrandom can return fewer bytes than asked, or an error when a signal interrupts it;
    // neither advances past what was filled, and the loop asks again for the rest.
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (const unsigned char b : bytes) {
    // The high half of the byte goes first: 0xA7 gives 10, "a", and then 7, "7".
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// The state behind Server. The handlers run on several threads of the library at once, so the
// three maps are touched only under the mutex declared with each; the settings and the port are
// set before run and only read by the handlers.
struct Server::Impl {
  Impl(Platform& p, ServeSettings s) : platform(p), settings(std::move(s)) {}

  // A reference, so the Platform must outlive the server.
  Platform& platform;
  ServeSettings settings;
  httplib::Server http;
  // 0 until bind, then the port really listened on, or -1 when binding failed. names_this_server
  // compares the Host header with it, so requests can be judged only after bind.
  int port = 0;
  int socket = -1;  // the listening socket

  // The anti-forgery token of each visitor's session cookie.
  std::mutex sessions_mutex;
  std::map<std::string, std::string> sessions;
  // The same session names as the map's keys, in the order they were made. An entry must be added
  // to and removed from both under one lock, or the limit would no longer hold for the map.
  std::deque<std::string> session_order;

  // One queue per client: the server's own runs of a client wait their turn.
  std::mutex queues_mutex;
  std::map<std::string, std::shared_ptr<std::mutex>> queues;

  // The packs started here, by name.
  struct Pack {
    std::unique_ptr<PackRun> run;
    // Clients times reports, the number of log lines expected: 3 clients with 4 reports make 12.
    // Formats do not multiply it.
    std::size_t total = 0;
  };
  std::mutex packs_mutex;
  std::map<std::string, Pack> packs;

  std::string pack_root() const { return settings.root + "/" + std::string(kPackFolder); }

  // The map keeps a reference of its own and no entry is removed, so a caller may lock the mutex
  // through the temporary pointer returned here. The short lock on queues_mutex covers only the
  // lookup; the wait for a client's turn happens outside it, and one busy client does not hold up
  // the others.
  std::shared_ptr<std::mutex> queue_of(const std::string& dir) {
    const std::lock_guard<std::mutex> guard(queues_mutex);
    std::shared_ptr<std::mutex>& q = queues[dir];
    if (!q) q = std::make_shared<std::mutex>();
    return q;
  }

  // The visitor's session and its anti-forgery token, made on the first visit.
  std::string csrf_token(const httplib::Request& req, httplib::Response& res) {
    std::string session = cookie(req, kSessionCookie);
    const std::lock_guard<std::mutex> guard(sessions_mutex);
    // A known session gets its existing token back, so forms open in several tabs stay valid
    // together.
    if (!session.empty()) {
      const auto it = sessions.find(session);
      if (it != sessions.end()) return it->second;
    }
    // A session name the server does not know is replaced, not adopted: the names in the map are
    // the ones random_token made.
    session = random_token();
    const std::string token = random_token();
    sessions[session] = token;
    session_order.push_back(session);
    // The 4097th session pushes out the one made first, however recently it was used. That
    // visitor's open forms are then refused by csrf_ok until a page is loaded again, which makes a
    // new session.
    while (session_order.size() > kMaxSessions) {
      sessions.erase(session_order.front());
      session_order.pop_front();
    }
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session + "; Path=/; HttpOnly; SameSite=Strict");
    return token;
  }

  // Looks up the session without creating one, so a form without a cookie, without the field or
  // from a dropped session is refused. It has to run before csrf_token in a handler for a posted
  // form, since that would make a new session.
  bool csrf_ok(const httplib::Request& req) {
    const std::string session = cookie(req, kSessionCookie);
    if (session.empty() || !req.has_param(kCsrfField)) return false;
    const std::lock_guard<std::mutex> guard(sessions_mutex);
    const auto it = sessions.find(session);
    return it != sessions.end() && equal_in_constant_time(it->second, req.get_param_value(kCsrfField));
  }

  std::string csrf_input(const std::string& token) const {
    return "<input type=\"hidden\" name=\"" + std::string(kCsrfField) + "\" value=\"" + escape(token) + "\">";
  }

  // Without a token the server answers only requests addressed to it by
  // its loopback names: a page of another site that has its own name
  // resolve to 127.0.0.1 (DNS rebinding) sends its own name as the Host, and
  // its own origin with a form it posts. A request without an Origin (not
  // from a browser's page) is judged by its Host alone.
  bool names_this_server(const httplib::Request& req) const {
    if (!req.has_header("Host")) return false;
    // The port has to match as well. On port 8080 "LOCALHOST:8080" is lowered and accepted, while
    // "localhost" alone is not; only on port 80 may the port be missing, because browsers leave
    // out the default one.
    const std::string suffix = ":" + std::to_string(port);
    const std::string h = url_host(settings.host);
    const auto known = [&](std::string_view authority) {
      std::string a(authority);
      std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      for (const std::string& name : {h, std::string("localhost"), std::string("127.0.0.1"), std::string("[::1]")})
        if (a == name + suffix || (port == 80 && a == name)) return true;
      return false;
    };
    if (!known(req.get_header_value("Host"))) return false;
    if (req.method != "POST" || !req.has_header("Origin")) return true;
    const std::string origin = req.get_header_value("Origin");
    return origin.starts_with("http://") && known(std::string_view(origin).substr(7));
  }

  // Token, sizes and headers, before any route.
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
    // The headers are set before the first check, so the refusals below carry them too.
    res.set_header("Content-Security-Policy", kPolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    // Not "no-referrer": under it a browser sends its own forms' POSTs with
    // "Origin: null", which the Host and Origin check must refuse.
    res.set_header("Referrer-Policy", "same-origin");
    res.set_header("Cache-Control", "no-store");
    // Size checks come before the token check, and they apply to visitors with a valid token as
    // well.
    if (req.headers.size() > kMaxHeaders) {
      send_error(res, 431, "Request refused", "The request carries too many headers.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.params.size() > kMaxFields) {
      send_error(res, 413, "Request refused", "The request carries too many fields.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (settings.token.empty() && !names_this_server(req)) {
      send_error(res, 403, "Request refused", "The request names another host than this server's address.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!settings.token.empty()) {
      // A token in the address outranks the cookie, and a Bearer header outranks both. The library
      // calls this handler before it reads a form's body, so a form field named "token" is not
      // seen here.
      std::string given = req.has_param("token") ? req.get_param_value("token") : cookie(req, kTokenCookie);
      const std::string auth = req.get_header_value("Authorization");
      if (auth.starts_with("Bearer ")) given = auth.substr(7);
      // No token at all answers 401 with a hint where to find it; a token that does not match
      // answers 403.
      if (given.empty()) {
        send_error(res, 401, "Token needed", "Open the address the server printed at its start, with its token.");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!equal_in_constant_time(given, settings.token)) {
        send_error(res, 403, "Wrong token", "The token is not this server's.");
        return httplib::Server::HandlerResponse::Handled;
      }
      // Once the address has brought the right token, a cookie keeps it, so the pages' own links
      // and forms work without repeating it.
      if (req.has_param("token"))
        res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + settings.token + "; Path=/; HttpOnly; SameSite=Strict");
    }
    // Unhandled lets the library go on to the routes; Handled above ends the request with the
    // refusal already written.
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void clients_page(const httplib::Request&, httplib::Response& res) {
    const std::vector<std::string> names = clients_below(settings.root);
    // The last pack's results, per client and report.
    std::map<std::string, std::map<std::string, std::string>> last;
    // The newest name comes first, so front() is the latest pack, which may still be running and
    // then has results for only some reports.
    std::vector<std::string> packs_done = earlier_packs();
    if (!packs_done.empty())
      for (const nlohmann::json& j : pack_log(pack_root() + "/" + packs_done.front()))
        last[json_text(j, "client")][json_text(j, "report")] = json_text(j, "status");
    std::string body = "<h1>Clients</h1>\n<p><input id=\"filter\" type=\"search\" placeholder=\"Filter the clients\" "
                       "aria-label=\"Filter the clients\"></p>\n<table id=\"clients\"><thead><tr><th>Client</th><th>Folder</th>"
                       "<th>Period</th><th>Check</th><th>Last pack</th></tr></thead><tbody>\n";
    for (const std::string& name : names) {
      const std::optional<std::string> dir = client_below(settings.root, name);
      // A folder can go away between the listing and this lookup; its row is left out and the rest
      // of the list still shows.
      if (!dir) continue;
      const ClientInfo info = client_info(platform, *dir);
      body += "<tr class=\"client\"><td><a href=\"/client/" + escape(url_path(name)) + "\">" + host_text(info.name) +
              "</a></td><td>" + escape(name) + "</td><td>" + escape(info.period_end) + " (period " +
              std::to_string(info.fiscal_period) + ")</td><td>" + check_cell(*dir, name) + "</td><td>";
      // The log's "client" must equal the folder name as clients_below gives it; otherwise the
      // cell shows "none".
      const auto it = last.find(name);
      if (it == last.end()) {
        body += "<span class=\"muted\">none</span>";
      } else {
        for (const auto& [code, status] : it->second)
          body += "<span class=\"" + escape(status) + "\">" + escape(code) + " " + escape(status) + "</span> ";
      }
      body += "</td></tr>\n";
    }
    body += "</tbody></table>\n";
    if (names.empty()) body += "<p class=\"notice\">No client folder below " + escape(settings.root) + ".</p>\n";
    send_page(res, 200, "Clients", body);
  }

  // A report's form: its dialog's fields with the values given.
  std::string report_section(const std::string& name, const ReportType& type, const ReportForm& form,
                             const FormValues* values, const std::string& token) {
    std::string s = "<section class=\"report\" id=\"report-" + escape(type.code) + "\"><h2>" + escape(type.title) + " <span class=\"muted\">" +
                    escape(type.code) + "</span></h2>\n<form method=\"post\" action=\"/run/" + escape(type.code) + "/" +
                    escape(url_path(name)) + "\">" + csrf_input(token) + "\n";
    // The controls in the dialog's order; a label on the line of an edit
    // box, left of it, names the box, and any other is a note.
    const auto label_of = [&form](const DialogControl& box) -> const DialogControl* {
      // Takes the nearest label to the left whose y differs by at most 4. For a box at x 100, y
      // 50, labels at (10, 52) and (60, 48) both qualify and the one at 60 wins; a label at (80,
      // 58) is 8 away and does not count.
      const DialogControl* best = nullptr;
      for (const DialogControl& o : form.controls)
        if (o.kind == ControlKind::kLabel && std::abs(o.y - box.y) <= 4 && o.x < box.x && (!best || o.x > best->x)) best = &o;
      return best;
    };
    // The labels that name a box are collected first, because a label can come before its box in
    // the dialog's order. Without this set they would appear twice, as a note and as the name.
    std::set<int> naming;
    for (const DialogControl& c : form.controls)
      if (c.kind == ControlKind::kEditBox)
        if (const DialogControl* l = label_of(c)) naming.insert(l->id);
    for (const DialogControl& c : form.controls) {
      if (c.kind == ControlKind::kLabel && !shown_text(c).empty()) {
        if (!naming.count(c.id)) s += "<div class=\"field muted\">" + host_text(shown_text(c)) + "</div>\n";
      } else if (c.kind == ControlKind::kEditBox) {
        const std::string field = edit_field_name(c.id);
        // The dialog's own text is the starting value; what the visitor sent replaces it when the
        // form is shown again, even if it was sent empty.
        std::string value = c.text;
        if (values)
          if (const auto it = values->find(field); it != values->end()) value = it->second;
        const std::string id = std::string(type.code) + "-" + field;
        const DialogControl* label = label_of(c);
        s += "<div class=\"field\"><label for=\"" + escape(id) + "\">" + (label ? host_text(shown_text(*label)) : "") + "</label><input id=\"" +
             escape(id) + "\" name=\"" + field + "\" value=\"" + host_text(value) + "\"";
        // A limit of 8 characters gives maxlength 8 and a box 10 wide. A limit of 0 sets neither,
        // so the field is then unlimited.
        if (c.max_chars) s += " maxlength=\"" + std::to_string(c.max_chars) + "\" size=\"" + std::to_string(c.max_chars + 2) + "\"";
        s += "></div>\n";
      } else if (c.kind == ControlKind::kOptionButton) {
        // The buttons share one field name, so the browser allows one choice among them. A choice
        // that was sent is matched by the control's id; when none was sent the dialog's own choice
        // stays.
        bool checked = c.checked;
        if (values)
          if (const auto it = values->find(kChoiceField); it != values->end()) checked = it->second == std::to_string(c.id);
        s += "<div class=\"field\"><label><input type=\"radio\" name=\"" + std::string(kChoiceField) + "\" value=\"" +
             std::to_string(c.id) + "\"" + (checked ? " checked" : "") + "> " + host_text(shown_text(c)) + "</label></div>\n";
      }
    }
    s += "<div class=\"actions\">";
    for (const Action& a : kActions)
      s += "<button type=\"submit\" name=\"action\" value=\"" + std::string(a.name) + "\"" +
           (a.name == "view" ? " class=\"main\"" : "") + ">" + std::string(a.label) + "</button>";
    s += "</div></form></section>\n";
    return s;
  }

  void client_page(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const std::optional<std::string> dir = client_below(settings.root, name);
    if (!dir) return send_error(res, 404, "No such client", "There is no client folder of that name below the root.");
    const std::string token = csrf_token(req, res);
    const ClientInfo info = client_info(platform, *dir);
    std::string body = "<h1>" + host_text(info.name) + " <span class=\"muted\">" + escape(name) + "</span></h1>\n<p>Period ending " +
                       escape(info.period_end) + ", fiscal period " + std::to_string(info.fiscal_period) + ".</p>\n";
    // The forms are read in the client's turn, so none of this server's report runs on the same
    // client is under way while they are built. A long run makes this page wait.
    const std::lock_guard<std::mutex> turn(*queue_of(*dir));
    for (const ReportType& type : report_types()) {
      // run_page applies the same test, so no form is offered that it would answer with "No such
      // report".
      if (!is_known_report_type(type.code)) continue;
      body += report_section(name, type, report_form(platform, *dir, type), nullptr, token);
    }
    // send_page escapes the title, so it gets the converted name as plain text; a client without a
    // name shows its folder instead.
    send_page(res, 200, host_text(info.name).empty() ? name : cp437_to_utf8(info.name), body);
  }

  void busy(httplib::Response& res, const std::string& name) {
    send_error(res, 409, "Client busy",
               "Another program holds the lock of client " + name +
                   " and kept it past the wait: nothing was run. Try again once it has finished.");
  }

  // Needed although screen counts fields too: at that point the library has not yet read a posted
  // body, so only here are the form's own fields counted.
  bool too_many_fields(const httplib::Request& req, httplib::Response& res, std::size_t allowed = kMaxFields) {
    if (req.params.size() <= allowed) return false;
    send_error(res, 413, "Request refused", "The request carries too many fields.");
    return true;
  }

  // Runs one report from its form. The cheap checks come first, then the client's turn, then the
  // dialog's verdict on the answers; the action decides the run only after these. Problems with
  // the options answer 422 and show the form again with what was typed.
  void run_page(const httplib::Request& req, httplib::Response& res) {
    if (too_many_fields(req, res)) return;
    if (!csrf_ok(req))
      return send_error(res, 403, "Form refused", "The form did not come from this page: open the client again and resend it.");
    const std::string code = req.matches[1], name = req.matches[2];
    const std::optional<std::string> dir = client_below(settings.root, name);
    if (!dir) return send_error(res, 404, "No such client", "There is no client folder of that name below the root.");
    if (!is_known_report_type(code)) return send_error(res, 404, "No such report", "There is no report of that code.");
    const ReportType& type = find_report_type(code);
    const std::string action = req.has_param("action") ? req.get_param_value("action") : "view";
    FormValues values;
    for (const auto& [k, v] : req.params) values.emplace(k, v);

    // Held until the answer is complete, so another report run of this server on the same client
    // cannot come between the dialog's check and the run that follows it.
    const std::lock_guard<std::mutex> turn(*queue_of(*dir));
    // First the dialog with its defaults, which tells what fields there are; form_answers turns
    // the sent values into actions against it, and the second call below plays those actions to
    // learn whether OK is accepted.
    const ReportForm defaults = report_form(platform, *dir, type);
    if (!defaults.shown) return send_error(res, 500, "Report not run", "The client's files could not be read.");
    FormAnswers answers;
    std::string problem;
    const std::string token = csrf_token(req, res);
    if (!form_answers(type, defaults, values, answers, problem))
      return send_page(res, 422, type.title, "<p class=\"error\">" + escape(problem) + "</p>\n" + report_section(name, type, defaults, &values, token));
    const ReportForm checked = report_form(platform, *dir, type, &answers);
    if (!checked.accepted) {
      std::string said;
      // The dialog's own messages explain the refusal; a dialog that refuses without a word gets a
      // general sentence, so the page does not come back with no reason.
      for (const std::string& m : checked.messages) said += "<p class=\"error\">" + host_text(m) + "</p>\n";
      if (said.empty()) said = "<p class=\"error\">The dialog does not accept these options.</p>\n";
      return send_page(res, 422, type.title, said + report_section(name, type, defaults, &values, token));
    }
    RunRequest run{*dir, std::string(type.code), answers.actions, answers.accounts};
    const std::string download = file_name_part(name) + "-" + std::string(type.code);

    if (action == "view") {
      ViewResult v = view_report(platform, settings.paths, run);
      if (!answer_failure(res, name, v.status, v.message)) return;
      std::string body = "<h1>" + escape(type.title) + "</h1>\n<p>" + escape(v.document.client_name) + " · " + escape(name) +
                         " · period ending " + escape(v.document.period_end) + "</p>\n";
      for (const std::string& m : v.document.messages) body += "<p class=\"notice\">" + escape(m) + "</p>\n";
      body += table_of(v.document);
      body += report_section(name, type, defaults, &values, token);
      return send_page(res, 200, type.title, body);
    }
    // Printing takes two posts: "print" makes a trial run and asks, and "print-confirmed" prints.
    // The second passes through the token and dialog checks above again, since it is an ordinary
    // post to this page.
    if (action == "print") return print_confirmation(res, name, type, run, values, token);
    if (action == "print-confirmed") {
      const FileResult p = print_report(settings.paths, run);
      if (!answer_failure(res, name, p.status, p.message)) return;
      return send_page(res, 200, type.title,
                       "<h1>" + escape(type.title) + " printed</h1><p class=\"ok\">The report went to the printer.</p>"
                       "<p><a href=\"/client/" + escape(url_path(name)) + "\">Back to the client</a></p>\n");
    }
    // Any action not dealt with above has to be one of the five formats. This check also makes the
    // unchecked dereference of parse_export_format below possible: after pdf and text are taken
    // out, csv, json and xlsx remain.
    const OutputFormat* format = format_of(action);
    if (!format) return send_error(res, 400, "Unknown action", "The form asked for an action this page does not offer.");
    FileResult f;
    if (action == "pdf" || action == "text") {
      f = printed_report(platform, settings.paths, run, action == "pdf" ? Printed::kPdf : Printed::kText);
    } else {
      f = export_report(platform, settings.paths, run, *parse_export_format(action));
    }
    if (!answer_failure(res, name, f.status, f.message)) return;
    res.status = 200;
    // "inline" lets the browser show a PDF itself, while the other formats are saved as files. For
    // the folder "acme co" and a report code "TB" the name would be "acme_co-TB.pdf".
    res.set_header("Content-Disposition", std::string(action == "pdf" ? "inline" : "attachment") + "; filename=\"" + download +
                                              "." + std::string(format->extension) + "\"");
    res.set_content(f.bytes, std::string(format->media_type));
  }

  // False when the run did not end well; the page saying why is sent.
  bool answer_failure(httplib::Response& res, const std::string& name, RunStatus status, const std::string& message) {
    // Each failed status sends its own page: busy 409, refused 422, failed 500. The caller must
    // return at once on false, or it would overwrite that page.
    switch (status) {
      case RunStatus::kDone: return true;
      case RunStatus::kBusy: busy(res, name); return false;
      case RunStatus::kRefused: send_error(res, 422, "Options refused", message); return false;
      case RunStatus::kFailed: send_error(res, 500, "Report failed", message); return false;
    }
    return false;
  }

  void print_confirmation(httplib::Response& res, const std::string& name, const ReportType& type, const RunRequest& run,
                          const FormValues& values, const std::string& token) {
    // A run to text fills this with the files a real print would rewrite, so the visitor sees them
    // before anything is changed. If the trial fails, its error is shown and no confirmation is
    // offered.
    std::vector<std::string> rewritten;
    const FileResult trial = printed_report(platform, settings.paths, run, Printed::kText, &rewritten);
    if (!answer_failure(res, name, trial.status, trial.message)) return;
    std::string body = "<h1>Print " + escape(type.title) + "?</h1>\n";
    if (rewritten.empty()) {
      body += "<p>Printing changes none of the client's files.</p>\n";
    } else {
      body += "<p class=\"notice\">Printing rewrites these files of client " + escape(name) + ":</p><ul id=\"writebacks\">";
      for (const std::string& f : rewritten) body += "<li>" + escape(f) + "</li>";
      body += "</ul>\n";
    }
    body += "<form method=\"post\" action=\"/run/" + escape(type.code) + "/" + escape(url_path(name)) + "\">" + csrf_input(token);
    // The options travel on as hidden fields, so the confirmed print uses the same ones. The old
    // action and token are left out, because this form has its own: two actions in one form would
    // leave it unclear which counts.
    for (const auto& [k, v] : values)
      if (k != "action" && k != kCsrfField)
        body += "<input type=\"hidden\" name=\"" + escape(k) + "\" value=\"" + escape(v) + "\">";
    body += "<button type=\"submit\" class=\"main\" name=\"action\" value=\"print-confirmed\">Print</button> <a href=\"/client/" +
            escape(url_path(name)) + "\">Cancel</a></form>\n";
    send_page(res, 200, "Print " + std::string(type.title), body);
  }

  // The folders in the pack root that carry a valid pack name, newest first. This reads the disk
  // and not the packs map, so packs from before a restart are included, and so is one still
  // running once its folder exists.
  std::vector<std::string> earlier_packs() {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code given, a missing pack folder yields an empty iteration, the normal case
    // before the first pack.
    for (const fs::directory_entry& e : fs::directory_iterator(pack_root(), ec)) {
      std::error_code kind;
      const std::string n = e.path().filename().string();
      // is_directory follows symbolic links, so links need a test of their own to be left out.
      if (e.is_directory(kind) && !e.is_symlink(kind) && pack_name_ok(n)) names.push_back(n);
    }
    // Sorting through reverse iterators puts the largest name first. For stamped names that is the
    // latest, and "20240131-101500-2" comes before "20240131-101500".
    std::sort(names.rbegin(), names.rend());
    return names;
  }

  void monthend_page(const httplib::Request& req, httplib::Response& res) {
    const std::string token = csrf_token(req, res);
    std::string body = "<h1>Month end</h1>\n<form method=\"post\" action=\"/monthend\">" + csrf_input(token) +
                       "\n<h2>Clients</h2>\n<p><input id=\"filter\" type=\"search\" placeholder=\"Filter the clients\" "
                       "aria-label=\"Filter the clients\"></p><table><tbody>\n";
    for (const std::string& name : clients_below(settings.root))
      body += "<tr class=\"client\"><td><label><input type=\"checkbox\" name=\"client\" value=\"" + escape(name) + "\" checked> " +
              escape(name) + "</label></td></tr>\n";
    body += "</tbody></table>\n<h2>Reports</h2>\n";
    for (const ReportType& type : report_types())
      if (is_known_report_type(type.code))
        body += "<label><input type=\"checkbox\" name=\"report\" value=\"" + escape(type.code) + "\" checked> " + escape(type.title) +
                "</label><br>\n";
    body += "<h2>Formats</h2>\n";
    for (const OutputFormat& format : output_formats()) {
      const std::string f(format.name);
      body += "<label><input type=\"checkbox\" name=\"format\" value=\"" + f + "\"" +
              (f == "text" || f == "pdf" ? " checked" : "") + "> " + f + "</label> ";
    }
    body += "<div class=\"actions\"><button type=\"submit\" class=\"main\" id=\"start-pack\">Start the month end</button></div></form>\n"
            "<h2>Earlier packs</h2><ul id=\"packs\">";
    for (const std::string& p : earlier_packs())
      body += "<li><a href=\"/monthend/" + p + "\">" + p + "</a> · <a href=\"/pack/" + p + "/index.html\">index</a></li>";
    body += "</ul>\n";
    send_page(res, 200, "Month end", body);
  }

  void start_monthend(const httplib::Request& req, httplib::Response& res) {
    // The form has one field for each ticked client, so the limit grows with the number of
    // clients: 200 of them allow 264 fields, the 64 covering the reports, the formats and the
    // token.
    if (too_many_fields(req, res, kMaxFields + clients_below(settings.root).size())) return;
    if (!csrf_ok(req))
      return send_error(res, 403, "Form refused", "The form did not come from this page: open the month end again and resend it.");
    PackRequest pack;
    std::set<std::string> seen;
    for (std::size_t i = 0, n = req.get_param_value_count("client"); i < n; ++i) {
      const std::string name = req.get_param_value("client", i);
      const std::optional<std::string> dir = client_below(settings.root, name);
      if (!dir) return send_error(res, 404, "No such client", "There is no client folder of that name below the root.");
      // The resolved folder decides what is a duplicate, so a client sent twice is run once and
      // counted once in the total.
      if (seen.insert(*dir).second) pack.clients.push_back(*dir);
    }
    std::size_t reports = 0;
    for (std::size_t i = 0, n = req.get_param_value_count("report"); i < n; ++i) {
      const std::string code = req.get_param_value("report", i);
      if (!is_known_report_type(code)) return send_error(res, 400, "Unknown report", "The form named a report that does not exist.");
      pack.reports.push_back(code);
      ++reports;
    }
    for (std::size_t i = 0, n = req.get_param_value_count("format"); i < n; ++i) {
      const std::string f = req.get_param_value("format", i);
      const OutputFormat* format = output_format_named(f);
      if (!format) return send_error(res, 400, "Unknown format", "The form named a format that does not exist.");
      pack.formats.emplace_back(format->name);
    }
    // An empty list of reports must be stopped here, because a PackRequest takes it to mean every
    // report, the opposite of a form with nothing ticked.
    if (pack.clients.empty() || pack.reports.empty() || pack.formats.empty())
      return send_error(res, 422, "Nothing to run", "Choose at least one client, one report and one format.");
    std::error_code ec;
    fs::create_directories(pack_root(), ec);
    std::string name;
    {
      // The lock is held from choosing the name until the pack is in the map, so two posts at the
      // same moment cannot settle on the same folder.
      const std::lock_guard<std::mutex> guard(packs_mutex);
      const std::string stamp = pack_stamp();
      name = stamp;
      // The stamp is only exact to the second, so a second pack in it gets "-2", the next "-3".
      // The map is asked as well as the disk, because a pack just started may not have made its
      // folder yet.
      for (int n = 2; fs::exists(pack_root() + "/" + name, ec) || packs.count(name); ++n) name = stamp + "-" + std::to_string(n);
      pack.out = pack_root() + "/" + name;
      std::string error;
      std::unique_ptr<PackRun> run = start_pack(settings.paths, pack, error);
      if (!run) return send_error(res, 500, "Month end not started", error);
      packs[name] = {std::move(run), pack.clients.size() * reports};
    }
    // A 303 makes the browser fetch the pack's page with GET, so reloading that page does not post
    // the form again and start another pack.
    res.status = 303;
    res.set_header("Location", "/monthend/" + name);
  }

  // Joins two sources: the packs map for packs started by this server, and the log on disk for any
  // pack. A pack known only from disk keeps the starting values, which are finished and an exit
  // status of -1 for unknown.
  nlohmann::json pack_status(const std::string& name, bool& found) {
    const std::string dir = pack_root() + "/" + name;
    nlohmann::json s;
    std::size_t total = 0;
    bool finished = true;
    int exit_status = -1;
    {
      // Whether the pack has finished is asked before its log is read. The other way round, a pack
      // ending in between would be shown as finished with its last reports missing.
      const std::lock_guard<std::mutex> guard(packs_mutex);
      const auto it = packs.find(name);
      if (it != packs.end()) {
        total = it->second.total;
        finished = it->second.run->finished();
        if (finished) exit_status = it->second.run->exit_status();
      }
    }
    std::error_code ec;
    // A pack in the map counts as found even before its folder exists, so the page the visitor is
    // sent to right after the start does not answer 404.
    found = total > 0 || fs::is_directory(dir, ec);
    const std::vector<nlohmann::json> lines = pack_log(dir);
    std::size_t failed = 0;
    nlohmann::json log = nlohmann::json::array();
    for (const nlohmann::json& j : lines) {
      const std::string status = json_text(j, "status");
      if (status == "failed") ++failed;
      log.push_back(json_text(j, "client") + " " + json_text(j, "report") + " " + status);
    }
    s["done"] = lines.size();
    // A running pack with 5 of 12 log lines shows 5 of 12. For a pack known only from disk the
    // total is 0, so the lines themselves become the total; the maximum also keeps done from
    // exceeding it.
    s["total"] = std::max(total, lines.size());
    s["failed"] = failed;
    s["finished"] = finished;
    // Exit status 0 is "done", and so is an unknown status (-1) when no line says "failed". Status
    // 130 is "interrupted", and any other is "done with failures". With -1 and two failed lines
    // the result is therefore "done with failures".
    s["state"] = !finished ? "running" : exit_status == 0 || (exit_status < 0 && failed == 0) ? "done" : exit_status == 130 ? "interrupted" : "done with failures";
    s["log"] = log;
    return s;
  }

  void monthend_status(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    bool found = false;
    // The name is checked before it becomes part of a path. A bad one leaves found false and gets
    // the same 404 as an unknown pack.
    const nlohmann::json s = pack_name_ok(name) ? pack_status(name, found) : nlohmann::json();
    if (!found) return send_error(res, 404, "No such pack", "There is no month-end pack of that name.");
    res.set_content(s.dump(), "application/json");
  }

  // The page form of what monthend_status gives as JSON; both take their numbers from pack_status,
  // so they agree. The name goes into the links unescaped, which holds because it has passed
  // pack_name_ok by then.
  void monthend_run_page(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    bool found = false;
    const nlohmann::json s = pack_name_ok(name) ? pack_status(name, found) : nlohmann::json();
    if (!found) return send_error(res, 404, "No such pack", "There is no month-end pack of that name.");
    const bool finished = s["finished"].get<bool>();
    std::string log;
    for (const auto& l : s["log"]) log += escape(l.get<std::string>()) + "\n";
    std::string body = "<h1>Month end " + escape(name) + "</h1>\n<p>State: <strong id=\"pack-state\">" +
                       escape(s["state"].get<std::string>()) + "</strong></p>\n<p><progress id=\"pack-progress\" data-status=\"/monthend/" +
                       name + "/status\" max=\"" + std::to_string(s["total"].get<std::size_t>()) + "\" value=\"" +
                       std::to_string(s["done"].get<std::size_t>()) + "\"></progress> <span id=\"pack-count\">" +
                       std::to_string(s["done"].get<std::size_t>()) + " of " + std::to_string(s["total"].get<std::size_t>()) +
                       " reports</span></p>\n<p id=\"pack-done\"" + (finished ? "" : " hidden") + "><a id=\"pack-index\" href=\"/pack/" + name +
                       "/index.html\">Its index</a> · <a href=\"/pack/" + name + "/pack.jsonl\">its log</a> · <a href=\"/pack/" + name +
                       "/\">every output</a></p>\n<h2>Log</h2><pre class=\"log\" id=\"pack-log\">" + log + "</pre>\n";
    send_page(res, 200, "Month end " + name, body);
  }

  // Sends one file of a pack, or a list of entries for a folder. "20240131-101500/acme/index.html"
  // splits at the first slash into the pack's name and "acme/index.html"; without a slash, or with
  // nothing after it, the pack's own folder is meant.
  void pack_file(const httplib::Request& req, httplib::Response& res) {
    const std::string rest = req.matches[1];
    const std::size_t slash = rest.find('/');
    const std::string name = rest.substr(0, slash);
    if (!pack_name_ok(name)) return send_error(res, 404, "Not found", "There is no such file.");
    const std::string root = pack_root();
    char real[PATH_MAX];
    // The root must be resolved to a real path before folder_below gets it; when no pack folder
    // exists yet this fails and the answer is 404.
    if (!::realpath(root.c_str(), real)) return send_error(res, 404, "Not found", "There is no such file.");
    const std::string file = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    // The rest of the path comes straight from the address, so it is opened only through what
    // folder_below returns; no result means the same 404 as a missing file.
    const std::optional<std::string> path = folder_below(real, file.empty() ? name : name + "/" + file);
    if (!path) return send_error(res, 404, "Not found", "There is no such file.");
    std::error_code ec;
    if (fs::is_directory(*path, ec)) {
      std::string body = "<h1>Pack " + escape(name) + (file.empty() ? "" : " · " + escape(file)) + "</h1><ul>";
      std::vector<std::string> entries;
      for (const fs::directory_entry& e : fs::directory_iterator(*path, ec)) entries.push_back(e.path().filename().string());
      std::sort(entries.begin(), entries.end());
      for (const std::string& e : entries) {
        // Encoded twice for two purposes: url_path for the address, then escape for the HTML
        // attribute around it. The shown text needs only the second.
        const std::string link = "/pack/" + url_path(name + (file.empty() ? "" : "/" + file) + "/" + e);
        body += "<li><a href=\"" + escape(link) + "\">" + escape(e) + "</a></li>";
      }
      body += "</ul>\n";
      return send_page(res, 200, "Pack " + name, body);
    }
    res.set_header("Content-Security-Policy", kPackFilePolicy);
    res.set_content(read_whole_file(*path).value_or(std::string()), media_type_of(*path));
  }

  void routes() {
    // The library listens with a queue of 5; a burst of visitors at once
    // would wait out a second for their connection's retry. The socket is
    // kept here and given a longer queue once bound.
    http.set_socket_options([this](int fd) {
      // Setting this callback replaces the library's own, so its defaults have to be applied here
      // by hand. The descriptor kept is what Server::bind uses to lengthen the queue.
      httplib::default_socket_options(fd);
      socket = fd;
    });
    http.set_payload_max_length(kMaxBody);
    http.set_read_timeout(kReadSeconds, 0);
    http.set_write_timeout(kWriteSeconds, 0);
    http.set_keep_alive_timeout(5);
    // Without a setting there are as many threads as the processor offers, but at least 4;
    // hardware_concurrency may return 0 when it does not know. A report keeps its thread until it
    // ends, so this also limits how many run at once.
    const int jobs = settings.jobs > 0 ? settings.jobs : std::max(4u, std::thread::hardware_concurrency());
    http.new_task_queue = [jobs] { return new httplib::ThreadPool(static_cast<std::size_t>(jobs)); };
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      // The library calls this for every error status, including pages that send_error has already
      // written; only answers with no body, such as its own 404 or a 413 for a body over kMaxBody,
      // get a page here.
      if (res.body.empty()) {
        const int status = res.status;
        send_error(res, status, status == 404 ? "Not found" : "Request refused",
                   status == 404 ? "There is no such page." : status == 413 ? "The request is too large." : "The request was refused.");
      }
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      send_error(res, 500, "Server error", "The request could not be answered.");
    });
    http.Get("/", [this](const httplib::Request& q, httplib::Response& r) { clients_page(q, r); });
    http.Get("/style.css", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(kStyleSheet), "text/css"); });
    http.Get("/app.js", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(kScript), "text/javascript");
    });
    http.Get(R"(/client/(.+))", [this](const httplib::Request& q, httplib::Response& r) { client_page(q, r); });
    http.Post(R"(/run/([A-Za-z0-9]+)/(.+))", [this](const httplib::Request& q, httplib::Response& r) { run_page(q, r); });
    // Opening a run's address directly, by a reload or a bookmark for instance, would otherwise
    // end as 404; 405 with the Allow header says that the address exists but takes only a post.
    http.Get(R"(/run/.*)", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Allow", "POST");
      send_error(r, 405, "Use the form", "A report runs only from its form.");
    });
    http.Get("/monthend", [this](const httplib::Request& q, httplib::Response& r) { monthend_page(q, r); });
    http.Post("/monthend", [this](const httplib::Request& q, httplib::Response& r) { start_monthend(q, r); });
    // A pattern must match the whole path, and this one allows no further slash, so
    // "/monthend/x/status" falls through to the next route.
    http.Get(R"(/monthend/([^/]+))", [this](const httplib::Request& q, httplib::Response& r) { monthend_run_page(q, r); });
    http.Get(R"(/monthend/([^/]+)/status)", [this](const httplib::Request& q, httplib::Response& r) { monthend_status(q, r); });
    http.Get(R"(/pack/(.+))", [this](const httplib::Request& q, httplib::Response& r) { pack_file(q, r); });
  }
};

Server::Server(Platform& platform, ServeSettings settings) : impl_(std::make_unique<Impl>(platform, std::move(settings))) {
  char real[PATH_MAX];
  // When the root cannot be resolved it stays as given, and bind reports it if it is no folder.
  if (::realpath(impl_->settings.root.c_str(), real)) impl_->settings.root = real;
  impl_->routes();
}

// Requests are stopped first, then the packs. PackRun::stop waits for the reports running at that
// moment, so destroying the server can take as long as they do.
Server::~Server() {
  stop();
  const std::lock_guard<std::mutex> guard(impl_->packs_mutex);
  for (auto& [name, pack] : impl_->packs) pack.run->stop();
}

bool Server::bind(std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(impl_->settings.root, ec)) {
    error = impl_->settings.root + ": no such folder";
    return false;
  }
  // Checked before any socket is opened: without a token only a loopback address is allowed, since
  // names_this_server is then the only test of who is asking.
  if (!is_loopback(impl_->settings.host) && impl_->settings.token.empty()) {
    error = "a token is needed to listen on " + impl_->settings.host;
    return false;
  }
  // Port 0 lets the system pick a free port, and the library returns its number, or a negative one
  // on failure. The number is stored so that url() and the Host check use the real port and not 0.
  if (impl_->settings.port == 0) {
    impl_->port = impl_->http.bind_to_any_port(impl_->settings.host);
  } else if (impl_->http.bind_to_port(impl_->settings.host, impl_->settings.port)) {
    impl_->port = impl_->settings.port;
  } else {
    impl_->port = -1;
  }
  // The library is already listening at this point; on Linux a second listen on the same socket
  // just changes the length of its queue.
  if (impl_->port > 0 && impl_->socket >= 0) ::listen(impl_->socket, kListenQueue);
  if (impl_->port <= 0) {
    error = "cannot listen on " + impl_->settings.host + ":" + std::to_string(impl_->settings.port);
    return false;
  }
  return true;
}

int Server::port() const { return impl_->port; }

// Meaningful after a successful bind, as it needs the real port. With a token set the address
// carries it, and screen turns it into a cookie on the first visit; whoever shows or logs this
// address shows the token too.
std::string Server::url() const {
  const std::string& h = impl_->settings.host;
  std::string u = "http://" + url_host(h) + ":" + std::to_string(impl_->port) + "/";
  if (!impl_->settings.token.empty()) u += "?token=" + impl_->settings.token;
  return u;
}

// Blocks the calling thread until stop is called from another one, and needs a bind that returned
// true.
void Server::run() { impl_->http.listen_after_bind(); }

void Server::stop() { impl_->http.stop(); }

}  // namespace qlrpt::web
