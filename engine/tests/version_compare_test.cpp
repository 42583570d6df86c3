// The comparison of two versions over hand-written product files: version
// V1 on line w and the work version on line b, both made from J.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/compare.h"
#include "engine/dispatch/execute_command.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

// The index in this table is the index into CompareSets, so the names must stand in the order of
// the engine's set constants: five sets of documents, then the same five of products.
const char* const kSetNames[kCompareSetCount] = {
    "new", "deleted", "changed", "conflict", "resolved",
    "new product", "deleted product", "changed product", "conflict product", "resolved product"};

// Every non-empty set as "set: name name".
std::string Summary(const CompareSets& sets) {
  // Sets come out in index order and empty ones are skipped, so no difference at all gives "" and
  // two sets give text such as "new: a.txt; changed: b.txt".
  std::string text;
  for (int i = 0; i < kCompareSetCount; ++i) {
    if (sets[i].Count() == 0) continue;
    if (!text.empty()) text += "; ";
    text += kSetNames[i];
    text += ":";
    for (const std::string& name : sets[i]) text += " " + name;
  }
  return text;
}

// One row of the three-way table: the lines J, V1 and the work version hold, and the Summary text
// expected. marks is either empty or exactly two texts, since Build reads marks[0] and marks[1].
struct Case {
  const char* what;
  std::vector<std::string> junction;
  std::vector<std::string> version1;
  std::vector<std::string> version2;
  // "version;resolved" marks for a.txt in the work version's "vba.oaf".
  std::vector<std::string> marks;
  const char* expected;
};

// J, then V1 (line w) made from it, the work version b made from J.
void Build(StoreFixture& store, const Case& c) {
    // A header reads line, ancestor, version: "+w-J-V1" is V1 on w made from J, and "+w--J" has no
    // ancestor. The lines after a header belong to that version. "+b-J-" names no version because
    // it is the work version, whose lines go in through AddWorkVersion.
    std::vector<std::string> main{"+w-J-V1"};
    main.insert(main.end(), c.version1.begin(), c.version1.end());
    main.push_back("+b-J-");
    main.push_back("+w--J");
    main.insert(main.end(), c.junction.begin(), c.junction.end());
    std::vector<std::string> work = c.version2;
    if (!c.marks.empty()) work.push_back("$vba.oaf;1--");
    store.AddProduct("p", "V1", main);
    store.AddWorkVersion("p", "b", work);
    if (c.marks.empty()) return;
    ReportCapture capture;
    // ASSERT_EQ returns from the function it stands in, which is why Build is void; a failure here
    // ends Build but not the test that called it.
    ASSERT_EQ(ExecuteCommand("put attribute (p;b)vba.oaf documents/a.txt/conflict/version " + c.marks[0]), 0)
        << capture.Joined();
    ASSERT_EQ(ExecuteCommand("put attribute (p;b)vba.oaf documents/a.txt/conflict/resolved " + c.marks[1]), 0)
        << capture.Joined();
}

class Comparison : public ::testing::Test {
 protected:
  StoreFixture store;
};

TEST_F(Comparison, ThreeWayCases) {
  // The sets tell what V1 brings to the work version, judged against J. With a.txt at 2 in J, 3 in
  // V1 and 2 in the work version the result is "changed"; with 4 in the work version it is
  // nothing. 1-2B against 1-2C is a conflict, as neither descends from the other. The mark "2B1"
  // fits V1's 1-2B, number last, while "2B2" does not. A deletion by V1 counts only while the work
  // version still has J's number.
  const std::vector<Case> cases = {
      {"a newer number on the same branch path", {"$a.txt;2--1"}, {"$a.txt;3--2"}, {"$a.txt;2--"}, {}, "changed: a.txt"},
      {"the second version is ahead", {"$a.txt;2--1"}, {"$a.txt;3--2"}, {"$a.txt;4--"}, {}, ""},
      {"descends from the second version", {"$a.txt;1--1"}, {"$a.txt;1-2B-2"}, {"$a.txt;2--"}, {}, "changed: a.txt"},
      {"the second descends from the first", {"$a.txt;1--1"}, {"$a.txt;2--2"}, {"$a.txt;1-2B-"}, {}, ""},
      {"two branches", {"$a.txt;1--1"}, {"$a.txt;1-2B-2"}, {"$a.txt;1-2C-"}, {}, "conflict: a.txt"},
      {"resolved for 2B1", {"$a.txt;1--1"}, {"$a.txt;1-2B-2"}, {"$a.txt;1-2C-"}, {"2B1", "1"}, "resolved: a.txt"},
      {"resolved for any", {"$a.txt;1--1"}, {"$a.txt;1-2B-2"}, {"$a.txt;1-2C-"}, {"*", "1"}, "resolved: a.txt"},
      {"marked for another version", {"$a.txt;1--1"}, {"$a.txt;1-2B-2"}, {"$a.txt;1-2C-"}, {"2B2", "1"}, "conflict: a.txt"},
      {"marked but not resolved", {"$a.txt;1--1"}, {"$a.txt;1-2B-2"}, {"$a.txt;1-2C-"}, {"2B1", "0"}, "conflict: a.txt"},
      {"deleted by the first", {"$a.txt;1--1", "$b.txt;1--2"}, {"$b.txt;1--2"}, {"$a.txt;1--", "$b.txt;1--"}, {}, "deleted: a.txt"},
      {"deleted by the first, changed by the second", {"$a.txt;1--1"}, {}, {"$a.txt;2--"}, {}, ""},
      {"changed by the first, deleted by the second", {"$a.txt;1--1"}, {"$a.txt;2--2"}, {}, {}, "changed: a.txt"},
      {"added by the second only", {}, {}, {"$a.txt;1--"}, {}, ""},
      {"added by the first", {}, {"$a.txt;1--1"}, {}, {}, "new: a.txt"},
      {"a child product moved on by the first", {"%c /x 1 "}, {"%c /x 2 "}, {"%c /x 1 "}, {}, "changed product: c"},
      {"a child product moved on by both", {"%c /x 1 "}, {"%c /x 2 "}, {"%c /x 3 "}, {}, "conflict product: c"},
      {"a child product moved on by the second", {"%c /x 1 "}, {"%c /x 1 "}, {"%c /x 3 "}, {}, ""},
  };
  for (const Case& c : cases) {
    // Build adds product p anew for each row, so each row needs a store of its own rather than the
    // fixture's.
    StoreFixture fresh;
    Build(fresh, c);
    CompareSets sets;
    ReportCapture capture;
    EXPECT_EQ(cmd_CompareVersions("show changed", "p", "V1", "b", sets, true), 0) << c.what << capture.Joined();
    EXPECT_EQ(Summary(sets), c.expected) << c.what;
  }
}

TEST_F(Comparison, AVersionWithItselfHasNoDifferences) {
  Build(store, {"", {"$a.txt;1--1"}, {"$a.txt;2--2"}, {"$a.txt;3--"}, {}, ""});
  CompareSets sets;
  // A name put in beforehand shows that the comparison empties the sets it is given.
  sets[kNewDocuments].Add("left over");
  // "v1" finds V1, so the case of a version name does not matter here.
  EXPECT_EQ(cmd_CompareVersions("show changed", "p", "V1", "v1", sets, true), 0);
  EXPECT_EQ(Summary(sets), "");
}

// The junction J stands before its descendants in the file: the walk over
// the versions cannot see it, the ancestor chains find it and a second walk
// loads it.
TEST_F(Comparison, AJunctionListedBeforeItsDescendants) {
  // The chain from V1 runs over X to J, and b comes straight from J. a.txt is 3 in V1 but 1 in
  // both J and b, hence "changed".
  store.AddProduct("p", "V1",
                   {"+w--J", "$a.txt;1--1", "+w-J-X", "$a.txt;2--2", "+w-X-V1", "$a.txt;3--3", "+b-J-"});
  store.AddWorkVersion("p", "b", {"$a.txt;1--"});
  std::string junction;
  EXPECT_EQ(cmd_FindJunction("show junction", "p", "V1", "b", junction), 0);
  EXPECT_EQ(junction, "J");
  CompareSets sets;
  ReportCapture capture;
  EXPECT_EQ(cmd_CompareVersions("show changed", "p", "V1", "b", sets, true), 0) << capture.Joined();
  EXPECT_EQ(Summary(sets), "changed: a.txt");
}

TEST_F(Comparison, FailuresOfTheComparison) {
  store.AddProduct("p", "V1", {"+w--V1", "$a.txt;1--1", "+b--V2", "$a.txt;1--2"});
  CompareSets sets;
  ReportCapture capture;
  // No common ancestor.
  EXPECT_EQ(cmd_CompareVersions("show changed", "p", "V1", "V2", sets, true), -1);
  // Two versions without a common ancestor fail silently, unlike the unknown names below, which
  // report one line each. The capture gathers over all calls, so the last check also proves that
  // nothing else was reported.
  EXPECT_EQ(capture.Joined(), "");
  EXPECT_EQ(cmd_CompareVersions("show changed", "p", "V1", "V9", sets, true), -1);
  EXPECT_EQ(cmd_CompareVersions("show changed", "q", "V1", "V2", sets, true), -1);
  EXPECT_EQ(capture.Joined(),
            "show changed: unknown version: (p;V9)\nshow changed: unknown product: q\n");
}

// A damaged file whose ancestors lead round in a circle still ends.
TEST_F(Comparison, AncestorsInACircleEndTheWalk) {
  // V1 and V2 name each other as ancestor, and V3 stands alone. The search for V3 therefore never
  // meets a match and must stop by itself, while V2 is found as V1's direct ancestor.
  store.AddProduct("p", "V1", {"+w-V2-V1", "+b-V1-V2", "+c--V3"});
  std::string junction;
  EXPECT_EQ(cmd_FindJunction("show junction", "p", "V1", "V3", junction), -1);
  EXPECT_EQ(cmd_FindJunction("show junction", "p", "V1", "V2", junction), 0);
  EXPECT_EQ(junction, "V2");
}

TEST_F(Comparison, Closeness) {
  // J on line w; K and L on w after it; M on line b from J.
  store.AddProduct("p", "L", {"+w-K-L", "+w-J-K", "+b-J-M", "+w--J", "+c--U"});
  // 1 means the first version is closer to the junction, -1 the second, 0 that there is no
  // junction or a version is unknown. Steps alone do not decide: M is one step from J and L two,
  // yet L wins because it stayed on J's line w.
  struct Closer {
    const char* first;
    const char* second;
    int expected;
  } cases[] = {{"J", "M", 1}, {"M", "J", -1}, {"K", "M", 1}, {"M", "L", -1},
               {"K", "L", 1} /* K is the junction */, {"L", "U", 0}, {"L", "nothing", 0}};
  for (const Closer& c : cases) {
    ReportCapture capture;
    EXPECT_EQ(cmd_ShowClosest("show closest", "p", c.first, c.second), c.expected) << c.first << " " << c.second;
  }
}

TEST_F(Comparison, TwoWayDifference) {
  // No junction is used here, only the two lists. a.txt is 2 against 1 and c is 2 against 1, so
  // both are changed; b.txt is equal and left out. n.txt is only in V1, while o.txt, only in J,
  // shows up in no set.
  store.AddProduct("p", "V1", {"+w-J-V1", "$a.txt;2--1", "$b.txt;1--2", "$n.txt;1--3", "%c /x 2 ", "+w--J",
                               "$a.txt;1--4", "$b.txt;1--2", "$o.txt;1--5", "%c /x 1 "});
  TextSet changed, only1, changed_products, products_only1;
  EXPECT_EQ(cmd_DiffVersions("show difference", "p", "V1", "J", changed, only1, changed_products, products_only1), 0);
  EXPECT_EQ(changed.Texts(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(only1.Texts(), std::vector<std::string>{"n.txt"});
  EXPECT_EQ(changed_products.Texts(), std::vector<std::string>{"c"});
  EXPECT_EQ(products_only1.Count(), 0);
}

}  // namespace
