#include "base/sys/files/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_time.h"

#include "base/sys/tests/sys_test_util.h"

namespace {

using ReplacedLock = systest::TempDirTest;

// Every spelling of one file (its folder through a link, its name in
// another case, a link at its name, "./" inside) takes the one lock file,
// beside the file a rename replaces; a file not there yet too.
TEST_F(ReplacedLock, EverySpellingOfAFileTakesOneLock) {
  std::filesystem::create_directory(Path("real"));
  WriteRaw(Path("real/level.cfg"), "a: b:\n");
  std::filesystem::create_directory_symlink(Path("real"), Path("alias"));
  std::filesystem::create_symlink("level.cfg", Path("real/link.cfg"));
  char resolved[PATH_MAX];
  ASSERT_NE(::realpath(Path("real").c_str(), resolved), nullptr);
  const std::string real = resolved;
  for (const char* name : {"real/level.cfg", "alias/level.cfg", "real/LEVEL.CFG", "alias/./level.cfg", "real/link.cfg"})
    EXPECT_EQ(lock_NameOfReplaced(Path(name)), real + "/level.cfg_lock") << name;
  EXPECT_EQ(lock_NameOfReplaced(Path("alias/new.cfg")), real + "/new.cfg_lock");

  // Held under one spelling, the lock is refused under another, and says
  // it stayed taken; a lock that cannot be made says why.
  LockFile held;
  ASSERT_EQ(held.Take(lock_NameOfReplaced(Path("real/level.cfg"))), 1);
  LockFile second;
  EXPECT_EQ(second.Take(lock_NameOfReplaced(Path("alias/LEVEL.CFG"))), 0);
  EXPECT_EQ(second.failure(), 0);
  EXPECT_EQ(second.Take(Path("gone/level.cfg_lock")), 0);
  EXPECT_EQ(second.failure(), ENOENT);
  held.Release();
  EXPECT_EQ(second.Take(lock_NameOfReplaced(Path("alias/LEVEL.CFG"))), 1);
}

using StaleLock = systest::TempDirTest;

using Clock = std::chrono::steady_clock;

// A process of this host that ran and is gone.
unsigned DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return static_cast<unsigned>(child);
}

void SetAge(const std::string& path, long seconds) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The waits of one Take that finds the lock held: well above a take-over at
// once, however busy the machine.
constexpr auto kAtOnce = std::chrono::milliseconds(LockFile::kTries * LockFile::kPauseMs / 2);

// A lock its run left when it crashed is taken over at once; one of a live
// run, of another host, is waited for and then named with its owner, age and
// the way to remove it.
TEST_F(StaleLock, ACrashedRunsLockIsTakenOverAndALiveRunsIsNamed) {
  const std::string host = sys_MachineName();
  const std::string me = sys_AccountName(static_cast<unsigned>(::geteuid()));
  const std::string dead = std::to_string(DeadPid());
  // A process that now has the id of a run that wrote its lock an hour ago.
  pid_t later = 0;
  ASSERT_EQ(sys_StartProgram({"sleep", "600"}, later), 0);
  const std::string live = std::to_string(::getpid());
  constexpr long kDay = 86400;
  struct Case {
    const char* what;
    std::string text;
    long age;
    std::string held_by;  // empty: taken over at once
  };
  const std::string lock = Path("level.cfg_lock");
  const std::string remove = " old; remove it when no run is active: rm " + lock;
  const Case cases[] = {
      {"empty, two days old", "", 2 * kDay, ""},
      {"cut before its line end, two days old", dead + " " + host.substr(0, 1), 2 * kDay, ""},
      {"a run of this host that is gone", dead + " " + host + "\r\n", 0, ""},
      {"the same, written by an earlier build", dead + " " + host + "\n", 0, ""},
      {"an id that a later process has now", std::to_string(later) + " " + host + "\r\n", 3600, ""},
      {"this live process", live + " " + host + "\r\n", 0,
       lock + " is held by " + live + " " + host + " (" + me + "), "},
      {"another host's", "1234 elsewhere.example\r\n", 2 * kDay,
       lock + " is held by 1234 elsewhere.example (" + me + "), 2 d" + remove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(lock, c.text);
    SetAge(lock, c.age);
    LockFile taker;
    const auto start = Clock::now();
    const int taken = taker.Take(lock);
    const auto took = Clock::now() - start;
    if (c.held_by.empty()) {
      EXPECT_EQ(taken, 1);
      EXPECT_LT(took, kAtOnce);
      EXPECT_EQ(ReadRaw(lock), lock_OwnerText());
      EXPECT_EQ(taker.held_by(), "");
      taker.Release();
      EXPECT_FALSE(RawExists(lock));
    } else {
      EXPECT_EQ(taken, 0);
      EXPECT_EQ(taker.failure(), 0);
      EXPECT_GE(took, std::chrono::milliseconds((LockFile::kTries - 1) * LockFile::kPauseMs));
      EXPECT_TRUE(taker.held_by().starts_with(c.held_by)) << taker.held_by();
      EXPECT_TRUE(taker.held_by().ends_with(remove)) << taker.held_by();
      EXPECT_EQ(ReadRaw(lock), c.text);
    }
    std::filesystem::remove(lock);
  }
  EXPECT_TRUE(sys_ProcessRuns(static_cast<unsigned>(later)));
  sys_StopProgram(later);
}

// A lock without an owner may be one whose run is writing it still (where
// the file system refuses links): it is waited for until it is old enough
// to be a crashed run's, then taken over.
TEST_F(StaleLock, AYoungLockWithoutOwnerIsWaitedForUntilItIsOld) {
  const std::string lock = Path("cookielock");
  const auto written = Clock::now();
  WriteRaw(lock, "");
  LockFile taker;
  EXPECT_EQ(taker.Take(lock), 1);
  EXPECT_GE(Clock::now() - written, std::chrono::milliseconds(LockFile::kOwnerlessSeconds * 1000 - 500));
  EXPECT_EQ(ReadRaw(lock), lock_OwnerText());
}

// A run killed after its lock got the name but before it removed the
// private file it made the lock in left both: the next run takes the lock
// over and removes the private files dead runs left; a live run's stays.
TEST_F(StaleLock, TheTakeOverRemovesTheCrashedRunsPrivateFile) {
  const std::string lock = Path("mount.cfg_lock");
  const std::string dead = std::to_string(DeadPid());
  WriteRaw(lock, dead + " " + sys_MachineName() + "\r\n");
  const std::vector<std::string> left = {lock + "_" + dead + ".0", lock + "_" + dead + ".1"};
  for (const std::string& name : left) ASSERT_EQ(::link(lock.c_str(), name.c_str()), 0);
  const std::string running = lock + "_" + std::to_string(::getpid()) + ".0";
  WriteRaw(running, "");
  // A user's file of that very name, which no lock's private file holds.
  const std::string users = lock + "_" + dead + ".2";
  WriteRaw(users, "MINE");
  LockFile taker;
  systest::Reports reports;
  ASSERT_EQ(taker.Take(lock), 1);
  for (const std::string& name : left) EXPECT_FALSE(RawExists(name)) << name;
  EXPECT_TRUE(RawExists(running));
  EXPECT_EQ(ReadRaw(users), "MINE");
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_TRUE(reports.texts[0].starts_with("4 Kept " + users + ": named as a file that process " + dead)) << reports.texts[0];
}

// An earlier build's take-over moved the crashed owner's lock aside
// ("<lock>.stale.<pid>") before it removed it; one killed in between left
// it. The next take-over removes such a file when it holds the owner text
// of a process that no longer runs; what it cannot tell from a user's file
// stays, named, and the file of a run that is still at it stays.
TEST_F(StaleLock, TheTakeOverRemovesWhatAKilledTakeOverMovedAside) {
  const std::string lock = Path("mount.cfg_lock");
  const std::string host = sys_MachineName();
  const std::string crashed = std::to_string(DeadPid());
  const std::string live = std::to_string(::getpid());
  struct Case {
    const char* what;
    std::string maker;  // the process the name gives
    std::string text;
    bool removed;
    bool named;
  };
  const Case cases[] = {
      {"a crashed owner's lock", std::to_string(DeadPid()), crashed + " " + host + "\r\n", true, false},
      {"an earlier build's lock", std::to_string(DeadPid()), crashed + " " + host + "\n", true, false},
      {"an empty one", std::to_string(DeadPid()), "", false, true},
      {"a user's file", std::to_string(DeadPid()), "MINE\n", false, true},
      {"a live run's lock", std::to_string(DeadPid()), live + " " + host + "\r\n", false, true},
      {"one whose taker runs", live, crashed + " " + host + "\r\n", false, false},
  };
  for (const Case& c : cases) WriteRaw(lock + ".stale." + c.maker, c.text);
  WriteRaw(lock, crashed + " " + host + "\r\n");
  systest::Reports reports;
  LockFile taker;
  ASSERT_EQ(taker.Take(lock), 1);
  std::string said;
  for (const std::string& text : reports.texts) said += text + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string aside = lock + ".stale." + c.maker;
    EXPECT_EQ(RawExists(aside), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(ReadRaw(aside), c.text);
    }
    EXPECT_EQ(said.find("4 Kept " + aside + ": named as a file that process " + c.maker) != std::string::npos, c.named)
        << said;
  }
}

// A release removes the lock only while the name shows the very file it
// made with the text it wrote: once its file was taken from the name (by
// hand, by an earlier build's take-over) and another run made its lock
// there, that lock stays, also when it holds the same text.
TEST_F(StaleLock, AReleaseRemovesOnlyTheLocksOwnFile) {
  const std::string lock = Path("cookies_lock");
  const std::string others[] = {"4711 " + sys_MachineName() + "\r\n", lock_OwnerText()};
  for (const std::string& other : others) {
    SCOPED_TRACE(other);
    LockFile holder;
    ASSERT_EQ(holder.Take(lock), 1);
    std::filesystem::remove(lock);
    WriteRaw(lock, other);
    holder.Release();
    EXPECT_EQ(ReadRaw(lock), other);
    std::filesystem::remove(lock);
  }
  LockFile holder;
  ASSERT_EQ(holder.Take(lock), 1);
  holder.Release();
  EXPECT_FALSE(RawExists(lock));
}

// A crashed owner's lock that another run is taking over (it holds the
// kernel's lock on the file) is not taken over a second time: it is waited
// for, and taken once that run lets go.
TEST_F(StaleLock, ALockAnotherRunIsTakingOverIsNotTakenTwice) {
  const std::string lock = Path("index_lock");
  const std::string text = std::to_string(DeadPid()) + " " + sys_MachineName() + "\r\n";
  WriteRaw(lock, text);
  UniqueFd other(::open(lock.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(other);
  ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
  LockFile taker;
  EXPECT_EQ(taker.Take(lock), 0);
  EXPECT_EQ(taker.failure(), 0);
  EXPECT_EQ(ReadRaw(lock), text);
  other.reset();
  EXPECT_EQ(taker.Take(lock), 1);
  EXPECT_EQ(ReadRaw(lock), lock_OwnerText());
}

// A lock this account may not read is respected, and named by the account
// that owns it.
TEST_F(StaleLock, ALockThisAccountMayNotReadIsRespectedAndNamed) {
  ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
  const std::string lock = Path("index_lock");
  WriteRaw(lock, std::to_string(DeadPid()) + " " + sys_MachineName() + "\r\n");
  ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
  SetAge(lock, 3 * 3600);
  const std::string output = systest::RunProbe(true, {"lock", lock});
  EXPECT_EQ(output, "held by: " + lock + " is held by " + sys_AccountName(static_cast<unsigned>(::geteuid())) +
                        ", 3 h old; remove it when no run is active: rm " + lock + "\nresult: -1\n");
  EXPECT_TRUE(RawExists(lock));
}

// The probe taking the lock under strace with the given options; its
// output. The lock's folder is given an old time first: whether the probe
// lists it then (its opens counted) does not hang on how recently it
// changed.
std::string TracedTake(const std::vector<std::string>& options, const std::string& lock) {
  SetAge(lock.substr(0, lock.rfind('/')), 3600);
  // The leak check of a sanitizer build cannot run under ptrace: the
  // traced probe runs without it.
  std::vector<std::string> argv{"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {SYS_PROBE, "lock", lock});
  int exit_code = -1;
  std::string output;
  EXPECT_EQ(sys_RunProgram(argv, exit_code, &output), 0);
  return output;
}

// The names in the folder that start with the prefix.
std::vector<std::string> NamesFrom(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().filename().string());
  }
  return names;
}

// Where the file system has no unnamed files, the lock is written into a
// named private file first, which a run killed before the link leaves: the
// next run that makes its lock that way removes it. Where links are
// refused, the lock is created and then written, and a run killed in
// between leaves it empty, which the next run takes over once it is old.
TEST_F(StaleLock, WithoutUnnamedFilesOrLinksNoLockOrPrivateFileStays) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  std::filesystem::create_directory(Path("locks"));
  const std::string lock = Path("locks/x_lock");
  // Which open makes the unnamed file: that one is refused as such a file
  // system refuses it.
  EXPECT_EQ(TracedTake({"-o", Path("trace"), "-e", "trace=openat"}, lock), "result: 0\n");
  std::vector<std::string> opens;
  for (std::string rest = ReadRaw(Path("trace")); !rest.empty();) {
    const std::size_t end = rest.find('\n');
    opens.push_back(rest.substr(0, end));
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  std::size_t unnamed = 0;
  while (unnamed < opens.size() && opens[unnamed].find("O_TMPFILE") == std::string::npos) ++unnamed;
  ASSERT_LT(unnamed, opens.size()) << ReadRaw(Path("trace"));
  const std::vector<std::string> no_unnamed = {"-o", "/dev/null", "-e",
                                               "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(unnamed + 1)};
  std::vector<std::string> killed = no_unnamed;
  killed.insert(killed.end(), {"-e", "inject=link:signal=KILL:when=1"});
  TracedTake(killed, lock);
  EXPECT_FALSE(RawExists(lock));
  EXPECT_EQ(NamesFrom(Path("locks"), "x_lock_").size(), 1u);
  EXPECT_EQ(TracedTake(no_unnamed, lock), "result: 0\n");
  EXPECT_EQ(NamesFrom(Path("locks"), "x_lock").size(), 0u);

  const std::vector<std::string> no_links = {"-o", "/dev/null", "-e", "inject=linkat,link:error=EPERM"};
  EXPECT_EQ(TracedTake(no_links, lock), "result: 0\n");
  EXPECT_EQ(NamesFrom(Path("locks"), "x_lock").size(), 0u);
  // The first write fills the unnamed file whose link is refused; the
  // second the lock created the old way.
  killed = no_links;
  killed.insert(killed.end(), {"-e", "inject=write:signal=KILL:when=2"});
  TracedTake(killed, lock);
  ASSERT_TRUE(RawExists(lock));
  EXPECT_EQ(ReadRaw(lock), "");
  SetAge(lock, LockFile::kOwnerlessSeconds + 1);
  EXPECT_EQ(TracedTake(no_links, lock), "result: 0\n");
  EXPECT_EQ(NamesFrom(Path("locks"), "x_lock").size(), 0u);
}

}  // namespace
