/* vinta: runs the document compiler fensil in its lowest direction on the
 * arguments it is given, as "fensil -direction=lowest args...".
 *
 * fensil is started directly on an argument vector, never through a shell,
 * so a file name holding ';', '|' or "$(" is only a name. It is looked for
 * in vinta's own directory, then in the absolute directories of PATH; the
 * current directory is never searched. vinta waits for it and ends with its
 * exit status: 1 when it cannot be started or dies by a signal, and after
 * its usage (on standard error) when it is given no argument. */
#include <errno.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static const char kUsage[] = "Usage: vinta [ options... ] filename";
static const char kProgram[] = "fensil";

/* Copies dir + "/fensil" into path when it is an executable file. */
static int candidate(char* path, size_t size, const char* dir, size_t dir_length) {
  if (dir_length == 0 || dir[0] != '/') return 0;
  if (dir_length + 1 + sizeof kProgram > size) return 0;
  memcpy(path, dir, dir_length);
  path[dir_length] = '/';
  memcpy(path + dir_length + 1, kProgram, sizeof kProgram);
  return access(path, X_OK) == 0;
}

static int find_fensil(char* path, size_t size) {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = '\0';
    char* slash = strrchr(self, '/');
    if (slash && candidate(path, size, self, (size_t)(slash - self))) return 1;
  }
  const char* search = getenv("PATH");
  while (search && *search) {
    const char* colon = strchr(search, ':');
    size_t dir_length = colon ? (size_t)(colon - search) : strlen(search);
    if (candidate(path, size, search, dir_length)) return 1;
    search = colon ? colon + 1 : NULL;
  }
  return 0;
}

int main(int argc, char** argv) {
  /* Without a file there is nothing to run: a failure, said where
   * failures are said, so that a script that calls it notices. */
  if (argc < 2) {
    fprintf(stderr, "%s\n", kUsage);
    return 1;
  }
  char path[PATH_MAX];
  if (!find_fensil(path, sizeof path)) {
    fprintf(stderr, "vinta: cannot start %s: not found beside vinta nor in the directories of PATH\n", kProgram);
    return 1;
  }
  char** args = calloc((size_t)argc + 2, sizeof *args);
  if (!args) {
    fprintf(stderr, "vinta: cannot start %s: %s\n", kProgram, strerror(ENOMEM));
    return 1;
  }
  static char program[] = "fensil";
  static char direction[] = "-direction=lowest";
  args[0] = program;
  args[1] = direction;
  for (int i = 1; i < argc; ++i) args[i + 1] = argv[i];
  args[argc + 1] = NULL;
  fflush(stdout);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path, NULL, NULL, args, environ);
  free(args);
  if (spawned != 0) {
    fprintf(stderr, "vinta: cannot start %s: %s\n", path, strerror(spawned));
    return 1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      fprintf(stderr, "vinta: waiting for %s: %s\n", kProgram, strerror(errno));
      return 1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1;
}
