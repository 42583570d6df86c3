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

}  // namespace
