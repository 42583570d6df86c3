// A get document or put document killed at any of its system calls leaves
// nothing that stops the next pair: the copy the next get hands out is
// written down and the next put removes it, at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/db/lock.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/strace_counts.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// HOME for the scope: what the commands keep for the user stays in the
// test's tree.
class HomeScope {
 public:
  explicit HomeScope(const std::string& home) {
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeScope() {
    if (old_) ::setenv("HOME", old_->c_str(), 1);
    else ::unsetenv("HOME");
  }
  HomeScope(const HomeScope&) = delete;
  HomeScope& operator=(const HomeScope&) = delete;

 private:
  std::optional<std::string> old_;
};

// The kinds of system call a command made and how many of each, from
// strace's count ("% time seconds usecs/call calls [errors] syscall").
std::vector<std::pair<std::string, int>> CallKinds(const std::vector<std::string>& words, const std::string& file) {
  std::vector<std::string> argv{"strace", "-f", "-c", "-o", file, LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  int exit_code = -1;
  std::string output;
  EXPECT_EQ(sys_RunProgram(argv, exit_code, &output), 0);
  EXPECT_EQ(exit_code, 0) << output;
  return StraceCallKinds(LifeStore::ReadFile(file));
}

// The command, killed at the step-th call of the kind.
void RunKilledAt(const std::vector<std::string>& words, const std::string& kind, int step) {
  std::vector<std::string> argv{"strace",
                                "-f",
                                "-qq",
                                "-o",
                                "/dev/null",
                                "-e",
                                "inject=" + kind + ":signal=KILL:when=" + std::to_string(step),
                                LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  int exit_code = -1;
  std::string output;
  sys_RunProgram(argv, exit_code, &output);
}

// The calls that make, fill, name or remove files.
bool Changes(const std::string& kind) {
  static const std::vector<std::string> changing = {
      "openat",   "open",      "creat",  "write",    "pwrite64",        "close",     "fsync",
      "fdatasync", "link",     "linkat", "unlink",   "unlinkat",        "rename",    "renameat",
      "renameat2", "chmod",    "fchmod", "fchmodat", "copy_file_range", "ftruncate", "utimensat"};
  return std::find(changing.begin(), changing.end(), kind) != changing.end();
}

// Where a kind of call is killed: for a call that changes files its first
// six, one in the middle and the last; for the others the first and the
// last.
std::vector<int> Steps(const std::string& kind, int count) {
  std::vector<int> steps = {1, count};
  if (Changes(kind)) steps.insert(steps.end(), {2, 3, 4, 5, 6, (count + 1) / 2});
  steps.erase(std::remove_if(steps.begin(), steps.end(), [&](int step) { return step > count; }), steps.end());
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  return steps;
}

class KilledCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hundreds of traced runs (split by the kinds of call, so that each
    // test ends well within its time-out on a busy machine); the sanitized
    // program is left to the plain build.
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
    if (kUnderAddressSanitizer) GTEST_SKIP() << "runs in the build without sanitizers";
    store_.MakeProductWithWork("p", {"a.txt"});
    ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1", "keeplock"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "document", "(p;w)a.txt"}).exit_code, 0);
    // Another user holds the document: get document hands out a copy.
    std::string state;
    ASSERT_EQ(lock_Lock(store_.WorkDir("p", "w") + "a.txt", 'w', true, &state, "p", "w", "", "intruder"), 0)
        << state;
    fs::create_directories(user_);
    fs::create_directories(store_.Root() + "home");
  }

  // A get into a new name and the put of that copy, both at once, each
  // answering 0 without a word of a lock.
  void GetAndPut(const std::string& name) {
    const std::string copy = user_ + name;
    const auto start = std::chrono::steady_clock::now();
    const CommandRun got = store_.Run({"get", "document", "(p;w)a.txt", copy});
    ASSERT_EQ(got.exit_code, 0) << got.output;
    EXPECT_FALSE(Has(got.output, "not written down")) << got.output;
    ASSERT_TRUE(LifeStore::Exists(copy));
    const CommandRun put = store_.Run({"put", "document", "(p;w)a.txt", copy});
    slowest_ = std::max(slowest_, std::chrono::steady_clock::now() - start);
    ASSERT_EQ(put.exit_code, 0) << put.output;
    EXPECT_EQ(put.output, "");
    EXPECT_FALSE(LifeStore::Exists(copy));
  }

  // The command ("get" or "put") killed at each step of the kinds of call
  // that change files, or of the other kinds, each time followed by a pair.
  void KillEach(const std::string& command, bool changing) {
    const std::vector<std::string> get = {"get", "document", "(p;w)a.txt", user_ + "counted.txt"};
    if (command == "put") {
      ASSERT_EQ(store_.Run(get).exit_code, 0);
    }
    const auto kinds =
        CallKinds({command, "document", "(p;w)a.txt", user_ + "counted.txt"}, store_.Root() + "calls");
    ASSERT_GT(kinds.size(), 10u);
    int kills = 0;
    for (const auto& [kind, count] : kinds) {
      if (Changes(kind) != changing) continue;
      for (int step : Steps(kind, count)) {
        SCOPED_TRACE(command + " killed at " + kind + " " + std::to_string(step));
        const std::string name = command + std::to_string(++kills) + ".txt";
        if (command == "put") {
          ASSERT_EQ(store_.Run({"get", "document", "(p;w)a.txt", user_ + name}).exit_code, 0);
        }
        RunKilledAt({command, "document", "(p;w)a.txt", user_ + name}, kind, step);
        ASSERT_NO_FATAL_FAILURE(GetAndPut("next-" + name));
      }
    }
    EXPECT_GT(kills, 10);
    // Not one pair waited out a lock: each took far less than the tries.
    EXPECT_LT(slowest_, std::chrono::seconds(2)) << "the slowest pair after " << kills << " kills";
  }

  LifeStore store_;
  TempFolderScope temp_{store_.Root()};
  HomeScope home_{store_.Root() + "home"};
  const std::string user_ = store_.Root() + "user/";
  std::chrono::steady_clock::duration slowest_{};
};

TEST_F(KilledCopy, ThePairAfterAGetKilledAtACallThatChangesFilesRunsAtOnce) {
  KillEach("get", true);
}

TEST_F(KilledCopy, ThePairAfterAGetKilledAtAnyOtherCallRunsAtOnce) {
  KillEach("get", false);
}

TEST_F(KilledCopy, ThePairAfterAPutKilledAtACallThatChangesFilesRunsAtOnce) {
  KillEach("put", true);
}

TEST_F(KilledCopy, ThePairAfterAPutKilledAtAnyOtherCallRunsAtOnce) {
  KillEach("put", false);
}

}  // namespace
