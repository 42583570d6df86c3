/*
 * Exercises the pointer lists, object lists, text lists, key paths and separator lists. The Texts
 * helpers turn a list into plain strings, so a test can compare content and order in one step.
 * Many checks are about the cursor or current element that the previous call left behind, so the
 * order of the statements is part of what is tested. The path tests run the same navigation
 * through a PathList and through the static Navigated, which must agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text/cstr.h"
#include "base/text/ptrlist.h"
#include "base/text/strlist.h"

namespace {

// Reads through begin and end, which leaves the current element where it was. A PathList can be
// passed too, as its base.
std::vector<std::string> Texts(const StrList& list) {
  std::vector<std::string> out;
  for (const WString& s : list) out.push_back(s.ToEscaped());
  return out;
}

std::vector<std::string> Texts(const PtrList<WString>& list) {
  std::vector<std::string> out;
  for (const WString* s : list) out.push_back(s->ToEscaped());
  return out;
}

// Gives the sort a negative, zero or positive answer; the subtraction cannot overflow with the
// small values used here.
struct IntList : PtrList<int> {
  int Compare(const int* a, const int* b) const override { return *a - *b; }
};

TEST(PtrListCursor, WalkRemoveAndEnds) {
  int a = 1, b = 2, c = 3;
  PtrList<int> list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  list.Append(&b);
  list.Append(&a);
  EXPECT_EQ(list.Prepend(&c), 3);
  EXPECT_EQ(list.First(), &c);
  EXPECT_EQ(list.Next(), &b);
  EXPECT_EQ(list.Next(), &a);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);  // stays at the end
  // Running off the end loses the position: Prev does not return to the last element, and only a
  // call such as Last starts a new walk.
  EXPECT_EQ(list.Prev(), nullptr);
  EXPECT_EQ(list.Last(), &a);
  EXPECT_EQ(list.Prev(), &b);
  list.Remove(&b);  // under the cursor: no cursor afterwards
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Count(), 2);

  list.Append(&c);  // c twice: only the first goes
  list.Remove(&c);
  std::vector<int*> left(list.begin(), list.end());
  // The list was c, a, c, so what is left also shows which of the two equal pointers went.
  EXPECT_EQ(left, (std::vector<int*>{&a, &c}));
  list.Remove(&b);  // absent
  EXPECT_EQ(list.Count(), 2);
}

TEST(PtrListSort, OrdersByCompareAndPutsCursorOnHead) {
  // The value 3 appears twice, so the sort has to cope with equal keys.
  std::vector<int> values = {5, 3, 9, 1, 3, 7, 0, 8, 2, 6, 4};
  IntList list;
  for (int& v : values) list.Append(&v);
  list.Sort();
  std::vector<int> sorted;
  for (int* p : list) sorted.push_back(*p);
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(*list.Next(), 1);  // the cursor is on the head

  // Lists of no and one element have nothing to divide, and must come through unchanged.
  IntList empty, one;
  empty.Sort();
  EXPECT_EQ(empty.Count(), 0);
  int x = 4;
  one.Append(&x);
  one.Sort();
  EXPECT_EQ(one.First(), &x);
}

TEST(PtrListSort, StrPtrListCaseFlag) {
  WString b("b"), upper_a("A"), lower_a("a");
  StrPtrList list;
  list.Append(&b);
  list.Append(&upper_a);
  list.Append(&lower_a);
  list.Sort();
  // Case-sensitive order follows the character codes: "A" is 0x41, "a" 0x61 and "b" 0x62.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "a", "b"}));
  list.SetCaseSensitive(0);
  list.Append(&b);
  list.Remove(&b);  // back to three, b first now
  list.Sort();
  auto texts = Texts(list);
  // With case ignored "A" and "a" are equal and may stand in either order, so only the place of
  // "b" is checked exactly.
  EXPECT_EQ(texts.back(), "b");
  EXPECT_EQ(cstr_CompareNoCase(texts[0], "a"), 0);
  EXPECT_EQ(cstr_CompareNoCase(texts[1], "a"), 0);
}

// Adds one to an outside counter when destroyed, which makes deletion visible after the object is
// gone. The counter must outlive it.
struct Tracked {
  explicit Tracked(int* counter) : counter(counter) {}
  ~Tracked() { ++*counter; }
  int* counter;
};

TEST(PtrListOwnership, DeleteAllAndNameValueList) {
  int deleted = 0;
  PtrList<Tracked> list;
  list.Append(new Tracked(&deleted));
  list.Append(new Tracked(&deleted));
  // The list holds plain pointers; this call both destroys the elements and empties the list.
  list.DeleteAll();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First(), nullptr);

  NameValueList pairs;
  // Here ownership passes to the list through the unique_ptr, so the test has nothing to delete.
  pairs.Append(std::make_unique<NameValue>(WString("b"), WString("2")));
  pairs.Append(std::make_unique<NameValue>(WString("B"), WString("3")));
  pairs.Append(std::make_unique<NameValue>(WString("a"), WString("1")));
  pairs.Sort();
  std::string names;
  for (const NameValue* p : pairs) names += p->Name().ToEscaped();
  // The order is case-sensitive: "B" comes before "a" and "b". The value "3" checked next shows
  // that a name and its value move together.
  EXPECT_EQ(names, "Bab");
  WString value;
  pairs.First()->GetValue(value);
  EXPECT_EQ(value, WString("3"));
  pairs.First()->SetValue(WString("x"));
  EXPECT_EQ(pairs.First()->Value(), WString("x"));
}

struct ByValue : ObjList<int> {
  int Compare(const int* a, const int* b) const override { return *a - *b; }
};

TEST(ObjListWalk, IteratorSortFind) {
  ObjList<int> empty;
  ObjListIter<int> none(empty);
  EXPECT_EQ(none.Next(), nullptr);
  EXPECT_EQ(none.Next(), nullptr);

  int v[] = {3, 1, 2};
  ByValue list;
  for (int& x : v) list.Append(&x);
  list.Sort();
  ObjListIter<int> forward(list);
  std::vector<int> got;
  while (int* p = forward.Next()) got.push_back(*p);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  // A new iterator has no position yet: its first Prev starts at the tail, just as a first Next
  // starts at the head.
  ObjListIter<int> backward(list);
  got.clear();
  while (int* p = backward.Prev()) got.push_back(*p);
  EXPECT_EQ(got, (std::vector<int>{3, 2, 1}));
  // The search goes by pointer and answers found or not, not a position: v[0] holds 3 and stands
  // third after the sort.
  EXPECT_EQ(list.FindNode(&v[0]), 1);
  list.Remove(&v[0]);
  EXPECT_EQ(list.FindNode(&v[0]), 0);
  EXPECT_EQ(list.Count(), 2);
  // The base compare answers 0: nothing moves before a pivot.
  ObjList<int> plain;
  int w[] = {1, 2};
  plain.Append(&w[0]);
  plain.Append(&w[1]);
  // Clear only forgets the pointers; the integers live in an array on the stack and must not be
  // deleted.
  plain.Clear();
  EXPECT_EQ(plain.Count(), 0);
}

TEST(StrListCurrent, WalkSetRemoveFind) {
  StrList list;
  EXPECT_EQ(list.Add("one"), 1);
  list.Add("Two");
  list.AddFirst("zero");
  WString out;
  ByteString bytes;
  ASSERT_EQ(list.First(out), 1);
  EXPECT_EQ(out, WString("zero"));
  ASSERT_EQ(list.Next(out), 1);
  // The walk stands on "one", the second of zero, one, Two. Its text changes in place and its
  // position stays, as the Prev from the last element shows.
  EXPECT_EQ(list.SetCurrent("uno"), 1);
  EXPECT_EQ(list.LastBytes(bytes), 1);
  EXPECT_EQ(bytes.View(), "Two");
  EXPECT_EQ(list.PrevBytes(bytes), 1);
  EXPECT_EQ(bytes.View(), "uno");
  EXPECT_EQ(list.NextBytes(bytes), 1);
  EXPECT_EQ(list.NextBytes(bytes), 0);
  EXPECT_EQ(list.CurrentBytes(bytes), 0);  // ran off the end
  EXPECT_EQ(list.RemoveCurrent(), 0);

  EXPECT_EQ(list.Contains("Two"), 1);
  EXPECT_EQ(list.Contains("two"), 0);
  EXPECT_EQ(list.ContainsNoCase("two"), 1);
  // The found element becomes current, so the RemoveCurrent that follows takes out "Two".
  EXPECT_EQ(list.FindNoCase(WString("TWO")), 1);
  EXPECT_EQ(list.RemoveCurrent(), 1);
  EXPECT_EQ(list.RemoveCurrent(), 0);
  EXPECT_EQ(list.FindNoCase(WString("none")), 0);
  // A failed search also clears the current element, so nothing can be removed by mistake after
  // it.
  EXPECT_EQ(list.RemoveCurrent(), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"zero", "uno"}));

  StrList copy;
  list.CopyInto(copy);
  // Appending a list to itself doubles it once: two texts become four.
  copy.AppendAll(copy);
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"zero", "uno", "zero", "uno"}));
  StrListIter iter(&copy);
  int n = 0;
  while (iter.NextBytes(bytes)) ++n;
  EXPECT_EQ(n, 4);
  // A null list is walked like an empty one.
  StrListIter null_iter(nullptr);
  EXPECT_EQ(null_iter.Next(out), 0);
}

TEST(StrListSort, CaseFlagAndCurrentFollowsItsText) {
  StrList list;
  for (const char* s : {"b", "A", "a", "C"}) list.Add(s);
  list.FindNoCase(WString("b"));
  list.Sort(1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "C", "a", "b"}));
  ByteString current;
  list.CurrentBytes(current);
  // "b" was made current at the front and is now last: the current element follows its text, not
  // its index.
  EXPECT_EQ(current.View(), "b");
  list.Sort(0);
  auto texts = Texts(list);
  // Ignoring case, "A" and "a" share the first two places in either order, so the check starts at
  // index 2.
  EXPECT_EQ(texts[2], "b");
  EXPECT_EQ(texts[3], "C");
}

TEST(PathListPaths, SplitJoinNavigate) {
  struct Case {
    const char* path;
    std::vector<std::string> components;
  } cases[] = {
      {"", {}},           {"///", {}},          {"a//b/", {"a", "b"}},
      {"a\\/b/c", {"a/b", "c"}}, {"/x\\\\y", {"x\\y"}}, {"a/b\\", {"a"}},
      // Byte for byte: the euro sign's Latin-1 byte, and a character
      // outside Latin-1 whose code byte is 0x80 (U+0480).
      {"/\x80", {"\x80"}},      {"a/\x1b\x04\x80", {"a", "\x1b\x04\x80"}},
  };
  // In the table, a path ending in a lone backslash loses its unfinished component: "b" is dropped
  // and only "a" remains.
  for (const auto& c : cases) EXPECT_EQ(Texts(PathList(c.path)), c.components) << c.path;

  PathList list;
  list.Add("a/b");
  list.Add("c");
  // A component added directly may contain "/". Join escapes it, so splitting the joined path
  // gives the same two components back.
  EXPECT_EQ(list.Join(), "/a\\/b/c");
  EXPECT_EQ(Texts(PathList(list.Join())), (std::vector<std::string>{"a/b", "c"}));
  EXPECT_EQ(PathList("").Join(), "");

  EXPECT_EQ(PathList::Navigated("a/b", "../x"), "/a/x");
  EXPECT_EQ(PathList::Navigated("/a/x", "/y"), "/y");
  EXPECT_EQ(PathList::Navigated("/y", "../../.."), "");
  EXPECT_EQ(PathList::Navigated("", "./z"), "/./z");
  EXPECT_EQ(PathList::Navigated("/a\\/b", "c"), "/a\\/b/c");
}

TEST(PathListPaths, RemoveLastAndNavigate) {
  PathList list("a/b");
  list.RemoveLast();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a"}));
  list.RemoveLast();
  // The list is already empty here, and removing once more must do nothing.
  list.RemoveLast();
  EXPECT_EQ(list.Count(), 0);

  struct Case {
    const char* from;
    const char* path;
    std::vector<std::string> components;
    const char* joined;  // what Navigated answers
  } cases[] = {
      {"a/b", "../x", {"a", "x"}, "/a/x"},
      {"a/x", "/y", {"y"}, "/y"},
      {"y", "../../..", {}, ""},
      {"", "./z", {".", "z"}, "/./z"},
      {"/a\\/b", "c", {"a/b", "c"}, "/a\\/b/c"},
      {"a/b", "..//../c/", {"c"}, "/c"},
      // A character outside Latin-1 stays as it was written, whatever its
      // code bytes: U+045C ('\\'), U+042F ('/'), U+0480 (0x80); and so does
      // the euro sign's Latin-1 byte.
      {"/srv", "\x1b\x04\\", {"srv", "\x1b\x04\\"}, "/srv/\x1b\x04\\"},
      {"/srv", "\x1b\x04/x", {"srv", "\x1b\x04/x"}, "/srv/\x1b\x04/x"},
      {"/srv/\x1b\x04\x80", "../\x1b\x04\x80/\x80", {"srv", "\x1b\x04\x80", "\x80"},
       "/srv/\x1b\x04\x80/\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " with " + c.path);
    PathList navigated(c.from);
    navigated.Navigate(c.path);
    // Follow "a/b" with "..//../c/": the first ".." leaves a, the second leaves nothing, then c is
    // appended; the doubled and trailing slashes add no empty component.
    EXPECT_EQ(Texts(navigated), c.components);
    EXPECT_EQ(PathList::Navigated(c.from, c.path), c.joined);
  }
  // U+4E00, whose internal form holds a NUL, stays whole in the joined path.
  const std::string nul_byte(1, '\0');
  // This case stands outside the table because its fields are C strings, which would end at the
  // NUL, and a list element could not hold it either.
  EXPECT_EQ(PathList::Navigated("/srv", "x/\x1b\x4e" + nul_byte), "/srv/x/\x1b\x4e" + nul_byte);
}

TEST(SepListItems, SetCountGet) {
  SepList list;
  list.Set("a,b", ',');
  // Each item is followed by a separator, so the missing last one is added and counting the
  // separators gives the items.
  EXPECT_EQ(list.Text(), "a,b,");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(2), "b");
  EXPECT_EQ(list.Get(3), "");
  EXPECT_EQ(list.Get(0), "");
  list.Set("", ',');
  // Empty text gets no separator; otherwise it would count as one empty item.
  EXPECT_EQ(list.Text(), "");
  EXPECT_EQ(list.Count(), 0);
  SepList semi(';');
  semi.Add("x");
  semi.Add("");
  semi.Add("z");
  // An empty item still has its separator, which keeps "z" at number 3.
  EXPECT_EQ(semi.Text(), "x;;z;");
  ByteString item;
  semi.Get(3, item);
  EXPECT_EQ(item.View(), "z");
  semi.Set("p;q;", ';');
  EXPECT_EQ(semi.Text(), "p;q;");
}

}  // namespace
