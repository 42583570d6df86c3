// The compiled form of function bodies against the tree walk: every
// benchmark program and a set of small programs run both ways and must
// print the same, answer the same status and result, report the same and
// leave the call stack the same.
#include <string>
#include <utility>
#include <vector>

#include "script/console/tests/compiled_body_support.h"

namespace exec_test {
namespace {

// Each benchmark program as it is but for its sizes, made smaller so that
// the tree walk finishes soon under the sanitizers too.
TEST_F(CompiledBodies, BenchmarkProgramsGiveTheTreeWalksResults) {
  // One benchmark and the edits that shrink it. The name serves twice: ReadBenchmark builds the
  // file name from it, and it labels the failures of that program.
  struct Program {
    const char* name;
    // The pairs are applied in the order listed, each to the text the earlier ones left, and each
    // replaces the first match alone. A text therefore has to be specific enough that its first
    // match is the intended place.
    std::vector<std::pair<std::string, std::string>> sizes;  // text in the program, smaller text
  };
  // Numbers that depend on each other shrink together. In "list" the count goes from 100000 to
  // 2000 and the last item from 99999 to 1999, one less in both sizes. In "sets" 149999 is one
  // less than one and a half times 100000, and 2999 stands in the same relation to 2000. The
  // search for "99999 - i" cannot hit "149999 - i" by mistake, as that has four nines in a row and
  // not five.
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
    // The case holds its own copy of the text, which the loop below edits in place. The stack dump
    // stays off, since the field keeps its default.
    Case c{program.name, ReadBenchmark(program.name), "Main"};
    for (const auto& [from, to] : program.sizes) {
      std::size_t at = c.script.find(from);
      // A benchmark whose text has changed must not run at full size unnoticed, so a missing size
      // ends the whole test here, and the programs after it are not run. A benchmark file that
      // cannot be opened also ends up here, because ReadBenchmark then returns an empty text. The
      // check has to come before the replace, which throws when given npos as a position.
      ASSERT_NE(at, std::string::npos) << program.name << ": " << from;
      c.script.replace(at, from.size(), to);
    }
    ExpectSame(c);
  }
}

// The cases state no expected values: a case passes when both engines agree, even if both are
// wrong. What a script returns should therefore depend on the path taken. In "break in nested
// loops" the inner loop ends by j >= 4 for i = 1 but by k > 6 for i = 3, where j stops at 3, and
// the answer "31 44432" holds the sum and the j reached in each round.
TEST_F(CompiledBodies, SmallProgramsGiveTheTreeWalksResults) {
  // Two of the cases pass the range of an int on purpose. In "recursion" Fact(13) is 6227020800,
  // which wraps at 32 bits to 1932053504. In the case of enclosing classes, Bump gives 0, -1, -3
  // and 6 for the arguments 0 to 3 and leaves count at 6 and total at 30. Shadow then sets the
  // member count to 10 before its local hides it, so Bump(0) after Fill adds 10 * 3 to 2147483647,
  // which wraps to -2147483619.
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
      {"members of variables that a class holds", R"(
class Store
{
  StringList words;
  StringList other;
  int count;
  void Reset()
  {
    count = 0;
  }
  void Add(String w)
  {
    words.InsLast(w);
    count = count + 1;
  }
}
String Main()
{
  String r;
  String w;
  int i;
  i = 0;
  Store.Reset();
  loop {
    if (i >= 6) break;
    Store.words.InsLast("w" + Str(5 - i));
    Store.Add("a" + Str(i));
    i = i + 1;
  }
  Store.words.Sort();
  Store.other.InsLast(Store.words.GetFirst());
  r = "";
  // A body that adds to the class's list walks the values it had before.
  iterate w in Store.words {
    Store.words.InsLast(w + "+");
    Store.other.InsLast(w);
    r = r + w + ",";
  }
  return r + Str(Store.words.Len()) + " " + Str(Store.other.Len()) + " " + Str(Store.count);
}
)", "Main"},
      {"calls given calls as arguments", R"(
class Tally
{
  int total;
  String last;
  void Reset()
  {
    total = 0;
    last = "";
  }
  void Count(String word, int size)
  {
    total = total + size;
    last = word;
  }
}
int Twice(int n)
{
  return n * 2;
}
String Join(String a, String b)
{
  return a + "/" + b;
}
String Main()
{
  String line;
  line = "alpha beta 12";
  Tally.Reset();
  Tally.Count(StringGetIx(line, " ", 2), StringToInt(StringGetIx(line, " ", 3)));
  Tally.Count(Join(StringGetIx(line, " ", 1), Str(Twice(3))), Twice(StringToInt("4")));
  return Str(Twice(StringToInt(StringGetIx(line, " ", 3)))) + " " + Join(StringGetIx(line, " ", 1), Str(Twice(3))) +
         " " + Str(Tally.total) + " " + Tally.last;
}
)", "Main"},
      {"a member of a class's variable given too many arguments", R"(
class Store
{
  StringList words;
}
String Main()
{
  Store.words.InsLast("x");
  Store.words.InsLast("x", "y");
  return Str(Store.words.Len());
}
)", "Main"},
      {"an int read in a loop before it was set", R"(
String Main()
{
  int i;
  int n;
  i = 0;
  loop {
    if (i >= n) break;
    i = i + 1;
  }
  return "never";
}
)", "Main"},
      {"an unset value read in the innermost of several calls", R"(
int F(int n)
{
  int u;
  if (n == 0) return u + 1;
  return F(n - 1) + u;
}
String Main()
{
  return Str(F(3));
}
)", "Main"},
      // Names that are no locals assigned and read in integer expressions:
      // an int of the class, of an enclosing one and of the program, one
      // not set yet, one holding a text, a constant, a local that hides a
      // member from its declaration on, and wrapping at 32 bits.
      {"variables of enclosing classes and constants in integer expressions", R"(
const int kStep = 3;
class Outer
{
  int total;
  int seen;
  String label;
  int unset;
  void Reset()
  {
    total = 0;
    seen = 0;
    label = "x";
  }
  void Fill()
  {
    total = 2147483647;
  }
  class Inner
  {
    int count;
    void Reset()
    {
      count = 0;
    }
    int Bump(int by)
    {
      count = count + by;
      total = total + count * kStep;
      seen = seen + 1;
      if (count > 4 && total != 0) return count;
      return 0 - count;
    }
    String Shadow()
    {
      String r;
      count = 10;
      r = Str(count);
      int count;
      count = 20;
      r = r + " " + Str(count);
      return r;
    }
  }
}
String Main()
{
  String r;
  int i;
  Outer.Reset();
  Outer.Inner.Reset();
  r = "";
  i = 0;
  loop {
    if (i >= 4) break;
    r = r + Str(Outer.Inner.Bump(i)) + ",";
    i = i + 1;
  }
  r = r + Str(Outer.total) + " " + Str(Outer.seen) + " " + Outer.Inner.Shadow() + " " + Str(Outer.Inner.count);
  Outer.Fill();
  Outer.Inner.Bump(0);
  r = r + " " + Str(Outer.total);
  try Outer.Inner.Bump(Outer.unset); catch r = r + " unset";
  return r + " " + Outer.label;
}
)", "Main"},
      {"a text member given an integer", R"(
class Box
{
  String label;
  int n;
  void Init()
  {
    label = "x";
  }
  void Set()
  {
    n = 1;
    label = n + 1;
  }
}
String Main()
{
  String r;
  r = "start";
  Box.Init();
  try Box.Set(); catch r = r + " failed";
  return r + " " + Box.label + " " + Str(Box.n);
}
)", "Main"},
      // Built-ins whose arguments hold calls run on their values, unboxed or
      // pushed: each argument once, a failing one ending the call.
      {"built-ins of nested calls", R"(
int Twice(int n)
{
  return n * 2;
}
String Main()
{
  String r;
  String u;
  int n;
  r = "7 x 12a -3";
  n = StringToInt(StringGetIx(r, " ", 1)) + StringToInt(StringGetIx(r, " ", 4));
  r = r + ":" + Str(n);
  try n = StringToInt(StringGetIx(r, " ", 3)); catch r = r + " not a number";
  try n = StringToInt(StringGetIx(r, " ", 9)); catch r = r + " no item";
  try n = StringToInt(StringGetIx(u, " ", 1)); catch r = r + " unset";
  r = r + " " + Str(StrLen(StringGetIx(r, ":", 1))) + " " + StringGetIx(Str(Twice(21)) + " " + Str(Time()), " ", 1);
  n = StringToInt(Str(Twice(StringCountIx(r, " "))));
  return r + " " + Str(n) + " " + Str(StringToInt(StringGetIx(r, " ", Twice(1) - 1) + "1"));
}
)", "Main", true},
  };
  // A mismatch is noted under the case's name and the loop goes on, so one run of the test shows
  // all differing cases. If a script fails to load, both outcomes keep their defaults and compare
  // equal; it is the check on Load inside RunCase that fails then.
  for (const Case& c : cases) ExpectSame(c);
}

// Each engine names the unset value once, at the line that read it.
TEST_F(CompiledBodies, AnUnsetValueIsNamedOnceByEitherEngine) {
  // Main calls F(2), which calls F(1) and then F(0), where the loop reads u while it is unset. The
  // outer calls have an unset u of their own to add, but the failure ends them before they get to
  // it.
  const Case c{"unset in a loop, three calls deep", R"(
int F(int n)
{
  int u;
  int i;
  i = 0;
  if (n == 0) {
    loop {
      i = i + u;
      break;
    }
    return i;
  }
  return F(n - 1) + u;
}
String Main()
{
  return Str(F(2));
}
)", "Main"};
  // The expected values are written out here and not just compared between the engines, so a
  // report that both gave twice would still fail. The flag added to each message tells which
  // engine differed.
  for (bool compiled : {false, true}) {
    Outcome run = RunCase(c, compiled);
    // Main does not return a value here; that would give status 2, the one for which RunCase
    // fetches a text. An Outcome starts at -1, so 0 also shows that the call was made.
    EXPECT_EQ(run.status, 0) << compiled;
    EXPECT_EQ(run.reports, "Line 9: identifier used before set: u|8\n") << compiled;
  }
}

// Int functions and loops run on registers: calls straight into the
// callee's registers, locals loaded and written back around a loop.
TEST_F(CompiledBodies, RegisterCodeGivesTheTreeWalksResults) {
  // Several results go wrong if a local is not written back when a register loop is left, normally
  // or by a failure. In the failing built-in case, the catch must see i = 3 and s = 0 + 1 + 2 + 3
  // = 6. In the walked statements case, s must be 285 after the first loop, so that f becomes
  // 285.5 and passes the test against 285. Wide has nine parameters and nine locals and passes its
  // arguments on shifted by one place, so registers that get mixed up can show in the result.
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
      {"callees with more registers than the machine stack keeps, too deep", R"(
int Wide(int n, int a, int b, int c, int d, int e, int f, int g, int h)
{
  int i;
  int j;
  int k;
  int l;
  int m;
  int o;
  int p;
  int q;
  int s;
  i = a + b;
  j = c + d;
  k = e + f;
  l = g + h;
  m = i * j;
  o = k - l;
  p = m + o;
  q = p + n;
  if (n <= 0) return q;
  s = Wide(n - 1, b, c, d, e, f, g, h, a) + 1;
  return s - q;
}
String Main()
{
  String r;
  r = Str(Wide(3, 1, 2, 3, 4, 5, 6, 7, 8)) + " " + Str(Wide(40, 2, 3, 5, 7, 11, 13, 17, 19));
  try r = r + Str(Wide(5000, 1, 1, 1, 1, 1, 1, 1, 1)); catch r = r + " deep";
  return r;
}
)", "Main", true},
  };
  // Where a case turns the stack dump on, a failing call puts the call stack into the reports,
  // which ExpectSame compares. Calls made straight between registers must then appear there just
  // as walked calls do.
  for (const Case& c : cases) ExpectSame(c);
}

// A function of ints only gets its register form; one that may read an
// unset local does not.
TEST_F(CompiledBodies, IntFunctionsGetARegisterForm) {
  // Branches sets r in both arms of its if, so r has a value on each path to the return. Maybe
  // sets x in one arm alone, so a path remains on which x is read unset.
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
  // This test does not go through RunCase, which unloads the program at its end, while the
  // functions have to be looked up in a loaded one. It therefore chooses the engine itself, before
  // loading as RunCase does.
  SetCompiledBodies(true);
  ASSERT_TRUE(Load(c.script)) << errors_;
  // Main runs before the forms are looked at, so each of the three functions has been called by
  // then. The sum is Twice(2) = 4, Maybe(1) = 1 + 1 = 2 and Branches(3) = 3.
  EXPECT_EQ(CallForText("Main"), "9");
  EXPECT_NE(FunctionNamed("Twice")->Registers(), nullptr);
  EXPECT_NE(FunctionNamed("Branches")->Registers(), nullptr);
  // Maybe was called with 1, where x does get set, and still has no register form: what counts is
  // that some path may read x unset, not what this call did.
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
  // Just the compiled run is made, so the values below are compared with fixed texts and not with
  // the tree walk.
  Outcome run = RunCase(c, true);
  EXPECT_EQ(run.status, 2);
  // Time answers 0, so the innermost call gives 1 + 0, and 2, 3 and 4 multiply that to 24.
  EXPECT_EQ(run.result, "24");
  // Names come newest first: Time, the four calls of Fact for n = 1 up to 4, then Main. There is
  // one line whichever way Time is called, because its unboxed form returns before showing the
  // stack when it declines, and the ordinary call then shows it.
  EXPECT_EQ(run.output, "stack: Time Fact Fact Fact Fact Main\n");
}

}  // namespace
}  // namespace exec_test
