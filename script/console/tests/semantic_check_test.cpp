// The semantic check: one small script per message, checked against the
// exact numbered text, the one-message-per-statement rule, the predefined
// signatures and the order of the unused-identifier warnings.
#include <sstream>

#include "script/console/tests/exec_test_support.h"

namespace exec_test {
namespace {

using SemanticCheck = ScriptFixture;

// Gives the text up to its first newline, or all of it when there is none, so an empty capture
// stays empty. It keeps a row's message apart from whatever the same compile prints after it.
std::string FirstLine(const std::string& text) {
  std::size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// The message is compared whole; the number serves only to look up the format and to tell warnings
// from errors.
struct MessageCase {
  int number;
  const char* script;
  const char* message;
};

const MessageCase kMessageCases[] = {
    {1, "void StartUp() {\n break;\n}\n", "Line 2: break not in loop"},
    {2, "int F() {\n return;\n}\n", "Line 2: return value expected"},
    {3, "void StartUp() {\n return G(1);\n}\nvoid G(int a) {\n}\n", "Line 2: unexpected return value"},
    {4, "void StartUp() {\n loop {\n }\n}\n", "Line 2: no break in loop"},
    {5, "int F() {\n if (1) return 1;\n}\n", "Line 1: no (safe) return from function F"},
    {6, "void StartUp() {\n int x(1) + 2;\n}\n", "Line 2: illegal declaration"},
    {7, "void StartUp() {\n int x;\n x = \"a\" + 1;\n}\n", "Line 3: type mismatch in expression"},
    {8, "const int A = F();\nint F() {\n return 1;\n}\n", "Line 1: non constant expression"},
    {9, "const StringList A = \"x\";\n", "Line 1: constant must be int, float or String"},
    {10, "void StartUp() {\n float f;\n f = 1;\n}\n", "Line 3: type mismatch in assignment"},
    {11, "void StartUp() {\n return 1;\n}\n", "Line 2: return type mismatch"},
    {12, "void StartUp() {\n int x;\n int x;\n}\n", "Line 3: identifier already declared: x"},
    {13, "class A {\n}\nclass A {\n}\n", "Line 3: class already declared: A"},
    {14, "void F() {\n}\nvoid F() {\n}\n", "Line 3: function already declared: F"},
    {15, "const int A = 1;\nconst int A = 2;\n", "Line 2: constant already declared: A"},
    {16, "void StartUp() {\n y = 1;\n}\n", "Line 2: undeclared identifier: y"},
    {17, "void StartUp() {\n String s;\n s = \"a\";\n if (s.Foo() == 1) s = \"b\";\n}\n",
     "Line 4: undeclared classmember: Foo"},
    {18, "const int A = 1;\nvoid StartUp() {\n A = 2;\n}\n", "Line 3: assignment not allowed to identifier: A"},
    {19, "void StartUp() {\n if (\"a\") return;\n}\n", "Line 2: boolean expression expected"},
    {20, "void StartUp() {\n String s;\n if (s.IsNull() == 1) return;\n}\n",
     "Line 3: identifier used before set: s.IsNull"},
    {21, "const int A = 1;\nvoid StartUp() {\n if (A.B == 1) return;\n}\n",
     "Line 3: identifier is not a class: A.B"},
    {22, "int F(int a) {\n return a;\n}\nvoid StartUp() {\n if (F() == 1) return;\n}\n",
     "Line 5: wrong number of arguments: F"},
    {23, "int F(int a) {\n return a;\n}\nvoid StartUp() {\n if (F(\"x\") == 1) return;\n}\n",
     "Line 5: argument mismatch: F"},
    {25, "void Command(int a) {\n}\n", "Line 1: interface mismatch of predefined function: Command"},
    {26, "int F(int a) {\n return a;\n}\nvoid StartUp() {\n int x;\n x = F;\n}\n",
     "Line 6: item can not be copied or sent as parameter: F"},
    {28, "class A {\n}\nvoid StartUp() {\n A();\n}\n", "Line 4: identifier is a class: A"},
    // The edge cases around the same messages.
    {17, "class A {\n}\nvoid StartUp() {\n if (A.B.c == 1) return;\n}\n", "Line 4: undeclared classmember: B"},
    {25, "class MessageHandler {\n void SystemError(int code) {\n }\n}\n",
     "Line 2: interface mismatch of predefined function: MessageHandler.SystemError"},
    {25, "class ProductView {\n String GetProductIcon(String a, int b) {\n return a;\n }\n}\n",
     "Line 2: interface mismatch of predefined function: ProductView.GetProductIcon"},
    {16, "class Productview {\n void F() {\n Menu();\n }\n}\n", "Line 3: undeclared identifier: Menu"},
};

TEST_F(SemanticCheck, EachMessageHasItsNumberAndText) {
  for (const MessageCase& c : kMessageCases) {
    SCOPED_TRACE(c.script);
    bool compiled = Load(c.script, 1);
    std::string line = FirstLine(errors_);
    EXPECT_EQ(line, c.message);
    // The first eight characters are exactly "Line %d:", so every format tested must open with the
    // line number; the wording after it is left to the comparison above.
    EXPECT_EQ(std::string(SemanticMessageFormat(c.number)).substr(0, 8), "Line %d:");
    // 13 and 14 are warnings; every other message fails the compile.
    bool warning = c.number == 13 || c.number == 14;
    // An equality, not a one-way check: a duplicate class or function must still compile, and any
    // other row must be refused.
    EXPECT_EQ(compiled, warning) << errors_;
    Unload();
  }
}

TEST_F(SemanticCheck, AcceptedScriptsPrintNothing) {
  // Several of these are the allowed twin of a refused row: 1.5 instead of 1 for a float, a
  // constant set from a constant instead of a function call, a String set before IsNull asks.
  // Every local and parameter is used, because an unused one would print a warning and spoil the
  // empty text.
  const char* scripts[] = {
      "void StartUp() {\n float f;\n f = 1.5;\n if (f > 1) return;\n}\n",
      "const int A = 1;\nconst int B = A;\nvoid StartUp() {\n if (B == A) return;\n}\n",
      "void StartUp() {\n String s;\n s = \"a\";\n if (s.IsNull() == 1) return;\n}\n",
      "void Other(int a, String b) {\n if (a == 1) return;\n if (b == \"\") return;\n}\nvoid StartUp() {\n Other(1, \"x\");\n}\n",
      "void StartUp() {\n File f;\n f.SetNull();\n if (f.IsNull() == 1) return;\n}\n",
      "class ProductView {\n String GetProductIcon(String a, String b) {\n return a + b;\n }\n}\n",
      "class MessageHandler {\n void SystemError(String text) {\n if (text == \"\") return;\n }\n}\n",
      "void StartUp() {\n int i;\n i = BS_DEFAULT;\n loop {\n  if (i == 4) break;\n }\n}\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    EXPECT_TRUE(Load(script, 1));
    EXPECT_EQ(errors_, "");
    Unload();
  }
}

TEST_F(SemanticCheck, OneMessagePerStatementAndEveryStatementChecked) {
  // In the first statement both y and z are undeclared, and only y, the target, is reported. The
  // check then goes on: w and the break outside a loop get lines of their own.
  ASSERT_FALSE(Load("void StartUp() {\n y = z;\n w = 1;\n break;\n}\n", 1));
  EXPECT_EQ(errors_,
            "Line 2: undeclared identifier: y\n"
            "Line 3: undeclared identifier: w\n"
            "Line 4: break not in loop\n");
}

TEST_F(SemanticCheck, WithoutCheckingTheScriptCompilesAndFailsWhenRun) {
  // With the check on, this script would be reported for the undeclared y and the second class A;
  // without it the load must succeed and print nothing.
  ASSERT_TRUE(Load("void StartUp() {\n y = 1;\n}\nclass A {\n}\nclass A {\n int x;\n}\n", 0)) << errors_;
  EXPECT_EQ(errors_, "");
  // The undeclared y shows only when its statement runs: the call then answers 0.
  EXPECT_EQ(Call("StartUp"), 0);
}

// The warnings of a program: unused locals and parameters when their block
// is left (first pass), then in the second pass each class's unused members
// before the top-level names; within a scope by bucket (first letter, case
// folded; "_" after the letters) and, within a bucket, newest first.
TEST_F(SemanticCheck, UnusedIdentifierWarningsComeInScopeOrder) {
  ASSERT_TRUE(Load(R"(void StartUp()
{
  int zeta;
  int beta;
  int Alpha;
  int apple;
}
int beta()
{
  return 1;
}
int alpha(int unusedParameter)
{
  return 1;
}
class Zed
{
  int count;
  void fa()
  {
  }
  void Fb()
  {
  }
}
const int _u = 1;
class MessageHandler
{
  void SystemInfo(String text)
  {
    if (text == "") return;
  }
}
class LogView
{
  void Anything()
  {
  }
}
)",
                   1));
  EXPECT_EQ(errors_,
            "WARNING: Line 6: Unused identifier: apple\n"
            "WARNING: Line 5: Unused identifier: Alpha\n"
            "WARNING: Line 4: Unused identifier: beta\n"
            "WARNING: Line 3: Unused identifier: zeta\n"
            "WARNING: Line 12: Unused identifier: unusedParameter\n"
            "WARNING: Line 18: Unused identifier: count\n"
            "WARNING: Line 22: Unused identifier: Zed.Fb\n"
            "WARNING: Line 19: Unused identifier: Zed.fa\n"
            "WARNING: Line 36: Unused identifier: LogView.Anything\n"
            "WARNING: Line 12: Unused identifier: alpha\n"
            "WARNING: Line 8: Unused identifier: beta\n"
            "WARNING: Line 34: Unused identifier: LogView\n"
            "WARNING: Line 16: Unused identifier: Zed\n"
            "WARNING: Line 26: Unused identifier: _u\n");
}

}  // namespace
}  // namespace exec_test
