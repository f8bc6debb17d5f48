/* The devices modules' boundary: a table of plain C functions for each
 * (printing and the screen; the PDF), so that no C++ object, exception or allocation of one C++ runtime reaches the other
 * (the program carries its runtime inside, the module links the system's).
 *
 * Arguments and results that are more than a number travel as bytes in the
 * wire form of platform/device_wire.h, each side decoding its own copy; a
 * report to render is only lent (or read by the module from its file), and
 * its PDF is copied once, straight into the result. A
 * result buffer is allocated with malloc by the side that fills it and
 * released with free by the side that receives it (the process has one C
 * library). No entry lets an exception out: each returns 0 when it did its
 * work and nonzero otherwise, with a message in its result where it says
 * why; a callback of the caller's does the same.
 *
 * A module is checked before use: ledgerly_devices_table(build_id) and
 * ledgerly_pdf_table(build_id) give their table only to a caller of the
 * same build, the identifier being made when the build was configured. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ledgerly_buffer {
  char* data; /* malloc'd; null when empty */
  size_t size;
};

/* One dialog of the caller's, driven from the module: op is one of
 * enum ledgerly_dialog_op, in and out are wire-encoded. */
typedef int (*ledgerly_dialog_call)(void* dialog, int op, const char* in, size_t in_size, struct ledgerly_buffer* out);
/* A key given to the caller's list handler: in holds the key and the list,
 * out whether it was used and the list as the handler left it. */
typedef int (*ledgerly_list_key)(void* handler, const char* in, size_t in_size, struct ledgerly_buffer* out);
typedef int (*ledgerly_outside_call)(void* arg);

enum ledgerly_dialog_op {
  LEDGERLY_DIALOG_DESCRIBE = 0, /* out: the dialog as it stands */
  LEDGERLY_DIALOG_COMMAND = 1,  /* in: id; out: the handler's result */
  LEDGERLY_DIALOG_SET_TEXT = 2, /* in: id, text; out: accepted */
  LEDGERLY_DIALOG_CLICK = 3,    /* in: id; out: accepted */
  LEDGERLY_DIALOG_OK = 4,
  LEDGERLY_DIALOG_ENTER = 5,
  LEDGERLY_DIALOG_CANCEL = 6,
  LEDGERLY_DIALOG_ESCAPE = 7
};

struct ledgerly_device_table {
  size_t size; /* sizeof(struct ledgerly_device_table) of the module's build */
  void (*release)(void* data); /* free, as the module has it */

  /* in: nothing; out: error, count, then name and default flag each */
  int (*cups_destinations)(const char* in, size_t in_size, struct ledgerly_buffer* out);
  /* in: nothing; out: count, then label and choice each */
  int (*cups_printer_destinations)(const char* in, size_t in_size, struct ledgerly_buffer* out);
  /* in: name; out: name found, error */
  int (*find_cups_destination)(const char* in, size_t in_size, struct ledgerly_buffer* out);
  /* in: destination, title, raw flag, bytes; out: why refused (empty: taken) */
  int (*submit_cups_job)(const char* in, size_t in_size, struct ledgerly_buffer* out);
  /* The terminal as a screen; null when it cannot be made. */
  void* (*screen_open)(int no_colour);
  void (*screen_close)(void* screen);
  int (*screen_begin)(void* screen); /* 1 when taken */
  void (*screen_end)(void* screen);
  int (*screen_active)(void* screen);
  /* Runs call(arg) with the screen handed back to the shell. */
  int (*screen_outside)(void* screen, ledgerly_outside_call call, void* arg);
  /* in: text, title */
  int (*screen_message_box)(void* screen, const char* in, size_t in_size);
  int (*screen_run_dialog)(void* screen, ledgerly_dialog_call call, void* dialog);
  /* in: the list; out: the chosen index, the list as left */
  int (*screen_run_list)(void* screen, const char* in, size_t in_size, ledgerly_list_key key, void* handler,
                         struct ledgerly_buffer* out);
  /* in: path, destinations (count, then label and choice each), note; out: choice */
  int (*screen_choose_printer)(void* screen, const char* in, size_t in_size, struct ledgerly_buffer* out);
};

/* Exported by the module: its table for a caller of build_id, else null. */
typedef const struct ledgerly_device_table* (*ledgerly_devices_table_function)(const char* build_id);
#define LEDGERLY_DEVICES_TABLE_SYMBOL "ledgerly_devices_table"

/* The PDF module's table, in a module of its own (ledgerly-pdf.so), so that
 * a rendering loads neither libcups nor ncurses; checked the same way. */
struct ledgerly_pdf_entries {
  size_t size; /* sizeof(struct ledgerly_pdf_entries) of the module's build */
  void (*release)(void* data); /* free, as the module has it */
  /* report: the report's printer bytes, lent for the call and never copied;
   * in: paper, orientation, fit flag, title, creator, and the report's
   * path, read by the module when report is null (mapped, never copied);
   * out: error, sheets, cut flag, PDF bytes (copied once, into the buffer
   * itself) */
  int (*render_pdf)(const char* report, size_t report_size, const char* in, size_t in_size,
                    struct ledgerly_buffer* out);
};

typedef const struct ledgerly_pdf_entries* (*ledgerly_pdf_table_function)(const char* build_id);
#define LEDGERLY_PDF_TABLE_SYMBOL "ledgerly_pdf_table"

#ifdef __cplusplus
}
#endif
