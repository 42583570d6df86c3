// Where the program's messages go once the script runs: to the functions of
// a class MessageHandler; a kind whose function the class lacks is dropped;
// only a script without the class has them printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/message.h"
#include "script/running/message_routing.h"
#include "script/console/tests/exec_test_support.h"

namespace {

using exec_test::Output;

struct RoutingCase {
  std::string label;
  std::vector<std::string> handlers;  // the functions the class declares
  bool has_class;
  std::string handled;  // what the handlers saw, one line each
  std::string out;      // printed on standard output
  std::string err;      // printed on standard error
};

std::string Script(const RoutingCase& c) {
  if (!c.has_class) return "void Main()\n{\n}\n";
  std::string text = "class MessageHandler\n{\n";
  for (const std::string& name : c.handlers)
    text += "  void " + name + "(String text)\n  {\n    StdOut(\"" + name + ":\" + text);\n  }\n";
  return text + "}\n";
}

using MessageRouting = exec_test::ScriptFixture;

TEST_F(MessageRouting, EachKindGoesToItsFunctionIsDroppedWithoutOneAndPrintedWithoutTheClass) {
  const RoutingCase cases[] = {
      {"only SystemError", {"SystemError"}, true, "SystemError:e\n", "", ""},
      {"with SystemWarning", {"SystemError", "SystemWarning"}, true, "SystemError:e\nSystemWarning:w\n", "", ""},
      {"all three",
       {"SystemError", "SystemWarning", "SystemInfo"},
       true,
       "SystemError:e\nSystemWarning:w\nSystemInfo:i\n",
       "",
       ""},
      {"no class", {}, false, "", "i\n", "e\nw\n"},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(Load(Script(c))) << errors_;
    Output().clear();
    // Connected as the start of the session connects it.
    MessageSink& sink = app().GetMessageSink();
    sink.Init(&app());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sink.SystemError("e");
    sink.SystemWarning("w");
    sink.SystemInfo("i");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Output(), c.handled);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(app().GetValueStack().Height(), 0u);
  }
}

std::vector<std::pair<std::string, int>>& Shown() {
  static std::vector<std::pair<std::string, int>> shown;
  return shown;
}

void Show(std::string_view text, int kind) { Shown().emplace_back(std::string(text), kind); }

// A windowed program puts its own printer in the console's place: the texts
// of a script without handlers reach it with their kind, and nothing is
// printed.
TEST_F(MessageRouting, AnInstalledPrinterGetsWhatNoHandlerTakesByKind) {
  ASSERT_TRUE(Load("void Main()\n{\n}\n")) << errors_;
  MessageSink& sink = app().GetMessageSink();
  sink.Init(&app());
  Shown().clear();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    KindPrinterScope boxes(Show);
    sink.SystemError("e");
    sink.SystemWarning("w");
    sink.SystemInfo("i");
  }
  sink.SystemWarning("printed again");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Shown(), (std::vector<std::pair<std::string, int>>{
                         {"e", MESSAGE_ERROR}, {"w", MESSAGE_WARNING}, {"i", MESSAGE_INFO}}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "printed again\n") << "the console's printer is back after the scope";
}

// The views ask for their functions strictly: a class without the function
// counts as not found, so that the view's own default runs.
TEST_F(MessageRouting, TheStrictLookUpFindsOnlyAFunctionTheClassHas) {
  ASSERT_TRUE(Load("class VersionView\n{\n  void DisplayWindow()\n  {\n    StdOut(\"shown\");\n  }\n}\n")) << errors_;
  int found = -1;
  EXPECT_EQ(app().CallDefinedFunction("VersionView.BGMenuAction", found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(app().CallDefinedFunction("VersionView.DisplayWindow", found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(Output(), "shown\n");
  {
    LevelMaskScope quiet(0);
    EXPECT_EQ(app().CallFunction("VersionView.BGMenuAction", found), 0);
  }
  EXPECT_EQ(found, 1) << "the name resolves to the class";
}

}  // namespace
