// A file's stamp tells a file saved again from the one read, even within
// the same second.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/sys/tests/tool_run.h"
#include "client/model/file_stamp.h"

namespace {

TEST(StampTest, ARenamedFileWithTheSameTimeGetsANewStamp) {
  tooltest::TempTree tree;
  const std::string file = tree.Path("cil.cil");
  tooltest::WriteFile(file, "one\n");
  const std::string before = model_FileStamp(file);
  ASSERT_FALSE(before.empty());
  struct stat old {};
  ASSERT_EQ(::stat(file.c_str(), &old), 0);
  // Saved as the database is saved: a new file renamed over the old one,
  // its time put back to the old one's second.
  const std::string temp = tree.Path("cil.tmp");
  tooltest::WriteFile(temp, "two\n");
  ASSERT_EQ(::rename(temp.c_str(), file.c_str()), 0);
  struct timespec times[2] = {{old.st_mtim.tv_sec, 0}, {old.st_mtim.tv_sec, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_NE(model_FileStamp(file), before);
  EXPECT_EQ(model_FileStamp(tree.Path("nosuch")), "");
}

// The stamp's text is the file's device, inode, size and time to the
// nanosecond (nine digits), whatever the digits of the time are.
TEST(StampTest, TheTextIsDeviceInodeSizeAndTimeToTheNanosecond) {
  tooltest::TempTree tree;
  const std::string file = tree.Path("cil.cil");
  tooltest::WriteFile(file, "seven\n");
  struct Case {
    long long seconds;
    long nanoseconds;
  };
  for (const Case& c : {Case{1700000000, 5}, Case{1700000001, 123456789}, Case{0, 0}, Case{2000000000, 999999999}}) {
    struct timespec times[2] = {{c.seconds, c.nanoseconds}, {c.seconds, c.nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%llu:%llu:%lld:%lld.%09ld",
                  static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
                  static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtim.tv_sec),
                  static_cast<long>(status.st_mtim.tv_nsec));
    EXPECT_EQ(model_FileStamp(file), expected) << c.seconds << "." << c.nanoseconds;
  }
}

}  // namespace
