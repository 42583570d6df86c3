// The client's run from start to exit code: entry functions, quits, the end
// of the session by signal, and the failures that end it at once.
#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

TEST_F(ClientTest, WithoutEntryFunctionsItStartsAndSigtermEndsItWithShutDown) {
  Start("void Helper()\n{\n}\n");
  ASSERT_NE(WaitForWindow(), "") << Err();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  EXPECT_EQ(boxes_, 0) << Err();

  // The same with a ShutDown of the script's own: it runs after the loop.
  Start("void ShutDown()\n{\n  StdOut(\"ShutDown ran\");\n}\n");
  ASSERT_NE(WaitForWindow(), "") << Err();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  EXPECT_EQ(Out(), "ShutDown ran\n");
}

TEST_F(ClientTest, AQuitFromStartUpSkipsUserStartUpButTheLoopAndShutDownRun) {
  Start(
      "void StartUp()\n{\n  StdOut(\"StartUp\");\n  Quit();\n}\n"
      "void UserStartUp()\n{\n  StdOut(\"UserStartUp\");\n}\n"
      "void ShutDown()\n{\n  StdOut(\"ShutDown\");\n}\n");
  std::string window = WaitForWindow();
  ASSERT_NE(window, "") << Err();
  ASSERT_EQ(RunTool({PW_XCLOSE, window}), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  EXPECT_EQ(Out(), "StartUp\nShutDown\n");
}

TEST_F(ClientTest, AFailingStartUpInterfaceEndsWithExitCode1WithoutLoopOrShutDown) {
  // SetCFGValue refuses a name with ';': the function fails.
  Start(
      "void StartUpInterface()\n{\n  StdOut(\"interface\");\n  SetCFGValue(\"a;b\", \"x\");\n}\n"
      "void StartUp()\n{\n  StdOut(\"StartUp\");\n}\n"
      "void ShutDown()\n{\n  StdOut(\"ShutDown\");\n}\n");
  EXPECT_EQ(WaitForExit(), 1) << Err();
  EXPECT_EQ(Out(), "interface\n");
}

TEST_F(ClientTest, AStartScriptWithASyntaxErrorEndsWithExitCode1) {
  Start("void StartUp(\n{\n  StdOut(\"never\");\n}\n");
  EXPECT_EQ(WaitForExit(), 1) << Err();
  EXPECT_NE(Err().find("Line 2: datatype expected"), std::string::npos) << "the compiler's report: " << Err();
  EXPECT_EQ(Out(), "");
}

}  // namespace
}  // namespace clienttest
