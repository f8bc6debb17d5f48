/* The C interface seen from a C program: texts made and released through the
 * library, and exported entries called with the caller's own variables. */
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

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : "abi_c_client";
  mkdir(dir, 0777);
  test_texts();
  test_filedatetime(dir);
  if (failures == 0) printf("abi_c_test: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
