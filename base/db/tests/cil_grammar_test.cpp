// The grammar of a database line: each kind's fields as every reader takes
// them, a line joined by the writers' rules, and the reason a refused
// record gives.
#include "base/db/cil_grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/db/cil_list_check.h"
#include "base/db/cil_record.h"

namespace {

// One line and the split it must give. The kind character at the front is no field, and empty
// fields count: "+w--" has three, "w" and two empty ones.
struct SplitCase {
  const char* line;
  std::vector<std::string> fields;
  // True when text is left after the last field the kind takes, and dropped is then that text.
  // "+a-b-c-d-e-f" fills its five fields with a to e and leaves "f".
  bool more;
  const char* dropped;
};

}  // namespace

TEST(CilGrammar, EachKindSplitsIntoItsFields) {
  // The separators depend on the kind and the line. A '-' before the ';' stays in a document's
  // name, a tab in an entry lets its fields hold blanks, and a value's third field takes the rest
  // of the line, blanks included.
  const SplitCase cases[] = {
      {"+a-b-c-d-e-f", {"a", "b", "c", "d", "e"}, true, "f"},
      {"+w--", {"w", "", ""}, false, ""},
      {"$x-y;1-2-3", {"x-y", "1", "2", "3"}, false, ""},
      {"$x;1-2-3-4-5", {"x", "1", "2", "3", "4"}, true, "5"},
      {"$noname", {"noname"}, false, ""},
      {"%prod loc w ", {"prod", "loc", "w", ""}, false, ""},
      {"%my doc\t/a b\tw\t#", {"my doc", "/a b", "w", "#"}, false, ""},
      {"`p /s w # x", {"p", "/s", "w", "#"}, true, "x"},
      {"/products /a/b", {"products", "/a/b"}, false, ""},
      {"/n v extra words", {"n", "v", "extra words"}, false, ""},
      {"/opt/c++-tools-2", {"opt/c++-tools-2"}, false, ""},
  };
  for (const SplitCase& c : cases) {
    const std::string_view line(c.line);
    const CilSplit split = cil_SplitRecord(line[0], line.substr(1));
    // An ASSERT, so that a wrong count ends the test before the fields are compared one by one.
    ASSERT_EQ(split.count, static_cast<int>(c.fields.size())) << c.line;
    for (std::size_t n = 0; n < c.fields.size(); ++n) EXPECT_EQ(split.field[n], c.fields[n]) << c.line << " " << n;
    // Slots past the count must be empty, not left unset, as the comparison with the record below
    // reads all of them.
    for (int n = split.count; n < kCilMaxFields; ++n) EXPECT_TRUE(split.field[n].empty()) << c.line << " " << n;
    EXPECT_EQ(split.more, c.more) << c.line;
    EXPECT_EQ(split.dropped, c.dropped) << c.line;
    // The record split gives the same fields.
    CilRecord record;
    record.Parse(line);
    // Field counts from 1, split.field from 0.
    for (int n = 0; n < kCilMaxFields; ++n) EXPECT_EQ(record.Field(n + 1), split.field[n]) << c.line << " " << n;
  }
}

TEST(CilGrammar, AWrittenLineSplitsBackIntoItsFields) {
  struct Join {
    char kind;
    const char* f[5];
    const char* line;
  };
  // An empty field before a filled one keeps its place, so "8" stays the fifth field in
  // "+main-main2-main3--8". Empty fields at the end may go: "+w-r1-" stops after its third. A
  // blank inside a field turns the separators into tabs, as in "/my path\t/a".
  const Join joins[] = {
      {'+', {"main", "main2", "main3", "", "8"}, "+main-main2-main3--8"},
      {'+', {"w", "r1", "", "", ""}, "+w-r1-"},
      {'$', {"a.txt", "1", "", "7", ""}, "$a.txt;1--7"},
      {'$', {"a.txt", "2", "0fix", "", "r1"}, "$a.txt;2-0fix--r1"},
      {'%', {"p", "/srv/x", "w", "", ""}, "%p /srv/x w "},
      {'`', {"p", "/srv/my x", "w", "#", ""}, "`p\t/srv/my x\tw\t#"},
      {'/', {"docs", "/opt/c++-tools-2", "", "", ""}, "/docs /opt/c++-tools-2"},
      {'/', {"my path", "/a", "", "", ""}, "/my path\t/a"},
  };
  for (const Join& j : joins) {
    const std::string line = cil_JoinRecord(j.kind, j.f[0], j.f[1], j.f[2], j.f[3], j.f[4]);
    EXPECT_EQ(line, j.line);
    const CilSplit split = cil_SplitRecord(line[0], std::string_view(line).substr(1));
    // Only the fields the line holds are compared; a filled field lost in writing already shows in
    // the comparison with j.line.
    for (int n = 0; n < split.count; ++n) EXPECT_EQ(split.field[n], j.f[n]) << line << " " << n;
    EXPECT_TRUE(cil_RecordTaken(line)) << line;
  }
}

// A refused record says which field breaks its kind's shape and by which
// character, or what it lacks; a line the commands never write still gets
// a reason.
TEST(CilGrammar, ARefusedRecordNamesItsFieldAndCharacter) {
  // Each line with a part of its reason. The character named is the first that doesn't fit: in
  // "9x" the 9 passes and 'x', 0x78, is reported.
  const std::pair<const char*, const char*> cases[] = {
      {"+a b-c", "field 1 ('a b') holds the character 0x20, which no name holds"},
      {"+a-b-c-x,y+-1", "field 4 ('x,y+') holds the character 0x2B, which no alias list holds"},
      {"+a-b-c-d-9x", "field 5 ('9x') holds the character 0x78, which no state number holds"},
      {"+a-b-c-d-1-2", "a version record holds five fields at most"},
      {"+a", "a version record holds a line and an ancestor at least"},
      {"$a b.txt;1--", "field 1 ('a b.txt') holds the character 0x20, which no name holds"},
      {"$a.txt;x--", "field 2 ('x') holds the character 0x78, which no number holds"},
      {"$a.txt", "a document version record holds a number after the name's ';'"},
      {"%p+q /s w ", "field 1 ('p+q') holds the character 0x2B, which no name holds"},
      {"%p /s w x", "field 4 ('x') is no flag"},
      {"%p /s w # y", "an entry holds nothing after its flag"},
      {"%p /s\x01 w ", "field 2 ('/s\x01') holds the character 0x01"},
      {"/n /a%p /s/ w ", "a record runs into field 2"},
      {"/n", "a value record holds a separator after its name"},
  };
  for (const auto& [line, why] : cases) {
    EXPECT_FALSE(cil_RecordTaken(line)) << line;
    // The reason is searched for, not compared whole, so text around it doesn't matter.
    EXPECT_NE(cil_RecordFault(line).find(why), std::string::npos) << line << ": " << cil_RecordFault(line);
  }
}
