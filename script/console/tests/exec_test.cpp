// Scripts run end to end: statements, calls, classes, try/throw, iterate,
// the call-depth limit and the value-stack discipline of calls and
// expressions.
#include "script/host/gui_host.h"
#include "script/running/script_resolver.h"
#include "script/console/tests/exec_test_support.h"

namespace exec_test {
namespace {

using Exec = ScriptFixture;

// Fact(10) nests ten calls, each passing its argument and its result over the value stack. Both
// stacks must be empty afterwards, or a call has left something behind.
TEST_F(Exec, RecursiveFactorialPrintsItsValue) {
  ASSERT_TRUE(Load(R"(
int Fact(int n)
{
  if (n <= 1) return 1;
  return n * Fact(n - 1);
}
void Main()
{
  StdOut(Str(Fact(10)));
}
)")) << errors_;
  // The statuses used throughout: 1 for a function that ended without a value, 2 for one whose
  // value is now on the value stack, 0 for a failure and 3 after Quit.
  EXPECT_EQ(Call("Main"), 1);
  EXPECT_EQ(Output(), "3628800\n");
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
  EXPECT_TRUE(app().GetCallStack().Empty());
}

TEST_F(Exec, ThrowAndFailureAreCaughtAcrossCalls) {
  // The names nothing and Missing are declared nowhere, yet the script has to load: they fail when
  // their statement runs. The try without a catch swallows its failure, and the next statement
  // still runs.
  ASSERT_TRUE(Load(R"(
void Inner()
{
  throw;
}
void Middle()
{
  Inner();
  StdOut("not reached");
}
String Outer()
{
  String r;
  r = "none";
  try {
    Middle();
    r = "after";
  } catch {
    r = "caught";
  }
  return r;
}
String Undeclared()
{
  String r;
  r = "start";
  try nothing = 1;
  try { r = Missing(); } catch r = "failure caught";
  return r;
}
void Uncaught()
{
  Middle();
}
)")) << errors_;
  EXPECT_EQ(CallForText("Outer"), "caught");
  EXPECT_EQ(CallForText("Undeclared"), "failure caught");
  // With no try on the way out, a throw reaches the caller as status 0, just like a failure. The
  // empty output shows that Middle did not go on after Inner in either run.
  EXPECT_EQ(Call("Uncaught"), 0);
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(app().GetCallStack().Empty());
}

// In Count the inner loop makes i passes for i from 1 to 4, so total is 1 + 2 + 3 + 4 = 10. If
// break also ended the outer loop, the result would be 1/1.
TEST_F(Exec, LoopsRunUntilBreakAndBreakEndsOnlyTheInnermost) {
  ASSERT_TRUE(Load(R"(
String Count()
{
  int i;
  int inner;
  int total;
  i = 0;
  total = 0;
  loop {
    if (i == 4) break;
    i = i + 1;
    inner = 0;
    loop {
      inner = inner + 1;
      total = total + 1;
      if (inner >= i) break;
    }
  }
  return Str(i) + "/" + Str(total);
}
int ReturnFromLoop()
{
  int i;
  i = 0;
  loop {
    i = i + 1;
    if (i > 6) return i * 10;
  }
}
)")) << errors_;
  EXPECT_EQ(CallForText("Count"), "4/10");
  // Call leaves a returned value on the value stack, so it has to be popped here. The return
  // leaves the loop at i = 7, the first value above 6, which gives 70.
  EXPECT_EQ(Call("ReturnFromLoop"), 2);
  std::int32_t value = 0;
  ASSERT_EQ(vstack_PopInt(app().GetValueStack(), value), 1);
  EXPECT_EQ(value, 70);
}

TEST_F(Exec, IterateWalksAListAndAnEmptyListRunsNothing) {
  ASSERT_TRUE(Load(R"(
String Join()
{
  StringList l;
  String s;
  String out;
  l.InsLast("a");
  l.InsLast("b");
  l.InsLast("c");
  l.InsFirst("z");
  out = "";
  iterate s in l {
    if (s == "c") break;
    out = out + s + ",";
  }
  return out + "last=" + s + " len=" + Str(l.Len());
}
String Empty()
{
  StringList l;
  String s;
  s = "untouched";
  iterate s in l { StdOut("body"); }
  return s;
}
int WrongElementType()
{
  StringList l;
  int i;
  l.InsLast("a");
  iterate i in l { StdOut("body"); }
  return 1;
}
)")) << errors_ << reports_.texts;
  // The break keeps the loop variable at the element it stopped on, "c". Over an empty list, as in
  // Empty, the variable is not assigned at all.
  EXPECT_EQ(CallForText("Join"), "z,a,b,last=c len=4") << errors_;
  EXPECT_EQ(CallForText("Empty"), "untouched");
  // A String element does not fit an int variable, so the function fails before the body prints
  // anything.
  EXPECT_EQ(Call("WrongElementType"), 0);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
}

TEST_F(Exec, IterateWalksTheListAsItWasWhenTheBodyChangesIt) {
  ASSERT_TRUE(Load(R"(
String Grow()
{
  StringList l;
  String s;
  String out;
  l.InsLast("a");
  l.InsLast("b");
  out = "";
  iterate s in l {
    l.InsLast(s + s);
    out = out + s + ",";
  }
  return out + Str(l.Len());
}
String Cleared()
{
  StringList l;
  String s;
  String out;
  l.InsLast("a");
  l.InsLast("b");
  out = "";
  iterate s in l {
    l.Clear();
    s = s + "!";
    out = out + s + ",";
  }
  return out + Str(l.Len()) + " " + s;
}
)")) << errors_ << reports_.texts;
  // The walk covers the two values present at its start, though "aa" and "bb" are appended
  // meanwhile and the length ends at 4. A walk over the live list would meet its own additions and
  // not end.
  EXPECT_EQ(CallForText("Grow"), "a,b,4") << errors_;
  // Clear in the first pass does not stop the second. Assigning to s changes the variable alone,
  // so the next element still arrives as "b" and s ends as "b!".
  EXPECT_EQ(CallForText("Cleared"), "a!,b!,0 b!") << errors_;
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
}

// A class's list changed by a function the body calls, in every way a list
// changes (a value replaced in place, a new list made by a member, elements
// moved out, the list emptied), also from an inner walk over the same list:
// each walk still sees the values the list had when it began.
TEST_F(Exec, IterateOverAClassListWalksItAsItWasWhateverTheBodyCalls) {
  // The number closing each walked text is the list's length after the walk. It shows that the
  // change did happen: 2 after "remove", 0 after "clear", 4 after "concat".
  const struct {
    const char* how;
    const char* walked;
  } cases[] = {
      {"nothing", "c,a,b,3"}, {"replace", "c,a,b,3"}, {"sort", "c,a,b,3"}, {"reverse", "c,a,b,3"},
      {"remove", "c,a,b,2"},  {"clear", "c,a,b,0"},   {"concat", "c,a,b,4"},
  };
  // One function per case: Walk_<how>.
  std::string walks;
  // CallForText passes no arguments, so each case gets a small function of its own that hands its
  // name to Walk.
  for (const auto& c : cases) {
    walks += std::string("String Walk_") + c.how + "()\n{\n  return Walk(\"" + c.how + "\");\n}\n";
  }
  ASSERT_TRUE(Load(R"(
class Bag
{
  StringList items;
  StringList other;
  void Fill()
  {
    items.Clear();
    items.InsLast("c");
    items.InsLast("a");
    items.InsLast("b");
  }
}
void Change(String how)
{
  if (how == "replace") Bag.items.ReplaceInList("b", "B!");
  if (how == "sort") Bag.items.Sort();
  if (how == "reverse") Bag.items.Reverse();
  if (how == "remove") Bag.items.RemoveFromList("b");
  if (how == "clear") Bag.items.Clear();
  if (how == "concat") {
    Bag.other.Clear();
    Bag.other.InsLast("o");
    Bag.items.ConcatLast(Bag.other);
  }
}
String Walk(String how)
{
  String s;
  String out;
  Bag.Fill();
  out = "";
  iterate s in Bag.items {
    if (s == "c") Change(how);
    out = out + s + ",";
  }
  return out + Str(Bag.items.Len());
}
String Nested()
{
  String s;
  String t;
  String out;
  Bag.Fill();
  out = "";
  iterate s in Bag.items {
    iterate t in Bag.items {
      if (t == "a") Change("clear");
      out = out + s + t + " ";
    }
    Bag.items.InsLast(s + "+");
  }
  return out + Str(Bag.items.Len());
}
)" + walks)) << errors_ << reports_.texts;
  // Change runs at "c", the first element, so the rest of the walk meets a changed list. Bag keeps
  // its members between calls, and it is the Fill at the start of Walk that lets the cases follow
  // one another.
  for (const auto& c : cases) {
    EXPECT_EQ(CallForText(std::string("Walk_") + c.how), c.walked) << c.how << errors_;
  }
  // The first inner walk still gives "cb" although the list was cleared at "a". The outer walk
  // goes on over c, a, b, while each new inner walk sees the list of that moment: "c+" for a, then
  // "c+" and "a+" for b. Three appended items remain.
  EXPECT_EQ(CallForText("Nested"), "cc ca cb ac+ bc+ ba+ 3") << errors_;
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
}

// Who finds name in Inner itself, count in the enclosing Counter and Base outside both classes: 5
// + 7 + 100 = 112.
TEST_F(Exec, ClassesKeepMembersAndNestedClassesResolveInnerFirst) {
  ASSERT_TRUE(Load(R"(
const int Base = 100;
class Counter
{
  int count(0);
  String name("counter");
  void Add(int n)
  {
    count = count + n;
  }
  int Get()
  {
    return count;
  }
  class Inner
  {
    String name("inner");
    String Who()
    {
      return name + "@" + Str(count + Base);
    }
  }
}
String Main()
{
  Counter.Add(5);
  Counter.Add(7);
  return Counter.Inner.Who() + " " + Str(Counter.Get());
}
)")) << errors_;
  EXPECT_EQ(CallForText("Main"), "inner@112 12");
  // Members live as long as the loaded program. The second run starts from count 12, not from the
  // initial value, and adds 12 again.
  EXPECT_EQ(CallForText("Main"), "inner@124 24");
}

TEST_F(Exec, RunawayRecursionEndsWithTheMessage) {
  ASSERT_TRUE(Load(R"(
int Down(int n)
{
  return Down(n + 1) + 1;
}
void Main()
{
  int x;
  x = Down(0);
  StdOut("not reached");
}
)")) << errors_;
  EXPECT_EQ(Call("Main"), 0);
  // The collector writes text, a bar, the level and a newline for each report. A single line here
  // means that the failure is not reported again by each level it unwinds through.
  EXPECT_EQ(reports_.texts, "Call depth exceeded: Down|8\n");
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
  // A depth not counted back while unwinding would make later calls hit the limit too early.
  EXPECT_EQ(CallDepth(), 0);
  EXPECT_TRUE(app().GetCallStack().Empty());
}

// Calls nested inside the arguments of each level use far more machine
// stack per script level; the limit on stack use ends the run the same way.
TEST_F(Exec, RunawayRecursionThroughNestedArgumentsEndsWithTheMessage) {
  ASSERT_TRUE(Load(R"(
int Id(int n)
{
  return n;
}
int Down(int n)
{
  return Id(Id(Id(Down(Id(Id(n + 1)))) + 1));
}
)")) << errors_;
  // Call passes no arguments, so the argument is pushed by hand and CallFunction is told to take
  // one. The catcher that Call would set up is then needed here as well.
  app().GetValueStack().Push(MakeScalarHolder(ScalarValue::Int(0)));
  int found = 0;
  {
    CatcherScope catcher(&reports_);
    EXPECT_EQ(app().CallFunction("Down", found, 1), 0);
  }
  // The innermost call is Down or one of the Id calls around it.
  EXPECT_TRUE(reports_.texts == "Call depth exceeded: Down|8\n" || reports_.texts == "Call depth exceeded: Id|8\n")
      << reports_.texts;
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
  EXPECT_EQ(CallDepth(), 0);
}

TEST_F(Exec, DeepButBoundedRecursionWorks) {
  ASSERT_TRUE(Load(R"(
int Depth(int n)
{
  if (n == 0) return 0;
  return Depth(n - 1) + 1;
}
)")) << errors_;
  // Depth(999) nests 1000 calls, from 999 down to 0, so the limit must leave room for at least
  // that many.
  app().GetValueStack().Push(MakeScalarHolder(ScalarValue::Int(999)));
  int found = 0;
  EXPECT_EQ(app().CallFunction("Depth", found, 1), 2);
  std::int32_t value = 0;
  ASSERT_EQ(vstack_PopInt(app().GetValueStack(), value), 1);
  EXPECT_EQ(value, 999);
}

TEST_F(Exec, StatusesOfStatementsAndCalls) {
  ASSERT_TRUE(Load(R"(
void Quits()
{
  Quit();
  StdOut("not reached");
}
void Nested()
{
  Quits();
  StdOut("not reached either");
}
void BreakOutsideLoop()
{
  break;
}
int NoReturn()
{
  int x;
  x = 1;
}
int EmptyReturn()
{
  return;
}
String WrongReturnType()
{
  return 5;
}
void VoidWithValue()
{
  return 5;
}
)")) << errors_;
  // Status 3 passes up through the callers and stops each of them, which is why Nested prints
  // nothing either.
  EXPECT_EQ(Call("Quits"), 3);
  EXPECT_EQ(Call("Nested"), 3);
  EXPECT_EQ(Call("BreakOutsideLoop"), 0);
  EXPECT_EQ(Call("NoReturn"), 0);
  EXPECT_EQ(Call("EmptyReturn"), 0);
  EXPECT_EQ(Call("WrongReturnType"), 0);
  // A void function may return a value and still ends with status 1. The value is dropped, as the
  // empty stack below confirms.
  EXPECT_EQ(Call("VoidWithValue"), 1);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
  // Starts at 1 so that the 0 checked below must come from CallFunction. Status 0 alone does not
  // tell an unknown function from one that failed.
  int found = 1;
  EXPECT_EQ(app().CallFunction("NotThere", found), 0);
  EXPECT_EQ(found, 0);
}

// Values that cannot enter an expression, calls that give none and calls
// with the wrong number of arguments fail the evaluation and leave the
// caller's values exactly where they were.
TEST_F(Exec, ValueStackDisciplineOfExpressionsAndCalls) {
  ASSERT_TRUE(Load(R"(
StringList Items()
{
  StringList l;
  l.InsLast("x");
  return l;
}
String NullText()
{
  String s;
  return s;
}
void Nothing()
{
}
int Two(int a, int b)
{
  return a + b;
}
String Probe(int which)
{
  String r;
  StringList empty;
  r = "ok";
  if (which == 1) r = Str(1 + Items());
  if (which == 2) r = Str(1 + Nothing());
  if (which == 3) r = Str(Two(1));
  if (which == 4) r = Str(Two(1, 2, 3));
  if (which == 5) { if (NullText() == "x") r = "equal"; }
  if (which == 6) { if (empty.GetFirst() == "x") r = "equal"; }
  if (which == 7) r = Str(Two(Nothing(), 1));
  if (which == 8) r = NullText() + "x";
  if (which == 9) { if (Items()) r = "object as condition"; }
  if (which == 10) r = Items();
  return r;
}
)")) << errors_;
  // A Probe that got past its bad expression would return "ok" or another text with status 2.
  // Cases 5 and 6 matter most here: comparing a String without a value has to fail, not count as
  // unequal.
  for (int which = 1; which <= 10; ++which) {
    SCOPED_TRACE(which);
    // A value of the caller's below the call must survive every failure.
    app().GetValueStack().Push(MakeScalarHolder(ScalarValue::String("caller's")));
    app().GetValueStack().Push(MakeScalarHolder(ScalarValue::Int(which)));
    int found = 0;
    EXPECT_EQ(app().CallFunction("Probe", found, 1), 0);
    // A height of 1 means that the argument is gone and nothing half-evaluated was left. Popping
    // the remaining text empties the stack for the next round.
    ASSERT_EQ(app().GetValueStack().Height(), 1u);
    std::string text;
    ASSERT_EQ(vstack_PopString(app().GetValueStack(), text), 1);
    EXPECT_EQ(text, "caller's");
  }
  // This value serves two calls. The first is told of no arguments, fails and must leave it in
  // place; the second takes it as its one argument. As 0 matches none of the numbered cases, r
  // stays "ok".
  app().GetValueStack().Push(MakeScalarHolder(ScalarValue::Int(0)));
  EXPECT_EQ(CallForText("Probe"), "status 0");  // no argument pushed
  int found = 0;
  EXPECT_EQ(app().CallFunction("Probe", found, 1), 2);
  std::string text;
  ASSERT_EQ(vstack_PopString(app().GetValueStack(), text), 1);
  EXPECT_EQ(text, "ok");
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
}

TEST_F(Exec, ExpressionsCompareCaseSensitivelyWithIntegerTruth) {
  ASSERT_TRUE(Load(R"(
String Values()
{
  float f;
  f = 7 / 2;
  return Str("a" == "A") + Str("a" == "a") + Str(3 > 2) + Str(!0) + Str(5 || 0) + Str(0 && Missing())
      + Str(2147483647 + 1) + Str(-3 * 4) + " " + ("report.TXT" - ".TXT") + " " + ("ab" < "abc");
}
)")) << errors_;
  // "ab" < "abc" is an int inside a String concatenation: a type error.
  EXPECT_EQ(CallForText("Values"), "status 0");
  // Load drops the program before it, so Values can be defined again. The digits 011150 are the
  // six leading Str calls in order: 5 || 0 gives 5, not 1, and 0 && Missing() gives 0 without
  // calling the undeclared function. Dividing 7 by 2 gives 3.5, and int addition wraps to the
  // lowest value.
  ASSERT_TRUE(Load(R"(
String Values()
{
  float f;
  f = 7 / 2;
  if (f != 3.5) return "float";
  return Str("a" == "A") + Str("a" == "a") + Str(3 > 2) + Str(!0) + Str(5 || 0) + Str(0 && Missing())
      + Str(2147483647 + 1) + Str(-3 * 4) + " " + ("report.TXT" - ".TXT");
}
)")) << errors_;
  EXPECT_EQ(CallForText("Values"), "011150-2147483648-12 report");
}

TEST_F(Exec, ResolverAsEvaluatorCallbacksReadsVariablesAndCalls) {
  ASSERT_TRUE(Load(R"(
const int Ten = 10;
int Twice(int n)
{
  return n * 2;
}
)")) << errors_;
  // The tree for Twice(Ten) + 1 is built by hand, without the compiler. The evaluator asks the
  // resolver for the constant and for the call, so 10 * 2 + 1 = 21.
  ScriptResolver resolver(app());
  ExprEvaluator evaluator;
  evaluator.SetIgnoreCase(false);
  evaluator.SetIntegerTruth(true);
  ExprList arguments;
  arguments.push_back(expr_NewName("Ten", nullptr));
  ExprPtr tree = expr_NewOperator(expr_NewCall("Twice", nullptr, std::move(arguments)), expr_NewInteger(1), OP_ADD);
  ExprPtr value = evaluator.Evaluate(tree.get(), resolver);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->kind, EXPR_INTEGER);
  EXPECT_EQ(value->integer, 21);
  // Twice returned its value over the value stack, and the resolver must have taken it off again
  // to hand it to the evaluator.
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
}

}  // namespace
}  // namespace exec_test

namespace exec_test {
namespace {

// A UI built-in for the test: answers 1 when it was made for the product
// view's host.
GuiHost* g_expected_host = nullptr;

class TestMenu : public BuiltinFunction {
 public:
  explicit TestMenu(GuiHost* host) : BuiltinFunction("Menu", TC_INT, {}), host_(host) {}
  int Run(ScriptApplication& app) override {
    // The null check keeps a menu made without a host from matching while g_expected_host is still
    // null.
    return vstack_PushInt(app.GetValueStack(), host_ == g_expected_host && host_ != nullptr ? 1 : 0);
  }

 private:
  // Kept for the comparison in Run and not owned.
  GuiHost* host_;
};

TEST_F(Exec, BuiltinsAreRegisteredWhereTheyBelong) {
  // Set before Load, like the makers in SetUp, so that the new application can use it. A name the
  // registry does not know, as in the next line, gives null.
  SetGuiBuiltinMaker("Menu", [](GuiHost* host) { return std::unique_ptr<Symbol>(new TestMenu(host)); });
  EXPECT_EQ(SetGuiBuiltinMaker("NoSuchBuiltin", nullptr), nullptr);
  // The weights give each constant its own decimal digit, so 4210 reads from the right as 0, 1, 2
  // and 4. The two classes differ in the case of one letter, and just the exact name counts as a
  // view.
  ASSERT_TRUE(Load(R"(
int Styles()
{
  NULL();
  return BS_NORMAL + BS_STAY * 10 + BS_DESTRUCTIVE * 100 + BS_DEFAULT * 1000;
}
class ProductView
{
  int InView()
  {
    return Menu();
  }
}
class Productview
{
  int NotAView()
  {
    return Menu();
  }
}
)")) << errors_;
  // Known only now, because Load makes the application that owns the host. TestMenu compares when
  // it runs, not when it is made, so this is early enough.
  g_expected_host = app().GetProductViewHost();
  int found = 0;
  EXPECT_EQ(app().CallFunction("Styles", found), 2);
  std::int32_t value = 0;
  ASSERT_EQ(vstack_PopInt(app().GetValueStack(), value), 1);
  EXPECT_EQ(value, 4210);
  EXPECT_EQ(app().CallFunction("ProductView.InView", found), 2);
  ASSERT_EQ(vstack_PopInt(app().GetValueStack(), value), 1);
  EXPECT_EQ(value, 1);
  // Outside the view classes the UI built-ins do not exist.
  EXPECT_EQ(app().CallFunction("Productview.NotAView", found), 0);
  // The method itself was found, so the status 0 comes from the call of Menu inside it.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(app().GetValueStack().Height(), 0u);
}

}  // namespace
}  // namespace exec_test
