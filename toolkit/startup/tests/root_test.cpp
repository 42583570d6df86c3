// The start-up sets the root variable from where the program lies, over
// any value the environment had: tkdemo copied into several directories.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/sys/proc/sys_process.h"

namespace {

namespace fs = std::filesystem;

TEST(RootTest, TheRootIsTheProgramsDirectoryLessALastBin) {
  fs::path tmp = fs::temp_directory_path() / ("tk-root-" + std::to_string(::getpid()));
  // Grown by 41 characters a turn, a separator and forty letters, until the path has at least 200,
  // so that a long directory is tried too.
  fs::path deep = tmp / "app";
  while (deep.string().size() < 200) deep /= std::string(40, 'd');
  struct Case {
    fs::path directory;
    fs::path root;
  } cases[] = {{tmp / "app/bin", tmp / "app"},
               {tmp / "app/BIN", tmp / "app"},
               {tmp / "app/tools", tmp / "app/tools"},
               {deep, deep}};
  ::setenv("KIVRASTO_ROOT", "/elsewhere", 1);
  // The program is copied and run in each directory because the root follows from where it lies. A
  // last bin goes in either case, app/BIN giving app, while app/tools stays whole. The child
  // inherits the variable set above, so its output also shows that the old value lost.
  for (const Case& c : cases) {
    fs::create_directories(c.directory);
    fs::copy_file(TKDEMO, c.directory / "tkdemo", fs::copy_options::overwrite_existing);
    int status = -1;
    std::string output;
    ASSERT_EQ(sys_RunProgram({(c.directory / "tkdemo").string(), "--root"}, status, &output), 0);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "root " + c.root.string() + "\n") << "program in " << c.directory;
  }
  ::unsetenv("KIVRASTO_ROOT");
  std::error_code ignored;
  fs::remove_all(tmp, ignored);
}

}  // namespace
