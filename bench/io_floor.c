/* The I/O floor of a report run as a process of its own: reads every input
 * file once, whole, and writes a file of the report's size in 80-byte lines.
 *
 *   ledgerly_io_floor OUTPUT BYTES INPUT...
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: ledgerly_io_floor OUTPUT BYTES INPUT...\n");
    return 2;
  }
  static char buf[1 << 20];
  long long total = 0;
  for (int i = 3; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) continue;
    for (ssize_t r; (r = read(fd, buf, sizeof buf)) > 0;) total += r;
    close(fd);
  }
  FILE* out = fopen(argv[1], "wb");
  if (!out) return 1;
  char line[80];
  memset(line, 'x', sizeof line);
  line[78] = '\r';
  line[79] = '\n';
  for (long long left = atoll(argv[2]); left > 0; left -= (long long)sizeof line)
    fwrite(line, 1, left < (long long)sizeof line ? (size_t)left : sizeof line, out);
  fclose(out);
  return total >= 0 ? 0 : 1;
}
