// The refusals of the file layer as an ordinary account sees them: the
// probe program runs each operation as the unprivileged user 65534 in a
// directory that user owns.
#include <pwd.h>
#include <unistd.h>

#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

// Serves as both user and group id in the chown calls of SetUp.
constexpr uid_t kNobody = 65534;

class Refusals : public systest::TempDirTest {
 protected:
  // Everything is made as root first and only then handed over, since the later steps need root's
  // rights. When the process isn't root or setpriv is missing, the skip returns from here and the
  // test bodies don't run.
  void SetUp() override {
    systest::TempDirTest::SetUp();
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    std::filesystem::create_directory(Path("locked"));
    WriteRaw(Path("ro.txt"), "keep");
    WriteRaw(Path("w.txt"), "movable");
    WriteRaw(Path("locked/f.txt"), "inside");
    // This file is left out of the chown list below, so it stays root's and the unprivileged user
    // may not change its mode.
    WriteRaw(Path("rootfile"), "root's");
    for (const char* name : {"", "/locked", "/ro.txt", "/w.txt", "/locked/f.txt"})
      ASSERT_EQ(::chown((dir_ + name).c_str(), kNobody, kNobody), 0);
    ::chmod(Path("ro.txt").c_str(), 0444);
    ::chmod(Path("locked").c_str(), 0555);
  }

  // Runs the probe as the unprivileged user; its report and result lines.
  static std::string RunAsNobody(const std::vector<std::string>& args) { return systest::RunProbe(true, args); }
};

// Adding, removing or renaming an entry needs write permission on the directory, not on the file,
// so mode 0555 on "locked" refuses even the deletion of a file the user owns.
TEST_F(Refusals, AnOrdinaryAccountIsToldPermissionDenied) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  // Outputs are compared whole, report line and result line. A refused mkdir or copy ends with
  // result 0 where the other operations give -1. Changing the mode of another user's file fails
  // with EPERM, hence "Operation not permitted" in the last case.
  const Case cases[] = {
      {{"write", Path("ro.txt")}, "report: Open create: " + Path("ro.txt") + ": Permission denied\nresult: -1\n"},
      {{"append", Path("ro.txt")}, "report: Open append: " + Path("ro.txt") + ": Permission denied\nresult: -1\n"},
      {{"write", Path("locked/new.txt")},
       "report: Open create: " + Path("locked/new.txt") + ": Permission denied\nresult: -1\n"},
      {{"delete", Path("locked/f.txt")},
       "report: Delete file: " + Path("locked/f.txt") + ": Permission denied\nresult: -1\n"},
      {{"mkdir", Path("locked/sub")},
       "report: Can not create directory: " + Path("locked/sub") + ": Permission denied\nresult: 0\n"},
      {{"rename", Path("w.txt"), Path("locked/f.txt")},
       "report: rafcc_RenameFile: error in rename: " + Path("w.txt") + ", " + Path("locked/f.txt") +
           ": Permission denied\nresult: -1\n"},
      {{"copy", Path("ro.txt"), Path("locked/c.txt")},
       "report: Permission denied: " + Path("locked/c.txt") + "\nresult: 0\n"},
      {{"protect", Path("rootfile"), "1"},
       "report: Set protection: error in chmod: " + Path("rootfile") + ": Operation not permitted\nresult: -1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunAsNobody(c.args), c.output) << c.args[0];
  // The temporary name tried carries the process id and a random number.
  const std::string temp = RunAsNobody({"temp", Path("locked")});
  EXPECT_TRUE(temp.starts_with("report: Create temporary file: " + Path("locked/probe_"))) << temp;
  EXPECT_TRUE(temp.ends_with(".tmp: Permission denied\nresult: -1\n")) << temp;
  // A refused operation must leave no trace: ro.txt was not truncated, the target of the rename
  // kept its text and w.txt is still under its old name.
  EXPECT_EQ(ReadRaw(Path("ro.txt")), "keep");
  EXPECT_EQ(ReadRaw(Path("locked/f.txt")), "inside");
  EXPECT_EQ(ReadRaw(Path("w.txt")), "movable");
  EXPECT_EQ(Mode(Path("rootfile")) & 0200, 0200u);
}

TEST_F(Refusals, TheOwnerMayWorkInItsOwnDirectory) {
  EXPECT_EQ(RunAsNobody({"write", Path("new.txt")}), "result: 0\n");
  // The target is read-only, yet the rename may replace it because the user can write to the
  // directory.
  EXPECT_EQ(RunAsNobody({"rename", Path("w.txt"), Path("ro.txt")}), "result: 0\n");
  EXPECT_EQ(ReadRaw(Path("ro.txt")), "movable");
  // The moved text ends up under the replaced file's mode, 0444; a bare rename would have brought
  // w.txt's own mode along.
  EXPECT_EQ(Mode(Path("ro.txt")), 0444u);
}

}  // namespace
