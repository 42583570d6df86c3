/*
 * Runs engine commands on a temporary store, either in a separate process or inside the test
 * itself, and stages or inspects what they leave on disk. Commands run as processes use the
 * program that Program() picks once, directly or behind setpriv or strace. Runs that wait collect
 * exit code and output through sys_RunProgram, while Start and Spawn only hand back a pid for the
 * caller to wait on. In-process runs call ExecuteCommand under a ReportCapture. The remaining
 * helpers write into protected folders, imitate leftovers of killed processes and find such
 * leftovers by pid.
 */
#include "engine/tests/life_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/sys/files/temp_names.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_fd.h"
#include "base/sys/proc/sys_process.h"
#include "engine/dispatch/execute_command.h"
#include "engine/store/tests/capture.h"

// POSIX leaves this declaration to the program. Spawn passes it on, so children also see the
// KIVRASTO_ROOT that Program() sets.
extern char** environ;

namespace fs = std::filesystem;

// The static is initialised once, even when several threads make the first call together, so the
// probe is not repeated for later commands.
std::string LifeStore::Program() {
  // The console program once it runs command lines given as arguments
  // (its start script is found under KIVRASTO_ROOT); until then the small
  // command program around the same engine.
  static const std::string program = [] {
    const std::string console = std::string(KV_BINARY_DIR) + "/programs/kivrasto/kivrasto";
    if (LifeStore::Exists(console)) {
      env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
      int exit_code = -1;
      std::string output;
      // Starting without an error is not enough: the help text must also list the product command,
      // or the small program is used.
      if (sys_RunProgram({console, "help"}, exit_code, &output) == 0 && exit_code == 0 &&
          output.find("create product <product> <directory>") != std::string::npos) {
        return console;
      }
    }
    return std::string(KV_BINARY_DIR) + "/engine/kvcmd";
  }();
  return program;
}

CommandRun LifeStore::Run(const std::vector<std::string>& words) const {
  std::vector<std::string> argv{Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  CommandRun run;
  // Overwrites whatever the failed call left, so a program that could not be run never looks like
  // a success.
  if (sys_RunProgram(argv, run.exit_code, &run.output) != 0) run.exit_code = -1;
  return run;
}

pid_t LifeStore::Start(const std::vector<std::string>& words) {
  std::vector<std::string> argv{Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  return Spawn(std::move(argv));
}

pid_t LifeStore::Spawn(std::vector<std::string> argv, const std::string& errors) {
  std::vector<char*> pointers;
  // The pointers lead into the strings of `argv`, taken by value for this; the vector must not
  // change before the spawn.
  for (std::string& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    // There is no O_CREAT, so the file must exist beforehand. O_APPEND lets several processes
    // write to it without overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_APPEND, 0);
  }
  pid_t pid = -1;
  // posix_spawnp returns an error number and may leave the pid unspecified, hence the reset to -1.
  if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

CommandRun LifeStore::RunAs(unsigned uid, const std::vector<std::string>& words) const {
  const std::string id = std::to_string(uid);
  // User and group are both changed and the extra groups dropped, so no group right of the caller
  // helps the command.
  std::vector<std::string> argv{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  CommandRun run;
  if (sys_RunProgram(argv, run.exit_code, &run.output) != 0) run.exit_code = -1;
  return run;
}

int LifeStore::RunHere(const std::string& line, std::string* output) const {
  // Must stand before the command runs, to catch its reports.
  ReportCapture capture;
  const int rc = ExecuteCommand(line);
  if (output) {
    *output = capture.Joined();
    for (const std::string& result : capture.output.lines) *output += result + "\n";
  }
  return rc;
}

void LifeStore::MakeProductWithWork(const std::string& product,
                                    const std::vector<std::string>& docs) {
  ASSERT_EQ(RunHere("create product " + product + " " + Root()), 0);
  ASSERT_EQ(RunHere("update product " + product), 0);
  for (const std::string& doc : docs) {
    // The document is created first; its working file is then given a text that names it, which
    // later checks compare.
    ASSERT_EQ(RunHere("create document (" + product + ";w)" + doc), 0) << doc;
    WriteWorking(product, doc, "text of " + doc + "\r\n");
  }
}

void LifeStore::WriteWorking(const std::string& product, const std::string& doc,
                             const std::string& text) const {
  WriteFile(WorkDir(product, "w") + doc, text);
}

void LifeStore::WriteProtected(const std::string& path, const std::string& bytes) {
  const std::string dir = fs::path(path).parent_path().string();
  // Remembered before the folder is lifted, so that it gets back exactly the mode it had.
  const unsigned mode = Mode(dir);
  chmod(dir.c_str(), 0755);
  WriteFile(path, bytes);
  chmod(dir.c_str(), mode);
}

bool LifeStore::Exists(const std::string& path) { return fs::exists(path); }

bool LifeStore::RunKilledAt(const std::vector<std::string>& words, const std::string& kinds, int step) {
  std::vector<std::string> argv{"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                "inject=" + kinds + ":signal=KILL:when=" + std::to_string(step), Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  int exit_code = -1;
  std::string output;
  sys_RunProgram(argv, exit_code, &output);
  // Only exit code 0 counts as having run to the end; -1 stands if strace could not be started.
  return exit_code == 0;
}

unsigned LifeStore::OwnerProcess(const std::string& product) const {
  const std::string owner = Root() + product + ".lck";
  if (!Exists(owner)) return 0;
  const std::string line = ReadFile(owner);
  const std::size_t first = line.find('/');
  // The test for npos matters: npos + 1 wraps to 0 and would start the search over. In "a/4711/b"
  // the number is 4711; with fewer than two slashes the answer is 0.
  const std::size_t second = first == std::string::npos ? first : line.find('/', first + 1);
  if (second == std::string::npos) return 0;
  return static_cast<unsigned>(std::stoul(line.substr(first + 1, second - first - 1)));
}

std::vector<std::string> LifeStore::LeftOfTheirOwn(const std::string& product,
                                                   const std::set<unsigned>& processes) const {
  std::vector<std::string> left;
  for (const std::string& folder :
       {ProductDir(product), ProductDir(product) + "cil/", WorkDir(product, "w"), WorkDir(product, "w") + "cil/"}) {
    // A release can remove the work folder, and directory_iterator throws on a missing one.
    if (!Exists(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      TempNameParts parts;
      const std::string path = entry.path().string();
      // The order counts: `parts` is filled by the split before its pid is looked up. A matching
      // name without the mark is not reported.
      if (sys_SplitTempName(entry.path().filename().string(), parts) && processes.count(parts.pid) &&
          sys_IsMarkedTemporary(path)) {
        left.push_back(path);
      }
    }
  }
  return left;
}

void LifeStore::WriteLeftTemporary(const std::string& path, const std::string& bytes) {
  WriteFile(path, bytes);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd) << path;
  sys_MarkTemporary(fd.get(), path);
}

std::string LifeStore::DeadPid() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output inherited from the test; the parent's wait
  // then reaps the child, so its id does not linger as a zombie.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::to_string(child);
}
