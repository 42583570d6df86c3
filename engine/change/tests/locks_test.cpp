/*
 * Exercises the lock list, the product change and the main file's lock against a sample store on
 * disk. The tests judge a lock by the files it leaves beside the cil files, by the mode of the
 * product's directory and by the captured reports. Where another process has to hold something, a
 * forked child takes it and tells through a pipe when it has it. Where the destructor is under
 * test, the object sits in an inner block and the checks after the block look at what it left.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "base/db/lock.h"
#include "base/db/owner_file.h"
#include "base/sys/sys_time.h"
#include "engine/change/lock_list.h"
#include "engine/change/product_change.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

namespace fs = std::filesystem;

// The second argument picks the file beside the cil file: 0 names the lock list, 1 (used further
// down) its guard.
std::string MainLockList(const StoreFixture& store) {
  return lock_EntryFileName(store.ProductFile("p"), 0);
}

// A child process that runs `hold` (answering whether it got what it
// holds) and then waits until it is killed; the destructor kills it.
class HoldingChild {
 public:
  template <typename Hold>
  explicit HoldingChild(Hold hold) {
    // The pipe orders the two processes: the parent's read() blocks until the child has run hold()
    // and sent its byte, so a test does not race the child for the lock.
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      LevelMaskScope quiet(0);
      char ok = hold() ? 1 : 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      // The child must not return into the test: it sleeps here until it is killed, and _exit()
      // would skip the exit handlers and stream buffers copied from the parent.
      pause();
      _exit(0);
    }
    char ok = 0;
    // A byte of 0 means that hold() failed. A failed fork is sorted out before read(), which would
    // otherwise wait on a pipe whose write end this process itself has open.
    holds_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    close(ready[1]);
  }
  ~HoldingChild() {
    if (pid_ > 0) {
      // SIGKILL runs no destructors in the child, so the files behind its lock stay on disk;
      // waitpid() then reaps it.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Holds() const { return holds_; }
  pid_t Pid() const { return pid_; }

 private:
  // Still -1 after a failed pipe() or fork(); the destructor's test for > 0 matters because kill()
  // with -1 would signal every process this user may reach.
  pid_t pid_ = -1;
  bool holds_ = false;
};

int LockLines(const std::string& lock_list) {
  const std::string text = StoreFixture::ReadFile(lock_list);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(LockList, WhichFileIsLockedAndOnlyOnce) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  {
    LockList locks;
    // No version: the main file, in its protected directory.
    ASSERT_EQ(locks.LockCil("p", "test", std::nullopt, true), 0) << capture.Joined();
    // Asking for the same file again answers 0 but adds neither a key nor a line, as the counts of
    // 1 below show.
    ASSERT_EQ(locks.LockCil("p", "test", std::nullopt, true), 0);
    // A released version lives in the main file too.
    ASSERT_EQ(locks.LockCil("p", "test", std::string_view("r1"), true), 0);
    EXPECT_EQ(locks.Keys().size(), 1u);
    EXPECT_EQ(locks.Keys()[0].back(), '#');
    EXPECT_EQ(LockLines(MainLockList(store)), 1);
    EXPECT_EQ(StoreFixture::ReadFile(MainLockList(store))[0], 'd');
    // 0222 masks the three write bits, so 0 means that the directory is read-only again although
    // the lock is still held.
    EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);

    // A work version has a file of its own; "#default" is the current one.
    ASSERT_EQ(locks.LockCil("p", "test", std::string_view("#default"), true), 0);
    // The product base, without '#'.
    ASSERT_EQ(locks.LockCil("", "test", std::nullopt, true), 0);
    // One key each for the main file, the work version and the base: the three calls on the main
    // file count once.
    ASSERT_EQ(locks.Keys().size(), 3u);
    EXPECT_TRUE(fs::exists(lock_EntryFileName(store.WorkFile("p", "w"), 0)));
    EXPECT_TRUE(fs::exists(lock_EntryFileName(store.BaseFile(), 0)));

    EXPECT_EQ(locks.LockCil("p", "test", std::string_view("nothere"), true), -1);
    EXPECT_NE(capture.Joined().find("test: unknown version: (p;nothere)"), std::string::npos);
    EXPECT_EQ(locks.LockCil("q", "test", std::nullopt, true), -1);
    EXPECT_NE(capture.Joined().find("test: unknown product: q"), std::string::npos);

    ASSERT_EQ(locks.UnlockAll("test"), 0);
    EXPECT_TRUE(locks.Keys().empty());
    EXPECT_FALSE(fs::exists(MainLockList(store)));
    EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
    // Leaving the scope locked: the destructor unlocks.
    ASSERT_EQ(locks.LockCil("p", "test", std::nullopt, true), 0);
  }
  EXPECT_FALSE(fs::exists(MainLockList(store)));
  EXPECT_FALSE(fs::exists(lock_EntryFileName(store.BaseFile(), 0)));
}

TEST(LockList, UnlockAllGoesOnPastAFailure) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  LockList locks;
  ASSERT_EQ(locks.LockCil("", "test", std::nullopt, true), 0);
  ASSERT_EQ(locks.LockCil("p", "test", std::string_view("w"), true), 0);
  // A guard that never goes makes the first unlock (the base file, first in
  // byte order) fail after its wait.
  const std::string base_guard = lock_EntryFileName(store.BaseFile(), 1);
  // Written only after both locks are taken, so that it stands in the way of the unlock and not of
  // LockCil().
  StoreFixture::WriteFile(base_guard, "");
  EXPECT_EQ(locks.UnlockAll("test"), -1);
  EXPECT_NE(capture.Joined().find("test: " + store.BaseFile() + ": can not unlock"),
            std::string::npos)
      << capture.Joined();
  // The work version's lock went all the same.
  EXPECT_FALSE(fs::exists(lock_EntryFileName(store.WorkFile("p", "w"), 0)));
  // Removed while `locks` still lives, so that its destructor meets no guard if it tries the base
  // file's unlock again.
  fs::remove(base_guard);
}

TEST(LockList, AnotherProcesssTransientLockRefuses) {
  StoreFixture store;
  store.BuildSample();
  HoldingChild child([] {
    // Static, because a local list would unlock when the lambda returns, before the parent has
    // tried the lock.
    static LockList locks;
    return locks.LockCil("p", "child", std::string_view("w"), false) == 0;
  });
  ASSERT_TRUE(child.Holds());
  ReportCapture capture;
  LockList locks;
  EXPECT_EQ(locks.LockCil("p", "alias", std::string_view("w"), true), -1);
  EXPECT_NE(capture.Joined().find("alias: " + store.WorkFile("p", "w") + ": File is "),
            std::string::npos)
      << capture.Joined();
}

TEST(ProductChange, TheWholeOrderAndEveryExitReleases) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  const std::string owner = store.Root() + "p.lck";
  {
    ProductChange change("alias", "p");
    // r1 is a released version, so the lock falls on the main file and SaveMain() is the write
    // that matches it.
    ASSERT_EQ(change.Begin(std::string_view("r1")), 0) << capture.Joined();
    EXPECT_TRUE(fs::exists(owner));
    ASSERT_EQ(change.Load(std::string_view("r1")), 0) << capture.Joined();
    ASSERT_EQ(change.Model().AddAlias("z"), 0);
    ASSERT_EQ(change.SaveMain(), 0) << capture.Joined();
    EXPECT_EQ(change.End(), 0);
    EXPECT_FALSE(fs::exists(owner));
  }
  EXPECT_NE(StoreFixture::ReadFile(store.ProductFile("p")).find("+w--r1-x,y,z\r\n"),
            std::string::npos);
  {
    // An early return after the locks: the destructor gives everything back.
    ProductChange change("alias", "p");
    ASSERT_EQ(change.Begin(std::string_view("w")), 0);
    EXPECT_TRUE(fs::exists(lock_EntryFileName(store.WorkFile("p", "w"), 0)));
  }
  EXPECT_FALSE(fs::exists(owner));
  EXPECT_FALSE(fs::exists(lock_EntryFileName(store.WorkFile("p", "w"), 0)));
  {
    // A failed check releases as well.
    ProductChange change("alias", "p");
    // Begin() takes the owner file first and the cil lock second, so this refusal comes with the
    // owner file already taken; the checks below show that it is given back.
    ASSERT_EQ(change.Begin(std::string_view("nothere")), -1);
  }
  EXPECT_FALSE(fs::exists(owner));
  EXPECT_FALSE(fs::exists(MainLockList(store)));
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
}

TEST(ProductChange, StepsOutOfOrderAreRefused) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  ProductChange change("alias", "p");
  EXPECT_EQ(change.Load(std::string_view("r1")), -1);  // load before the locks
  EXPECT_EQ(change.SaveMain(), -1);
  EXPECT_NE(capture.Joined().find("alias: load out of order"), std::string::npos);
  // The refused steps above left the change as it was made, so Begin() still succeeds.
  ASSERT_EQ(change.Begin(std::string_view("r1")), 0);
  EXPECT_EQ(change.SaveMain(), -1);  // nothing loaded yet
  EXPECT_EQ(change.Begin(std::string_view("r1")), -1);
}

TEST(ProductChange, AnotherProcessHoldingTheOwnerFileRefusesAtOnce) {
  StoreFixture store;
  store.BuildSample();
  const std::string marker = store.Root() + "p.lck";
  HoldingChild child([&marker] {
    static OwnerFile owner;
    return owner.Acquire(marker) == 0;
  });
  ASSERT_TRUE(child.Holds());
  const std::string before = StoreFixture::ReadFile(store.ProductFile("p"));
  ReportCapture capture;
  {
    ProductChange change("alias", "p");
    EXPECT_EQ(change.Begin(std::string_view("r1")), -1);
    // A refused Begin() does not count as begun, so Load() is refused too.
    EXPECT_EQ(change.Load(std::string_view("r1")), -1);
  }
  ASSERT_FALSE(capture.reports.empty());
  // The refusal names the marker and its holder, as the marker says: the
  // child's user, this host, its process and the time it took the product.
  std::string line = StoreFixture::ReadFile(marker);
  // The marker's line reads user/process/host/time; without its line end, what follows the prefix
  // is the time with which the report must end.
  line = line.substr(0, line.find('\r'));
  const std::string prefix = sys_UserId() + "/" + std::to_string(child.Pid()) + "/" + sys_MachineName() + "/";
  ASSERT_TRUE(line.starts_with(prefix)) << line;
  EXPECT_EQ(capture.reports[0].text, "alias: Lock failed p: " + marker + " is held by " + sys_UserId() + " on " +
                                         sys_MachineName() + ", process " + std::to_string(child.Pid()) +
                                         ", since " + line.substr(prefix.size()));
  EXPECT_EQ(capture.reports[0].level, MSG_ERROR);
  // The other process's marker stays, no lock entry was made.
  EXPECT_TRUE(fs::exists(store.Root() + "p.lck"));
  EXPECT_FALSE(fs::exists(MainLockList(store)));
  EXPECT_EQ(StoreFixture::ReadFile(store.ProductFile("p")), before);
}

}  // namespace

#include "engine/change/product_cil_lock.h"

namespace {

TEST(ProductCilLock, LocksTheMainFileAndKeepsTheDirectoryProtected) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  {
    ProductCilLock lock("p", "update product");
    ASSERT_EQ(lock.Lock(), 0) << capture.Joined();
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(lock.CilPath(), store.ProductFile("p"));
    EXPECT_TRUE(fs::exists(MainLockList(store)));
    // The lock is held, yet the directory is protected: the ProductDirectory inside Lock() ended
    // with that call.
    EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  }
  EXPECT_FALSE(fs::exists(MainLockList(store)));
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  ProductCilLock unknown("q", "update product");
  EXPECT_EQ(unknown.Lock(), -1);
  // For an unknown product Lock() returns at the empty directory, before its own message, which is
  // only for a refused lock.
  EXPECT_TRUE(capture.reports.empty()) << capture.Joined();
}

}  // namespace
