/*
 * Checks how ConvertTable reads lines of two specifications and rewrites names through them. Each
 * table is filled with ParseLine, whose second argument is the level kept with the pair, and then
 * asked to convert names. A table built with SpecKind::Dos is checked for DOS results, a default
 * one for Unix paths. Tests that expect warnings install a Recorder through a CatcherScope before
 * the first bad line or conversion, then look at what it caught.
 */
#include "base/names/convert_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/message.h"

namespace {

class Recorder : public ReportCatcher {
 public:
  // The level goes in front of the text, so that one string comparison checks both.
  void Catch(std::string_view text, int level) override { got.push_back(std::to_string(level) + " " + std::string(text)); }
  std::vector<std::string> got;
};

// ConvertTable::Convert changes the string it is given; taking the name by value lets the tests
// pass literals.
std::string Convert(const ConvertTable& table, std::string name) { return table.Convert(name); }

TEST(ConvertTable, ClassifiesConvertFileWords) {
  struct Case {
    const char* text;
    int kind;  // -1 none
  };
  // In these rows one letter before the colon makes a DOS drive and a longer word a logical name;
  // a bracket left open makes the text no specification at all.
  const Case cases[] = {
      {"c:", static_cast<int>(SpecKind::Dos)},
      {"p:\\proj", static_cast<int>(SpecKind::Dos)},
      {"/usr/proj", static_cast<int>(SpecKind::Unix)},
      {"DISK:", static_cast<int>(SpecKind::Logical)},
      {"DISK:[A]", static_cast<int>(SpecKind::Logical)},
      {"<A.B>", static_cast<int>(SpecKind::Logical)},
      {"DISK:[A", -1},
      {"name", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto spec = filespec_New(c.text, true);
    // A null result stands for text that is no specification and is compared as -1.
    EXPECT_EQ(spec ? static_cast<int>(spec->Kind()) : -1, c.kind);
  }
}

TEST(ConvertTable, DosRootExamples) {
  ConvertTable table(SpecKind::Dos);
  ASSERT_EQ(table.ParseLine("/usr/proj p:\\proj", 1), 0);
  ASSERT_EQ(table.ParseLine("DISK: p:\\disk", 1), 0);
  // Blanks around the words and the text from the exclamation mark on are no part of the pair.
  ASSERT_EQ(table.ParseLine("  P:\\Proj2   q:\\other  ! a comment", 1), 0);
  EXPECT_EQ(Convert(table, "/usr/proj/src/a.c"), "p:\\proj\\src\\a.c");
  EXPECT_EQ(Convert(table, "DISK:[PROJ.SRC]A.C"), "p:\\disk\\PROJ\\SRC\\A.C");
  // A minus in the brackets is the parent directory, so [-.X] becomes ..\X.
  EXPECT_EQ(Convert(table, "DISK:[-.X]A.C"), "p:\\disk\\..\\X\\A.C");
  EXPECT_EQ(Convert(table, "p:\\proj2\\x"), "q:\\other\\x");
  // A Unix specification compares exactly, and only up to a component end.
  EXPECT_EQ(Convert(table, "/USR/proj/a.c"), "/USR/proj/a.c");
  EXPECT_EQ(Convert(table, "/usr/projects/a.c"), "/usr/projects/a.c");
  EXPECT_EQ(Convert(table, "unmatched"), "unmatched");
}

TEST(ConvertTable, UnixRootMapsDrivesAndDirectories) {
  ConvertTable table;
  ASSERT_EQ(table.ParseLine("/usr/proj /srv/proj", 1), 0);
  ASSERT_EQ(table.ParseLine("p: /srv/p", 1), 0);
  // The same first specification again, later and at level 3: the pair added first still applies,
  // so the names below go to /srv/proj.
  ASSERT_EQ(table.ParseLine("/usr/proj /elsewhere", 3), 0);
  EXPECT_EQ(Convert(table, "/usr/proj/src/a.c"), "/srv/proj/src/a.c");
  EXPECT_EQ(Convert(table, "/usr/proj"), "/srv/proj");
  EXPECT_EQ(Convert(table, "P:\\Data\\x.txt"), "/srv/p/Data/x.txt");
  EXPECT_EQ(Convert(table, "p:/Data/x.txt"), "/srv/p/Data/x.txt");
  // Without a separator after the drive one is put in, giving /srv/p/x.txt and not /srv/px.txt.
  EXPECT_EQ(Convert(table, "p:x.txt"), "/srv/p/x.txt");
  EXPECT_EQ(table.ConvertWString(WString("p:\\d\\\xe4.txt")).ToLatin1(), "/srv/p/d/\xe4.txt");
}

TEST(ConvertTable, ARemovedPairNoLongerConverts) {
  ConvertTable table;
  ASSERT_EQ(table.ParseLine("/usr/proj /srv/first", 1), 0);
  ASSERT_EQ(table.ParseLine("/usr/proj /srv/second", 1), 0);
  ASSERT_EQ(table.ParseLine("q: /srv/q", 2), 0);
  table.RemovePair(0);
  // The second pair for /usr/proj, hidden by the first until now, takes over.
  EXPECT_EQ(Convert(table, "/usr/proj/a"), "/srv/second/a");
  table.RemovePair(7);  // no such pair: nothing changes
  ASSERT_EQ(table.Pairs().size(), 2u);
  EXPECT_EQ(table.Pairs()[1].level, 2);
}

TEST(ConvertTable, RejectsBadLinesWithWarnings) {
  Recorder recorder;
  CatcherScope scope(&recorder);
  ConvertTable table;
  // A blank line is refused silently, which is why four refused lines leave three reports.
  EXPECT_EQ(table.ParseLine("   \t ", 1), -1);
  EXPECT_EQ(table.ParseLine("/only/one", 1), -1);
  EXPECT_EQ(table.ParseLine("name /x", 1), -1);
  EXPECT_EQ(table.ParseLine("/x name", 1), -1);
  EXPECT_TRUE(table.Pairs().empty());
  EXPECT_EQ(recorder.got, (std::vector<std::string>{
                              "4 /only/one: Wrong format in convert file.",
                              "4 name: Illegal first file specification in convert file.",
                              "4 name: Illegal second file specification in convert file.",
                          }));
}

TEST(ConvertTable, CircularReferencesStop) {
  Recorder recorder;
  CatcherScope scope(&recorder);
  ConvertTable table;
  ASSERT_EQ(table.ParseLine("AA: BB:", 1), 0);
  ASSERT_EQ(table.ParseLine("BB: AA:", 1), 0);
  std::string name = "AA:x";
  // AA: leads to BB: and back again, so the conversion has to notice the loop and end with a
  // single report.
  table.Convert(name);
  ASSERT_EQ(recorder.got.size(), 1u);
  EXPECT_NE(recorder.got[0].find("Circular references in convert file."), std::string::npos) << recorder.got[0];
  // A chain that ends on a native specification is followed through.
  ASSERT_EQ(table.ParseLine("CC: DD:", 1), 0);
  ASSERT_EQ(table.ParseLine("DD: /srv/dd", 1), 0);
  // CC: leads to DD: and that to /srv/dd, while the directory [A.B] becomes A/B.
  EXPECT_EQ(Convert(table, "CC:[A.B]c.txt"), "/srv/dd/A/B/c.txt");
}

}  // namespace
