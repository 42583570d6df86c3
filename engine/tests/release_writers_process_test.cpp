// A put on a work version's attribute file, or a bring-over into the work
// version, and the release of that version, each a real process, with one
// of them slowed down in its renames or unlinks by strace so that the other
// comes in the middle of it: a write that answers 0 is in the release, and
// one the release refuses says so.
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/db/cil_stream.h"
#include "base/db/lock.h"
#include "engine/tests/life_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string StraceProgram() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"})
    if (::access(path, X_OK) == 0) return path;
  return "";
}

// A process started with its output in a file, waited for with a bound.
class Started {
 public:
  Started(const std::vector<std::string>& words, const std::string& output) : output_(output) {
    std::vector<std::string> text = words;
    std::vector<char*> argv;
    for (std::string& word : text) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // The exit code (128 + 9 when it had to be killed after 20 seconds).
  int Wait() {
    if (pid_ <= 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) ::kill(pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Output() const { return LifeStore::ReadFile(output_); }

 private:
  pid_t pid_ = -1;
  std::string output_;
};

class ReleaseAgainstWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    strace_ = StraceProgram();
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed: the delays cannot be injected";
    // The leak check of a sanitizer build cannot run under ptrace, and ends
    // a traced program with an error of its own: the programs started here
    // leave it out (this process has read its options already).
    std::string sanitizer = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    ::setenv("ASAN_OPTIONS", (sanitizer.empty() ? "" : sanitizer + ":").append("detect_leaks=0").c_str(), 1);
    store_.MakeProductWithWork("p", {"a.txt"});
    ASSERT_EQ(store_.RunHere("create document (p;w)vba.oaf"), 0);
    ASSERT_EQ(store_.RunHere("put attribute (p;w)vba.oaf k0 v0"), 0);
  }

  // The program's words run under strace, each named call delayed.
  std::vector<std::string> Slowed(const std::string& calls, const std::vector<std::string>& words) const {
    std::vector<std::string> argv{strace_, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + calls,
                                  "-e", "inject=" + calls + ":delay_enter=400000", LifeStore::Program()};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }

  std::vector<std::string> Command(const std::vector<std::string>& words) const {
    std::vector<std::string> argv{LifeStore::Program()};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }

  // Either the put answered 0 and its key is in the release, or it was
  // refused because of the release; the release itself succeeded.
  void ExpectNothingLost(int put, const std::string& put_said, int release, const std::string& release_said) {
    EXPECT_EQ(release, 0) << release_said;
    const CommandRun released = store_.Run({"get", "attribute", "(p;r1)vba.oaf", "kA"});
    if (put == 0) {
      EXPECT_EQ(released.exit_code, 0) << "a put that answered 0 is missing from the release: " << released.output;
      EXPECT_EQ(released.output, "vA\n");
    } else {
      EXPECT_TRUE(Has(put_said, "put attribute: version is being released: (p;w)")) << put_said;
    }
    EXPECT_EQ(store_.Run({"get", "attribute", "(p;r1)vba.oaf", "k0"}).output, "v0\n");
  }

  std::string File(const std::string& name) const { return store_.Root() + name; }

  // Waits until one of the files is there: the other process has reached
  // the step the test wants to come in at. The bound is one on a hang of
  // the traced process's start, not on its speed.
  bool WaitFor(const std::vector<std::string>& names) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : names)
        if (LifeStore::Exists(name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "test set-up: the other process made none of these within 60 s: %s ...\n", names[0].c_str());
    return false;
  }

  LifeStore store_;
  std::string strace_;
};

// The put is slow to rename (its lock list and its new file): the release
// starts while the put holds its file's lock, and waits for it.
TEST_F(ReleaseAgainstWriters, AReleaseThatStartsDuringAPutTakesItsAttribute) {
  Started put(Slowed("rename", {"put", "attribute", "(p;w)vba.oaf", "kA", "vA"}), File("put.out"));
  // The put's guard, or its lock list once the guard became it.
  const std::string work = store_.WorkDir("p", "w");
  ASSERT_TRUE(WaitFor({work + "vba.oa$", work + "vba.oa_"}));
  Started release(Command({"release", "product", "p", "w", "r1"}), File("release.out"));
  const int released = release.Wait();
  const int put_result = put.Wait();
  ExpectNothingLost(put_result, put.Output(), released, release.Output());
}

// The release is slow to remove files: a put that comes while it removes
// the work version's files is refused, and says why.
TEST_F(ReleaseAgainstWriters, APutDuringARunningReleaseIsRefusedAsSuch) {
  Started release(Slowed("unlink,unlinkat", {"release", "product", "p", "w", "r1"}), File("release.out"));
  // The release holds the version's lock.
  const std::string work = store_.WorkDir("p", "w");
  ASSERT_TRUE(WaitFor({work + "cillock.ci_"}));
  Started put(Command({"put", "attribute", "(p;w)vba.oaf", "kA", "vA"}), File("put.out"));
  const int put_result = put.Wait();
  const int released = release.Wait();
  ExpectNothingLost(put_result, put.Output(), released, release.Output());
}

// A lock list in the work version that the release's look at the directory
// lists, and that has gone when the release opens it (a writer that came
// and went meanwhile): strace answers each open of it with the error. A
// list that went holds no lock; one that went to its guard (an unlock that
// writes the other lines back) is looked for again once the guard is free;
// one that cannot be read counts as a locked document.
class ReleaseAgainstAGoneList : public ReleaseAgainstWriters {
 protected:
  void SetUp() override {
    ReleaseAgainstWriters::SetUp();
    if (IsSkipped()) return;
    // A user's lock on a file that is no document of the version: the
    // release reads the list and passes over it.
    std::string state;
    ASSERT_EQ(lock_Lock(store_.WorkDir("p", "w") + "x.txt", 'D', true, &state), 0) << state;
    ASSERT_TRUE(LifeStore::Exists(List()));
  }

  std::string List() const { return store_.WorkDir("p", "w") + "x.tx_"; }

  // The release, each open of the list failing with the error; true when
  // strace answered at least one.
  bool Release(const std::string& error, int& released, std::string& said) const {
    const std::string trace = File("trace.out");
    Started release({strace_, "-f", "-qq", "-o", trace, "-P", List(), "-e", "trace=openat", "-e",
                     "inject=openat:error=" + error, LifeStore::Program(), "release", "product", "p", "w", "r1"},
                    File("release.out"));
    released = release.Wait();
    said = release.Output();
    return Has(LifeStore::ReadFile(trace), "(INJECTED)");
  }
};

TEST_F(ReleaseAgainstAGoneList, AListThatWentHoldsNoLock) {
  int released = -1;
  std::string said;
  ASSERT_TRUE(Release("ENOENT", released, said));
  EXPECT_EQ(released, 0) << said;
  EXPECT_FALSE(LifeStore::Exists(store_.WorkDir("p", "w")));
  EXPECT_EQ(store_.Run({"get", "attribute", "(p;r1)vba.oaf", "k0"}).output, "v0\n");
}

TEST_F(ReleaseAgainstAGoneList, AListThatWentToItsHeldGuardCountsAsALock) {
  // Another process holds the guard for longer than anyone waits for it.
  GuardScope guard(lock_GuardOfList(List()));
  ASSERT_EQ(guard.Take(), 0);
  int released = -1;
  std::string said;
  ASSERT_TRUE(Release("ENOENT", released, said));
  EXPECT_NE(released, 0);
  EXPECT_TRUE(Has(said, "x.tx?: file is not locked")) << said;
  EXPECT_TRUE(Has(said, "release product: version is not free from locked documents: w")) << said;
  EXPECT_TRUE(LifeStore::Exists(store_.WorkDir("p", "w")));
}

TEST_F(ReleaseAgainstAGoneList, AListThatCannotBeReadCountsAsALock) {
  int released = -1;
  std::string said;
  ASSERT_TRUE(Release("EACCES", released, said));
  EXPECT_NE(released, 0);
  EXPECT_TRUE(Has(said, "x.tx?: file is not locked")) << said;
  EXPECT_TRUE(Has(said, "release product: version is not free from locked documents: w")) << said;
  EXPECT_TRUE(LifeStore::Exists(store_.WorkDir("p", "w")));
}

// A work version that shares the released copy of its attribute file: a
// put writes into that copy, and an "update document" of the file copies it
// into the work version. Whichever comes first, a put that answers 0 is in
// the work version's own copy afterwards.
class UpdateAgainstWriters : public ReleaseAgainstWriters {
 protected:
  void SetUp() override {
    ReleaseAgainstWriters::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(store_.RunHere("release product p w r1"), 0);
    ASSERT_EQ(store_.RunHere("update product p"), 0);
  }

  void ExpectInTheWorkCopy(int put, const std::string& put_said, int update, const std::string& update_said) {
    EXPECT_EQ(put, 0) << put_said;
    EXPECT_EQ(update, 0) << update_said;
    EXPECT_EQ(store_.Run({"get", "attribute", "(p;w)vba.oaf", "kA"}).output, "vA\n");
    EXPECT_EQ(store_.Run({"get", "attribute", "(p;w)vba.oaf", "k0"}).output, "v0\n");
    EXPECT_TRUE(LifeStore::Exists(store_.WorkDir("p", "w") + "vba.oaf")) << "the work version's own copy";
  }
};

// The put is slow to rename its new file: the update waits for the put's
// lock on the released copy before it copies it.
TEST_F(UpdateAgainstWriters, AnUpdateDuringAPutCopiesItsAttribute) {
  Started put(Slowed("rename", {"put", "attribute", "(p;w)vba.oaf", "kA", "vA"}), File("put.out"));
  const std::string stored = store_.ProductDir("p");
  ASSERT_TRUE(WaitFor({stored + "vba.1$", stored + "vba.1_"}));
  Started update(Command({"update", "document", "(p;w)vba.oaf"}), File("update.out"));
  const int updated = update.Wait();
  const int put_result = put.Wait();
  ExpectInTheWorkCopy(put_result, put.Output(), updated, update.Output());
}

// The update is slow to rename its copy and the cil: a put that comes
// meanwhile waits for the update's lock, then finds the work version's
// own copy and writes there.
TEST_F(UpdateAgainstWriters, APutDuringAnUpdateGoesToTheWorkCopy) {
  Started update(Slowed("rename", {"update", "document", "(p;w)vba.oaf"}), File("update.out"));
  const std::string stored = store_.ProductDir("p");
  ASSERT_TRUE(WaitFor({stored + "vba.1$", stored + "vba.1_"}));
  Started put(Command({"put", "attribute", "(p;w)vba.oaf", "kA", "vA"}), File("put.out"));
  const int put_result = put.Wait();
  const int updated = update.Wait();
  ExpectInTheWorkCopy(put_result, put.Output(), updated, update.Output());
}

// An environment e made from r1, and r2 releasing a changed a.txt: a
// bring-over of r2 into e and the release of e as r3, each a process. A
// bring-over that answers 0 is in r3; one the release refuses says so.
class BringoverAgainstRelease : public ReleaseAgainstWriters {
 protected:
  void SetUp() override {
    ReleaseAgainstWriters::SetUp();
    if (IsSkipped()) return;
    for (const std::string line : {"release product p w r1", "update product p e r1", "update product p",
                                   "update document (p;w)a.txt"}) {
      ASSERT_EQ(store_.RunHere(line), 0) << line;
    }
    store_.WriteWorking("p", "a.txt", "a, second\r\n");
    ASSERT_EQ(store_.RunHere("release product p w r2"), 0);
  }

  // What a try changes: the product's file, and e's directory, which the
  // release removes. Put back as they were before each try, they give every
  // try the same small product, not one grown by a release for each.
  struct Kept {
    std::string product_file;
    std::vector<std::pair<std::string, std::string>> environment;  // name below e's directory, bytes
  };
  Kept Keep() const {
    Kept kept;
    kept.product_file = LifeStore::ReadFile(store_.ProductFile("p"));
    const std::string e = store_.WorkDir("p", "e");
    for (const auto& entry : fs::recursive_directory_iterator(e)) {
      const std::string name = entry.path().string().substr(e.size());
      kept.environment.emplace_back(name, entry.is_directory() ? "" : LifeStore::ReadFile(entry.path().string()));
      if (entry.is_directory()) kept.environment.back().first += "/";
    }
    return kept;
  }
  void Restore(const Kept& kept) const {
    // The product's file is read-only in a read-only directory: replaced
    // as the store replaces it, by a new file under a lifted protection.
    const std::string product_file = store_.ProductFile("p");
    const std::string directory = store_.ProductDir("p");
    const unsigned mode = LifeStore::Mode(product_file);
    const unsigned directory_mode = LifeStore::Mode(directory);
    ::chmod(directory.c_str(), 0755);
    std::error_code ec;
    fs::remove(product_file, ec);
    LifeStore::WriteFile(product_file, kept.product_file);
    ::chmod(product_file.c_str(), mode);
    ::chmod(directory.c_str(), directory_mode);
    const std::string e = store_.WorkDir("p", "e");
    fs::create_directory(e, ec);
    for (const auto& [name, bytes] : kept.environment) {
      if (name.ends_with("/")) {
        fs::create_directory(e + name, ec);
      } else {
        LifeStore::WriteFile(e + name, bytes);
      }
    }
    // What this process remembers of the product's file is of the one
    // replaced, whatever its new one's name and times.
    cil_ResetKeptFiles();
  }

  void ExpectNothingLost(int bringover, const std::string& bringover_said, int release,
                         const std::string& release_said) {
    EXPECT_EQ(release, 0) << release_said;
    const CommandRun difference = store_.Run({"show", "difference", "p", "r2", "r3"});
    if (bringover == 0) {
      EXPECT_EQ(difference.output, "") << "a bring-over that answered 0 is missing from the release";
    } else {
      // Refused while the release runs, or after it, when e is gone: a
      // slow start (a sanitizer build) comes in after the release, or finds
      // e's directory gone as it takes its lock.
      EXPECT_TRUE(Has(bringover_said, "bringover version: version is being released: (p;e)") ||
                  Has(bringover_said, "bringover version: unknown version: (p;e)") ||
                  Has(bringover_said, "bringover version: unknown version: e"))
          << bringover_said;
      EXPECT_NE(difference.output, "") << "r3 should be e as it was";
    }
    EXPECT_FALSE(LifeStore::Exists(store_.WorkDir("p", "e"))) << "the released environment's directory stays";
  }
};

// The release is slow to rename (its lock lists and the cil): a bring-over
// that comes while it holds the version is refused, not written into a
// version the release has read already.
TEST_F(BringoverAgainstRelease, ABringoverDuringARunningReleaseIsRefusedAsSuch) {
  Started release(Slowed("rename", {"release", "product", "p", "e", "r3"}), File("release.out"));
  ASSERT_TRUE(WaitFor({store_.WorkDir("p", "e") + "cillock.ci_"}));
  Started bringover(Command({"bringover", "version", "p", "r2", "e"}), File("bringover.out"));
  const int brought = bringover.Wait();
  const int released = release.Wait();
  ExpectNothingLost(brought, bringover.Output(), released, release.Output());
}

// The release is slow to open the environment's cil and its lock list, the
// bring-over to take and give back its lock of that cil: the release's
// look at the version's lock lists finds the bring-over's list, which is
// gone when the release opens it. The release goes on.
TEST_F(BringoverAgainstRelease, AReleaseGoesPastTheListOfARefusedBringover) {
  const std::string e = store_.WorkDir("p", "e");
  const std::string release_trace = File("release.trace");
  Started release({strace_, "-f", "-qq", "-o", release_trace, "-P", e + "cil.cil", "-P", e + "cil.ci_", "-e",
                   "trace=openat", "-e", "inject=openat:delay_enter=500000:when=1..2", LifeStore::Program(),
                   "release", "product", "p", "e", "r3"},
                  File("release.out"));
  ASSERT_TRUE(WaitFor({e + "cillock.ci_"}));
  Started bringover({strace_, "-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
                     "inject=renameat2:delay_enter=300000", LifeStore::Program(), "bringover", "version", "p", "r2",
                     "e"},
                    File("bringover.out"));
  const int brought = bringover.Wait();
  const int released = release.Wait();
  ExpectNothingLost(brought, bringover.Output(), released, release.Output());
  EXPECT_NE(brought, 0);
  // A start slowed more than the delays leaves the two apart.
  bool went = false;
  std::istringstream lines(LifeStore::ReadFile(release_trace));
  for (std::string line; std::getline(lines, line);) went = went || (Has(line, "cil.ci_") && Has(line, "ENOENT"));
  if (!went) GTEST_SKIP() << "the release did not find the bring-over's list gone";
}

// The release is slow to rename (the product's file among them), and the
// bring-over that comes while it holds the version slow to open the
// environment's cil once it has locked it: the release takes the version
// out of the product and its directory away meanwhile, and the bring-over,
// finding the file gone, answers with the release's refusal.
TEST_F(BringoverAgainstRelease, ABringoverWhoseEnvironmentGoesAsItLoadsIsRefusedAsSuch) {
  const std::string e = store_.WorkDir("p", "e");
  Started release(Slowed("rename", {"release", "product", "p", "e", "r3"}), File("release.out"));
  ASSERT_TRUE(WaitFor({e + "cillock.ci_"}));
  const std::string trace = File("bringover.trace");
  Started bringover({strace_, "-f", "-qq", "-o", trace, "-P", e + "cil.cil", "-e", "trace=openat", "-e",
                     "inject=openat:delay_enter=1500000:when=1", LifeStore::Program(), "bringover", "version", "p",
                     "r2", "e"},
                    File("bringover.out"));
  const int released = release.Wait();
  const int brought = bringover.Wait();
  ExpectNothingLost(brought, bringover.Output(), released, release.Output());
  EXPECT_NE(brought, 0);
  // A bring-over that started after the release, or a release slowed more
  // than the delay, leaves the two apart.
  if (!Has(LifeStore::ReadFile(trace), "ENOENT"))
    GTEST_SKIP() << "the bring-over did not find the environment's cil gone";
}

// The bring-over is slow to rename (its lock list and the environment's
// cil): the release that starts meanwhile waits for it and takes its
// entries.
TEST_F(BringoverAgainstRelease, AReleaseThatStartsDuringABringoverTakesItsEntries) {
  Started bringover(Slowed("rename", {"bringover", "version", "p", "r2", "e"}), File("bringover.out"));
  const std::string work = store_.WorkDir("p", "e");
  ASSERT_TRUE(WaitFor({work + "cil.ci$", work + "cil.ci_"}));
  Started release(Command({"release", "product", "p", "e", "r3"}), File("release.out"));
  const int released = release.Wait();
  const int brought = bringover.Wait();
  ExpectNothingLost(brought, bringover.Output(), released, release.Output());
}

// The two started together, untraced, many times over (the product's file
// and e's directory put back as they were each time): whichever way they
// meet, the release answers 0 and takes e's directory whole, and the
// bring-over either is in the release or refuses in one line of its own.
// Every run makes all its tries, however loaded the machine: the bound on
// the time stops a hang only, and a run that could not make its tries
// within it fails.
TEST_F(BringoverAgainstRelease, StartedTogetherTheyLeaveNothingBehind) {
  constexpr int kTries = 150;
  const std::string e = store_.WorkDir("p", "e");
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(100);
  const Kept kept = Keep();
  const std::string kvcmd = std::string(KV_BINARY_DIR) + "/engine/kvcmd";
  int tries = 0;
  for (; tries < kTries && std::chrono::steady_clock::now() < end; ++tries) {
    const std::string release = "r3";
    if (tries > 0) Restore(kept);
    // Each starts first half the time, the other up to 3.5 ms later: the
    // second then meets the first at each of its steps in turn.
    std::vector<std::vector<std::string>> words = {{"bringover", "version", "p", "r2", "e"},
                                                   {"release", "product", "p", "e", release}};
    if (tries % 2 == 1) std::swap(words[0], words[1]);
    // The engine's own command program: the console's start (its script)
    // adds nothing to the race but a third of each try's time.
    words[0].insert(words[0].begin(), kvcmd);
    words[1].insert(words[1].begin(), kvcmd);
    Started first(words[0], File(words[0][1] + ".out"));
    std::this_thread::sleep_for(std::chrono::microseconds(tries / 2 % 8 * 500));
    Started second(words[1], File(words[1][1] + ".out"));
    const int first_rc = first.Wait();
    const int second_rc = second.Wait();
    const bool bringover_first = tries % 2 == 0;
    const int brought = bringover_first ? first_rc : second_rc;
    const int released = bringover_first ? second_rc : first_rc;
    const std::string brought_said = (bringover_first ? first : second).Output();
    const std::string released_said = (bringover_first ? second : first).Output();
    SCOPED_TRACE("try " + std::to_string(tries + 1));
    ASSERT_EQ(released, 0) << released_said;
    EXPECT_EQ(released_said, "") << "the release said more than nothing";
    if (brought == 0) {
      // In this process: a process more for each try would double the run.
      std::string difference;
      EXPECT_EQ(store_.RunHere("show difference p r2 " + release, &difference), 0) << difference;
      EXPECT_EQ(difference, "") << "a bring-over that answered 0 is missing from the release";
    } else {
      EXPECT_TRUE(brought_said == "bringover version: version is being released: (p;e)\n" ||
                  brought_said == "bringover version: unknown version: (p;e)\n" ||
                  brought_said == "bringover version: unknown version: e\n")
          << brought_said;
    }
    if (LifeStore::Exists(e)) {
      std::string left;
      for (const auto& entry : fs::directory_iterator(e)) left += " " + entry.path().filename().string();
      FAIL() << "the released environment's directory stays, holding:" << left;
    }
  }
  RecordProperty("tries", tries);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(tries, kTries) << "only " << tries << " of the " << kTries << " tries ran in " << seconds.count()
                           << " s: the machine is too slow or a process hung";
}

// A merge into the environment takes the product's owner file, which the
// release holds: it is refused whole (or, started late, finds e gone), and
// the release is e as it was.
TEST_F(BringoverAgainstRelease, AMergeDuringARunningReleaseIsRefused) {
  Started release(Slowed("rename", {"release", "product", "p", "e", "r3"}), File("release.out"));
  ASSERT_TRUE(WaitFor({store_.WorkDir("p", "e") + "cillock.ci_"}));
  Started merge(Command({"merge", "version", "p", "r2", "e"}), File("merge.out"));
  const int merged = merge.Wait();
  const int released = release.Wait();
  EXPECT_NE(merged, 0) << merge.Output();
  EXPECT_TRUE(Has(merge.Output(), "merge version: Lock failed p") ||
              Has(merge.Output(), "merge version: unknown version: (p;e)"))
      << merge.Output();
  EXPECT_EQ(released, 0) << release.Output();
  EXPECT_EQ(store_.Run({"show", "difference", "p", "r1", "r3"}).output, "");
}

}  // namespace
