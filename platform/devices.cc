/*
 * Reaches the printing, screen and PDF modules, which are opened at run time, through their tables
 * of C functions. DeviceModule opens a module on first use and wraps its table in DeviceEntries or
 * PdfEntries, whose methods encode their arguments with a Writer, call the entry and decode the
 * result with a Reader. Dialogs, lists and outside work also call back from the module into this
 * side; an exception thrown there is parked in a Pending and thrown again once the module has
 * returned. Result buffers are held by a Received, which releases them with the module's own
 * function. Screens and entries are usable only while the DeviceModule they came from exists.
 */
#include "platform/devices.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>
#include <utility>

#include "core/dialog_model.h"
#include "core/output_file.h"
#include "platform/device_table.h"
#include "platform/device_wire.h"

namespace qlrpt {

// Handed to each module when it is opened; a module configured with another identifier gives no
// table.
const char* const kDevicesBuildId = LEDGERLY_BUILD_ID;

namespace {

using wire::Reader;
using wire::Received;
using wire::Writer;

// A call into the module's table: in, and the result read; false (with the
// result empty) when the module said it failed.
template <typename Entry>
bool call(Entry entry, const Writer& in, Received& out) {
  // out must outlive whatever is read from it, since a Reader only looks into its buffer.
  return entry(in.bytes().data(), in.bytes().size(), &out.buffer) == 0;
}

// A callback of ours that the module calls: what it throws is kept for the
// caller, never let through the module's frames.
struct Pending {
  // Set while an exception waits to be thrown again.
  std::exception_ptr error;
  template <typename F>
  int run(F&& f) noexcept {
    try {
      f();
      return 0;
    } catch (...) {
      // The module may call back again after a failure; the first exception, the cause, is the one
      // kept.
      if (!error) error = std::current_exception();
      return 1;
    }
  }
  void rethrow() {
    // To be called after the module's function has returned, so that no C frame is unwound. The
    // exchange empties error first, so one exception is thrown only once.
    if (error) std::rethrow_exception(std::exchange(error, nullptr));
  }
};

// The order of the fields is the wire format itself and must match what the module reads. Each
// control carries two texts: the one in its definition and, last, the one the dialog now holds for
// its id.
void describe(const DialogModel& d, Writer& w) {
  w.text(d.caption()).number(d.width()).number(d.height()).number(d.is_open()).number(d.focus());
  const std::span<const DialogControl> controls = d.controls();
  w.number(static_cast<int64_t>(controls.size()));
  for (const DialogControl& c : controls)
    w.number(c.id)
        .number(static_cast<int64_t>(c.kind))
        .text(c.text)
        .number(c.x)
        .number(c.y)
        .number(c.width)
        .number(c.height)
        .number(static_cast<int64_t>(c.max_chars))
        .number(c.checked)
        .text(d.text(c.id));
}

// Lives on the stack of run_dialog() for the length of the module's call and reaches dialog_call()
// as its void pointer.
struct DialogCall {
  DialogModel& dialog;
  Pending pending;
};

// Carries out one dialog operation on the caller's own DialogModel, so its handlers run on this
// side and the module sees only encoded results. Returns 0 when done and 1 when something was
// thrown.
int dialog_call(void* self, int op, const char* in, size_t in_size, ledgerly_buffer* out) {
  auto& c = *static_cast<DialogCall*>(self);
  return c.pending.run([&] {
    Reader r(in, in_size);
    Writer w;
    DialogModel& d = c.dialog;
    switch (op) {
      case LEDGERLY_DIALOG_DESCRIBE: describe(d, w); break;
      case LEDGERLY_DIALOG_COMMAND: w.number(d.command(r.integer())); break;
      case LEDGERLY_DIALOG_SET_TEXT: {
        // Read in a statement of its own: as arguments of one call, the id and the text could be
        // read in either order.
        const int id = r.integer();
        w.number(d.set_text(id, r.text()));
        break;
      }
      case LEDGERLY_DIALOG_CLICK: w.number(d.click(r.integer())); break;
      case LEDGERLY_DIALOG_OK: w.number(d.ok()); break;
      case LEDGERLY_DIALOG_ENTER: w.number(d.enter()); break;
      case LEDGERLY_DIALOG_CANCEL: w.number(d.cancel()); break;
      case LEDGERLY_DIALOG_ESCAPE: w.number(d.escape()); break;
      // Thrown only as far as run(), which keeps it and returns 1; run_dialog() then throws it to
      // its caller.
      default: throw std::invalid_argument("no such dialog operation");
    }
    // A failed allocation becomes an exception as well, so that it takes the same way back to the
    // caller.
    if (!w.into(out)) throw std::bad_alloc();
  });
}

struct ListCall {
  ListScreen& screen;
  const ListKeyHandler& on_key;
  Pending pending;
};

// Offers a key to the caller's handler. The list travels both ways: the module's current state
// replaces the caller's screen, the handler may change it, and the result goes back with the flag.
int list_key(void* self, const char* in, size_t in_size, ledgerly_buffer* out) {
  auto& c = *static_cast<ListCall*>(self);
  return c.pending.run([&] {
    Reader r(in, in_size);
    Key key;
    key.code = r.integer();
    key.alt = r.number() != 0;
    c.screen = r.list();
    // Without a handler the key counts as not used, and the list goes back as it came.
    const bool used = c.on_key && c.on_key(key, c.screen);
    if (!Writer().number(used).list(c.screen).into(out)) throw std::bad_alloc();
  });
}

// Holds f by reference, which is enough because outside() does not return before the module has
// run it.
struct OutsideCall {
  const std::function<void()>& f;
  Pending pending;
};

int outside_call(void* self) {
  auto& c = *static_cast<OutsideCall*>(self);
  return c.pending.run(c.f);
}

// The module's curses screen, seen through its table.
class ModuleScreen final : public Screen {
 public:
  // Takes over screen, which the destructor gives back to the module. The table is held by
  // reference, so both it and the module must outlive this object.
  ModuleScreen(const ledgerly_device_table& t, void* screen) : t_(t), screen_(screen) {}
  ~ModuleScreen() override { t_.screen_close(screen_); }
  bool begin() override { return t_.screen_begin(screen_) == 1; }
  void end() override { t_.screen_end(screen_); }
  bool active() const override { return t_.screen_active(screen_) == 1; }
  void outside(const std::function<void()>& f) override {
    OutsideCall c{f, {}};
    t_.screen_outside(screen_, outside_call, &c);
    // What f threw comes out here, after the module's function has returned.
    c.pending.rethrow();
  }
  void run_dialog(DialogModel& dialog) override {
    DialogCall c{dialog, {}};
    t_.screen_run_dialog(screen_, dialog_call, &c);
    c.pending.rethrow();
  }
  void message_box(std::string_view text, std::string_view title) override {
    const Writer in = Writer().text(text).text(title);
    t_.screen_message_box(screen_, in.bytes().data(), in.bytes().size());
  }
  int run_list(ListScreen& screen, const ListKeyHandler& on_key) override {
    ListCall c{screen, on_key, {}};
    const Writer in = Writer().list(screen);
    Received out(t_.release);
    // While this runs, list_key() may change the caller's screen on every key; the final state
    // comes back in out.
    const int failed = t_.screen_run_list(screen_, in.bytes().data(), in.bytes().size(), list_key, &c, &out.buffer);
    // Comes before the test of failed, so that an exception from the handler reaches the caller
    // instead of turning into -1.
    c.pending.rethrow();
    if (failed) return -1;
    Reader r = out.reader();
    const int chosen = r.integer();
    // Decoded into a separate list, so a result that is cut short leaves the caller's screen as it
    // was.
    ListScreen left = r.list();
    if (r.ok()) screen = std::move(left);
    return chosen;
  }
  std::string choose_printer(std::string_view path, const std::vector<PrinterDestination>& list,
                             std::string_view note) override {
    const Writer in = Writer().text(path).destinations(list).text(note);
    Received out(t_.release);
    // An empty choice stands for a module failure.
    if (t_.screen_choose_printer(screen_, in.bytes().data(), in.bytes().size(), &out.buffer) != 0) return {};
    return out.reader().text();
  }

 private:
  const ledgerly_device_table& t_;
  void* screen_;
};

// The folder of the program or shared library this code is part of; empty
// when it cannot be told.
std::string own_folder() {
  // Looks up the address of this very function, which tells which loaded object holds the code,
  // whether the program or a shared library.
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&own_folder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
    return {};
  std::string path = map->l_name;
  // The loader gives the main program an empty name, so its path is taken from /proc instead.
  if (path.empty()) {  // the program itself
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0) return {};
    // readlink does not add a terminating null, so the length it returned bounds the copy.
    path.assign(buf, static_cast<std::size_t>(n));
  }
  const std::size_t slash = path.rfind('/');
  // "/opt/app/bin/prog" gives "/opt/app/bin"; a name without a slash gives the current folder.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

CupsDestinations DeviceEntries::cups_destinations() const {
  Received out(table_.release);
  if (!call(table_.cups_destinations, Writer(), out)) return {{}, "the printing module failed"};
  Reader r = out.reader();
  CupsDestinations d;
  d.error = r.text();
  // count() refuses a number larger than the bytes left, so a damaged result cannot ask for a huge
  // list.
  d.list.resize(r.count());
  for (print::ServiceDestination& s : d.list) {
    s.name = r.text();
    s.is_default = r.number() != 0;
  }
  return d;
}

std::vector<PrinterDestination> DeviceEntries::cups_printer_destinations() const {
  Received out(table_.release);
  // A failing module looks the same as no destinations; cups_destinations() is the one that gives
  // a reason.
  if (!call(table_.cups_printer_destinations, Writer(), out)) return {};
  return out.reader().destinations();
}

CupsLookup DeviceEntries::find_cups_destination(std::string_view name) const {
  Received out(table_.release);
  if (!call(table_.find_cups_destination, Writer().text(name), out)) return {{}, "the printing module failed"};
  Reader r = out.reader();
  CupsLookup found;
  found.name = r.text();
  found.error = r.text();
  return found;
}

// An empty return means the job was taken, so a failing module must give a text of its own.
std::string DeviceEntries::submit_cups_job(std::string_view destination, std::string_view title, bool raw,
                                           std::string_view bytes) const {
  Received out(table_.release);
  const Writer in = Writer().text(destination).text(title).number(raw).text(bytes);
  if (!call(table_.submit_cups_job, in, out)) return "the printing module failed";
  return out.reader().text();
}

// Shared by the three public forms. A non-empty report_path makes the module read the file itself;
// otherwise report is lent, with "" in place of a null pointer, because null would tell the module
// to read the path. With write_error null the PDF is copied into the result's bytes; otherwise it
// is written to target and bytes stays empty. Rendering errors go to the result's error, writing
// errors to write_error.
print::PdfResult PdfEntries::render(std::string_view report, const std::string& report_path,
                                       const print::PdfOptions& options, const std::string& target,
                                       std::string* write_error) const {
  Received out(table_.release);
  // The order is the one the module reads: paper, orientation, fit flag, title, creator, path.
  const Writer in = Writer()
                        .number(static_cast<int64_t>(options.paper))
                        .number(static_cast<int64_t>(options.orientation))
                        .number(options.fit_width)
                        .text(options.title)
                        .text(options.creator)
                        .text(report_path);
  // A report read from its file is lent as nothing: the module reads it.
  const char* lent = report_path.empty() ? report.data() ? report.data() : "" : nullptr;
  print::PdfResult pdf;
  if (table_.render_pdf(lent, lent ? report.size() : 0, in.bytes().data(), in.bytes().size(), &out.buffer) != 0) {
    pdf.error = "the PDF module failed";
    return pdf;
  }
  Reader r = out.reader();
  pdf.error = r.text();
  pdf.sheets = r.integer();
  pdf.cut = r.number() != 0;
  // Points into out's buffer, which spares a copy of a large PDF and holds only until this
  // function returns.
  const std::string_view bytes = r.view();
  // A PDF bound for a file is written from the module's buffer itself.
  if (!write_error)
    pdf.bytes = bytes;
  else if (pdf.error.empty() && r.ok() && !write_output_file(target, bytes, *write_error) && write_error->empty())
    *write_error = target + ": not written";
  return pdf;
}

print::PdfResult PdfEntries::render_pdf(std::string_view report, const print::PdfOptions& options) const {
  return render(report, {}, options, {}, nullptr);
}

print::PdfResult PdfEntries::render_pdf_file(std::string_view report, const print::PdfOptions& options,
                                                const std::string& target, std::string& write_error) const {
  // render() sets the message only when writing fails, so an old one would look like a new
  // failure.
  write_error.clear();
  return render(report, {}, options, target, &write_error);
}

print::PdfResult PdfEntries::render_report_file(const std::string& report_path, const print::PdfOptions& options,
                                                   const std::string& target, std::string& write_error) const {
  write_error.clear();
  // The empty report is ignored as long as report_path is not empty; with an empty path, an empty
  // report would be rendered.
  return render({}, report_path, options, target, &write_error);
}

std::unique_ptr<Screen> DeviceEntries::make_screen(bool no_colour) const {
  void* screen = table_.screen_open(no_colour);
  // The module could not make a screen; the caller must be ready for null.
  if (!screen) return nullptr;
  return std::make_unique<ModuleScreen>(table_, screen);
}

namespace {

// The module called name, opened by its full path and checked to be of this
// build; what describes it names it in error messages.
template <typename Table>
DeviceModule::Opened open_module(const char* name, const char* symbol, const std::string& what) {
  // On return either handle and table are both set, or both are null and error says why.
  DeviceModule::Opened m;
  // Opened by its full path, never searched for: beside the program or
  // library (the build folder), in ledgerly/ beside the installed library,
  // or where the installed program keeps it.
  const std::string folder = own_folder();
  if (folder.empty()) {
    m.error = what + " cannot be found: the program's folder is unknown";
    return m;
  }
  std::string why;
  // Tried in this order; for a program in /opt/app the first two are /opt/app/./name and
  // /opt/app/ledgerly/name.
  for (const char* below : {".", "ledgerly", LEDGERLY_DEVICES_FROM_PROGRAM}) {
    const std::string path = folder + "/" + below + "/" + name;
    // A missing file is passed over without a message, so that why holds only the reason a file
    // that is there would not load.
    if (::access(path.c_str(), F_OK) != 0) continue;
    m.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.handle) break;
    const char* e = ::dlerror();
    // The search goes on after a failed load; if no later place works, the last such reason is
    // reported.
    why = e ? e : path;
  }
  if (!m.handle) {
    m.error = what + " cannot be opened: " + (why.empty() ? std::string(name) + " is not installed beside " + folder : why);
    return m;
  }
  using Get = const Table* (*)(const char*);
  const auto get = reinterpret_cast<Get>(::dlsym(m.handle, symbol));
  // A module without the symbol ends up like one that refuses the build identifier: no table.
  const Table* table = get ? get(kDevicesBuildId) : nullptr;
  m.table = table;
  // The size is compared as well, because reading entries from a table of another layout would
  // call wrong addresses.
  if (!table || table->size != sizeof(Table)) {
    ::dlclose(m.handle);
    // The handle is closed and the table lay inside the module, so both are cleared; the
    // destructor would otherwise close the handle a second time.
    m.handle = nullptr;
    m.table = nullptr;
    m.error = what + " " + name + " is of another build";
  }
  return m;
}

}  // namespace

// Unloads the modules' code and tables, so screens made through entries() must be destroyed before
// this.
DeviceModule::~DeviceModule() {
  if (devices_.handle) ::dlclose(devices_.handle);
  if (pdf_.handle) ::dlclose(pdf_.handle);
}

const DeviceEntries* DeviceModule::entries() {
  // A failed opening is remembered by its error text and not tried again; callers then get null
  // each time.
  if (entries_ || !devices_.error.empty()) return entries_.get();
  devices_ = open_module<ledgerly_device_table>(kDeviceModuleName, LEDGERLY_DEVICES_TABLE_SYMBOL,
                                                "the printing and screen module");
  if (devices_.table) entries_ = std::make_unique<DeviceEntries>(*static_cast<const ledgerly_device_table*>(devices_.table));
  return entries_.get();
}

// Opened apart from the printing and screen module, so either can be missing without harm to the
// other. The pointer stays owned by this object.
const PdfEntries* DeviceModule::pdf() {
  if (pdf_entries_ || !pdf_.error.empty()) return pdf_entries_.get();
  pdf_ = open_module<ledgerly_pdf_entries>(kPdfModuleName, LEDGERLY_PDF_TABLE_SYMBOL, "the PDF module");
  if (pdf_.table) pdf_entries_ = std::make_unique<PdfEntries>(*static_cast<const ledgerly_pdf_entries*>(pdf_.table));
  return pdf_entries_.get();
}

}  // namespace qlrpt
