/* The formatting floor of a report run as a process of its own: what a bare
 * program does for a report's lines. It reads every input file once, whole,
 * with read(2), then writes lines of the report's width until it has
 * written the report's size: each line a stretch of the input's bytes as its
 * text and amounts turned to text (thousands separators, two decimals) by a
 * hand-rolled integer formatter, every 16 columns, into one 1 MiB buffer
 * written with write(2) when full.
 *
 *   ledgerly_format_floor OUTPUT BYTES LINE_WIDTH INPUT...
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBuffer = 1 << 20, kAmountWidth = 16 };

static char out[kBuffer];
static size_t used;
static int out_fd;

static int flush_out(void) {
  for (size_t at = 0; at < used;) {
    const ssize_t w = write(out_fd, out + at, used - at);
    if (w <= 0) return 0;
    at += (size_t)w;
  }
  used = 0;
  return 1;
}

/* cents right-aligned in width bytes at p, "-1,234.56" style. */
static void format_amount(char* p, int width, int64_t cents) {
  const int negative = cents < 0;
  uint64_t n = negative ? (uint64_t)0 - (uint64_t)cents : (uint64_t)cents;
  char* q = p + width;
  *--q = (char)('0' + n % 10), n /= 10;
  *--q = (char)('0' + n % 10), n /= 10;
  *--q = '.';
  int group = 0;
  do {
    if (group == 3) *--q = ',', group = 0;
    *--q = (char)('0' + n % 10);
    n /= 10;
    ++group;
  } while (n != 0 && q > p + 1);
  if (negative && q > p) *--q = '-';
  while (q > p) *--q = ' ';
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: ledgerly_format_floor OUTPUT BYTES LINE_WIDTH INPUT...\n");
    return 2;
  }
  size_t size = 0, room = 1 << 20;
  char* in = malloc(room);
  if (!in) return 1;
  for (int i = 4; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    if (fd < 0) continue;
    for (;;) {
      if (room - size < (1 << 16)) {
        room *= 2;
        char* grown = realloc(in, room);
        if (!grown) return 1;
        in = grown;
      }
      const ssize_t r = read(fd, in + size, room - size);
      if (r <= 0) break;
      size += (size_t)r;
    }
    close(fd);
  }
  if (size < 64) {
    memset(in + size, 'x', 64 - size);
    size = 64;
  }
  long long width = atoll(argv[3]) - 2; /* without CR LF */
  if (width < 1) width = 1;
  if (width > 4096) width = 4096;
  out_fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out_fd < 0) return 1;
  size_t from = 0;
  for (long long left = atoll(argv[2]); left > 0;) {
    const size_t line = (size_t)(left < width + 2 ? left : width + 2);
    if (used + line > kBuffer && !flush_out()) return 1;
    char* p = out + used;
    const size_t text = line >= 2 ? line - 2 : 0;
    for (size_t col = 0; col < text;) {
      if (from + kAmountWidth + 8 > size) from = 0;
      const size_t piece = text - col < kAmountWidth ? text - col : kAmountWidth;
      if (col % (2 * kAmountWidth) == 0 || piece < kAmountWidth) {
        memcpy(p + col, in + from, piece); /* the line's text */
      } else {
        int64_t cents;
        memcpy(&cents, in + from, sizeof cents);
        format_amount(p + col, (int)piece, cents % 100000000);
      }
      from += piece;
      col += piece;
    }
    if (line >= 2) p[line - 2] = '\r', p[line - 1] = '\n';
    used += line;
    left -= (long long)line;
  }
  if (!flush_out()) return 1;
  return close(out_fd) == 0 ? 0 : 1;
}
