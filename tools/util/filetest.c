/* filetest first-file second-file [list-file]
 *
 * Tells by its exit code alone whether the first file is out of date: 1
 * when the second file, or a file named on a line of the list file, was
 * modified later than the first; 0 when none was; 2 when an argument is
 * missing, a time cannot be read or the list cannot be opened. Equal times
 * count as up to date. Each failure's message is followed by a line that
 * names the file and the system's reason. The tests run in a fixed order: the second file
 * before the list, and the list's lines in order, so the first later file
 * ends the run before anything behind it is looked at.
 *
 * Built on the C library alone, so that it runs where nothing else of the
 * system is installed. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static int modification_time(const char *name, time_t *time) {
  struct stat status;
  if (stat(name, &status) != 0) return -1;
  *time = status.st_mtime;
  return 0;
}

static int fail(const char *message) {
  fputs(message, stderr);
  return 2;
}

/* The message, then the file and the reason on a line of their own. */
static int fail_on(const char *message, const char *name, int error) {
  fputs(message, stderr);
  fprintf(stderr, "filetest: %s: %s\n", name, strerror(error));
  return 2;
}

/* The list is only ever a regular file. A directory opens, but reads as no
 * lines: it would pass as an empty list. A FIFO would block the open (which
 * therefore does not wait) and a device such as /dev/zero never end. */
static FILE *open_list(const char *list_name) {
  int fd = open(list_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail_on("Test: Error in fopen!\n", list_name, errno);
    return NULL;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error = errno;
    close(fd);
    fail_on("Test: Error in fopen!\n", list_name, error);
    return NULL;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    if (S_ISDIR(status.st_mode)) {
      fail_on("Test: Error in fopen!\n", list_name, EISDIR);
    } else {
      fputs("Test: Error in fopen!\n", stderr);
      fprintf(stderr, "filetest: %s: not a regular file\n", list_name);
    }
    return NULL;
  }
  /* Only a regular file is read, for which O_NONBLOCK means nothing. */
  FILE *list = fdopen(fd, "r");
  if (list == NULL) {
    int error = errno;
    close(fd);
    fail_on("Test: Error in fopen!\n", list_name, error);
  }
  return list;
}

/* Each line of the list names one file, whatever its length; only its line
 * end (LF or CR LF) is removed. */
static int check_list(const char *list_name, time_t first) {
  FILE *list = open_list(list_name);
  if (list == NULL) return 2;
  char *line = NULL;
  size_t capacity = 0;
  ssize_t length;
  int result = 0;
  while ((length = getline(&line, &capacity, list)) >= 0) {
    if (length > 0 && line[length - 1] == '\n') {
      line[--length] = '\0';
      if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    }
    time_t time;
    if (modification_time(line, &time) != 0) {
      result = fail_on("Test: Error in stat for line in file!\n", line, errno);
      break;
    }
    if (time > first) {
      result = 1;
      break;
    }
  }
  if (result == 0 && ferror(list)) result = fail_on("Test: Error in fopen!\n", list_name, errno);
  free(line);
  fclose(list);
  return result;
}

int main(int argc, char **argv) {
  if (argc < 3) return fail("Test:Should be at least 2 arguments!\n");
  time_t first;
  if (modification_time(argv[1], &first) != 0) return fail_on("Test: Error in stat for first arg!\n", argv[1], errno);
  time_t second;
  if (modification_time(argv[2], &second) != 0) return fail_on("Test: Error in stat for second arg!\n", argv[2], errno);
  if (second > first) return 1;
  if (argc < 4) return 0;
  return check_list(argv[3], first);
}
