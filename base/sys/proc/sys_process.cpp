/*
 * Runs child programs and answers questions about process ids. Both ways of starting a child go
 * through Spawn, which recodes the arguments and reports a failure; the pid it gives must then be
 * reaped by one of the waits, and sys_RunProgram does both, draining a pipe in between when output
 * is wanted. The questions about ids are answered from kill(2), /proc and the clocks, and work for
 * processes that are not children too.
 */
#include "base/sys/proc/sys_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

extern char** environ;

namespace {

// Owns the list of actions, so that each return from sys_RunProgram frees it.
class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

int Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions, pid_t& pid) {
  if (argv.empty() || argv.front().empty()) {
    msg_Report("Start program: no program given", MSG_ERROR);
    return -1;
  }
  std::vector<std::string> native;
  native.reserve(argv.size());
  for (const std::string& arg : argv) native.push_back(sys_ToNativeText(arg));
  std::vector<char*> pointers;
  // The pointers lead into the strings of `native`, which must stay unchanged until posix_spawnp
  // has returned.
  for (std::string& arg : native) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  int error = ::posix_spawnp(&pid, pointers[0], actions, nullptr, pointers.data(), environ);
  if (error != 0) {
    msg_ReportF(MSG_ERROR, "Start program: %s: %s", argv.front(), sys_StrError(error));
    return -1;
  }
  return 0;
}

}  // namespace

int sys_StartProgram(const std::vector<std::string>& argv, pid_t& pid) { return Spawn(argv, nullptr, pid); }

int sys_WaitProgram(pid_t pid, int& exit_status) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return -1;
  // A child ended by SIGKILL (9) gives 137, which a plain exit code of 137 gives as well.
  exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return 0;
}

int sys_WaitProgramFor(pid_t pid, std::int64_t timeoutMs, int& exit_status) {
  std::int64_t deadline = sys_MonotonicMs() + timeoutMs;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return -1;
    if (done == pid) {
      exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return 0;
    }
    // Asked after the look at the child, so a timeout of 0 still looks once. After a 1 the child
    // is not reaped, and the caller still has to wait for it or stop it.
    if (sys_MonotonicMs() >= deadline) return 1;
    ::usleep(10 * 1000);
  }
}

int sys_StopProgram(pid_t pid) {
  // ESRCH goes on to the wait, which decides the answer: -1 when there is no such child.
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return -1;
  int status = 0;
  return sys_WaitProgram(pid, status);
}

int sys_RunProgram(const std::vector<std::string>& argv, int& exit_status, std::string* output) {
  pid_t pid = 0;
  if (!output) return Spawn(argv, nullptr, pid) == 0 ? sys_WaitProgram(pid, exit_status) : -1;
  int ends[2];
  // Close-on-exec keeps both ends out of started programs; the copies dup2 makes as 1 and 2 lack
  // the flag and stay open in the child.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    msg_ReportF(MSG_ERROR, "Start program: %s: %s", argv.empty() ? "" : argv.front(),
                sys_StrError(errno));
    return -1;
  }
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  SpawnActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 1);
  ::posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 2);
  if (Spawn(argv, actions.get(), pid) != 0) return -1;
  // While this process held a write end, the read below would never see the end of the output.
  write_end.reset();
  std::string captured;
  char block[4096];
  for (;;) {
    // The pipe is emptied before the wait: a child blocked on a full pipe would never exit. The
    // end comes only once every holder of the write end has closed it, including programs the
    // child started itself.
    ssize_t n = ::read(read_end.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    captured.append(block, static_cast<size_t>(n));
  }
  *output = sys_FromNativeText(captured);
  return sys_WaitProgram(pid, exit_status);
}

namespace {

// The process's own id, asked of the kernel once: only a fork changes it, and
// the child forgets the copy it inherited before it runs anything else.
std::atomic<unsigned> cached_pid{0};

void ForgetPid() { cached_pid.store(0, std::memory_order_relaxed); }

}  // namespace

unsigned sys_ProcessId() {
  unsigned pid = cached_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    // Without the fork handler nothing is cached, since a forked child would answer with its
    // parent's id; each call then asks the kernel.
    static const bool registered = ::pthread_atfork(nullptr, nullptr, ForgetPid) == 0;
    pid = static_cast<unsigned>(::getpid());
    if (registered) cached_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

bool sys_ProcessRuns(unsigned pid) {
  // To kill(2), 0 means the caller's own process group, and a larger id would turn negative in the
  // cast and address a group too.
  if (pid == 0 || pid > static_cast<unsigned>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 only asks: EPERM means the process is there under another
  // account. A zombie counts as gone: it holds nothing any more.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  // kill(2) has already found the process, so a stat that cannot be opened does not make it count
  // as gone.
  if (!status) return true;
  char state = 0;
  int matched = std::fscanf(status, "%*d (%*[^)]) %c", &state);
  std::fclose(status);
  return !(matched == 1 && state == 'Z');
}

std::string sys_BootId() {
  std::FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "re");
  if (!file) return {};
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  std::string id = read ? line : "";
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

std::int64_t sys_ProcessStartNs(unsigned pid) {
  if (pid == 0 || pid > static_cast<unsigned>(std::numeric_limits<pid_t>::max())) return -1;
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!file) return -1;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return -1;
  // The command's name (field 2) is in parentheses and may hold blanks and
  // parentheses itself: the fields are counted after its last ')'. The start
  // (field 22) is in clock ticks since the boot.
  const char* at = std::strrchr(line, ')');
  if (at == nullptr) return -1;
  ++at;
  // Each round skips one field, beginning with field 3 right after the parenthesis; after 19
  // rounds `at` stands before field 22.
  for (int field = 3; field < 22; ++field) {
    while (*at == ' ') ++at;
    while (*at != ' ' && *at != '\0') ++at;
  }
  char* end = nullptr;
  const unsigned long long ticks = std::strtoull(at, &end, 10);
  const long per_second = ::sysconf(_SC_CLK_TCK);
  // A line that ends too early leaves no digits to read, so `end` stays at `at`.
  if (end == at || per_second <= 0) return -1;
  // The boot's moment by the wall clock, to the nanosecond: the clock since
  // the boot (suspends included) is the one the start is counted on.
  struct timespec now {}, since_boot {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return -1;
  // With the wall clock at 1000 s and 400 s since the boot, the boot was at 600 s; 250 ticks at
  // 100 a second add 2.5 s, giving 602.5 s. The nanosecond difference may be negative, which the
  // sum absorbs. Setting the wall clock shifts the result, so two calls for one process need not
  // agree exactly.
  const std::int64_t boot = (static_cast<std::int64_t>(now.tv_sec) - since_boot.tv_sec) * 1'000'000'000LL +
                            (now.tv_nsec - since_boot.tv_nsec);
  return boot + static_cast<std::int64_t>(ticks) * (1'000'000'000LL / per_second);
}
