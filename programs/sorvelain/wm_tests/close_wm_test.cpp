// The client under a window manager: the manager's close of the product
// window ends a client whose start script never ends, as a signal does.
#include <chrono>
#include <cstdio>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

TEST_F(ClientTest, TheManagersCloseEndsAStartUpLoopingForEverWithTheLayoutSaved) {
  Start(
      "void StartUp()\n{\n  StdOut(\"looping\");\n  loop { }\n}\n"
      "void ShutDown()\n{\n  SaveWindowLayout();\n  StdOut(\"ShutDown\");\n}\n");
  const std::string window = WaitForWindow();
  ASSERT_NE(window, "") << Err();
  std::size_t taken = 0;
  ASSERT_TRUE(x11test::WaitForLine(root_ + "/out.txt", &taken, "looping")) << Err();
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(RunTool({PW_XCLOSE, window}), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
  EXPECT_LT(ms, 2000) << "the client took " << ms << " ms to end";
  std::printf("the manager's close ended the looping client in %lld ms\n", static_cast<long long>(ms));
  EXPECT_EQ(Out(), "looping\nShutDown\n") << Err();
  EXPECT_NE(ReadFile(root_ + "/home/kivrasto.cfg").find("sorvelain.productwindow.w: "), std::string::npos)
      << "the layout is saved";
  EXPECT_EQ(boxes_, 0) << Err();
}

// A script waiting in System for a program: the manager's close ends the
// program and the client as promptly as a signal does.
TEST_F(ClientTest, TheManagersCloseEndsAStartUpWaitingInSystemPromptly) {
  Start(
      "void StartUp()\n{\n  StdOut(\"waiting\");\n  System(\"sleep 30\");\n}\n"
      "void ShutDown()\n{\n  StdOut(\"ShutDown\");\n}\n");
  const std::string window = WaitForWindow();
  ASSERT_NE(window, "") << Err();
  std::size_t taken = 0;
  ASSERT_TRUE(x11test::WaitForLine(root_ + "/out.txt", &taken, "waiting")) << Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(RunTool({PW_XCLOSE, window}), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
  EXPECT_LT(ms, 1000) << "the client took " << ms << " ms to end";
  std::printf("the manager's close ended the client waiting in System in %lld ms\n", static_cast<long long>(ms));
  EXPECT_EQ(boxes_, 0) << Err();
}

}  // namespace
}  // namespace clienttest
