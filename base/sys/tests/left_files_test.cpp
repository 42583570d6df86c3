// Leftovers of killed processes: the temporary files of a replacement and
// the private directories whose maker no longer runs go at the next start;
// what a running process or another account owns stays.
#include "base/sys/files/left_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/files/file_replace.h"
#include "base/sys/files/private_dir.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_state.h"
#include "base/sys/sys_time.h"
#include "sys_test_util.h"

namespace {

using LeftFilesTest = systest::TempDirTest;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

// A process that made both kinds of leftover and was killed: its pid.
pid_t KilledMaker(const std::string& target, const std::string& temp_dir) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    env_Set("ORVATMP", temp_dir);
    sys_ResetForTests();
    FileReplacement replacement;
    const bool made = replacement.Open(target) == 0 && !sys_PrivateDir().empty();
    char byte = made ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 'n';
  (void)!::read(ready[0], &byte, 1);
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return byte == 'y' ? pid : -1;
}

TEST_F(LeftFilesTest, WhatADeadProcessLeftGoesAndTheRestStays) {
  const std::string home = Path("home");
  const std::string temp = Path("tmp");
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  const std::string target = home + "/kivrasto.cfg";
  WriteRaw(target, "old");
  const pid_t dead = KilledMaker(target, temp);
  ASSERT_GT(dead, 0);
  const std::string dead_id = std::to_string(dead);
  // The replacement's name ends in a random number: find it by its prefix.
  std::string dead_file;
  for (const std::string& name : Names(home))
    if (name.rfind("kivrasto.cfg_" + dead_id + ".", 0) == 0) dead_file = home + "/" + name;
  ASSERT_FALSE(dead_file.empty()) << "the killed writer's temporary file";
  ASSERT_EQ(Names(temp).size(), 1u) << "the killed process's private directory";
  const std::string dead_dir = temp + "/" + Names(temp).front();

  // Entries that must stay: this process's own, another account's, names of
  // another shape, a link planted under a dead process's name, and a
  // user's files named as the dead process's temporaries: one unmarked, one
  // bearing the mark of another process (a copy that kept its attributes).
  const std::string own = target + "_" + std::to_string(::getpid()) + ".1";
  const std::string foreign = target + "_" + dead_id + ".7";
  const std::string other_shape = target + "_" + dead_id;
  const std::string users = target + "_" + dead_id + ".4";
  const std::string copied = target + "_" + dead_id + ".5";
  WriteRaw(users, "MINE");
  WriteRaw(copied, "COPY");
  {
    // The mark of the name it was made under, which is not the name it has.
    UniqueFd fd(::open(copied.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd);
    sys_MarkTemporary(fd.get(), target + "_" + dead_id + ".9");
    ASSERT_FALSE(sys_IsMarkedTemporary(copied));
  }
  const std::string own_dir = temp + "/kivrasto-" + std::to_string(::getpid()) + "-abcdef";
  const std::string foreign_dir = temp + "/kivrasto-" + dead_id + "-zzzzzz";
  const std::string victim = Path("victim");
  WriteRaw(own, "x");
  WriteRaw(foreign, "x");
  WriteRaw(other_shape, "x");
  WriteRaw(victim, "keep me");
  ASSERT_EQ(::mkdir(own_dir.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(foreign_dir.c_str(), 0700), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(foreign_dir.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::symlink(victim.c_str(), (dead_dir + "/link").c_str()), 0);

  const char* saved = std::getenv("ORVATMP");
  const std::string saved_tmpdir = saved != nullptr ? saved : "";
  env_Set("ORVATMP", temp);
  sys_ResetForTests();
  std::string warnings;
  {
    systest::Reports reports;
    sys_RemoveLeftReplacements(target);
    for (const std::string& text : reports.texts) warnings += text + "\n";
  }
  sys_RemoveLeftPrivateDirs();

  EXPECT_FALSE(RawExists(dead_file));
  EXPECT_FALSE(RawExists(dead_dir));
  EXPECT_EQ(ReadRaw(victim), "keep me") << "a link is removed, not followed";
  EXPECT_EQ(ReadRaw(target), "old");
  EXPECT_TRUE(RawExists(own));
  EXPECT_TRUE(RawExists(own_dir));
  EXPECT_TRUE(RawExists(other_shape));
  EXPECT_EQ(ReadRaw(users), "MINE");
  EXPECT_EQ(ReadRaw(copied), "COPY");
  for (const std::string& kept : {users, copied})
    EXPECT_NE(warnings.find("4 Kept " + kept + ": named as a file that process " + dead_id +
                            " left, which no longer runs, but not known to be one"),
              std::string::npos)
        << warnings;
  if (root) {
    EXPECT_TRUE(RawExists(foreign)) << "another account's file";
    EXPECT_TRUE(RawExists(foreign_dir)) << "another account's directory";
  }
  if (saved != nullptr) env_Set("ORVATMP", saved_tmpdir);
  else ::unsetenv("ORVATMP");
}

// The one reading of a temporary file's name: what a file made beside
// another bears, and the shapes that are no such name (a user's
// "notes_2024.txt" included).
TEST(TempNames, SplitsTheNamesOfTemporariesAndNothingElse) {
  struct Case {
    const char* name;
    const char* file;  // null: no temporary's name
    unsigned pid;
    const char* tail;
  };
  const Case cases[] = {
      {"cil.cil_123.4", "cil.cil", 123, "4"},
      {"doc.tx$_4711.stale", "doc.tx$", 4711, "stale"},
      {"x.tx__99.4294967295", "x.tx_", 99, "4294967295"},
      {"a_1.2_3.4", "a_1.2", 3, "4"},
      {"kivrasto.cfg_4294967295.0", "kivrasto.cfg", 4294967295u, "0"},
      {"cil.cil_12", nullptr, 0, nullptr},
      {"cil.cil_.4", nullptr, 0, nullptr},
      {"_12.3", nullptr, 0, nullptr},
      {"notes_2024.txt", nullptr, 0, nullptr},
      {"cil.cil_12.", nullptr, 0, nullptr},
      {"cil.cil_12.3x", nullptr, 0, nullptr},
      {"cil.cil_0.1", nullptr, 0, nullptr},
      {"cil.cil_4294967296.1", nullptr, 0, nullptr},
      {"cil.c_4711_93.ci_", nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    TempNameParts parts;
    const bool split = sys_SplitTempName(c.name, parts);
    ASSERT_EQ(split, c.file != nullptr) << c.name;
    if (!split) continue;
    EXPECT_EQ(parts.file, c.file) << c.name;
    EXPECT_EQ(parts.pid, c.pid) << c.name;
    EXPECT_EQ(parts.tail, c.tail) << c.name;
    EXPECT_EQ(parts.Numbered(), std::string_view(c.tail) != "stale") << c.name;
  }
}

}  // namespace
