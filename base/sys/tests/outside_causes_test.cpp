// A test that fails for a reason outside the code says which: a full disk
// (a real one: a tiny tmpfs mounted over /tmp in a mount namespace of the
// child's own, so that writes fail with ENOSPC), a peer program that is not
// on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/sys/tests/outside_causes.h"
#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;

constexpr std::size_t kBig = 256 * 1024;

// Run only by FullDiskIsNamed, in a child whose /tmp is full.
TEST(OutsideCauses, DISABLED_WritesOnAFullDisk) {
  TempTree tree;
  tree.Write("big.txt", std::string(kBig, 'x'));
  EXPECT_EQ(tree.Read("big.txt").size(), kBig);
}

TEST(OutsideCauses, FullDiskIsNamed) {
  if (::geteuid() != 0 || testcause::MissingProgram("unshare") != "")
    GTEST_SKIP() << "needs root and unshare to mount a full tmpfs in a namespace of its own";
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  // The tmpfs is the child's alone (unshare makes its mounts private). The
  // test program is opened before the mount and started through that
  // descriptor: a build tree under /tmp is hidden by the mount.
  const std::string script =
      "exec 3<\"$0\" || exit 98; mount -t tmpfs -o size=64k tmpfs /tmp || exit 99; "
      "head -c 1048576 /dev/zero >/tmp/fill 2>/dev/null; "
      "exec /proc/self/fd/3 --gtest_filter=OutsideCauses.DISABLED_WritesOnAFullDisk --gtest_also_run_disabled_tests";
  TempTree tree;
  const auto run = RunTool("/usr/bin/unshare", {"-m", "sh", "-c", script, self}, {"PATH=/usr/bin:/bin"}, tree.Root());
  if (run.exit_code == 99) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << run.err;
  EXPECT_NE(run.exit_code, 0) << "the write on a full disk passed:\n" << run.out;
  EXPECT_NE(run.err.find("test set-up: disk full: /tmp/kvconsole-"), std::string::npos)
      << "the helper did not name the full disk:\n" << run.err;
  EXPECT_NE(run.out.find("[ CAUSE    ] the failure may lie outside the code: disk full: /tmp ("), std::string::npos)
      << "the failure was not told its cause:\n" << run.out;
}

TEST(OutsideCauses, MissingPeerIsNamedWithWhereItComesFrom) {
  TempTree tree;
  const std::string empty = tree.Dir("empty");
  const std::string bin = tree.Dir("bin");
  tree.Write("bin/peer", "#!/bin/sh\n");
  ::chmod((bin + "/peer").c_str(), 0755);
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", (empty + ":" + bin).c_str(), 1);
  EXPECT_EQ(testcause::MissingProgram("xdotool"),
            "xdotool is not installed (not found on PATH); scripts/install-deps installs what the tests need");
  EXPECT_EQ(testcause::MissingProgram("peer"), "");
  EXPECT_EQ(testcause::MissingProgram(empty + "/apache2"),
            empty + "/apache2 is not installed (no such program); scripts/install-deps installs what the tests need");
  ::setenv("PATH", saved.c_str(), 1);

  // The X server's starter says the same, with its own exit code 125.
  std::filesystem::create_symlink("/bin/bash", bin + "/bash");
  const auto run = RunTool(std::string(KV_SOURCE_DIR) + "/scripts/with-xvfb", {"true"}, {"PATH=" + bin}, tree.Root());
  EXPECT_EQ(run.exit_code, 125) << run.err;
  EXPECT_NE(run.err.find("with-xvfb: Xvfb is not installed (not found on PATH); scripts/install-deps"),
            std::string::npos)
      << run.err;
}

TEST(OutsideCauses, ErrorsInWords) {
  EXPECT_EQ(testcause::FileError("cannot write", "/tmp/x", ENOSPC), "disk full: /tmp/x (cannot write)");
  EXPECT_EQ(testcause::FileError("cannot write", "/tmp/x", EACCES), "cannot write /tmp/x: Permission denied");
  EXPECT_EQ(testcause::NoFreePort(EADDRINUSE), "no free port on 127.0.0.1: Address already in use");
  EXPECT_EQ(testcause::DiskFull("/"), "") << "the test machine's root is full";
}

}  // namespace
