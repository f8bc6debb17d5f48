/* The C interface seen from a C program: texts made and released through the
 * library, and exported entries called with the caller's own variables. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "qlrpt1.h"

static int failures = 0;

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

static QLTEXT text(const char* s) { return QLTextAlloc(s, (int32_t)strlen(s)); }

static void test_texts(void) {
  QLTEXT t = QLTextAlloc("A\0B", 3);
  CHECK(QLTextLength(t) == 3);
  CHECK(memcmp(t, "A\0B", 3) == 0);
  CHECK(QLTextLength(NULL) == 0);
  CHECK(QLTextAlloc(NULL, -1) == NULL);
  QLTextFree(t);
  QLTextFree(NULL);
}

static void test_filedatetime(const char* dir) {
  char path[4096];
  snprintf(path, sizeof path, "%s/dated.txt", dir);
  FILE* f = fopen(path, "w");
  CHECK(f != NULL);
  if (f) fclose(f);

  QLTEXT date = text("unchanged");
  char missing[4096];
  snprintf(missing, sizeof missing, "%s/no-such-*.txt", dir);
  QLTEXT name = text(missing);
  FILEDATETIME(name, &date);
  CHECK(QLTextLength(date) == 9 && memcmp(date, "unchanged", 9) == 0);
  QLTextFree(name);

  snprintf(missing, sizeof missing, "%s/DATED.*", dir);
  name = text(missing);
  FILEDATETIME(name, &date);
  CHECK(QLTextLength(date) > 0 && memcmp(date, "unchanged", 9) != 0);
  QLTextFree(name);
  QLTextFree(date);
}

static void write_empty(const char* dir, const char* name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  FILE* f = fopen(path, "wb");
  CHECK(f != NULL);
  if (f) fclose(f);
}

/* Byte offset of a file, or -1 when the file is shorter or missing. */
static int read_byte(const char* dir, const char* name, long offset) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  int c = fseek(f, offset, SEEK_SET) == 0 ? fgetc(f) : EOF;
  fclose(f);
  return c == EOF ? -1 : c;
}

static void write_bytes(const char* dir, const char* name, const char* bytes, size_t length) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  FILE* f = fopen(path, "wb");
  CHECK(f != NULL);
  if (!f) return;
  CHECK(fwrite(bytes, 1, length, f) == length);
  fclose(f);
}

static int exists(const char* dir, const char* name) {
  char path[4096];
  struct stat st;
  snprintf(path, sizeof path, "%s/%s", dir, name);
  return stat(path, &st) == 0;
}

/* A client directory dir/name holding an empty client file; its path in out. */
static void empty_client(const char* dir, const char* name, char* out, size_t size) {
  snprintf(out, size, "%s/%s", dir, name);
  mkdir(out, 0777);
  write_empty(out, "CLIENT");
}

/* The caller's text still holds s. */
static int holds(QLTEXT t, const char* s) { return QLTextLength(t) == (int32_t)strlen(s) && memcmp(t, s, strlen(s)) == 0; }

/* A client with an empty client file and no chart: the trial balance creates
 * the chart and its index empty, and in mode "X" delivers nothing and makes
 * no report file. */
static void test_trialbalance(const char* dir) {
  char client_dir[2048];
  empty_client(dir, "tb", client_dir, sizeof client_dir);

  QLTEXT client = text(client_dir);
  QLTEXT mode = text("X");
  TRIALBALANCE(&client, &mode);
  CHECK(holds(mode, "X"));
  CHECK(holds(client, client_dir));
  CHECK(exists(client_dir, "GLCOA") && exists(client_dir, "COA.NDX"));
  CHECK(!exists(client_dir, "report.txt"));
  CHECK(!exists(client_dir, "GLTRAN.CTL"));
  QLTextFree(client);
  QLTextFree(mode);
}

/* PRTCIPX on a client without a layout: the index is created empty and
 * the run ends with its message, writing no last-client file; an empty
 * client identifier does nothing at all. Both texts are left as given. */
static void test_prtcipx(const char* dir) {
  char client_dir[2048];
  empty_client(dir, "cip", client_dir, sizeof client_dir);

  QLTEXT client = text(client_dir);
  QLTEXT mode = text("PX");
  PRTCIPX(&client, &mode);
  CHECK(holds(mode, "PX"));
  CHECK(holds(client, client_dir));
  CHECK(exists(client_dir, "CIP.NDX") && exists(client_dir, "QLCIP"));
  CHECK(!exists(client_dir, "QLFS.DSK"));
  CHECK(!exists(client_dir, "DEFAULT.I1"));
  QLTextFree(client);

  client = NULL;
  PRTCIPX(&client, &mode);
  CHECK(client == NULL && holds(mode, "PX"));
  QLTextFree(mode);
}

/* QLDET on a client without a chart: "Invalid Account", no report, and the
 * account comes back empty. */
static void test_qldet(const char* dir) {
  char client_dir[2048];
  snprintf(client_dir, sizeof client_dir, "%s/det", dir);
  mkdir(client_dir, 0777);
  write_empty(client_dir, "CLIENT");

  QLTEXT client = text(client_dir);
  QLTEXT account = text("1010");
  QLDET(&client, &account);
  CHECK(QLTextLength(account) == 0);
  CHECK(!exists(client_dir, "report.txt"));
  QLTextFree(client);
  QLTextFree(account);
}

/* LEDYD with one period file: mode "S" writes report.txt and comes back as
 * "C"; the periods without a file are not created. */
static void test_ledyd(const char* dir) {
  char client_dir[2048], record[54];
  snprintf(client_dir, sizeof client_dir, "%s/ytd", dir);
  mkdir(client_dir, 0777);
  write_empty(client_dir, "CLIENT");
  memset(record, ' ', sizeof record);
  memcpy(record + 40, "1010  ", 6);
  memset(record + 46, 0, 8);
  write_bytes(client_dir, "YTD01.fil", record, sizeof record);

  QLTEXT client = text(client_dir);
  QLTEXT mode = text("S");
  LEDYD(&client, &mode);
  CHECK(QLTextLength(mode) == 1 && mode[0] == 'C');
  CHECK(exists(client_dir, "report.txt"));
  CHECK(!exists(client_dir, "YTD02.fil"));
  QLTextFree(client);
  QLTextFree(mode);
}

/* REPORTPROC without a screen: the dialog is confirmed at once. The gross
 * profit analysis of a client without profit centres gets its report file
 * and marks itself printed; a type that is none can only be cancelled. */
static void test_reportproc(const char* dir) {
  char client_dir[2048], report[4096];
  snprintf(client_dir, sizeof client_dir, "%s/request", dir);
  mkdir(client_dir, 0777);
  snprintf(report, sizeof report, "%s/report.txt", client_dir);
  remove(report);

  QLTEXT client = text(client_dir);
  QLTEXT mode = NULL;
  QLTEXT type = text("GPA");
  int16_t option = 7;
  REPORTPROC(&client, &mode, &type, &option);
  CHECK(QLTextLength(mode) == 1 && mode[0] == 'P');
  CHECK(option == 7);
  CHECK(exists(client_dir, "report.txt"));
  CHECK(read_byte(client_dir, "GLTRAN.CTL", 11) == 'P');
  QLTextFree(type);

  remove(report);
  type = text("ZZ");
  REPORTPROC(&client, &mode, &type, &option);
  CHECK(QLTextLength(mode) == 1 && mode[0] == 'X');
  CHECK(!exists(client_dir, "report.txt"));
  QLTextFree(client);
  QLTextFree(mode);
  QLTextFree(type);
}

/* The gross profit analysis called directly with no report file open and
 * no profit centres: nothing is written, the period control record is
 * marked at position 2 and the texts stay as they were. */
static void test_gpax(const char* dir) {
  char client_dir[2048];
  snprintf(client_dir, sizeof client_dir, "%s/gpa", dir);
  mkdir(client_dir, 0777);
  write_empty(client_dir, "CLIENT");

  QLTEXT client = text(client_dir);
  QLTEXT mode = text("X");
  GPAX(&client, &mode);
  CHECK(QLTextLength(mode) == 1 && mode[0] == 'X');
  CHECK(QLTextLength(client) == (int32_t)strlen(client_dir) && memcmp(client, client_dir, strlen(client_dir)) == 0);
  CHECK(exists(client_dir, "QLGPA.IDX"));
  CHECK(read_byte(client_dir, "GLTRAN.CTL", 11) == 'P');
  CHECK(!exists(client_dir, "report.txt"));
  QLTextFree(client);
  QLTextFree(mode);
}

/* The tax summary of a one-account chart, after a printed request has set
 * the printer destination: it writes ITAXSUM.DSK (the empty printer choice
 * prints nothing) and leaves the report date as it is. */
static void test_qltax1(const char* dir) {
  char client_dir[2048], chart[213], index[8];
  snprintf(client_dir, sizeof client_dir, "%s/tax", dir);
  mkdir(client_dir, 0777);
  write_empty(client_dir, "CLIENT");
  memset(chart, 0, sizeof chart);
  memset(chart, ' ', 63);
  memcpy(chart, "1010  Cash", 10);
  chart[36] = 'R';
  memcpy(chart + 55, "SCH L  1", 8);
  write_bytes(client_dir, "GLCOA", chart, sizeof chart);
  memcpy(index, "1010  \x01\x00", 8);
  write_bytes(client_dir, "COA.NDX", index, sizeof index);

  QLTEXT client = text(client_dir);
  QLTEXT date = text("11/30/26");
  QLTAX1(&client, &date);
  CHECK(QLTextLength(date) == 8 && memcmp(date, "11/30/26", 8) == 0);
  CHECK(exists(client_dir, "ITAXSUM.DSK"));
  CHECK(read_byte(client_dir, "ITAXSUM.DSK", 0) == 27);
  QLTextFree(client);
  QLTextFree(date);
}

/* QLEXPORT of a client with only its client file: the rows are written,
 * and the client gains no file (the trial balance would create its chart).
 * An unknown code is a usage error (2), a folder without a client file a
 * failed run (3); neither leaves an output file. */
static void test_qlexport(const char* dir) {
  char client_dir[2048], out[4096], none[4096];
  empty_client(dir, "export", client_dir, sizeof client_dir);
  snprintf(out, sizeof out, "%s/tb.csv", dir);
  snprintf(none, sizeof none, "%s/no-client", dir);
  mkdir(none, 0777);
  QLTEXT client = text(client_dir), code = text("TB"), format = text(""), path = text(out);
  CHECK(QLEXPORT(client, code, format, path) == 0);
  FILE* f = fopen(out, "r");
  char head[5] = {0};
  CHECK(f != NULL);
  if (f) {
    CHECK(fread(head, 1, 4, f) == 4);
    fclose(f);
  }
  CHECK(memcmp(head, "kind", 4) == 0);
  CHECK(!exists(client_dir, "GLCOA") && !exists(client_dir, "report.txt"));
  remove(out);
  QLTEXT bad = text("XYZ"), other = text(none);
  CHECK(QLEXPORT(client, bad, format, path) == 2);
  CHECK(QLEXPORT(other, code, format, path) == 3);
  CHECK(!exists(dir, "tb.csv"));
  QLTextFree(client);
  QLTextFree(code);
  QLTextFree(format);
  QLTextFree(path);
  QLTextFree(bad);
  QLTextFree(other);
}

/* QLJOURNAL of a client with only its client file: a journal with no
 * accounts is written and the client gains no file. An unknown format is a
 * usage error (2), a folder without a client file a failed run (3); neither
 * leaves an output file. */
static void test_qljournal(const char* dir) {
  char client_dir[2048], out[4096], none[4096];
  empty_client(dir, "journal", client_dir, sizeof client_dir);
  snprintf(out, sizeof out, "%s/books.beancount", dir);
  snprintf(none, sizeof none, "%s/no-client", dir);
  mkdir(none, 0777);
  QLTEXT client = text(client_dir), format = text("beancount"), path = text(out);
  CHECK(QLJOURNAL(client, format, path) == 0);
  FILE* f = fopen(out, "r");
  char head[7] = {0};
  CHECK(f != NULL);
  if (f) {
    CHECK(fread(head, 1, 6, f) == 6);
    fclose(f);
  }
  CHECK(memcmp(head, "option", 6) == 0);
  CHECK(!exists(client_dir, "GLCOA") && !exists(client_dir, "GLTRAN") && !exists(client_dir, "GLTRAN.CTL"));
  remove(out);
  QLTEXT bad = text("gnucash"), other = text(none);
  CHECK(QLJOURNAL(client, bad, path) == 2);
  CHECK(QLJOURNAL(other, format, path) == 3);
  CHECK(!exists(dir, "books.beancount"));
  QLTextFree(client);
  QLTextFree(format);
  QLTextFree(path);
  QLTextFree(bad);
  QLTextFree(other);
}

/* A context of its own: its client identifiers start from its directory,
 * not the process's, and what its runs show is kept for the caller. */
static void test_context(const char* dir) {
  char client_dir[2048], report[4096];
  snprintf(client_dir, sizeof client_dir, "%s/fresh", dir);
  mkdir(client_dir, 0777);
  write_empty(client_dir, "CLIENT");
  snprintf(report, sizeof report, "%s/report.txt", client_dir);
  remove(report);

  QLContext* ctx = QLContextOpen(dir);
  CHECK(ctx != NULL);
  CHECK(QLContextSet(ctx, "RPTDATE", "11/30/26") == 0);
  CHECK(QLContextSet(ctx, "NOSUCHFIELD", "x") == -1);
  CHECK(QLContextRun(ctx, "fresh", "P", "GPA", 0) == 0);
  CHECK(exists(client_dir, "report.txt"));
  CHECK(QLContextRun(ctx, "fresh", "P", "ZZ", 0) == 1);
  QLTEXT shown = QLContextMessages(ctx);
  CHECK(QLTextLength(shown) > 0 && memcmp(shown, "[", 1) == 0);
  QLTextFree(shown);
  QLContextClose(ctx);
}

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : "abi_c_client";
  mkdir(dir, 0777);
  test_texts();
  test_filedatetime(dir);
  test_trialbalance(dir);
  test_gpax(dir);
  test_prtcipx(dir);
  test_qldet(dir);
  test_ledyd(dir);
  test_reportproc(dir);
  test_qlexport(dir);
  test_qljournal(dir);
  test_context(dir);
  /* Set and empty: the printer choice is "nothing to print", even on a terminal. */
  setenv("LEDGERLY_PRINTER", "", 1);
  test_qltax1(dir);
  if (failures == 0) printf("abi_c_test: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
