// scriptcheck on the object model's classes: every member of every KV
// class, of KVDatabase and of MergeState checks as the tables type it, and
// the rules of the classes that cannot be copied hold.
#include <set>
#include <string>
#include <vector>

#include "checker/tests/checker_fixture.h"
#include "objects/dispatch/member_tables.h"
#include "script/host/builtin_objects.h"
#include "script/values/native_values.h"

namespace {

using namespace checkertest;

std::string VariableOf(TypeCode type) { return "v" + std::string(TypeCodeName(type)); }

// One call of the member on the receiver, its result kept in the variable
// of its type; arguments are literals or the variables of their types.
std::string Arguments(const MemberEntry& member, std::set<TypeCode>& results) {
  std::string text = "(";
  for (int i = 0; i < member.arg_count; ++i) {
    if (i > 0) text += ", ";
    TypeCode arg = member.args[i];
    if (arg == TC_STRING) {
      text += "\"a\"";
    } else if (arg == TC_INT) {
      text += "1";
    } else {
      text += VariableOf(arg);
      if (IsListType(arg) != 0) results.insert(arg);
    }
  }
  return text + ")";
}

std::string CallLine(const std::string& receiver, const MemberEntry& member, std::set<TypeCode>& results) {
  std::string line = "  ";
  if (member.result != TC_VOID) {
    line += VariableOf(member.result) + " = ";
    if (IsKvType(member.result) == 0) results.insert(member.result);
  }
  return line + receiver + "." + member.name + Arguments(member, results) + ";\n";
}

// Each class's variable is declared with its constructor, so it is set.
std::string Declaration(TypeCode code, MemberTable members, std::set<TypeCode>& results) {
  return "  " + std::string(TypeCodeName(code)) + " " + VariableOf(code) + Arguments(members.front(), results) +
         ";\n";
}

// A StartUp that declares one variable of each type involved, calls every
// member of every table once, and reads every result variable.
std::string EveryMemberScript() {
  std::set<TypeCode> results;
  std::string classes;
  std::string calls;
  for (TypeCode code = TC_KVALIAS; code <= TC_KVSERVER; ++code) {
    classes += Declaration(code, ObjectModelMembers(code), results);
    for (const MemberEntry& member : ObjectModelMembers(code)) calls += CallLine(VariableOf(code), member, results);
  }
  MemberTable merge_state = NativeMemberTable(TC_MERGESTATE);
  classes += Declaration(TC_MERGESTATE, merge_state, results);
  for (const MemberEntry& member : merge_state) calls += CallLine(VariableOf(TC_MERGESTATE), member, results);
  for (const MemberEntry& member : kKVDatabaseMembers) calls += CallLine("KVDatabase", member, results);
  results.insert(TC_INT);
  results.insert(TC_STRING);
  std::string values;
  std::string reads;
  for (TypeCode type : results) {
    values += "  " + std::string(TypeCodeName(type)) + " " + VariableOf(type) + ";\n";
    if (IsListType(type) != 0) reads += "  vint = " + VariableOf(type) + ".Len();\n";
  }
  values += "  vint = 1;\n  vString = \"a\";\n";
  reads += "  if (vString == \"\")\n  {\n    vint = 0;\n  }\n  if (vint == 0)\n  {\n    vString = \"b\";\n  }\n";
  return "void StartUp()\n{\n" + values + classes + calls + reads + "}\n";
}

using ObjectModelCheckTest = CheckerTest;

TEST_F(ObjectModelCheckTest, EveryMemberOfEveryClassChecksSilently) {
  std::string script = EveryMemberScript();
  RunResult result = Check(script);
  EXPECT_EQ(result.err, "") << script;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_code, 0);
}

// The console program's own built-ins and the general ones it
// runs scripts with are known to the check.
TEST_F(ObjectModelCheckTest, ConsoleBuiltinsAreKnown) {
  RunResult result = Check(
      "void StartUp()\n{\n  String s;\n  s = ToUpper(ArgGet(\"x\"));\n  StdOut(s + Str(StrLen(s)));\n"
      "  Quit();\n}\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);

  RunResult shipped = Run({std::string(KV_SOURCE_DIR) + "/svx/kivrasto.svx"});
  EXPECT_EQ(shipped.err, "");
  EXPECT_EQ(shipped.exit_code, 0);
}

TEST_F(ObjectModelCheckTest, ClassRulesGiveTheirMessages) {
  struct Case {
    std::string body;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"  KVProduct p(\"p\");\n  p.NoSuch();\n", "Line 4: undeclared classmember: NoSuch\n"},
      {"  KVProduct p(\"p\");\n  p.Delete(1);\n", "Line 4: wrong number of arguments: p.Delete\n"},
      {"  KVAttribute a;\n  a.UnLoadReadOnly();\n",
       "Line 3: constructor is missing: a\nLine 4: identifier used before set: a.UnLoadReadOnly\n"},
      {"  KVServer s(\"h\");\n  StartUp(s);\n", "Line 4: item can not be copied or sent as parameter: s\n"},
      {"  KVServer s(\"h\");\n  KVServer t(\"h\");\n  t = s;\n", "Line 5: item can not be copied or sent as parameter: s\n"},
  };
  for (const Case& c : cases) {
    RunResult result = Check("void StartUp()\n{\n" + c.body + "}\n");
    EXPECT_EQ(result.err, c.err) << c.body;
    EXPECT_EQ(result.exit_code, 1) << c.body;
  }
}

}  // namespace
