// Locks and owner markers between real processes: forked children of the
// test, and the probe program run as the unprivileged user 65534.
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "base/db/lock.h"
#include "base/db/owner_file.h"
#include "base/sys/files/file_replace.h"
#include "base/db/tests/db_fixture.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"

namespace {

using dbtest::DbTree;
using dbtest::RawExists;
using dbtest::ReadRaw;
using dbtest::Reports;
using dbtest::WriteRaw;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs body in a child process; its answer becomes the exit code.
template <typename Body>
pid_t Fork(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class LockProcesses : public ::testing::Test {
 protected:
  std::string Doc() const { return db.Path("doc.txt"); }
  DbTree db;
};

TEST_F(LockProcesses, TwoProcessesExcludeEachOther) {
  const std::string counter = db.Path("counter");
  WriteRaw(counter, "0");
  auto rounds = [&]() {
    for (int i = 0; i < 200; ++i) {
      std::string state;
      while (lock_Lock(Doc(), 'w', true, &state) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Read, pause, write: without exclusion the two processes lose counts.
      int value = std::stoi(ReadRaw(counter));
      std::this_thread::yield();
      WriteRaw(counter, std::to_string(value + 1));
      if (lock_Unlock(Doc(), 'w', &state) != 0) return 1;
    }
    return 0;
  };
  pid_t child = Fork(rounds);
  int mine = rounds();
  EXPECT_EQ(Wait(child), 0);
  EXPECT_EQ(mine, 0);
  EXPECT_EQ(ReadRaw(counter), "400");
  EXPECT_FALSE(RawExists(db.Path("doc.tx$"))) << "a guard file was left";
  EXPECT_FALSE(RawExists(db.Path("doc.tx_"))) << "a lock list was left";
}

TEST_F(LockProcesses, AForeignTransientLockMakesTheLockFailAfterTheDeadline) {
  WriteRaw(db.Path("doc.tx_"), "d\"engine\" \"2024-05-01 13:45\" \"doc.txt\" \"\"\r\n");
  std::string state;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state), -2);
  double waited = SecondsSince(start);
  EXPECT_EQ(state, "locked by another process, try again");
  // The wait ends at the deadline; a loaded machine may take longer to
  // notice, never shorter.
  EXPECT_GE(waited, 1.0);
  EXPECT_LE(waited, 10.0);
  EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
}

TEST_F(LockProcesses, ATransientLockRemovedByItsHolderLetsTheWaiterIn) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = Fork([&]() {
    std::string state;
    if (lock_Lock(Doc(), 'd', true, &state) != 0) return 1;
    (void)!::write(ready[1], "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return lock_Unlock(Doc(), 'd', &state) == 0 ? 0 : 2;
  });
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  Clock::time_point start = Clock::now();
  std::string state;
  EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state), 0) << state;
  double waited = SecondsSince(start);
  // In as soon as the holder unlocked (the result 0 says: before the
  // deadline); the bound only catches a waiter that never returns.
  EXPECT_GE(waited, 0.3);
  EXPECT_LT(waited, 10.0);
  EXPECT_EQ(Wait(holder), 0) << "the holder could unlock while the waiter waited";
  EXPECT_EQ(lock_Unlock(Doc(), 'w', &state), 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(LockProcesses, OwnerMarkers) {
  const dbtest::MinuteOfStart minute;
  const std::string marker = db.Path("owner.lck");
  {
    OwnerFile first;
    OwnerFile second;
    ASSERT_EQ(first.Acquire(marker), 0);
    EXPECT_EQ(minute.AsOfStart(ReadRaw(marker)), minute.AsOfStart(OwnerFile::OwnerLine()) + "\r\n");
    EXPECT_EQ(second.Acquire(marker), 0) << "this process holds it";
    EXPECT_EQ(second.Release(), 0);
    EXPECT_TRUE(RawExists(marker)) << "only the creator deletes the marker";
    // Another process of the same user and machine holds it.
    pid_t child = Fork([&]() {
      OwnerFile other;
      return other.Acquire(marker);
    });
    EXPECT_EQ(Wait(child), 1);
  }
  EXPECT_FALSE(RawExists(marker));

  const std::string pid = std::to_string(sys_ProcessId());
  struct Case {
    std::string content;
    int result;
  };
  const Case cases[] = {
      {sys_UserId() + "/" + pid + "/" + sys_MachineName() + "/2024-05-01 13:45\r\n", 0},
      {"jdoe/" + pid + "/" + sys_MachineName() + "/2024-05-01 13:45\r\n", 1},
      {sys_UserId() + "/1/" + sys_MachineName() + "/2024-05-01 13:45\r\n", 1},
      {sys_UserId() + "/" + pid + "/elsewhere\\box/2024-05-01 13:45\r\n", 1},
  };
  for (const Case& c : cases) {
    WriteRaw(marker, c.content);
    OwnerFile owner;
    EXPECT_EQ(owner.Acquire(marker), c.result) << c.content;
    EXPECT_FALSE(owner.Created());
  }

  // A marker without text is being written by its creator: the text is
  // waited for, up to the deadline.
  WriteRaw(marker, "");
  pid_t writer = Fork([&]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteRaw(marker, "jdoe/1/box/2024-05-01 13:45\r\n");
    return 0;
  });
  Clock::time_point start = Clock::now();
  OwnerFile late;
  EXPECT_EQ(late.Acquire(marker), 1);
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_EQ(Wait(writer), 0);

  WriteRaw(marker, "");
  start = Clock::now();
  OwnerFile empty;
  EXPECT_EQ(empty.Acquire(marker), 1) << "an empty marker is nobody's to take";
  EXPECT_GE(SecondsSince(start), 1.5);

  // In a directory the store keeps read-only, the marker still comes and
  // goes, and the protection is put back.
  std::filesystem::create_directory(db.Path("ro"));
  ::chmod(db.Path("ro").c_str(), 0555);
  {
    OwnerFile owner;
    ASSERT_EQ(owner.Acquire(db.Path("ro/owner.lck")), 0);
    EXPECT_EQ(std::filesystem::status(db.Path("ro")).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
  }
  EXPECT_FALSE(RawExists(db.Path("ro/owner.lck")));
}

// Lock state whose process no longer runs on this host is taken over with
// a warning; that of a live process or of another host holds.
TEST_F(LockProcesses, StaleLockStateIsTakenOverAndLiveStateHolds) {
  pid_t gone = Fork([] { return 0; });
  ASSERT_EQ(Wait(gone), 0);
  const std::string host = sys_MachineName();
  const std::string dead = std::to_string(gone) + "/" + host;
  const std::string live = std::to_string(::getppid()) + "/" + host;
  const std::string far = std::to_string(gone) + "/elsewhere";
  auto d_line = [](const std::string& stamp) {
    return "d\"jdoe\" \"2024-05-01 13:45\" \"doc.txt\" \"" + stamp + "\"\r\n";
  };
  struct Case {
    std::string list;  // the lock list's content
    std::string guard;  // the guard's content ("" none)
    int result;
  };
  const Case cases[] = {
      {d_line(dead), "", 0},
      {"", dead + "\r\n", 0},
      {d_line(live), "", -2},
      {d_line(far), "", -2},
      {"", far + "\r\n", -1},
      // A guard that holds a lock line: left by a process killed while its
      // guard was becoming the list, or the list its guard.
      {"", d_line(dead), 0},
      {"", d_line(live), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + c.guard);
    if (!c.list.empty()) WriteRaw(db.Path("doc.tx_"), c.list);
    if (!c.guard.empty()) WriteRaw(db.Path("doc.tx$"), c.guard);
    Reports reports;
    std::string state;
    EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state), c.result) << state;
    if (c.result == 0) {
      EXPECT_NE(reports.All().find("no longer runs"), std::string::npos) << reports.All();
      EXPECT_EQ(lock_Field(ReadRaw(db.Path("doc.tx_")), 0), sys_UserId()) << "only this user's line is left";
      EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
    } else {
      EXPECT_EQ(reports.All().find("no longer runs"), std::string::npos) << reports.All();
      if (!c.list.empty()) {
        EXPECT_EQ(ReadRaw(db.Path("doc.tx_")), c.list);
      }
      if (!c.guard.empty()) {
        EXPECT_EQ(ReadRaw(db.Path("doc.tx$")), c.guard);
      }
    }
    std::filesystem::remove(db.Path("doc.tx_"));
    std::filesystem::remove(db.Path("doc.tx$"));
  }

  // An owner marker of a process that is gone is taken over, one of a live
  // process or of another host is not.
  const std::string marker = db.Path("owner.lck");
  const std::string user = sys_UserId();
  WriteRaw(marker, user + "/" + std::to_string(gone) + "/" + host + "/2024-05-01 13:45\r\n");
  {
    OwnerFile owner;
    ASSERT_EQ(owner.Acquire(marker), 3);
    EXPECT_EQ(owner.Holder(), user + " on " + host + ", process " + std::to_string(gone) + ", since 2024-05-01 13:45");
    EXPECT_EQ(owner.TakeOver(), 0);
    EXPECT_TRUE(owner.Created());
  }
  EXPECT_FALSE(RawExists(marker));
  for (const std::string& holder : {std::to_string(::getppid()) + "/" + host, std::to_string(gone) + "/elsewhere"}) {
    WriteRaw(marker, user + "/" + holder + "/2024-05-01 13:45\r\n");
    OwnerFile owner;
    EXPECT_EQ(owner.Acquire(marker), 1) << holder;
  }
}

// A guard taken over from a process that is gone takes with it what that
// process is known to have left beside it, and nothing that only bears a
// name of its shape: a user's file, a stored file written under such a
// name, a link.
TEST_F(LockProcesses, ATakeOverRemovesOnlyWhatTheGoneProcessIsKnownToHaveLeft) {
  WriteRaw(db.Path("probe"), "");
  if (::setxattr(db.Path("probe").c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user attributes";
  // The process was killed while it rewrote the lock list: its temporary
  // file stays (no destructor runs), and so does its guard.
  const pid_t gone = Fork([&] {
    FileReplacement rewrite;
    if (rewrite.Open(db.Path("doc.tx_")) != 0) return 1;
    ::_exit(0);
  });
  ASSERT_EQ(Wait(gone), 0);
  const std::string id = std::to_string(gone);
  const std::string host = sys_MachineName();
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(db.Path(""))) {
    if (entry.path().filename().string().starts_with("doc.tx__" + id + ".")) left = entry.path().string();
  }
  ASSERT_FALSE(left.empty()) << "the killed rewrite's temporary file";
  WriteRaw(db.Path("doc.tx$"), id + "/" + host + "\r\n");
  // A guard that an earlier take-over by the process moved aside, and one
  // it wrote whole beside its name where no unnamed file can be made.
  const std::vector<std::string> guards = {db.Path("old.tx$_" + id + ".stale"), db.Path("new.tx$_" + id + ".0")};
  for (const std::string& guard : guards) WriteRaw(guard, "4711/" + host + "\r\n");
  // Files only named so: a user's, a stored file a replacement wrote
  // under its name, an aside holding no guard's text, a link.
  const std::map<std::string, std::string> kept = {
      {"x_" + id + ".4", "mine\r\n"}, {"cil.cil_" + id + ".7", "list kept by hand\r\n"},
      {"notes_" + id + ".stale", "notes\r\n"}, {"plan.tx$_" + id + ".1", "plan\r\n"}};
  for (const auto& [name, text] : kept) WriteRaw(db.Path(name), text);
  const std::string stored = db.Path("report_" + id + ".1");
  {
    FileReplacement store;
    ASSERT_EQ(store.Open(stored), 0);
    ASSERT_EQ(std::fputs("report\r\n", store.File().get()) >= 0, true);
    ASSERT_EQ(store.Commit(), 0);
  }
  const std::string link = db.Path("y_" + id + ".3");
  ASSERT_EQ(::symlink(stored.c_str(), link.c_str()), 0);

  Reports reports;
  std::string state;
  ASSERT_EQ(lock_Lock(Doc(), 'w', true, &state), 0) << state;
  EXPECT_FALSE(RawExists(left)) << reports.All();
  for (const std::string& guard : guards) EXPECT_FALSE(RawExists(guard)) << reports.All();
  EXPECT_NE(reports.All().find("temporary file of process " + id + " removed: " + left + "\n"), std::string::npos)
      << reports.All();
  for (const auto& [name, text] : kept) {
    EXPECT_EQ(ReadRaw(db.Path(name)), text) << name;
    EXPECT_NE(reports.All().find("kept " + db.Path(name) + ": named as a file that process " + id +
                                 " left, but not known to be one"),
              std::string::npos)
        << reports.All();
  }
  EXPECT_EQ(ReadRaw(stored), "report\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// As an ordinary account: the store's read-only directories are lifted for
// the lock's own files and protected again; a directory of another account
// refuses with the system's reason.
class LockAsAnotherUser : public LockProcesses {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    for (const char* name : {"own", "root", "rootro"}) std::filesystem::create_directory(db.Path(name));
    ASSERT_EQ(::chown(db.Root().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(db.Path("own").c_str(), 65534, 65534), 0);
    ::chmod(db.Path("own").c_str(), 0555);
    ::chmod(db.Path("rootro").c_str(), 0555);
  }
  std::string Probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", DB_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    int status = -1;
    EXPECT_EQ(sys_RunProgram(argv, status, &output), 0);
    EXPECT_EQ(status, 0) << output;
    return output;
  }
  unsigned Mode(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
};

TEST_F(LockAsAnotherUser, ProtectedDirectoriesAndForeignLocks) {
  const std::string own = db.Path("own/doc.txt");
  std::string output = Probe({"lock", own, "w"});
  EXPECT_EQ(output.substr(0, output.find("state")), "result: 0\n");
  EXPECT_EQ(lock_Field(ReadRaw(db.Path("own/doc.tx_")), 0), "nobody");
  EXPECT_EQ(Mode(db.Path("own")), 0555u);
  EXPECT_FALSE(RawExists(db.Path("own/doc.tx$")));

  // The lock belongs to that account: root is refused, with its name.
  std::string state;
  EXPECT_EQ(lock_Lock(own, 'w', true, &state), -2);
  EXPECT_EQ(state.rfind("locked by nobody ", 0), 0u) << state;

  output = Probe({"unlock", own, "w"});
  EXPECT_EQ(output, "result: 0\nstate: not locked\n");
  EXPECT_FALSE(RawExists(db.Path("own/doc.tx_")));
  EXPECT_EQ(Mode(db.Path("own")), 0555u);

  EXPECT_EQ(Probe({"lock", db.Path("root/doc.txt"), "w"}),
            "report: Can not create lock file: " + db.Path("root/doc.tx$") +
                ": Permission denied\nresult: -1\nstate: not locked (its lock file cannot be made: Permission denied)\n");
  EXPECT_EQ(Probe({"lock", db.Path("rootro/doc.txt"), "w"}),
            "report: Set protection: error in chmod: " + db.Path("rootro") +
                ": Operation not permitted\nresult: -1\nstate: not locked\n");
  EXPECT_EQ(Probe({"owner", db.Path("own/owner.lck")}), "created: 1\nresult: 0\n");
  EXPECT_FALSE(RawExists(db.Path("own/owner.lck")));
  EXPECT_EQ(Mode(db.Path("own")), 0555u);
}

}  // namespace
