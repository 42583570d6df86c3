// svhost as a process, headless: a script's SV values through the client's
// provider, and the exit code of a script that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

class SvHostTest : public testing::Test {
 protected:
  // The fatal assertion keeps a test body from running without the product p that the scripts
  // name. env_ is filled first because the create command needs it too; its headless backend also
  // makes svhost skip the message loop, so a run ends by itself after StartUp.
  void SetUp() override {
    env_ = {"CILBASE=" + tree_.Path("cilbase.cil"), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR),
            "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin", "PW_BACKEND=headless"};
    tooltest::ToolRun made =
        tooltest::RunTool(KV_KIVRASTO, {"create", "product", "p", tree_.Dir("store") + "/"}, env_, tree_.Root(), 60);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  }
  tooltest::ToolRun Host(const std::string& script) {
    const std::string path = tree_.Path("script.svx");
    tooltest::WriteFile(path, script);
    return tooltest::RunTool(SVHOST, {"-xprogram=" + path}, env_, tree_.Root(), 60);
  }
  tooltest::TempTree tree_;
  std::vector<std::string> env_;
};

TEST_F(SvHostTest, SvValuesThroughTheClientsProvider) {
  tooltest::ToolRun run = Host(R"(
void StartUp()
{
  SVVersion v;
  StdOut("null " + Str(v.IsNull()));
  try { StdOut(v.GetVersionName()); } catch { StdOut("GetVersionName failed"); }
  v.Constructor("p", "1");
  StdOut("name " + v.GetVersionName());
  v.SetNull();
  v.SetNull();
  StdOut("null again " + Str(v.IsNull()));
  SVProduct a;
  a.Constructor("p", "1", "");
  SVProduct b;
  b = a;
  a.SetNull();
  StdOut("copy " + b.GetProductName() + " " + Str(a.IsNull()));
  SVExternalProduct e;
  e.Constructor("p", "1", "/srv/my docs");
  StdOut("root " + e.GetRootpath());
  SVProduct x;
  x.Constructor("b", "3", "/a;1/b;2");
  SVProduct y;
  y.Constructor("c", "1", "/a;1/b;2");
  StdOut("paths " + x.GetProductPath() + " " + y.GetProductPath());
}
)");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The last line covers two path cases: product b at version 3 replaces the final b;2 of its
  // path, while c differs from that final name and is appended as c;1.
  EXPECT_EQ(run.out,
            "null 1\nGetVersionName failed\nname 1\nnull again 1\ncopy p 1\nroot /srv/my docs\n"
            "paths /a;1/b;3 /a;1/b;2/c;1\n")
      << run.err;
}

TEST_F(SvHostTest, AFailingStartUpEndsWithExitCodeOne) {
  // v is still null, so GetVersionName fails with no catch around it; Judge turns that into 0,
  // ShutDown is skipped and Run returns 1.
  tooltest::ToolRun run = Host("void StartUp() { SVVersion v; StdOut(v.GetVersionName()); }\n");
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  // An unknown option is rejected in main before any backend or session starts, hence 2 rather
  // than 1.
  tooltest::ToolRun usage = tooltest::RunTool(SVHOST, {"--nosuch"}, env_, tree_.Root(), 60);
  EXPECT_EQ(usage.exit_code, 2);
}

}  // namespace
