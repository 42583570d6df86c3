// A script asked to stop (sys_StopRequested: the end of the session, the
// close of the client's window, a time bound) ends at the next round of a
// loop as a quit ends it, in the tree walk and in the compiled and register
// forms alike; a try does not catch it and nothing after the loop runs.
#include <chrono>
#include <string>

#include "base/sys/proc/sys_interrupt.h"
#include "script/console/tests/compiled_body_support.h"

namespace exec_test {
namespace {

TEST_F(CompiledBodies, AStopRequestEndsEveryKindOfLoopAsAQuit) {
  struct StopCase {
    const char* name;
    const char* script;
    bool endless;  // else the stop is asked before the call
  };
  const StopCase cases[] = {
      {"an empty loop", "void Main()\n{\n  loop { }\n  StdOut(\"after\");\n}\n", true},
      {"a loop of int steps alone (register form)",
       "void Main()\n{\n  int i;\n  i = 0;\n  loop { i = i + 1; }\n  StdOut(\"after\");\n}\n", true},
      {"a loop in an int function called from the walk",
       "int Spin(int n)\n{\n  loop { n = n + 1; if (n < 0) n = 0; }\n  return n;\n}\n"
       "void Main()\n{\n  Spin(1);\n  StdOut(\"after\");\n}\n",
       true},
      {"a loop of calls inside a try",
       "void Main()\n{\n  String s;\n  int i;\n  i = 0;\n  try {\n    loop { s = Str(i); i = i + 1; }\n  }\n"
       "  catch {\n    StdOut(\"caught\");\n  }\n  StdOut(\"after\");\n}\n",
       true},
      {"an iterate",
       "void Main()\n{\n  StringList l;\n  String e;\n  l.InsLast(\"a\");\n  l.InsLast(\"b\");\n"
       "  iterate e in l { StdOut(e); }\n  StdOut(\"after\");\n}\n",
       false},
  };
  for (const StopCase& c : cases) {
    for (bool compiled : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compiled ? ", compiled" : ", walked"));
      SetCompiledBodies(compiled);
      ASSERT_TRUE(Load(c.script)) << errors_;
      Output().clear();
      sys_ClearStopRequest();
      if (!c.endless) sys_RequestStop();
      const auto start = std::chrono::steady_clock::now();
      int status = 0;
      {
        StopDeadline bound(20);
        status = Call("Main");
      }
      const auto took = std::chrono::steady_clock::now() - start;
      sys_ClearStopRequest();
      EXPECT_EQ(status, 3) << "the call ends as a quit";
      EXPECT_EQ(Output(), "") << "nothing after the loop ran";
      EXPECT_LT(took, std::chrono::seconds(2));
      EXPECT_EQ(app().GetValueStack().Height(), 0u);
      Unload();
    }
  }
}

}  // namespace
}  // namespace exec_test
