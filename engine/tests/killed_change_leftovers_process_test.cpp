// A change killed while it held a product: the next command takes the
// product over and removes what the killed run is known to have left (its
// temporary files bear the mark of their names), and nothing that only bears
// a name of that shape. Documents stored as "<stem>_<pid>.<n>" and a user's
// files in the work folder named after the killed process are there byte for
// byte, every released document reads as it was, and check all passes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/files/temp_names.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every regular file under the folder, with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) files[entry.path().string()] = LifeStore::ReadFile(entry.path());
  }
  return files;
}

// The files of the folder whose names say that process `pid` made them
// beside another file.
std::vector<std::string> NamedAfter(const std::string& folder, unsigned pid) {
  std::vector<std::string> named;
  for (const auto& entry : fs::directory_iterator(folder)) {
    TempNameParts parts;
    if (sys_SplitTempName(entry.path().filename().string(), parts) && parts.pid == pid) {
      named.push_back(entry.path().string());
    }
  }
  return named;
}

bool KeepsUserAttributes(const std::string& folder) {
  const std::string probe = folder + "xattr-probe";
  LifeStore::WriteFile(probe, "");
  const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  fs::remove(probe);
  return kept;
}

// The documents stored under names that end as a temporary file's of
// process `pid` would ("report_<pid>.1"), and one of another number.
std::vector<std::string> DocumentsNamedAfter(unsigned pid) {
  return {"report_" + std::to_string(pid) + ".txt", "invoice_7.txt", "a_12.3"};
}

// A user's files in the work folder named after process `pid`.
std::map<std::string, std::string> UsersFilesNamedAfter(unsigned pid) {
  const std::string id = std::to_string(pid);
  return {{"x_" + id + ".4", "mine\r\n"}, {"notes_" + id + ".1", "notes\r\n"}, {"cil.cil_" + id + ".7", "kept by hand\r\n"}};
}

// Releases, as `release` of the work version "w" of product "manual", the
// documents named after process `pid`, opens the next work version and
// puts the user's files named after `pid` into its folder; `stored` gets
// the files of the product's store folder but its list, which later
// releases write anew.
void StoreNamedAfter(const LifeStore& store, unsigned pid, const std::string& release,
                     std::map<std::string, std::string>& stored) {
  for (const std::string& doc : DocumentsNamedAfter(pid)) {
    ASSERT_EQ(store.Run({"create", "document", "(manual;w)" + doc}).exit_code, 0) << doc;
    store.WriteWorking("manual", doc, "text of " + doc + "\r\n");
  }
  ASSERT_EQ(store.Run({"release", "product", "manual", "w", release}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "product", "manual"}).exit_code, 0);
  for (const auto& [name, bytes] : UsersFilesNamedAfter(pid)) LifeStore::WriteFile(store.WorkDir("manual", "w") + name, bytes);
  const std::string product = store.ProductDir("manual");
  stored = Files(product);
  ASSERT_TRUE(stored.count(product + "report_" + std::to_string(pid) + ".1")) << "the stored name the case is about";
  stored.erase(product + "cil.cil");
}

// What the store and the work folder must hold after the take-over, and
// that each released document of `release` reads as it was.
void ExpectAllThere(const LifeStore& store, const std::map<std::string, std::string>& stored,
                    const std::map<std::string, std::string>& users, const std::string& release,
                    const std::vector<std::string>& documents) {
  for (const auto& [path, bytes] : stored) {
    ASSERT_TRUE(LifeStore::Exists(path)) << path;
    EXPECT_EQ(LifeStore::ReadFile(path), bytes) << path;
  }
  for (const auto& [name, bytes] : users) {
    const std::string path = store.WorkDir("manual", "w") + name;
    ASSERT_TRUE(LifeStore::Exists(path)) << path;
    EXPECT_EQ(LifeStore::ReadFile(path), bytes) << path;
  }
  for (const std::string& doc : documents) {
    const CommandRun got = store.Run({"get", "document", "(manual;" + release + ")" + doc});
    ASSERT_EQ(got.exit_code, 0) << got.output;
    const std::string path = got.output.substr(0, got.output.find('\n'));
    ASSERT_TRUE(LifeStore::Exists(path)) << got.output;
    EXPECT_EQ(LifeStore::ReadFile(path), "text of " + doc + "\r\n") << doc;
  }
  const CommandRun checked = store.Run({"check", "all"});
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
}

// A process id that does not run: 2023 when it is free.
unsigned FreePid() {
  if (!sys_ProcessRuns(2023)) return 2023;
  return static_cast<unsigned>(std::stoul(LifeStore::DeadPid()));
}

// The owner file of a change of process `pid` that was killed, as it left
// it (whatever else it left is the case's).
TEST(KilledChangeLeftovers, TheTakeOverOfAKilledChangeRemovesOnlyWhatItLeft) {
  const unsigned pid = FreePid();
  const std::string id = std::to_string(pid);
  const std::vector<std::vector<std::string>> next_commands = {
      {"update", "document", "(manual;w)invoice_7.txt"},
      {"release", "product", "manual", "w", "r4"},
      {"delete", "document", "(manual;w)a_12.3"},
  };
  for (const std::vector<std::string>& next : next_commands) {
    SCOPED_TRACE(next[0] + " " + next[1]);
    LifeStore store;
    if (!KeepsUserAttributes(store.Root())) GTEST_SKIP() << "no user attributes: nothing bears a mark";
    store.MakeProductWithWork("manual", {});
    std::map<std::string, std::string> stored;
    ASSERT_NO_FATAL_FAILURE(StoreNamedAfter(store, pid, "r3", stored));
    const std::string work = store.WorkDir("manual", "w");
    const std::string product = store.ProductDir("manual");
    // What the killed change left of its own: a save of the product's list
    // and of the version's, each cut short.
    const std::vector<std::string> left = {product + "cil.cil_" + id + ".55", work + "cil.cil_" + id + ".56"};
    ::chmod(product.c_str(), 0755);
    for (const std::string& path : left) LifeStore::WriteLeftTemporary(path, "!Kivras");
    ::chmod(product.c_str(), 0555);
    const std::string owner_line = sys_UserId() + "/" + id + "/" + sys_MachineName() + "/2024-05-01 13:45\r\n";
    LifeStore::WriteFile(store.Root() + "manual.lck", owner_line);
    // Where no unnamed file can be made, the owner file is written whole
    // beside its name first: that sibling holds the owner's line; a file of
    // that name holding anything else is someone else's.
    const std::string sibling = store.Root() + "manual.lck_" + id + ".0";
    const std::string other = store.Root() + "manual.lck_" + id + ".1";
    LifeStore::WriteFile(sibling, owner_line);
    LifeStore::WriteFile(other, "mine\r\n");

    const CommandRun run = store.Run(next);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "taken over from " + sys_UserId() + " on " + sys_MachineName() + ", process " + id))
        << run.output;
    for (const std::string& path : left) {
      EXPECT_FALSE(LifeStore::Exists(path)) << path;
      EXPECT_TRUE(Has(run.output, "temporary file of process " + id + " removed: " + path + "\n")) << run.output;
    }
    EXPECT_TRUE(Has(run.output, "kept " + product + "report_" + id + ".1: named as a file that process " + id +
                                    " left, but not known to be one"))
        << run.output;
    EXPECT_FALSE(LifeStore::Exists(sibling));
    EXPECT_EQ(LifeStore::ReadFile(other), "mine\r\n");
    ExpectAllThere(store, stored, UsersFilesNamedAfter(pid), "r3", DocumentsNamedAfter(pid));
  }
}

// Why a traced run of the command program is not watched here, "" when it
// is: strace, the build without sanitizers (hundreds of traced runs of the
// sanitized program pass the time-out) and user attributes for the marks.
std::string WhyNotTraced(const LifeStore& store) {
  if (::access("/usr/bin/strace", X_OK) != 0) return "needs strace (scripts/install-deps)";
  if (kUnderAddressSanitizer) return "runs in the build without sanitizers";
  if (!KeepsUserAttributes(store.Root())) return "no user attributes: nothing bears a mark";
  return "";
}

// The product "manual" with "intro.txt" released as r1, and its work
// version open.
void ReleasedIntro(LifeStore& store) {
  store.MakeProductWithWork("manual", {"intro.txt"});
  ASSERT_EQ(store.Run({"release", "product", "manual", "w", "r1"}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "product", "manual"}).exit_code, 0);
}

// Waits for the process, killed or ended, for up to `seconds`; false when
// it still runs then.
bool WaitEnded(pid_t child, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A real update document killed at its first rename, whatever its process
// id: before it starts, documents are stored and a user's files lie in the
// work folder under names made of that id.
TEST(KilledChangeLeftovers, AnUpdateKilledAtItsFirstRenameIsTakenOverWithoutLossOfNamesLikeItsFiles) {
  LifeStore store;
  const std::string unfit = WhyNotTraced(store);
  if (!unfit.empty()) GTEST_SKIP() << unfit;
  ASSERT_NO_FATAL_FAILURE(ReleasedIntro(store));
  // The command's process is the shell's, which waits to be let go once
  // its id is known.
  const std::string pid_file = store.Root() + "pid";
  const std::string go = store.Root() + "go";
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  const pid_t traced = LifeStore::Spawn({"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                         "inject=rename:signal=KILL:when=1", "/bin/sh", "-c",
                                         "echo $$ > \"$0\"; read go < \"$1\"; exec \"$2\" update document "
                                         "'(manual;w)intro.txt'",
                                         pid_file, go, LifeStore::Program()});
  ASSERT_GT(traced, 0);
  // A test that stops early leaves no shell waiting for ever.
  struct Reaper {
    pid_t tracer;
    pid_t shell = 0;
    ~Reaper() {
      int status = 0;
      if (tracer <= 0 || ::waitpid(tracer, &status, WNOHANG) == tracer) return;
      if (shell > 0) ::kill(shell, SIGKILL);
      ::kill(tracer, SIGKILL);
      WaitEnded(tracer, 10);
    }
  } reaper{traced};
  std::string id;
  for (int tries = 0; tries < 500 && id.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (LifeStore::Exists(pid_file)) id = LifeStore::ReadFile(pid_file);
    if (!id.empty() && id.back() != '\n') id.clear();
  }
  ASSERT_FALSE(id.empty()) << "the shell never said its process id";
  id.pop_back();
  const unsigned pid = static_cast<unsigned>(std::stoul(id));
  reaper.shell = static_cast<pid_t>(pid);

  std::map<std::string, std::string> stored;
  ASSERT_NO_FATAL_FAILURE(StoreNamedAfter(store, pid, "r2", stored));
  const std::string work = store.WorkDir("manual", "w");
  const std::string product = store.ProductDir("manual");
  const std::map<std::string, std::string> users = UsersFilesNamedAfter(pid);

  {
    const int fd = ::open(go.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "go\n", 3), 3);
    ::close(fd);
  }
  ASSERT_TRUE(WaitEnded(traced, 60)) << "the traced update never ended";
  reaper.tracer = 0;
  ASSERT_TRUE(Has(LifeStore::ReadFile(store.Root() + "manual.lck"), "/" + id + "/"))
      << "the update was killed holding the product";
  // What the killed run left of its own: what bears its id beside the
  // user's files of that id.
  std::vector<std::string> left;
  for (const std::string& folder : {product, work}) {
    for (const std::string& path : NamedAfter(folder, pid)) {
      if (!users.count(fs::path(path).filename().string()) && !stored.count(path)) left.push_back(path);
    }
  }
  ASSERT_FALSE(left.empty()) << "the killed run's temporary file";

  const CommandRun run = store.Run({"release", "product", "manual", "w", "r3"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "taken over from")) << run.output;
  for (const std::string& path : left) {
    EXPECT_FALSE(LifeStore::Exists(path)) << path << "\n" << run.output;
  }
  for (const auto& [name, bytes] : users) {
    EXPECT_TRUE(Has(run.output, "release product: kept in the work folder: " + work + name + "\n")) << run.output;
  }
  ExpectAllThere(store, stored, users, "r2", DocumentsNamedAfter(pid));
}

// An update document killed at each call that marks, names, fills or
// renames its temporary files: the next command removes what the killed
// run left of its own, and a user's file named after it stays.
TEST(KilledChangeLeftovers, WhatAnUpdateKilledAtAnyStepLeftOfItsOwnGoesWithTheNextCommand) {
  LifeStore store;
  const std::string unfit = WhyNotTraced(store);
  if (!unfit.empty()) GTEST_SKIP() << unfit;
  ASSERT_NO_FATAL_FAILURE(ReleasedIntro(store));
  const std::string work = store.WorkDir("manual", "w");
  int releases = 1;
  int left_seen = 0;
  for (const std::string kind :
       {"linkat", "fsetxattr", "copy_file_range", "writev", "utimensat", "fsync", "rename", "renameat2"}) {
    bool done = false;
    for (int step = 1; !done && step < 40; ++step) {
      SCOPED_TRACE("killed at " + kind + " " + std::to_string(step));
      done = LifeStore::RunKilledAt({"update", "document", "(manual;w)intro.txt"}, kind, step);
      const unsigned pid = store.OwnerProcess("manual");
      const std::string users = work + "x_" + std::to_string(pid) + ".4";
      if (pid != 0) LifeStore::WriteFile(users, "mine\r\n");
      left_seen += static_cast<int>(store.LeftOfTheirOwn("manual", {pid}).size());
      const CommandRun run = store.Run({"release", "product", "manual", "w", "r" + std::to_string(++releases)});
      ASSERT_EQ(run.exit_code, 0) << run.output;
      EXPECT_EQ(store.LeftOfTheirOwn("manual", {pid}), std::vector<std::string>()) << run.output;
      if (pid != 0) {
        EXPECT_EQ(LifeStore::ReadFile(users), "mine\r\n") << run.output;
      }
      // What the release kept in the folder (the user's file, a working
      // file the killed run wrote) is tidied away as its user would.
      fs::remove_all(work);
      ASSERT_EQ(store.Run({"update", "product", "manual"}).exit_code, 0);
    }
    EXPECT_TRUE(done) << kind << ": the update never ran to its end";
  }
  // Kills at those calls leave temporary files of the run's own behind.
  EXPECT_GT(left_seen, 3) << left_seen;
}

}  // namespace
