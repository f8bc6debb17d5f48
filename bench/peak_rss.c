/* Runs a program and prints its peak resident memory in KiB, its wall time
 * in seconds, from just before the fork to just after the wait, and its CPU
 * time (user and system) in seconds.
 *
 *   ledgerly_peak_rss PROGRAM [ARGS...]
 *
 * A process started straight from a large benchmark process inherits the
 * benchmark's memory high-water mark through exec; started from this small
 * program it shows its own. Timed here too, the benchmark's own spawn is left
 * out of both sides of a pair alike. The program's output goes to /dev/null;
 * the exit status is passed on. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: ledgerly_peak_rss PROGRAM [ARGS...]\n");
    return 2;
  }
  const int null_fd = open("/dev/null", O_WRONLY);
  const double start = now();
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    if (null_fd >= 0) {
      dup2(null_fd, 1);
      dup2(null_fd, 2);
    }
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  const double seconds = now() - start;
  const double cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
                     (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
  printf("%ld %.9f %.6f\n", usage.ru_maxrss, seconds, cpu);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
