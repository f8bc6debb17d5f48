/* The I/O floor of a report run as a process of its own: reads every input
 * file once, whole, with read(2), and writes one file of the report's size
 * in 80-byte lines with write(2), a megabyte at a time.
 *
 *   ledgerly_io_floor OUTPUT BYTES INPUT...
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kLine = 80, kChunk = kLine * 13107 }; /* about a megabyte of whole lines */

static char buf[kChunk];

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: ledgerly_io_floor OUTPUT BYTES INPUT...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) continue;
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
  }
  for (size_t at = 0; at < sizeof buf; at += kLine) {
    memset(buf + at, 'x', kLine - 2);
    buf[at + kLine - 2] = '\r';
    buf[at + kLine - 1] = '\n';
  }
  int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  for (long long left = atoll(argv[2]); left > 0;) {
    const size_t n = left < (long long)sizeof buf ? (size_t)left : sizeof buf;
    const ssize_t w = write(out, buf, n);
    if (w <= 0) return 1;
    left -= w;
  }
  return close(out) == 0 ? 0 : 1;
}
