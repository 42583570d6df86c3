/*
 * Runs the calls of file_tests.h against real files in a temporary directory and checks both what
 * they return and what they leave on disk. Two tables first pin how names are shortened; the later
 * tests write files under Path() and then ask about them or change them. A yes, a no or a value
 * comes back as the result, while IsDir and FileSize also set a separate error to -1 for a missing
 * name. Names may carry a trailing dot, backslashes or another case, and the calls still have to
 * find the file.
 */
#include "base/sys/file_tests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using systest::Reports;
using FileTests = systest::TempDirTest;

// One call takes off one trailing character at most: "name.\" loses its separator but keeps the
// dot, giving "name.". The roots "/" and "C:\" keep their separator, because without it they would
// name something else.
TEST(TrimName, DropsOneDotAndOneSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\", "C:\\"},     {"C:\\dir\\", "C:\\dir"}, {"name.", "name"}, {"name.\\", "name."},
      {"/srv/p/", "/srv/p"}, {"/", "/"},               {"a/..", "a/.."}, {"a/.", "a/."},
      {"..", ".."},          {"", ""},
      // A name of dots alone is that file's, never the directory above.
      {"a/...", "a/..."},    {"....", "...."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(rafcc_TrimmedName(in), out) << in;
}

// Unlike the trimming above, this leaves a name of two characters alone: "a/" stays "a/", while
// "dir/" becomes "dir".
TEST(StripSeparator, KeepsRoots) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\", "\\"}, {"/", "/"}, {"C:\\", "C:\\"}, {"a/", "a/"}, {"dir/", "dir"}, {"/srv/p\\", "/srv/p"}, {"x", "x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(rafcc_StripSeparator(in), out) << in;
}

TEST_F(FileTests, ExistenceAndDirectoryTests) {
  std::filesystem::create_directory(Path("d"));
  WriteRaw(Path("d/f.txt"), "abc");
  // Starts nonzero, so that the 0 expected after the first IsDir proves that the call writes it on
  // success.
  int error = 5;
  EXPECT_EQ(rafcc_Exists(Path("d/f.txt.")), 1);
  EXPECT_EQ(rafcc_Exists(Path("d\\f.txt")), 1);
  EXPECT_EQ(rafcc_Exists(Path("d/none")), 0);
  // The directory part of the name is tested, not its last component: "d/none" gives 1 because d
  // is there, "x/none" gives 0 because x is not.
  EXPECT_EQ(rafcc_DirExists(Path("d/none")), 1);
  EXPECT_EQ(rafcc_DirExists(Path("x/none")), 0);
  EXPECT_EQ(rafcc_IsDir(Path("d/"), error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(rafcc_IsDir(Path("d/f.txt"), error), 0);
  // A missing name gives 0 just as a plain file does, but it also sets the error to -1.
  EXPECT_EQ(rafcc_IsDir(Path("none"), error), 0);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(rafcc_FileSize(Path("d/f.txt"), error), 3);
  // Size 0 alone could mean an empty file; the error of -1 marks the missing one.
  EXPECT_EQ(rafcc_FileSize(Path("none"), error), 0);
  EXPECT_EQ(error, -1);
  ::symlink("f.txt", Path("d/link").c_str());
  // The link leads to a regular file, so the 1 has to come from the name itself, without following
  // it.
  EXPECT_EQ(rafcc_IsLink(Path("d/link")), 1);
  EXPECT_EQ(rafcc_IsLink(Path("d/f.txt")), 0);
}

TEST_F(FileTests, WriteAccessFollowsTheModeBits) {
  WriteRaw(Path("f"), "x");
  EXPECT_EQ(rafcc_NoWriteAccess(0, Path("f")), 0);
  // A missing file counts as one that cannot be written.
  EXPECT_EQ(rafcc_NoWriteAccess(0, Path("none")), 1);
  // Value 1 takes the write bits from owner, group and others, which the mask 0222 covers; value 3
  // below gives the owner's back.
  EXPECT_EQ(rafcc_SetProtection(Path("f"), 1, 0), 0);
  EXPECT_EQ(Mode(Path("f")) & 0222, 0u);
  EXPECT_EQ(rafcc_NoWriteAccess(0, Path("f")), 1);
  EXPECT_EQ(rafcc_SetProtection(Path("f"), 3, 0), 0);
  EXPECT_NE(Mode(Path("f")) & 0200, 0u);
  EXPECT_EQ(rafcc_NoWriteAccess(0, Path("f")), 0);
  // From a status already taken: the owner's bits decide, whoever else may
  // write.
  struct stat status {};
  // 0466 is the telling case: group and others may write, but 0466 & 0200 is 0, so the answer is
  // 1. With 0200 nobody may read, yet the owner may write, and the answer is 0.
  for (const mode_t mode : {0644, 0444, 0466, 0200}) {
    ASSERT_EQ(::chmod(Path("f").c_str(), mode), 0);
    ASSERT_EQ(::stat(Path("f").c_str(), &status), 0);
    EXPECT_EQ(rafcc_NoWriteAccessSeen(Path("f"), status), (mode & 0200) == 0 ? 1 : 0) << std::oct << mode;
  }
  // Directories, by the directory flag and by the directory part of a name.
  std::filesystem::create_directory(Path("d"));
  // For a directory, value 2 takes write access away and 0 gives it back. The name "d/anything"
  // need not exist, since only its directory part counts.
  EXPECT_EQ(rafcc_SetProtection(Path("d/"), 2, 1), 0);
  EXPECT_EQ(rafcc_NoWriteAccess(1, Path("d/anything")), 1);
  EXPECT_EQ(rafcc_SetProtection(Path("d/"), 0, 1), 0);
  EXPECT_EQ(rafcc_NoWriteAccess(1, Path("d/anything")), 0);
}

TEST_F(FileTests, SetProtectionRefusals) {
  WriteRaw(Path("f"), "x");
  Reports reports;
  EXPECT_EQ(rafcc_SetProtection(Path("f"), 5, 0), -1);
  // Looked at before the next call, because an unknown value is refused silently, while a failed
  // stat adds its text to this same list.
  EXPECT_TRUE(reports.texts.empty());
  EXPECT_EQ(rafcc_SetProtection(Path("none"), 1, 0), -1);
  EXPECT_EQ(reports.texts,
            std::vector<std::string>{"8 error in stat: " + Path("none") + ": No such file or directory"});
}

TEST_F(FileTests, SameFileComparesDeviceAndInode) {
  WriteRaw(Path("a"), "same");
  WriteRaw(Path("b"), "same");
  // Same size and times, still two files.
  ASSERT_EQ(rafcc_SetFileTime(Path("a"), 1500000000), 0);
  ASSERT_EQ(rafcc_SetFileTime(Path("b"), 1500000000), 0);
  ::link(Path("a").c_str(), Path("hard").c_str());
  EXPECT_EQ(rafcc_SameFile(Path("a"), Path("b")), 0);
  EXPECT_EQ(rafcc_SameFile(Path("a"), Path("hard")), 1);
  EXPECT_EQ(rafcc_SameFile(Path("a"), Path("A")), 1);  // resolved ignoring case
  // Neither name exists, so there is no inode to compare; the names themselves decide, ignoring
  // case and the kind of separator.
  EXPECT_EQ(rafcc_SameFile(Path("new/X.txt"), Path("NEW\\x.TXT")), 1);
  EXPECT_EQ(rafcc_SameFile(Path("new/X.txt"), Path("new/y.txt")), 0);
  // Two names that exist both, differing only in case, are two files.
  WriteRaw(Path("B"), "same");
  EXPECT_EQ(rafcc_SameFile(Path("b"), Path("B")), 0);
}

// A shell's log that standard output or standard error writes is known by
// every name that reaches it (its own, a hard link, a link to
// /proc/self/fd/N); another regular file, a directory or a device is none,
// also where a stream is a pipe or a device.
TEST_F(FileTests, TheFilesTheStandardStreamsWriteAreKnownByEveryName) {
  const std::string out_text = "the file standard output writes";
  const std::string err_text = "the file standard error writes";
  WriteRaw(Path("out.log"), "");
  WriteRaw(Path("err.log"), "");
  WriteRaw(Path("other"), "");
  ASSERT_EQ(::link(Path("err.log").c_str(), Path("hard").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self/fd/1", Path("fd1").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self/fd/2", Path("fd2").c_str()), 0);
  ASSERT_EQ(::symlink(Path("err.log").c_str(), Path("link").c_str()), 0);
  // Keeps the real streams open under spare descriptors, since dup2 below closes what 1 and 2
  // referred to.
  const int saved_out = ::dup(1);
  const int saved_err = ::dup(2);
  ASSERT_GE(saved_out, 0);
  ASSERT_GE(saved_err, 0);
  // Text still buffered here would otherwise land in the logs once 1 and 2 point to them.
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = ::open(Path("out.log").c_str(), O_WRONLY | O_APPEND);
  const int err = ::open(Path("err.log").c_str(), O_WRONLY | O_APPEND);
  ::dup2(out, 1);
  ::dup2(err, 2);
  struct Case {
    std::string name;
    std::string expected;
  };
  const std::vector<Case> logs = {
      {Path("out.log"), out_text}, {Path("fd1"), out_text}, {Path("err.log"), err_text}, {Path("hard"), err_text},
      {Path("fd2"), err_text},     {Path("link"), err_text}, {Path("other"), ""},       {dir_, ""},
      {Path("missing"), ""},
  };
  // The answers are only collected while the streams are redirected. A failed expectation would
  // print into the logs, so the comparison waits until the real streams are back.
  std::vector<std::string> seen;
  for (const Case& c : logs) seen.push_back(sys_StandardStreamFile(c.name));
  // Streams that are no regular file make no name a log.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::dup2(ends[1], 1);
  ::dup2(ends[1], 2);
  // err.log is still a regular file, but no stream writes it any more, and fd2 now leads to the
  // pipe, so both parts must be empty.
  const std::string through_pipe = sys_StandardStreamFile(Path("fd2")) + sys_StandardStreamFile(Path("err.log"));
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  for (int fd : {saved_out, saved_err, out, err, ends[0], ends[1]}) ::close(fd);
  for (size_t i = 0; i < logs.size(); ++i) EXPECT_EQ(seen[i], logs[i].expected) << logs[i].name;
  EXPECT_EQ(through_pipe, "");
}

TEST_F(FileTests, CompareFilesByContent) {
  // The differences lie behind 2048 equal bytes, so a comparison that stopped there would miss
  // them.
  std::string block(2048, 'z');
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0},
      {block, block + "z", 1},
      {block + "abc", block + "abc", 0},
      {block + "abc", block + "abd", 1},
  };
  for (const Case& c : cases) {
    WriteRaw(Path("a"), c.a);
    WriteRaw(Path("b"), c.b);
    EXPECT_EQ(rafcc_CompareFiles(Path("a"), Path("b")), c.expected) << c.a.size();
  }
  EXPECT_EQ(rafcc_CompareFiles(Path("a"), Path("none")), -1);
}

TEST_F(FileTests, FileTimeAndOwner) {
  WriteRaw(Path("f"), "x");
  int error;
  ASSERT_EQ(rafcc_SetFileTime(Path("f"), 1234567890), 0);
  EXPECT_EQ(rafcc_FileTime(Path("f"), error), 1234567890);
  EXPECT_EQ(rafcc_SetFileTime(Path("none"), 1), -1);
  std::string owner;
  EXPECT_EQ(rafcc_FileOwner(Path("f"), owner), 0);
  EXPECT_FALSE(owner.empty());
  EXPECT_EQ(rafcc_FileOwner(Path("none"), owner), -1);
}

TEST_F(FileTests, TouchMakesNowAndCreatesAMissingFile) {
  WriteRaw(Path("f"), "kept");
  // An old time is set first, so that a touch that changed nothing would fail the check against
  // the clock.
  ASSERT_EQ(rafcc_SetFileTime(Path("f"), 1234567890), 0);
  int error;
  std::int64_t before = static_cast<std::int64_t>(::time(nullptr));
  EXPECT_EQ(rafcc_Touch(Path("f")), 0);
  EXPECT_GE(rafcc_FileTime(Path("f"), error), before);
  EXPECT_EQ(ReadRaw(Path("f")), "kept");
  EXPECT_EQ(rafcc_Touch(Path("new")), 0);
  EXPECT_EQ(rafcc_FileSize(Path("new"), error), 0);
  EXPECT_EQ(error, 0);
  // A missing file is created, a missing directory is not.
  EXPECT_EQ(rafcc_Touch(Path("none/f")), -1);
}

TEST(SystemQueries, PlatformAnswers) {
  EXPECT_EQ(rafcc_GetDrives(), "");
  EXPECT_EQ(path_ShortNamesOnly(), 0);
  EXPECT_EQ(rafcc_IsRemote("\\\\server\\share"), 1);
  EXPECT_EQ(rafcc_IsRemote("/srv/p"), 0);
  // Zero gives an empty text, where strerror in glibc would say "Success".
  EXPECT_EQ(sys_StrError(0), "");
  EXPECT_EQ(sys_StrError(EACCES), "Permission denied");
}

}  // namespace
