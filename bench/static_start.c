/* The start of a small static program, what a run that loads nothing it
 * does not use is measured against: prints one line and ends. */
#include <unistd.h>

int main(void) {
  static const char line[] = "static 1.0.0\n";
  return write(1, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
