#include "base/sys/files/lock_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
