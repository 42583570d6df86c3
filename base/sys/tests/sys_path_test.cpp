#include "base/sys/sys_path.h"

#include <fcntl.h>

#include <algorithm>

#include "base/sys/file_io.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using SysPath = systest::TempDirTest;

TEST_F(SysPath, SeparatorsAndTrailingDots) {
  sys_SetNamesUtf8(false);
  const std::pair<std::string, std::string> cases[] = {
      {"a\\b\\c", "a/b/c"},     {"\\srv\\p\\", "/srv/p/"}, {"dir./name..", "dir/name"},
      {"../x/./y", "../x/./y"}, {"a//b", "a/b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sys_NativePath(in), out) << in;
}

TEST_F(SysPath, ExistingPathsAreFoundIgnoringCase) {
  std::filesystem::create_directories(Path("Store/rPROD"));
  WriteRaw(Path("Store/rPROD/cil.cil"), "x");
  WriteRaw(Path("Store/Ab"), "upper first");
  WriteRaw(Path("Store/aB"), "lower first");
  const std::pair<std::string, std::string> cases[] = {
      {"store\\rprod\\CIL.CIL", "Store/rPROD/cil.cil"},
      {"STORE/RPROD/new.Txt", "Store/rPROD/new.Txt"},  // a new file keeps its case
      {"store/ab", "Store/Ab"},                        // first in byte order
      {"Store/aB", "Store/aB"},                        // as spelled when it exists
      {"nowhere/Store", "nowhere/Store"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sys_NativePath(Path(in)), Path(out)) << in;
  SysFile file;
  ASSERT_EQ(rafcc_Open(file, Path("STORE\\RPROD\\CIL.CIL"), 0, 0, 0, 0), 0);
}

TEST_F(SysPath, AFileMadeJustNowIsFoundInAnotherCase) {
  std::filesystem::create_directory(Path("d"));
  EXPECT_EQ(sys_NativePath(Path("d/NEW.TXT")), Path("d/NEW.TXT"));
  WriteRaw(Path("d/new.txt"), "x");
  EXPECT_EQ(sys_NativePath(Path("d/NEW.TXT")), Path("d/new.txt"));
}

TEST_F(SysPath, ASettledDirectoryIsReadAgainWhenItChanges) {
  std::filesystem::create_directory(Path("d"));
  auto age = [&](std::int64_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("d").c_str(), times, 0), 0);
  };
  age(1000000000);
  EXPECT_EQ(sys_NativePath(Path("d/A.txt")), Path("d/A.txt"));
  WriteRaw(Path("d/a.txt"), "x");
  age(1000000100);
  EXPECT_EQ(sys_NativePath(Path("d/A.txt")), Path("d/a.txt"));
}

TEST_F(SysPath, NamesAreLatin1InsideAndUtf8OutsideWhenTheLocaleIsUtf8) {
  sys_SetNamesUtf8(true);
  EXPECT_EQ(sys_ToNativeText("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(sys_FromNative("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
  EXPECT_EQ(sys_FromNative("\xCE\x94 \xFF"), "? \xFF");  // no Latin-1 form; not UTF-8
  SysFile file;
  ASSERT_EQ(rafcc_Open(file, Path("caf\xE9.txt"), 0, 1, 0, 0), 0);
  ASSERT_EQ(rafcc_Close(file), 0);
  EXPECT_TRUE(RawExists(Path("caf\xC3\xA9.txt")));
  EXPECT_EQ(sys_NativePath(Path("CAF\xC9.TXT")), Path("caf\xC3\xA9.txt"));
  std::vector<std::string> names;
  ASSERT_EQ(sys_ReadDir(dir_, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"caf\xE9.txt"});

  sys_SetNamesUtf8(false);
  EXPECT_EQ(sys_ToNativeText("caf\xE9"), "caf\xE9");
  EXPECT_EQ(sys_FromNative("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST_F(SysPath, CurrentDirectory) {
  std::string cwd = sys_CurrentDir();
  ASSERT_FALSE(cwd.empty());
  EXPECT_EQ(cwd.front(), '/');
}

}  // namespace
