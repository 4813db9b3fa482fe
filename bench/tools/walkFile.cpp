// The yardstick for the command-line tool: a plain C program that reads a file and walks its
// bytes (a sum, so the walk is not optimised away), nothing else. Built without the C++ runtime's
// start-up work beyond what a C program has.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static unsigned char buffer[1 << 16];
  unsigned long sum = 0;
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < n; ++i) sum += buffer[i];
  close(fd);
  printf("%lu\n", sum);
  return 0;
}
