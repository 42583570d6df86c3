/* vinta: runs the document compiler fensil in its lowest direction on the
 * arguments it is given, as "fensil -direction=lowest args...".
 *
 * fensil is started directly on an argument vector, never through a shell,
 * so a file name holding ';', '|' or "$(" is only a name. It is looked for
 * in vinta's own directory, then in the absolute directories of PATH; the
 * current directory is never searched. vinta waits for it and ends with its
 * exit status: 1 when it cannot be started or dies by a signal, and after
 * its usage (on standard error) when it is given no argument. TERM, INT and
 * HUP sent to vinta are passed on to fensil, which ends through its failure
 * path (its partial output goes); vinta waits for it to end, so that
 * nothing writes the output once vinta has gone. */
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/* The child, once started: what the handler passes the signals on to. */
static volatile sig_atomic_t child_pid = 0;

static void pass_on(int signal_number) {
  int saved = errno;
  if (child_pid > 0) kill((pid_t)child_pid, signal_number);
  errno = saved;
}

static const int kPassed[] = {SIGTERM, SIGINT, SIGHUP};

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
  /* The signals are held until the child's pid is known, so that none
   * comes between the start and the handler's knowing whom to pass it to;
   * the child starts with the mask vinta had, and with the default
   * handling of those signals that vinta did not ignore. A signal vinta
   * was started ignoring (a job started with nohup) stays ignored in both. */
  sigset_t passed, before;
  sigemptyset(&passed);
  for (size_t i = 0; i < sizeof kPassed / sizeof kPassed[0]; ++i) sigaddset(&passed, kPassed[i]);
  sigprocmask(SIG_BLOCK, &passed, &before);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (size_t i = 0; i < sizeof kPassed / sizeof kPassed[0]; ++i) {
    struct sigaction old;
    if (sigaction(kPassed[i], NULL, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = pass_on;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kPassed[i], &action, NULL);
    sigaddset(&defaults, kPassed[i]);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &before);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path, NULL, &attributes, args, environ);
  posix_spawnattr_destroy(&attributes);
  free(args);
  if (spawned != 0) {
    fprintf(stderr, "vinta: cannot start %s: %s\n", path, strerror(spawned));
    return 1;
  }
  child_pid = pid;
  sigprocmask(SIG_SETMASK, &before, NULL);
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
