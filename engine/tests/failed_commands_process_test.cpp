// Commands that fail write nothing, and say once why they failed: a move of
// a product that one of its parents refuses, a lock of a document that a
// deletion racing it removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/sys_time.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = LifeStore::ReadFile(entry.path().string());
  }
  return files;
}

void RunOk(const LifeStore& store, const std::vector<std::string>& words) {
  const CommandRun run = store.Run(words);
  ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.output;
}

// q is listed twice: in the product base (an override) and in p's work
// version. A move of q that one of them cannot take changes neither list.
TEST(FailedCommands, SetRootpathThatAParentOrThePlaceRefusesWritesNothing) {
  LifeStore store;
  for (const std::string product : {"p", "q"}) {
    RunOk(store, {"create", "product", product, store.Root()});
    RunOk(store, {"update", "product", product});
  }
  RunOk(store, {"set", "version", "p", "w"});
  RunOk(store, {"assign", "product", "q", "p"});
  RunOk(store, {"override", "product", "q"});
  const std::string moved = store.Root() + "moved/";
  const std::string empty = store.Root() + "empty/";
  fs::create_directory(moved);
  fs::create_directory(empty);
  fs::copy(store.ProductDir("q"), moved + "rq", fs::copy_options::recursive);

  // p's owner file held by a live process (this one): p refuses the change
  // only after the product base, listed first, has been read.
  const std::string owner = store.Root() + "p.lck";
  LifeStore::WriteFile(owner, "root/" + std::to_string(::getpid()) + "/" + sys_MachineName() +
                                  "/2024-05-01 13:45\r\n");
  struct Case {
    const char* what;
    std::string place;
    std::string cause;
  };
  const Case cases[] = {
      {"a parent held by another process", moved, "set rootpath: Lock failed p: " + owner + " is held by "},
      {"a folder without the product", empty,
       "set rootpath: q: cannot move the product to " + empty + ": it does not hold the product: no " + empty +
           "rq/cil.cil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Files(store.Root());
    const CommandRun run = store.Run({"set", "rootpath", "q", c.place});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run.output, c.cause)) << run.output;
    EXPECT_EQ(Count(run.output, "\n"), 1u) << run.output;
    EXPECT_TRUE(Files(store.Root()) == before) << "the store changed";
    const CommandRun shown = store.Run({"show", "versions", "q"});
    EXPECT_EQ(shown.exit_code, 0) << shown.output;
    fs::remove(owner);
  }
  const CommandRun run = store.Run({"set", "rootpath", "q", moved});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.BaseFile()), "%q " + moved)) << LifeStore::ReadFile(store.BaseFile());
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("p", "w")), "%q " + moved))
      << LifeStore::ReadFile(store.WorkFile("p", "w"));
}

bool HaveStrace() { return ::access("/usr/bin/strace", X_OK) == 0; }

// Starts the words as a command traced so that its rewrite of a list
// (rename) waits a second: a deletion then holds the document's lock for
// that second. -1 when it cannot be started.
pid_t StartSlowedAtRename(const std::vector<std::string>& words, const std::string& errors) {
  // LeakSanitizer cannot work under ptrace: a sanitized program's leak
  // check is off while it is traced (the option is unknown elsewhere).
  std::string sanitizer = "ASAN_OPTIONS=";
  if (const char* options = std::getenv("ASAN_OPTIONS"); options && *options) sanitizer += std::string(options) + ":";
  sanitizer += "detect_leaks=0";
  std::vector<std::string> argv{"strace", "-f",   "-qq", "-o", "/dev/null", "-E", sanitizer, "-e",
                                "inject=rename:delay_enter=1000000", LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  return LifeStore::Spawn(std::move(argv), errors);
}

// A lock of a document asked while its deletion holds the document's
// transient lock waits for it; the document is then gone, and no lasting
// lock of it is left to block the next document of that name.
TEST(FailedCommands, ALockThatWaitedForTheDeletionOfItsDocumentLeavesNoLock) {
  if (!HaveStrace()) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string list = store.WorkDir("p", "w") + "a.tx_";
  const std::string errors = store.Root() + "/deletion.err";
  LifeStore::WriteFile(errors, "");
  const pid_t deletion = StartSlowedAtRename({"delete", "document", "(p;w)a.txt"}, errors);
  ASSERT_GT(deletion, 0);
  // The deletion's transient line in the document's lock list.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(LifeStore::Exists(list) && LifeStore::ReadFile(list).rfind("d\"", 0) == 0) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool seen = LifeStore::Exists(list);
  const CommandRun lock = store.Run({"lock", "document", "(p;w)a.txt"});
  int status = 0;
  ::waitpid(deletion, &status, 0);
  ASSERT_TRUE(seen) << "the deletion never locked the document";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the deletion failed: " << LifeStore::ReadFile(errors);
  EXPECT_EQ(lock.exit_code, 1) << lock.output;
  EXPECT_EQ(lock.output, "lock document: unknown document: (p;w)a.txt\n");
  EXPECT_FALSE(LifeStore::Exists(list)) << LifeStore::ReadFile(list);
  // A new document of the name is released as any other.
  RunOk(store, {"create", "document", "(p;w)a.txt"});
  store.WriteWorking("p", "a.txt", "again\r\n");
  const CommandRun release = store.Run({"release", "product", "p", "w", "r1"});
  EXPECT_EQ(release.exit_code, 0) << release.output;
}

bool CanSwitchUser() { return ::access("/usr/bin/setpriv", X_OK) == 0 && ::geteuid() == 0; }

// An account that may write the store's directories but not change their
// protection (they belong to another account) is refused the release
// before anything is written, with the one directory and the cause.
TEST(FailedCommands, AReleaseThatCouldNotProtectTheStoreIsNotMade) {
  if (!CanSwitchUser()) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(::chown(store.Root().c_str(), 65534, 65534), 0);
  for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
    fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
  }
  fs::permissions(store.Root(), fs::perms::all, fs::perm_options::add);
  const auto before = Files(store.Root());
  const CommandRun run = store.RunAs(65534, {"release", "product", "p", "w", "r1"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output, "release product: can not set protection for: " + store.ProductDir("p") +
                            ": Operation not permitted (it belongs to another account)\n");
  EXPECT_TRUE(Files(store.Root()) == before) << "the store changed";
  // The account that owns the store releases it.
  const CommandRun owner = store.Run({"release", "product", "p", "w", "r1"});
  EXPECT_EQ(owner.exit_code, 0) << owner.output;
}

// show view and check view walk the versions the products use; a product
// that a version names but that has no products of its own is not walked
// into, and its list is still read: one that is no list fails them.
TEST(FailedCommands, TheViewFailsOnTheListOfABoundProductThatIsNoList) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  RunOk(store, {"set", "version", "p", "w"});
  const std::string list = store.ProductFile("p");
  const std::string whole = LifeStore::ReadFile(list);
  for (const std::vector<std::string>& words : {std::vector<std::string>{"show", "view"}, {"check", "view"}}) {
    const CommandRun run = store.Run(words);
    EXPECT_EQ(run.exit_code, 0) << words[0] << ": " << run.output;
  }
  LifeStore::WriteProtected(list, std::string("\x8f\x01zq\x7f\r\n\xfe\xff", 9));
  for (const std::vector<std::string>& words : {std::vector<std::string>{"show", "view"}, {"check", "view"}}) {
    SCOPED_TRACE(words[0]);
    const CommandRun run = store.Run(words);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(Count(run.output, list), 1u) << run.output;
  }
  LifeStore::WriteProtected(list, whole);
}

// Runs the words with standard error written to `log` (appended); the exit
// code, -1 when the program could not be run.
int RunWithErrorsTo(const std::vector<std::string>& words, const std::string& log) {
  std::vector<std::string> argv{LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  const pid_t pid = LifeStore::Spawn(std::move(argv), log);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A copy onto the file standard error writes is refused (it holds the
// program's messages), and the refusal says so.
TEST(FailedCommands, ACopyOntoTheFileOfStandardErrorSaysWhy) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string out = store.Root() + "out/";
  fs::create_directory(out);
  const std::string log = out + "a.txt";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"copy", "document", "(p;w)a.txt", log},
       "copy document: could not copy file: " + store.WorkDir("p", "w") + "a.txt: the target is the file standard "
       "error writes: " + log + "\n"},
      {{"copyout", "version", "p;w", out},
       "copyout version: could not copy file: " + store.WorkDir("p", "w") + "a.txt: the target is the file "
       "standard error writes: " + log + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    LifeStore::WriteFile(log, "");
    EXPECT_EQ(RunWithErrorsTo(c.words, log), 1);
    EXPECT_EQ(LifeStore::ReadFile(log), c.message);
  }
}

}  // namespace
