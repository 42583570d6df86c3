// Methods of classes in their compiled form against the tree walk: their
// register form, int fields read and assigned in place, methods calling
// methods and calls from compiled statements.
#include <string>

#include "script/console/tests/compiled_body_support.h"

namespace exec_test {
namespace {

// Methods of classes on registers: int fields read and assigned in place,
// methods calling methods, failures and the depth limit inside them.
TEST_F(CompiledBodies, MethodsGiveTheTreeWalksResults) {
  // Each result text includes field values, so a write lost or done twice shows. In the first case
  // Feed returns early once rounds is 2, which skips Time() on that pass alone: Tally.count ends
  // at 10 + 11 + 12 + 13 + 3 = 49. In the second, width goes -51, -182, -553, about tripling per
  // call, and leaves the 32-bit range before the last call, so wrap-around has to agree too.
  // Gauge.Checked(4) adds to total and then ends without a return, which is a failure: i stays 4
  // while s and total are both 10.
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
      {"operators on fields, registers and literals", R"(
class Span
{
  int low(100);
  int high(-100);
  int width(0);
  int Note(int n)
  {
    int d;
    int e;
    d = high - n;
    e = 7 - n;
    if (n < low) low = n;
    if (high < n) {
      high = n;
    } else {
      width = high - low;
    }
    if (low == high) return 0;
    width = width + d;
    width = 3 * width;
    width = width - e;
    return width;
  }
}
String Main()
{
  int i;
  int s;
  i = 0;
  s = 0;
  loop {
    if (i >= 30) break;
    s = s + Span.Note((i * 37) - 15 * i);
    i = i + 1;
  }
  return Str(s) + " " + Str(Span.low) + " " + Str(Span.high) + " " + Str(Span.width);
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
  // The cases hold no expected text; what counts is that both ways of running agree. In the last
  // two, counters go up before the call that fails. Meter.reads ends at 28 + 8 = 36, because the
  // failing Read(7) has already counted itself, while x keeps 42. Walker.steps tells how many
  // levels ran before the depth limit, so a form that stopped one level earlier or later would
  // differ there.
  for (const Case& c : cases) ExpectSame(c);
}

// Iterate bodies on registers: the int locals loaded at the first element
// and written back however the walk ends (break, a failing call, the depth
// limit), loops inside, an empty list, and bodies whose locals or fields do
// not allow registers when the walk starts.
TEST_F(CompiledBodies, IterateBodiesGiveTheTreeWalksResults) {
  // Both scripts read int locals after a walk, which shows the write-back. In the first, the break
  // leaves i at 10 before the inner loop runs again, so k is 10, j is 7 + 220 - 80 = 147 and
  // Bin.filled is 55. The nested walk then adds 12 * 12 = 144 to both k and filled. In the second,
  // Probe.Hit(4) fails inside Fail before hits is assigned, so i must come back as 4 and hits
  // stays 1 + 2 + 3 = 6.
  const Case cases[] = {
      {"bodies with breaks, loops and calls, locals read after", R"(
class Bin
{
  int filled(0);
  int Put(int n)
  {
    filled = filled + n;
    return filled;
  }
}
int Steps(int n)
{
  int s;
  s = 0;
  loop {
    if (n <= 1) break;
    n = n - 2;
    s = s + 1;
  }
  return s;
}
String Main()
{
  StringList l;
  StringList none;
  String e;
  String f;
  int i;
  int j;
  int k;
  String r;
  i = 0;
  loop {
    if (i >= 12) break;
    l.InsLast("v" + Str(i));
    i = i + 1;
  }
  i = 0;
  j = 7;
  k = 0;
  iterate e in l {
    i = i + 1;
    j = j + Bin.Put(i) - Steps(i * 3);
    if (i > 9) break;
    loop {
      if (k >= i) break;
      k = k + 2;
    }
  }
  r = Str(i) + " " + Str(j) + " " + Str(k) + " " + Str(Bin.filled);
  iterate e in none {
    k = k + 100;
  }
  iterate e in l {
    r = r + ",";
    iterate f in l {
      Bin.Put(1);
      k = k + 1;
    }
  }
  return r + " " + Str(k) + " " + Str(Bin.filled);
}
)", "Main"},
      {"bodies failing, too deep, or without registers at the start", R"(
class Probe
{
  int hits(0);
  int missing;
  void Hit(int n)
  {
    hits = hits + Fail(n);
  }
  int Fail(int n)
  {
    if (n < 4) return n;
  }
  void Deep(int n)
  {
    Deep(n + 1);
  }
  void Miss(int n)
  {
    missing = missing + n;
  }
  void Fill()
  {
    missing = 0;
  }
}
String Main()
{
  StringList l;
  String e;
  int i;
  int unset;
  String r;
  l.InsLast("a");
  l.InsLast("b");
  l.InsLast("c");
  l.InsLast("d");
  l.InsLast("e");
  l.InsLast("f");
  i = 0;
  r = "";
  try {
    iterate e in l {
      i = i + 1;
      Probe.Hit(i);
    }
  } catch r = "failed at " + Str(i);
  i = 0;
  try {
    iterate e in l {
      i = i + 1;
      Probe.Deep(i);
    }
  } catch r = r + " deep at " + Str(i);
  i = 0;
  try {
    iterate e in l {
      i = i + 1;
      Probe.Miss(i);
    }
  } catch r = r + " missing at " + Str(i);
  Probe.Fill();
  iterate e in l {
    i = i + 1;
    Probe.Miss(i);
  }
  try {
    iterate e in l {
      unset = unset + 1;
    }
  } catch r = r + " unset";
  return r + " " + Str(i) + " " + Str(Probe.hits) + " " + Str(Probe.missing);
}
)", "Main", true},
  };
  // Probe.missing and the local unset start without a value, so the same call of Probe.Miss is
  // walked once before Fill sets the field and once after. The script does not reset i between
  // those two walks: the second must go on from the value the first one left.
  for (const Case& c : cases) ExpectSame(c);
}

// The methods above run on registers: their results are pinned here, and
// which methods have a register form.
TEST_F(CompiledBodies, MethodsGetARegisterForm) {
  // Add and Rename take the same parameter and hold one assignment each. They differ in the type
  // of the field they touch, int against String, and that decides which of them has a register
  // form.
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
  // Load also answers false when the initialise pass fails. errors_ holds just the compile's
  // output, so it can be empty then.
  ASSERT_TRUE(Load(c.script)) << errors_;
  // Add gets 0 to 99, which sum to 99 * 100 / 2 = 4950, and one Rename turns "c" into "cx". The
  // call comes before the checks on Registers(), so a form made at first use would exist by then
  // too.
  EXPECT_EQ(CallForText("Main"), "4950 cx");
  EXPECT_NE(FunctionNamed("Counter.Add")->Registers(), nullptr);
  EXPECT_NE(FunctionNamed("Counter.Get")->Registers(), nullptr);
  // Null means no register form, not a method that cannot run: the "cx" above came from this very
  // body.
  EXPECT_EQ(FunctionNamed("Counter.Rename")->Registers(), nullptr);
}

}  // namespace
}  // namespace exec_test
