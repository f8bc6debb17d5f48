// The entries of ledgerly-devices.so: the CUPS and curses code of the
// platform behind the C table of platform/device_table.h. Every entry
// catches what its code throws; nothing of this module's C++ runtime leaves
// it but bytes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/dialog_model.h"
#include "platform/cups_printing.h"
#include "platform/device_table.h"
#include "platform/device_wire.h"
#include "platform/devices.h"
#include "platform/printer_choice.h"
#include "platform/terminal.h"
#include "platform/terminal_dialog.h"
#include "platform/terminal_list.h"
#include "platform/terminal_message_box.h"

namespace qlrpt {

namespace {

using wire::guarded;
using wire::Reader;
using wire::Received;
using wire::Writer;

// Pairs one Terminal with a stack of its sessions, so that the nested begin and end calls arriving
// through the C table become the making and destroying of session objects. The void* that the
// c_screen entries take points to one of these.
class CursesScreen {
 public:
  explicit CursesScreen(bool no_colour) : terminal_(no_colour) {}
  // The terminal's own sessions, innermost last.
  bool begin() {
    // The session is made first and asked afterwards whether it took the terminal. A refused one
    // is dropped here and never reaches the stack, so a begin() that gave false must not be
    // matched by end(): that would close an outer session instead.
    auto session = std::make_unique<Terminal::Session>(terminal_);
    if (!session->ok()) return false;
    sessions_.push_back(std::move(session));
    return true;
  }
  void end() {
    // Without an open session this does nothing, since pop_back on an empty vector is undefined.
    if (!sessions_.empty()) sessions_.pop_back();
  }
  Terminal& terminal() { return terminal_; }

 private:
  Terminal terminal_;  // outlives its sessions: they end first
  std::vector<std::unique_ptr<Terminal::Session>> sessions_;
};

// The caller's dialog, driven through its callback: what it shows is read
// again after every change the user makes. A callback that failed ends the
// dialog here; the caller has kept why.
class WireDialog final : public DialogModel {
 public:
  // The first refresh fills the fields before they are read. If it fails, is_open() is false from
  // the start.
  WireDialog(ledgerly_dialog_call call, void* self) : call_(call), self_(self) { refresh(); }

  const std::string& caption() const override { return caption_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  std::span<const DialogControl> controls() const override { return controls_; }
  // The pointer leads into controls_, which each refresh resizes and overwrites, so it must not be
  // kept across a command, click or other change.
  const DialogControl* control(int id) const override {
    for (const DialogControl& c : controls_)
      if (c.id == id) return &c;
    return nullptr;
  }
  // A failed refresh can leave open_ at its former value, so failed_ has to be tested as well to
  // end the dialog.
  bool is_open() const override { return open_ && !failed_; }
  std::string text(int id) const override {
    // texts_ runs parallel to controls_: the text at index i belongs to the control at index i.
    for (std::size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].id == id) return texts_[i];
    return {};
  }
  int focus() const override { return focus_; }

  int command(int id) override { return change(LEDGERLY_DIALOG_COMMAND, Writer().number(id)); }
  bool set_text(int id, std::string_view text) override {
    return change(LEDGERLY_DIALOG_SET_TEXT, Writer().number(id).text(text)) != 0;
  }
  bool click(int id) override { return change(LEDGERLY_DIALOG_CLICK, Writer().number(id)) != 0; }
  int ok() override { return change(LEDGERLY_DIALOG_OK, Writer()); }
  int enter() override { return change(LEDGERLY_DIALOG_ENTER, Writer()); }
  int cancel() override { return change(LEDGERLY_DIALOG_CANCEL, Writer()); }
  int escape() override { return change(LEDGERLY_DIALOG_ESCAPE, Writer()); }

 private:
  // A failure is latched: once failed_ is set, the callback is not called again and every later
  // request gives false at once.
  bool ask(int op, const Writer& in, Received& out) {
    if (failed_) return false;
    if (call_(self_, op, in.bytes().data(), in.bytes().size(), &out.buffer) != 0) failed_ = true;
    return !failed_;
  }
  // Sends one user action and gives back the callback's integer, or 0 when the call failed. The
  // answer is read before refresh() asks for the new state, so the result belongs to the action
  // itself.
  int change(int op, const Writer& in) {
    Received out(std::free);
    const int result = ask(op, in, out) ? out.reader().integer() : 0;
    refresh();
    return result;
  }
  // Reads the dialog's whole state in the fixed order in which the callback writes it; a field
  // added or moved here must change on that side too. When the call fails, the last state read
  // stays in place.
  void refresh() {
    Received out(std::free);
    if (!ask(LEDGERLY_DIALOG_DESCRIBE, Writer(), out)) return;
    Reader r = out.reader();
    caption_ = r.text();
    width_ = r.integer();
    height_ = r.integer();
    open_ = r.number() != 0;
    focus_ = r.integer();
    controls_.resize(r.count());
    texts_.resize(controls_.size());
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      DialogControl& c = controls_[i];
      c.id = r.integer();
      c.kind = static_cast<ControlKind>(r.integer());
      c.text = r.text();
      c.x = r.integer();
      c.y = r.integer();
      c.width = r.integer();
      c.height = r.integer();
      c.max_chars = static_cast<std::size_t>(r.number());
      c.checked = r.number() != 0;
      texts_[i] = r.text();
    }
    // One check covers all the reads above. A short answer may leave the fields half filled, but
    // failed_ then shows the dialog as closed.
    if (!r.ok()) failed_ = true;
  }

  ledgerly_dialog_call call_;
  void* self_;
  std::string caption_;
  int width_ = 0, height_ = 0, focus_ = 0;
  bool open_ = false, failed_ = false;
  std::vector<DialogControl> controls_;
  std::vector<std::string> texts_;
};

CursesScreen& screen_of(void* s) { return *static_cast<CursesScreen*>(s); }

// A CUPS error travels inside the answer, ahead of the list, so the call itself still succeeds.
// The count comes before the name and default pairs to tell the reader how many follow.
int c_cups_destinations(const char*, size_t, ledgerly_buffer* out) {
  return guarded([&] {
    const CupsDestinations d = cups_destinations();
    Writer w;
    w.text(d.error).number(static_cast<int64_t>(d.list.size()));
    for (const print::ServiceDestination& s : d.list) w.text(s.name).number(s.is_default);
    return w.into(out);
  });
}

int c_cups_printer_destinations(const char*, size_t, ledgerly_buffer* out) {
  return guarded([&] { return Writer().destinations(cups_printer_destinations()).into(out); });
}

int c_find_cups_destination(const char* in, size_t in_size, ledgerly_buffer* out) {
  return guarded([&] {
    Reader r(in, in_size);
    const CupsLookup found = find_cups_destination(r.text());
    return r.ok() && Writer().text(found.name).text(found.error).into(out);
  });
}

int c_submit_cups_job(const char* in, size_t in_size, ledgerly_buffer* out) {
  return guarded([&] {
    Reader r(in, in_size);
    // Declarators in one declaration are evaluated from left to right, so the destination is read
    // before the title, as the input holds them.
    const std::string destination = r.text(), title = r.text();
    const bool raw = r.number() != 0;
    const std::string_view bytes = r.view();
    // The && keeps the order: the job is submitted only after all four inputs were read whole. A
    // refusal by CUPS is text in the answer, not a failed call.
    return r.ok() && Writer().text(submit_cups_job(destination, title, raw, bytes)).into(out);
  });
}

// An exception may not cross the C boundary, so a failed construction becomes null. The caller
// owns the result and gives it back through c_screen_close; the terminal is not taken until
// c_screen_begin.
void* c_screen_open(int no_colour) {
  try {
    return new CursesScreen(no_colour != 0);
  } catch (...) {
    return nullptr;
  }
}

void c_screen_close(void* s) { delete static_cast<CursesScreen*>(s); }

// guarded gives 0 when its function returned true, and this entry turns that round: 1 means a
// session was taken, 0 that it was refused or something was thrown.
int c_screen_begin(void* s) {
  return guarded([&] { return screen_of(s).begin(); }) == 0 ? 1 : 0;
}

void c_screen_end(void* s) {
  guarded([&] {
    screen_of(s).end();
    return true;
  });
}

int c_screen_active(void* s) { return screen_of(s).terminal().active() ? 1 : 0; }

// The callback's status is carried out in result, because the function run by outside() returns
// nothing. A callback that gives 1, say, makes result == 0 false and the entry reports failure.
int c_screen_outside(void* s, ledgerly_outside_call call, void* arg) {
  return guarded([&] {
    int result = 0;
    screen_of(s).terminal().outside([&] { result = call(arg); });
    return result == 0;
  });
}

int c_screen_message_box(void* s, const char* in, size_t in_size) {
  return guarded([&] {
    Reader r(in, in_size);
    const std::string text = r.text(), title = r.text();
    if (!r.ok()) return false;
    run_terminal_message_box(screen_of(s).terminal(), text, title);
    return true;
  });
}

// The dialog pointer is only handed back to the callback, never looked into here. A callback that
// fails closes the dialog, yet this entry still reports success.
int c_screen_run_dialog(void* s, ledgerly_dialog_call call, void* dialog) {
  return guarded([&] {
    WireDialog d(call, dialog);
    run_terminal_dialog(screen_of(s).terminal(), d);
    return true;
  });
}

int c_screen_run_list(void* s, const char* in, size_t in_size, ledgerly_list_key key, void* handler,
                      ledgerly_buffer* out) {
  return guarded([&] {
    Reader r(in, in_size);
    ListScreen screen = r.list();
    if (!r.ok()) return false;
    bool failed = false;
    // The caller's handler sees each key and the list as it stands, and
    // hands back the list it leaves.
    const auto on_key = [&](const Key& k, ListScreen& shown) {
      // After a failed callback the handler is not asked again; keys count as unused until the
      // list ends, and the whole call then fails.
      if (failed) return false;
      const Writer asked = Writer().number(k.code).number(k.alt).list(shown);
      Received answer(std::free);
      if (key(handler, asked.bytes().data(), asked.bytes().size(), &answer.buffer) != 0) {
        failed = true;
        return false;
      }
      Reader a = answer.reader();
      const bool used = a.number() != 0;
      ListScreen left = a.list();
      // The shown list is replaced only when the answer was read whole, so a damaged one cannot
      // leave it half changed.
      if (a.ok()) shown = std::move(left);
      return used;
    };
    const int chosen = run_terminal_list(screen_of(s).terminal(), screen, on_key);
    // The list goes back along with the index, so the caller also gets what the handler changed in
    // it. Leaving the list is an ordinary answer, with -1 as the index.
    return !failed && Writer().number(chosen).list(screen).into(out);
  });
}

int c_screen_choose_printer(void* s, const char* in, size_t in_size, ledgerly_buffer* out) {
  return guarded([&] {
    Reader r(in, in_size);
    const std::string path = r.text();
    const std::vector<PrinterDestination> list = r.destinations();
    const std::string note = r.text();
    if (!r.ok()) return false;
    return Writer().text(qlrpt::choose_printer(screen_of(s).terminal(), path, list, note)).into(out);
  });
}

// Buffers filled by these entries are to be freed through release, which keeps allocation and
// freeing in the same C library. The initializers must follow the order of the struct's members,
// and a member left out would be null.
constexpr ledgerly_device_table kTable{
    .size = sizeof(ledgerly_device_table),
    .release = std::free,
    .cups_destinations = c_cups_destinations,
    .cups_printer_destinations = c_cups_printer_destinations,
    .find_cups_destination = c_find_cups_destination,
    .submit_cups_job = c_submit_cups_job,
    .screen_open = c_screen_open,
    .screen_close = c_screen_close,
    .screen_begin = c_screen_begin,
    .screen_end = c_screen_end,
    .screen_active = c_screen_active,
    .screen_outside = c_screen_outside,
    .screen_message_box = c_screen_message_box,
    .screen_run_dialog = c_screen_run_dialog,
    .screen_run_list = c_screen_run_list,
    .screen_choose_printer = c_screen_choose_printer,
};

}  // namespace

}  // namespace qlrpt

// The identifier is compared before the table is handed out, so a caller from another build gets
// null and cannot call through a table laid out differently. C linkage keeps the name unmangled
// for lookup, and default visibility exports it.
extern "C" __attribute__((visibility("default"))) const ledgerly_device_table* ledgerly_devices_table(const char* build_id) {
  return build_id && std::strcmp(build_id, qlrpt::kDevicesBuildId) == 0 ? &qlrpt::kTable : nullptr;
}
