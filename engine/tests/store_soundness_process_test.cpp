// The store stays whole when a command meets a missing source, a file-size
// limit, a planted FIFO, a line with a control character or a second user:
// each case runs the command program as a real process on a store it made,
// then checks the old files byte for byte, the exit status and message, that
// no temporary file or writable store directory is left, and that the next
// command works without any clean-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "base/sys/proc/sys_process.h"
#include "engine/tests/life_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Ran {
  int status = -1;  // the exit code, or 128 plus the signal
  std::string output;
  double seconds = 0;
};

// Runs argv with standard input from `input`, SIGXFSZ at its default action
// whatever this test program set, and a bound of ten seconds (a command
// that hangs is killed and shows as 128 + 9).
Ran Spawn(const std::vector<std::string>& words, const std::string& input = "") {
  const std::string base = fs::temp_directory_path() / ("kvsound" + std::to_string(getpid()));
  LifeStore::WriteFile(base + ".in", input);
  std::vector<std::string> text = words;
  std::vector<char*> argv;
  for (std::string& word : text) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (base + ".in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  Ran ran;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0) {
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ran.output = LifeStore::ReadFile(base + ".out");
  fs::remove(base + ".in");
  fs::remove(base + ".out");
  return ran;
}

std::vector<std::string> Program(const std::vector<std::string>& words) {
  std::vector<std::string> argv{LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// Temporary files, guards, lock lists and the files a takeover moves aside.
const std::regex kLeftOver(R"(.*(\.lck|\.[^.]{2}_|\.___|\$|_[0-9]+\.[0-9]+|_[0-9]+\.stale|\.tmp)$)");

// A store with product p: a.txt and b.txt released as r1, a work version w
// on top of it.
class StoreSoundness : public ::testing::Test {
 protected:
  void SetUp() override { Make(store_); }

  static void Make(LifeStore& store) {
    store.MakeProductWithWork("p", {"a.txt", "b.txt"});
    ASSERT_EQ(store.RunHere("release product p w r1"), 0);
    ASSERT_EQ(store.RunHere("update product p"), 0);
  }

  // Every file of the store with its bytes (the copies made into "out/"
  // under the root aside).
  // The files that differ, by name.
  static std::string Changed(const std::map<std::string, std::string>& before, const LifeStore& store) {
    const std::map<std::string, std::string> after = Files(store);
    std::string changed;
    for (const auto& [path, bytes] : before) {
      auto now = after.find(path);
      if (now == after.end() || now->second != bytes) changed += path + "\n";
    }
    for (const auto& [path, bytes] : after) {
      if (before.count(path) == 0) changed += "new " + path + "\n";
    }
    return changed;
  }

  static std::map<std::string, std::string> Files(const LifeStore& store) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file() && !path.starts_with(store.Root() + "out/")) files[path] = LifeStore::ReadFile(path);
    }
    return files;
  }

  // No temporary file, guard or lock list is left, and the store
  // directories are read-only.
  static void ExpectClean(const LifeStore& store) {
    for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(std::regex_match(name, kLeftOver)) << "left behind: " << entry.path();
    }
    for (const std::string& directory : {store.ProductDir("p"), store.ProductDir("p") + "cil"}) {
      if (LifeStore::Exists(directory)) {
        EXPECT_EQ(LifeStore::Mode(directory) & 0222, 0u) << directory;
      }
    }
  }

  // The next command on the product works as if nothing had happened.
  static void ExpectNextWorks(const LifeStore& store) {
    const CommandRun next = store.Run({"create", "document", "(p;w)next.txt"});
    EXPECT_EQ(next.exit_code, 0) << next.output;
    EXPECT_FALSE(Has(next.output, "taken over")) << next.output;
  }

  LifeStore store_;
};

// Commands that fail must leave every stored file as it was, name why, and
// leave nothing behind.
TEST_F(StoreSoundness, FailingCommandsLeaveTheStoreAsItWas) {
  const std::string out = store_.Root() + "out/";
  fs::create_directories(out);
  LifeStore::WriteFile(out + "b.txt", "kept\r\n");  // a copy onto it must fail
  chmod((out + "b.txt").c_str(), 0444);
  struct Case {
    std::vector<std::string> words;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      // A restore whose source is missing keeps the stored copy.
      {{"restore", "document", "/no/such/file", "(p;r1)a.txt"}, "", "/no/such/file"},
      // A copy that fails fails the command, after the others are made.
      {{"copyout", "version", "p;r1", out}, "", "could not copy file"},
      {{"linkout", "version", "p;r1", out}, "", "could not copy file"},
      // A line read from standard input with a control character in it.
      {{}, "create document (p;w)c\rr.txt\n", "illegal character"},
      // Words after a complete command.
      {{"create", "document", "(p;w)x.txt", "extra", "words"}, "", "create document"},
  };
  for (const Case& c : cases) {
    const std::string label = c.words.empty() ? c.input : c.words[0] + " " + c.words[1];
    SCOPED_TRACE(label);
    const auto before = Files(store_);
    const Ran ran = Spawn(Program(c.words), c.input);
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_TRUE(Has(ran.output, c.message)) << ran.output;
    EXPECT_EQ(Changed(before, store_), "");
    ExpectClean(store_);
  }
  EXPECT_EQ(LifeStore::ReadFile(out + "a.txt"), "text of a.txt\r\n");
  EXPECT_EQ(LifeStore::ReadFile(out + "b.txt"), "kept\r\n");
  ExpectNextWorks(store_);
}

// A write past the file-size limit fails the command instead of killing it
// half way: nothing of it is left and the protection is back.
TEST_F(StoreSoundness, AFileSizeLimitFailsTheCommandCleanly) {
  ASSERT_EQ(store_.RunHere("update document (p;w)a.txt"), 0);
  store_.WriteWorking("p", "a.txt", std::string(64 * 1024, 'a') + "\r\n");
  LifeStore::WriteFile(store_.Root() + "big.txt", std::string(64 * 1024, 'b') + "\r\n");
  const std::string out = store_.Root() + "out/";
  const std::vector<std::vector<std::string>> commands = {
      {"copyout", "version", "p;w", out},
      {"restore", "document", store_.Root() + "big.txt", "(p;r1)a.txt"},
      {"release", "product", "p", "w", "r2"},
  };
  for (const std::vector<std::string>& words : commands) {
    SCOPED_TRACE(words[0]);
    const auto before = Files(store_);
    std::vector<std::string> argv{"prlimit", "--fsize=20480"};
    for (const std::string& word : Program(words)) argv.push_back(word);
    const Ran ran = Spawn(argv);
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_EQ(Changed(before, store_), "");
    ExpectClean(store_);
    if (LifeStore::Exists(out)) {
      for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_FALSE(std::regex_match(entry.path().filename().string(), kLeftOver)) << entry.path();
      }
    }
  }
  ExpectNextWorks(store_);
}

// An update whose copy fits under the file-size limit but whose work
// version's cil does not: the working copy goes again, nothing names it.
TEST_F(StoreSoundness, AnUpdateThatCannotBeWrittenLeavesNoWorkingCopy) {
  // A long document name makes the work version's cil longer than the limit,
  // which the lock files and the copy of a.txt stay below.
  ASSERT_EQ(store_.RunHere("create document (p;w)" + std::string(200, 'n') + ".txt"), 0);
  const std::string working = store_.WorkDir("p", "w") + "a.txt";
  ASSERT_FALSE(LifeStore::Exists(working));
  const auto before = Files(store_);
  const Ran ran = Spawn({"prlimit", "--fsize=150", LifeStore::Program(), "update", "document", "(p;w)a.txt"});
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_TRUE(Has(ran.output, "File too large")) << ran.output;
  EXPECT_FALSE(LifeStore::Exists(working));
  EXPECT_EQ(Changed(before, store_), "");
  ExpectClean(store_);
  ASSERT_EQ(store_.RunHere("update document (p;w)a.txt"), 0);
  EXPECT_EQ(LifeStore::ReadFile(working), "text of a.txt\r\n");
}

// A FIFO planted where a lock list or a working file belongs is refused at
// once, by name, instead of blocking every user's command in its open.
TEST_F(StoreSoundness, APlantedFifoIsRefusedAtOnce) {
  // Working files of both documents, so that a release copies them.
  ASSERT_EQ(store_.RunHere("update document (p;w)a.txt"), 0);
  ASSERT_EQ(store_.RunHere("update document (p;w)b.txt"), 0);
  struct Case {
    std::string fifo;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {store_.WorkDir("p", "w") + "cil.ci_", {"create", "document", "(p;w)n.txt"}},
      {store_.WorkDir("p", "w") + "a.txt", {"release", "product", "p", "w", "r2"}},
      {store_.WorkDir("p", "w") + "b.txt", {"copy", "document", "(p;w)b.txt", store_.Root() + "b.out"}},
  };
  // An ordinary command's time: the program's own start on a busy machine
  // comes on top. A command blocked in an open would hang until the ten
  // seconds' kill, so the bound stays well below that and well above a
  // release's own work under a sanitizer on a loaded machine.
  const Ran ordinary = Spawn(Program({"show", "versions", "p"}));
  ASSERT_EQ(ordinary.status, 0) << ordinary.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    const std::string kept = store_.Root() + "kept";
    if (LifeStore::Exists(c.fifo)) fs::rename(c.fifo, kept);
    ASSERT_EQ(mkfifo(c.fifo.c_str(), 0666), 0);
    const Ran ran = Spawn(Program(c.words));
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_LT(ran.seconds, std::min(8.0, 2.0 + 3 * ordinary.seconds));
    EXPECT_TRUE(Has(ran.output, c.fifo)) << ran.output;
    fs::remove(c.fifo);
    if (LifeStore::Exists(kept)) fs::rename(kept, c.fifo);
    ExpectClean(store_);
  }
  ExpectNextWorks(store_);
}

// "read attribute" into a file on a nearly full disk: the values go to a
// temporary file first, so the target keeps its old text whole and the
// failure names the target and the cause. The disk is a small tmpfs of the
// test's own, filled to 4 KiB free.
class ReadAttributeOnAFullDisk : public StoreSoundness {
 protected:
  void SetUp() override {
    StoreSoundness::SetUp();
    disk_ = store_.Root() + "disk";
    fs::create_directories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs (needs root): " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  std::string disk_;
  bool mounted_ = false;
};

TEST_F(ReadAttributeOnAFullDisk, LeavesTheTargetAsItWasAndNamesTheCause) {
  const std::string attributes = store_.Root() + "notes.oaf";
  const std::string source = store_.Root() + "values.txt";
  std::string values;
  for (int i = 0; i < 200; ++i) values += "value " + std::to_string(i) + " " + std::string(80, 'v') + "\r\n";
  LifeStore::WriteFile(source, values);
  ASSERT_EQ(store_.RunHere("write attribute " + attributes + " notes " + source), 0);
  const std::string target = disk_ + "/target.txt";
  const std::string old_text = "first old line\r\nsecond old line\r\n";
  LifeStore::WriteFile(target, old_text);
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(disk_.c_str(), &disk), 0);
  const unsigned long long free_bytes = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
  ASSERT_GT(free_bytes, 4096u);
  LifeStore::WriteFile(disk_ + "/filler", std::string(free_bytes - 4096, 'f'));
  std::string output;
  EXPECT_NE(store_.RunHere("read attribute " + attributes + " notes " + target, &output), 0) << output;
  EXPECT_TRUE(Has(output, "read attribute: " + target + ": No space left on device")) << output;
  EXPECT_EQ(LifeStore::ReadFile(target), old_text);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(disk_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"filler", "target.txt"}));
  // With room again the values replace the target, the old text kept as
  // its backup.
  fs::remove(disk_ + "/filler");
  ASSERT_EQ(store_.RunHere("read attribute " + attributes + " notes " + target, &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(target), values);
  EXPECT_EQ(LifeStore::ReadFile(disk_ + "/target.BAK"), old_text);
}

// "read attribute" into a link to the process's own standard output, where
// that is a regular file: the values go through the descriptor the shell
// gave, so what the shell wrote before and after stays, appended or not,
// and nothing is renamed over the file.
TEST_F(StoreSoundness, ReadAttributeToALinkToStandardOutputKeepsTheShellsFile) {
  const std::string attributes = store_.Root() + "notes.oaf";
  const std::string source = store_.Root() + "values.txt";
  LifeStore::WriteFile(source, "one\r\ntwo\r\n");
  ASSERT_EQ(store_.RunHere("write attribute " + attributes + " notes " + source), 0);
  const std::string link = store_.Root() + "stdoutlink";
  const std::string log = store_.Root() + "build.log";
  ASSERT_EQ(::symlink("/proc/self/fd/1", link.c_str()), 0);
  for (const std::string redirection : {">>", ">"}) {
    SCOPED_TRACE(redirection);
    LifeStore::WriteFile(log, "old\n");
    const std::string script =
        "{ echo before; \"$0\" read attribute \"$1\" notes \"$2\"; echo after; } " + redirection + " \"$3\"";
    int status = -1;
    std::string output;
    ASSERT_EQ(sys_RunProgram({"/bin/sh", "-c", script, LifeStore::Program(), attributes, link, log}, status, &output),
              0);
    EXPECT_EQ(status, 0) << output;
    const std::string kept = redirection == ">>" ? "old\n" : "";
    EXPECT_EQ(LifeStore::ReadFile(log), kept + "before\none\r\ntwo\r\nafter\n");
    EXPECT_FALSE(LifeStore::Exists(store_.Root() + "build.BAK"));
    EXPECT_FALSE(LifeStore::Exists(store_.Root() + "stdoutlink.BAK"));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

// The owner of a store that is not root changes a release's attribute
// files by their paths as well as by their documents; the store directories
// are read-only again afterwards.
TEST(StoreSoundnessOwner, AttributeFilesByPathAsTheStoresOwner) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  constexpr unsigned kOwner = 65534;
  ASSERT_EQ(chown(store.Root().c_str(), kOwner, kOwner), 0);
  chmod(store.Root().c_str(), 0755);
  const std::vector<std::vector<std::string>> setup = {
      {"create", "product", "p", store.Root()}, {"update", "product", "p"},
      {"create", "document", "(p;w)vba.oaf"},   {"put", "attribute", "(p;w)vba.oaf", "made", "1"},
      {"release", "product", "p", "w", "r1"},   {"update", "product", "p"},
  };
  for (const std::vector<std::string>& words : setup) {
    const CommandRun run = store.RunAs(kOwner, words);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.output;
  }
  const std::string dba = store.ProductDir("p") + "cil/dba.oaf";
  const std::string vba = store.ProductDir("p") + "vba.1";
  ASSERT_TRUE(LifeStore::Exists(dba));
  ASSERT_TRUE(LifeStore::Exists(vba));
  const std::vector<std::string> files[] = {{dba}, {vba}, {"(p;r1)vba.oaf"}};
  for (const std::vector<std::string>& file : files) {
    SCOPED_TRACE(file[0]);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"put", "attribute", file[0], "owner", "team"},
          {"delete", "attribute", file[0], "owner"}}) {
      const CommandRun run = store.RunAs(kOwner, words);
      EXPECT_EQ(run.exit_code, 0) << words[0] << ": " << run.output;
    }
    for (const std::string& directory : {store.ProductDir("p"), store.ProductDir("p") + "cil"}) {
      EXPECT_EQ(LifeStore::Mode(directory) & 0222, 0u) << directory;
    }
    for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
      EXPECT_FALSE(std::regex_match(entry.path().filename().string(), kLeftOver)) << entry.path();
    }
  }
  const CommandRun put = store.RunAs(kOwner, {"put", "attribute", dba, "kept", "yes"});
  EXPECT_EQ(put.exit_code, 0) << put.output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(dba), "yes"));
}

}  // namespace
