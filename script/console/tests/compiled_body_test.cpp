// The compiled form of function bodies against the tree walk: every
// benchmark program and a set of small programs run both ways and must
// print the same, answer the same status and result, report the same and
// leave the call stack the same.
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "script/running/compiled_body.h"
#include "script/console/tests/exec_test_support.h"

namespace exec_test {
namespace {

// A stand-in for the built-in Time (the registry knows only the built-ins'
// own names): it shows the names on the call stack, newest first, as a
// failing call would dump them, and answers 0. Called unboxed it declines
// every other time, so that compiled bodies take both ways to it.
class TestWhere : public BuiltinFunction {
 public:
  TestWhere() : BuiltinFunction("Time", TC_INT, {}) {}
  int Run(ScriptApplication& app) override {
    ShowStack(app);
    return vstack_PushInt(app.GetValueStack(), 0);
  }
  int RunUnboxed(ScriptApplication& app, std::span<const ScalarValue> args, ScalarValue& result) override {
    declined_ = !declined_;
    if (declined_ || !args.empty()) return -1;
    ShowStack(app);
    result = ScalarValue::Int(0);
    return 2;
  }

 private:
  static void ShowStack(ScriptApplication& app) {
    Output() += "stack:";
    for (const std::string& name : app.GetCallStack().Names()) Output() += " " + name;
    Output() += '\n';
  }
  bool declined_ = false;
};

struct Case {
  const char* name;
  std::string script;
  const char* function;  // called without arguments
  bool stack_dump = false;  // a failing call dumps the call stack (reports)
};

// What a run showed.
struct Outcome {
  int status = -1;
  std::string result;  // the text of a returned value
  std::string output;
  std::string reports;
  std::vector<std::string> calls;  // the call stack after the run
  std::size_t stack_height = 0;
  int call_depth = 0;
};

class CompiledBodies : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    SetGeneralBuiltinMaker("Time", [] { return std::unique_ptr<Symbol>(new TestWhere()); });
  }
  void TearDown() override {
    SetCompiledBodies(true);
    ScriptFixture::TearDown();
  }

  Outcome RunCase(const Case& c, bool compiled) {
    SetCompiledBodies(compiled);
    Outcome run;
    Output().clear();
    reports_.texts.clear();
    EXPECT_TRUE(Load(c.script)) << c.name << ": " << errors_;
    if (program_ == nullptr) return run;
    if (c.stack_dump) app().EnableStackDump();
    run.status = Call(c.function);
    if (run.status == 2) vstack_PopString(app().GetValueStack(), run.result);
    run.output = Output();
    run.reports = reports_.texts;
    run.calls = app().GetCallStack().Names();
    run.stack_height = app().GetValueStack().Height();
    run.call_depth = CallDepth();
    Unload();
    return run;
  }

  // The script function the name denotes in the loaded program.
  FunctionSymbol* FunctionNamed(const char* name) {
    std::string member;
    auto* found = dynamic_cast<FunctionSymbol*>(ResolveName(InterpreterOf(app()).Scopes(), name, member));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void ExpectSame(const Case& c) {
    Outcome walked = RunCase(c, false);
    Outcome compiled = RunCase(c, true);
    EXPECT_EQ(compiled.status, walked.status) << c.name;
    EXPECT_EQ(compiled.result, walked.result) << c.name;
    EXPECT_EQ(compiled.output, walked.output) << c.name;
    EXPECT_EQ(compiled.reports, walked.reports) << c.name;
    EXPECT_EQ(compiled.calls, walked.calls) << c.name;
    EXPECT_EQ(compiled.stack_height, walked.stack_height) << c.name;
    EXPECT_EQ(compiled.call_depth, walked.call_depth) << c.name;
  }
};

std::string ReadBenchmark(const std::string& name) {
  std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "bench/svx" / (name + ".svx"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each benchmark program as it is but for its sizes, made smaller so that
// the tree walk finishes soon under the sanitizers too.
TEST_F(CompiledBodies, BenchmarkProgramsGiveTheTreeWalksResults) {
  struct Program {
    const char* name;
    std::vector<std::pair<std::string, std::string>> sizes;  // text in the program, smaller text
  };
  const Program programs[] = {
      {"fib", {{"Fib(27)", "Fib(16)"}}},
      {"sum", {{"10000000", "20000"}}},
      {"list", {{"100000", "2000"}, {"item99999", "item1999"}}},
      {"member", {{"1000000", "20000"}}},
      {"method", {{"i >= 1000", "i >= 50"}, {"round >= 1000", "round >= 20"}}},
      {"string", {{"300000", "3000"}, {"item299999", "item2999"}}},
      {"sets", {{"100000", "2000"}, {"99999 - i", "1999 - i"}, {"149999 - i", "2999 - i"}}},
  };
  for (const Program& program : programs) {
    Case c{program.name, ReadBenchmark(program.name), "Main"};
    for (const auto& [from, to] : program.sizes) {
      std::size_t at = c.script.find(from);
      ASSERT_NE(at, std::string::npos) << program.name << ": " << from;
      c.script.replace(at, from.size(), to);
    }
    ExpectSame(c);
  }
}

TEST_F(CompiledBodies, SmallProgramsGiveTheTreeWalksResults) {
  const Case cases[] = {
      {"recursion", R"(
int Even(int n)
{
  if (n == 0) return 1;
  return Odd(n - 1);
}
int Odd(int n)
{
  if (n == 0) return 0;
  return Even(n - 1);
}
int Fact(int n)
{
  if (n <= 1) return 1 + Time();
  return n * Fact(n - 1);
}
String Main()
{
  return Str(Fact(5)) + " " + Str(Even(7) + 2 * Odd(7)) + " " + Str(Fact(13));
}
)", "Main"},
      {"break in nested loops", R"(
String Main()
{
  int i;
  int j;
  int n;
  String s;
  i = 0;
  n = 0;
  s = "";
  loop {
    if (i >= 5) break;
    j = 0;
    loop {
      int k;
      k = i * j;
      if (k > 6) break;
      if (j >= 4) break;
      n = n + k;
      j = j + 1;
    }
    s = s + Str(j);
    i = i + 1;
  }
  return Str(n) + " " + s;
}
)", "Main"},
      {"try around a failing call", R"(
int Fails(int n)
{
  int unset;
  return unset + n;
}
String Main()
{
  String r;
  int x;
  r = "start";
  x = 1;
  try {
    x = Fails(2) + 1;
    r = "after";
  } catch {
    r = "caught " + Str(x);
  }
  try x = x + Fails(3); catch r = r + " again";
  return r;
}
)", "Main"},
      {"throw through two calls", R"(
int Inner(int n)
{
  if (n > 2) throw;
  return n + Time();
}
int Middle(int n)
{
  return Inner(n) * 10;
}
String Main()
{
  String r;
  r = Str(Middle(1));
  try {
    r = r + Str(Middle(3));
  } catch {
    r = r + " thrown";
  }
  return r;
}
)", "Main"},
      {"quit inside calls", R"(
int Stop(int n)
{
  if (n > 1) Quit();
  return n;
}
void Main()
{
  int x;
  x = Stop(1) + 1;
  StdOut(Str(x));
  Stop(2);
  StdOut("not reached");
}
)", "Main"},
      {"quit inside an expression", R"(
int Stop(int n)
{
  Quit();
  return n;
}
String Main()
{
  int x;
  x = 5;
  try x = Stop(1) + 1; catch StdOut("failed " + Str(x));
  return Str(x);
}
)", "Main"},
      {"runaway recursion", R"(
int Down(int n)
{
  return Down(n + 1) + 1;
}
String Main()
{
  int x;
  x = 3;
  try x = Down(0); catch x = x + 1;
  return Str(x);
}
)", "Main"},
      {"locals hide names and blocks end them", R"(
class C
{
int x(7);
int Value(int n)
{
  return n + x;
}
String Main()
{
  String r;
  int n;
  r = Str(x) + Str(Value(1));
  n = 1;
  loop {
    r = r + Str(x);
    int x;
    x = n * 100;
    r = r + Str(x + Value(0));
    if (n == 2) break;
    n = n + 1;
  }
  if (n == 2) {
    String x;
    x = "s";
    r = r + x + x;
  }
  return r + Str(x);
}
}
)", "C.Main"},
      {"values of other kinds go by the tree walk", R"(
int Twice(int n)
{
  return n + n;
}
String Echo(String s)
{
  return s + s;
}
String Main()
{
  int unset;
  String none;
  String r;
  float f;
  r = "";
  f = 1.5;
  try r = r + none; catch r = r + "null text;";
  try r = r + Str(unset + 1); catch r = r + "null int;";
  try r = r + Str(Twice(unset)); catch r = r + "null argument;";
  try r = r + Echo("x" + Str(Twice(2))); catch r = r + "no echo;";
  try { f = f + 1; if (f > 2) r = r + "float;"; } catch r = r + "no float;";
  try { if (Twice(1) + 0 == "2") r = r + "mixed;"; } catch r = r + "no mixed;";
  if (r == "") r = "empty";
  try { if (none == r) r = r + "equal"; else r = r + "unequal"; } catch r = r + "null compared";
  return r;
}
)", "Main"},
      {"operands and calls in order", R"(
int Count(int n)
{
  StdOut("count " + Str(n));
  return n;
}
String Main()
{
  int unset;
  int x;
  String r;
  r = "";
  x = 0;
  try x = unset + Count(1); catch r = r + "a;";
  x = (Count(0) && Count(2)) + (Count(3) || Count(4)) + (Count(7) && Count(8));
  r = r + Str(x) + ";";
  if (Count(5) - 5 == 0 && Count(6) > 1) r = r + "c;";
  try r = r + Str(Count(unset) + 1); catch r = r + "d;";
  return r;
}
)", "Main"},
      {"a list and its members", R"(
String Main()
{
  StringList l;
  String e;
  String r;
  int i;
  i = 0;
  r = "";
  loop {
    if (i >= 5) break;
    l.InsLast("e" + Str(i * i));
    i = i + 1;
  }
  iterate e in l {
    if (e != "e4") r = r + e + ",";
  }
  // A body that adds to the list walks the values the list had before.
  iterate e in l {
    l.InsLast(e + "+");
    r = r + e;
  }
  return r + Str(l.Len());
}
)", "Main"},
  };
  for (const Case& c : cases) ExpectSame(c);
}

// Int functions and loops run on registers: calls straight into the
// callee's registers, locals loaded and written back around a loop.
TEST_F(CompiledBodies, RegisterCodeGivesTheTreeWalksResults) {
  const Case cases[] = {
      {"depth limit in nested register calls, stack dumped", R"(
int Step(int n)
{
  if (n <= 0) return 0;
  return Step(n - 1) + 1;
}
int Middle(int n)
{
  return Step(n) + Step(n + 1);
}
int Top(int n)
{
  return Middle(n) * 2;
}
int Down(int n)
{
  return Down(n + 1) + 1;
}
String Main()
{
  String r;
  int x;
  // Callees first: a caller gets its register form only when they have theirs.
  r = Str(Step(1)) + Str(Middle(1)) + Str(Top(1)) + Str(Top(900));
  try r = r + Str(Top(5000)); catch r = r + " deep";
  x = 7;
  try x = x + Down(0); catch x = x + 1;
  return r + " " + Str(x) + " " + Str(Top(3));
}
)", "Main", true},
      {"a failing built-in inside a compiled loop", R"(
String Main()
{
  int i;
  int unset;
  int s;
  String r;
  i = 0;
  s = 0;
  r = "";
  try {
    loop {
      if (i >= 5) break;
      s = s + i;
      if (i == 3) r = r + Str(unset);
      r = r + Str(i);
      i = i + 1;
    }
  } catch r = r + " caught at " + Str(i) + " sum " + Str(s);
  return r;
}
)", "Main", true},
      {"walked statements read locals after register loops", R"(
String Main()
{
  int i;
  int s;
  float f;
  String r;
  i = 0;
  s = 0;
  loop {
    if (i >= 10) break;
    s = s + i * i;
    i = i + 1;
  }
  f = s + 0.5;
  r = Str(i) + " " + Str(s);
  loop {
    if (i >= 20) break;
    i = i + 3;
  }
  r = r + " " + Str(i);
  if (f > 285) r = r + " float";
  i = 0;
  loop {
    int j;
    j = 0;
    loop {
      if (j >= i) break;
      s = s + j;
      j = j + 1;
    }
    r = r + "," + Str(j);
    i = i + 1;
    if (i > 3) break;
  }
  return r + " " + Str(s);
}
)", "Main"},
      {"unset locals, AND and OR values, wrapping, locals of loops", R"(
int Maybe(int n)
{
  int x;
  if (n > 0) x = 1;
  return x + n;
}
int Values(int n)
{
  int a;
  int b;
  a = (n || 0) + (0 || n * 2) + (n && 3) + (0 && n) + !n + -n;
  b = 2147483647;
  b = b + n;
  loop {
    int k;
    k = a * 3 + 1;
    if (k > 1000) break;
    a = k;
  }
  return a + b;
}
int Branches(int n)
{
  int r;
  if (n > 0) {
    r = n;
  } else {
    int k;
    k = -n;
    r = k * 2;
  }
  if (n > 5) {
    int m;
    m = n;
    r = r + m;
  }
  return r;
}
String Main()
{
  String r;
  r = Str(Values(5)) + " " + Str(Values(0)) + " " + Str(Maybe(2));
  r = r + " " + Str(Branches(3)) + " " + Str(Branches(-4)) + " " + Str(Branches(7));
  try r = r + Str(Maybe(0)); catch r = r + " unset";
  return r;
}
)", "Main"},
  };
  for (const Case& c : cases) ExpectSame(c);
}

// Methods of classes on registers: int fields read and assigned in place,
// methods calling methods, failures and the depth limit inside them.
TEST_F(CompiledBodies, MethodsGiveTheTreeWalksResults) {
  const Case cases[] = {
      {"methods updating fields in loops, calling methods", R"(
class Tally
{
  int count(0);
  int total(0);
  int largest(0);
  void Add(int n)
  {
    count = count + 1;
    total = total + n;
    if (n > largest) largest = n;
  }
  int Quotient(int t, int c)
  {
    int q;
    q = 0;
    loop {
      if (t < c) break;
      t = t - c;
      q = q + 1;
    }
    return q;
  }
  int Mean()
  {
    if (count == 0) return 0;
    return Quotient(total, count);
  }
}
class Driver
{
  int rounds(0);
  void Feed(int n)
  {
    int i;
    i = 0;
    loop {
      if (i >= n) break;
      Tally.Add(i * 3 + rounds);
      i = i + 1;
    }
    rounds = rounds + 1;
    if (rounds == 2) return;
    Tally.Add(Time());
  }
}
String Main()
{
  int r;
  r = 0;
  loop {
    if (r >= 4) break;
    Driver.Feed(10 + r);
    r = r + 1;
  }
  return Str(Tally.count) + " " + Str(Tally.total) + " " + Str(Tally.largest) + " " + Str(Tally.Mean()) + " " +
         Str(Driver.rounds);
}
)", "Main"},
      {"fields passed between classes", R"(
class Store
{
  int level(5);
  int Bump(int by)
  {
    level = level + by;
    return level;
  }
}
class User
{
  int seen(0);
  int unset;
  void Take(int v)
  {
    seen = seen + v;
  }
  void Pull()
  {
    seen = seen + Store.level;
  }
  void Copy()
  {
    Take(Store.Bump(seen));
  }
  int Read()
  {
    return unset + seen;
  }
  void Set(int v)
  {
    unset = v;
  }
}
String Main()
{
  int i;
  String r;
  i = 0;
  loop {
    if (i >= 3) break;
    User.Take(Store.level);
    User.Pull();
    User.Copy();
    User.Take(Store.Bump(i));
    i = i + 1;
  }
  r = Str(User.seen) + " " + Str(Store.level);
  try r = r + Str(User.Read()); catch r = r + " unset";
  User.Set(4);
  return r + " " + Str(User.Read());
}
)", "Main", true},
      {"a method failing mid-loop, stack dumped", R"(
class Gauge
{
  int total(0);
  int Checked(int n)
  {
    total = total + n;
    if (n < 4) return total;
  }
}
String Main()
{
  int i;
  int s;
  String r;
  i = 0;
  s = 0;
  r = "";
  try {
    loop {
      if (i >= 8) break;
      s = s + Gauge.Checked(i);
      i = i + 1;
    }
  } catch r = "caught at " + Str(i);
  return r + " " + Str(s) + " " + Str(Gauge.total);
}
)", "Main", true},
      {"methods called from compiled statements, failing and too deep", R"(
class Meter
{
  int reads(0);
  int Read(int n)
  {
    reads = reads + 1;
    if (n < 7) return n * 2;
  }
  void Note(int n)
  {
    reads = reads + n;
  }
  void Deep(int n)
  {
    Deep(n + 1);
  }
}
String Main()
{
  StringList l;
  String e;
  int i;
  int x;
  String r;
  i = 0;
  loop {
    if (i >= 10) break;
    l.InsLast("e" + Str(i));
    i = i + 1;
  }
  i = 0;
  x = 0;
  r = "";
  try {
    iterate e in l {
      Meter.Note(i);
      x = x + Meter.Read(i);
      i = i + 1;
    }
  } catch r = "caught at " + Str(i);
  try {
    iterate e in l {
      Meter.Deep(i);
    }
  } catch r = r + " deep";
  return r + " " + Str(x) + " " + Str(Meter.reads);
}
)", "Main", true},
      {"recursion through methods and the depth limit", R"(
class Walker
{
  int steps(0);
  int Twice(int n)
  {
    return n + n;
  }
  int Down(int n)
  {
    if (n <= 0) return steps;
    steps = steps + 1;
    return Down(n - 1) + Walker.Twice(n) - Twice(n);
  }
  void Forever(int n)
  {
    steps = steps + 1;
    Forever(n + 1);
  }
}
String Main()
{
  String r;
  r = Str(Walker.Down(10)) + " " + Str(Walker.steps);
  try r = r + Str(Walker.Down(5000)); catch r = r + " deep " + Str(Walker.steps);
  try Walker.Forever(0); catch r = r + " forever " + Str(Walker.steps);
  return r;
}
)", "Main", true},
  };
  for (const Case& c : cases) ExpectSame(c);
}

// The methods above run on registers: their results are pinned here, and
// which methods have a register form.
TEST_F(CompiledBodies, MethodsGetARegisterForm) {
  Case c{"counter", R"(
class Counter
{
  int count(0);
  String name("c");
  void Add(int n)
  {
    count = count + n;
  }
  void Rename(int n)
  {
    name = name + "x";
  }
  int Get()
  {
    return count;
  }
}
String Main()
{
  int i;
  i = 0;
  loop {
    if (i >= 100) break;
    Counter.Add(i);
    i = i + 1;
  }
  Counter.Rename(1);
  return Str(Counter.Get()) + " " + Counter.name;
}
)", "Main"};
  SetCompiledBodies(true);
  ASSERT_TRUE(Load(c.script)) << errors_;
  EXPECT_EQ(CallForText("Main"), "4950 cx");
  EXPECT_NE(FunctionNamed("Counter.Add")->Registers(), nullptr);
  EXPECT_NE(FunctionNamed("Counter.Get")->Registers(), nullptr);
  EXPECT_EQ(FunctionNamed("Counter.Rename")->Registers(), nullptr);
}

// A function of ints only gets its register form; one that may read an
// unset local does not.
TEST_F(CompiledBodies, IntFunctionsGetARegisterForm) {
  Case c{"forms", R"(
int Twice(int n)
{
  return n + n;
}
int Maybe(int n)
{
  int x;
  if (n > 0) x = 1;
  return x + n;
}
int Branches(int n)
{
  int r;
  if (n > 0) {
    int k;
    k = n;
    r = k;
  } else {
    r = 0;
  }
  return r;
}
String Main()
{
  return Str(Twice(2) + Maybe(1) + Branches(3));
}
)", "Main"};
  SetCompiledBodies(true);
  ASSERT_TRUE(Load(c.script)) << errors_;
  EXPECT_EQ(CallForText("Main"), "9");
  EXPECT_NE(FunctionNamed("Twice")->Registers(), nullptr);
  EXPECT_NE(FunctionNamed("Branches")->Registers(), nullptr);
  EXPECT_EQ(FunctionNamed("Maybe")->Registers(), nullptr);
}

// The comparison above holds only if the compiled form ran: the small
// programs' results are pinned here as well.
TEST_F(CompiledBodies, CompiledRunsGiveTheExpectedResults) {
  Case c{"fact", R"(
int Fact(int n)
{
  if (n <= 1) return 1 + Time();
  return n * Fact(n - 1);
}
String Main()
{
  return Str(Fact(4));
}
)", "Main"};
  Outcome run = RunCase(c, true);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.result, "24");
  EXPECT_EQ(run.output, "stack: Time Fact Fact Fact Fact Main\n");
}

}  // namespace
}  // namespace exec_test
