// Lock lines left by a process that was killed: every command that meets
// one takes it over with a notice, as a new lock does, instead of being
// refused by a holder that no longer runs. A release after a kill at any
// step of a document's deletion and then of a creation runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The stamp of a process of this host that ran and is gone.
std::string DeadStamp() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::to_string(child) + "/" + sys_MachineName();
}

std::string Line(char kind, const std::string& user, const std::string& name, const std::string& stamp) {
  return std::string(1, kind) + "\"" + user + "\" \"2024-05-01 13:45\" \"" + name + "\" \"" + stamp + "\"\r\n";
}

// The lines a killed command leaves: its transient lock of the document,
// of another user's account (a killed release of a colleague) or of this
// one's, beside the lock the command of the case meets.
TEST(StaleLocks, EveryCommandTakesOverTheLinesOfAProcessThatNoLongerRuns) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string work = store.WorkDir("p", "w");
  const std::string list = work + "a.tx_";
  const std::string dead = DeadStamp();
  struct Case {
    const char* what;
    std::function<std::string()> own;  // this user's line the command works on, if any
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"release product", [] { return std::string(); }, {"release", "product", "p", "w", "r1"}},
      {"unlock document",
       [&] { return Line('D', sys_UserId(), "a.txt", ""); },
       {"unlock", "document", "(p;w)a.txt"}},
      {"unlock document force",
       [&] { return Line('D', sys_UserId(), "a.txt", ""); },
       {"unlock", "document", "(p;w)a.txt", "force"}},
      {"put document", [&] { return Line('w', sys_UserId(), "a.txt", "1"); }, {"put", "document", "(p;w)a.txt"}},
      {"lock version", [] { return std::string(); }, {"lock", "version", "p", "w"}},
  };
  int releases = 0;
  for (const Case& c : cases) {
    for (const std::string& user : {std::string("jdoe"), sys_UserId()}) {
      SCOPED_TRACE(std::string(c.what) + " with a line of " + user);
      LifeStore::WriteFile(list, Line('d', user, "a.txt", dead) + c.own());
      // What the killed process was writing beside the list, and a user's
      // file that only bears a name of that shape.
      const std::string pid = dead.substr(0, dead.find('/'));
      const std::string left = work + "a.tx_" + pid + ".1";
      LifeStore::WriteLeftTemporary(left, "part");
      const std::string users = work + "a.txt_" + pid + ".2";
      LifeStore::WriteFile(users, "mine");
      std::vector<std::string> words = c.words;
      if (words[0] == "release") words[4] = "r" + std::to_string(++releases);
      const CommandRun run = store.Run(words);
      EXPECT_EQ(run.exit_code, 0) << run.output;
      EXPECT_TRUE(Has(run.output, list + ": lock of " + user + " on ")) << run.output;
      EXPECT_TRUE(Has(run.output, "taken over: the process no longer runs")) << run.output;
      EXPECT_TRUE(Has(run.output, c.words[0] + " " + c.words[1] + ": temporary file of process " + pid +
                                      " removed: " + left + "\n"))
          << run.output;
      EXPECT_FALSE(LifeStore::Exists(left));
      EXPECT_TRUE(Has(run.output, c.words[0] + " " + c.words[1] + ": kept " + users +
                                      ": named as a file that process " + pid + " left, but not known to be one\n"))
          << run.output;
      EXPECT_EQ(LifeStore::ReadFile(users), "mine");
      fs::remove(users);
      EXPECT_FALSE(LifeStore::Exists(list)) << LifeStore::ReadFile(list);
      EXPECT_FALSE(LifeStore::Exists(work + "a.tx$"));
      if (c.words[0] == "release") {
        ASSERT_EQ(store.Run({"update", "product", "p"}).exit_code, 0);
        ASSERT_EQ(store.Run({"update", "document", "(p;w)a.txt"}).exit_code, 0);
      }
      if (c.words[0] == "lock") {
        ASSERT_EQ(store.Run({"unlock", "version", "p", "w"}).exit_code, 0);
      }
      fs::remove(work + "cillock.ci_");
    }
  }
  // A live process's line and a lasting lock hold as they are.
  const std::string live = std::to_string(::getpid()) + "/" + sys_MachineName();
  for (const std::string& held : {Line('d', "jdoe", "a.txt", live), Line('D', "jdoe", "a.txt", "")}) {
    SCOPED_TRACE(held);
    LifeStore::WriteFile(list, held);
    const CommandRun run = store.Run({"release", "product", "p", "w", "r9"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    // A live process's transient line is a writer the release waits for.
    EXPECT_TRUE(Has(run.output, "not free from locked documents") || Has(run.output, "try again")) << run.output;
    EXPECT_FALSE(Has(run.output, "taken over")) << run.output;
    EXPECT_EQ(LifeStore::ReadFile(list), held);
  }
}

bool HaveStrace() { return ::access("/usr/bin/strace", X_OK) == 0; }

// Runs the words under strace, killed at the `step`th call of any one kind
// of those that open or change files (each kind counted on its own). True
// when the command ran to its end before that step.
bool RunKilledAt(const std::vector<std::string>& words, int step, std::string* output) {
  std::vector<std::string> argv{"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                "inject=openat,write,rename,unlink:signal=KILL:when=" + std::to_string(step),
                                LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  int exit_code = -1;
  sys_RunProgram(argv, exit_code, output);
  return exit_code == 0;
}

// Two kills in a row: the first command's lines outlive the second's
// take-over of the product, whose own process is then gone as well. What
// each killed process left of its own goes by the release; a user's file
// named after it stays.
TEST(StaleLocks, AReleaseRunsAfterKillsAtEveryStepOfADeleteAndACreate) {
  if (!HaveStrace()) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  // Hundreds of traced runs of the sanitized program pass its time-out;
  // the plain build runs them.
  if (kUnderAddressSanitizer) GTEST_SKIP() << "runs in the build without sanitizers";
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  int rounds = 0;
  bool delete_done = false;
  for (int step = 1; !delete_done && step < 400; ++step) {
    SCOPED_TRACE("kill at step " + std::to_string(step));
    const std::string n = "n" + std::to_string(step) + ".txt";
    const std::string z = "z" + std::to_string(step) + ".txt";
    CommandRun run = store.Run({"create", "document", "(p;w)" + n});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string output;
    std::set<unsigned> killed;
    std::vector<std::string> users;
    // A user's file in the work folder named after the process that held
    // the product when it was killed.
    const auto name_after_holder = [&] {
      const unsigned holder = store.OwnerProcess("p");
      if (holder == 0 || !killed.insert(holder).second) return;
      users.push_back(store.WorkDir("p", "w") + "x_" + std::to_string(holder) + ".4");
      LifeStore::WriteFile(users.back(), "mine\r\n");
    };
    delete_done = RunKilledAt({"delete", "document", "(p;w)" + n}, step, &output);
    name_after_holder();
    // The creation a few steps further in, where the first kill's lines
    // are still to be cleaned when the take-over of the product is done.
    RunKilledAt({"create", "document", "(p;w)" + z}, step + 5, &output);
    name_after_holder();
    // A release copies the working file of every document it lists.
    for (const std::string& doc : {n, z}) {
      if (!LifeStore::Exists(store.WorkDir("p", "w") + doc)) store.WriteWorking("p", doc, doc + "\r\n");
    }
    run = store.Run({"release", "product", "p", "w", "r" + std::to_string(step)});
    EXPECT_FALSE(Has(run.output, "try again")) << run.output;
    EXPECT_FALSE(Has(run.output, "locked documents")) << run.output;
    EXPECT_FALSE(Has(run.output, "is held by")) << run.output;
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(store.LeftOfTheirOwn("p", killed), std::vector<std::string>()) << run.output;
    for (const std::string& path : users) {
      EXPECT_EQ(LifeStore::ReadFile(path), "mine\r\n") << path;
      fs::remove(path);
    }
    run = store.Run({"update", "product", "p"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ++rounds;
  }
  EXPECT_TRUE(delete_done) << "the delete never ran to its end";
  EXPECT_GT(rounds, 10);
}

}  // namespace
