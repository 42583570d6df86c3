/*
 * Checks that a line of a database file and a CilRecord stand for the same data. Parse turns a
 * line into a kind character and five text fields, the setters fill those fields by role, and
 * Format writes the line back, so the tests compare both directions. A setter that refuses its
 * input returns -1, reports one error and leaves the record unchanged. VersionSpec is checked the
 * same way for identities of the form (product;version)path;id, where a failed Parse also keeps
 * the earlier parts.
 */
#include "base/db/cil_record.h"
#include "base/db/tests/db_fixture.h"
#include "base/names/identity_text.h"
#include "base/text/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


// One input line with the kind and fields Parse must find in it. The formatted text is given just
// for lines that Format writes differently from how they were read.
struct ParseCase {
  std::string line;
  char kind;
  std::vector<std::string> fields;  // fields 1 to 5
  std::string formatted;            // what Format writes; "" means the line itself
};

// The first character picks the kind and with it the separators: dashes after '+', a semicolon and
// then dashes after '$', blanks or TABs after '%', '`' and '/'. A line that starts otherwise
// becomes kind '?' with its whole text in field 1, and Parse still returns 0.
TEST(CilRecordTest, ParsesEveryKindAndFormatsBack) {
  // A TAB in an entry line makes TAB the separator, so blanks belong to the fields: the version "v
  // 1" stays whole. The separator before an empty flag is written too, which is why "%p loc w"
  // gains a trailing blank. A sixth version part is dropped, so +a-b-c-d-e-f comes back without
  // the f.
  const std::vector<ParseCase> cases = {
      {"%prod loc w ", '%', {"prod", "loc", "w", "", ""}, ""},
      {"%prod loc w #", '%', {"prod", "loc", "w", "#", ""}, ""},
      {"`grp /srv/store 2.0 ", '`', {"grp", "/srv/store", "2.0", "", ""}, ""},
      {"`grp /srv/store 2.0 #", '`', {"grp", "/srv/store", "2.0", "#", ""}, ""},
      {"%my doc\tloc\tw\t", '%', {"my doc", "loc", "w", "", ""}, ""},
      {"%p\tmy loc\tw\t#", '%', {"p", "my loc", "w", "#", ""}, ""},
      {"%p\tloc\tv 1\t", '%', {"p", "loc", "v 1", "", ""}, ""},
      {"%p loc w", '%', {"p", "loc", "w", "", ""}, "%p loc w "},
      {"%p loc w # tail", '%', {"p", "loc", "w", "#", ""}, "%p loc w #"},
      {"+main-main2-", '+', {"main", "main2", "", "", ""}, ""},
      {"+main-main2-main3--8", '+', {"main", "main2", "main3", "", "8"}, ""},
      {"+w-1.0--a,b", '+', {"w", "1.0", "", "a,b", ""}, ""},
      {"+a-b-c-d-e-f", '+', {"a", "b", "c", "d", "e"}, "+a-b-c-d-e"},
      {"+-1.0-2.0", '+', {"", "1.0", "2.0", "", ""}, ""},
      {"$doc.txt;1-main-3", '$', {"doc.txt", "1", "main", "3", ""}, ""},
      {"$doc.txt;2-main-", '$', {"doc.txt", "2", "main", "", ""}, ""},
      {"$doc.txt;2-main--R", '$', {"doc.txt", "2", "main", "", "R"}, ""},
      {"$x-y;1-2-3", '$', {"x-y", "1", "2", "3", ""}, ""},
      {"$x;1-2-3-4-5", '$', {"x", "1", "2", "3", "4"}, "$x;1-2-3-4"},
      {"/products /a/b", '/', {"products", "/a/b", "", "", ""}, ""},
      {"/n v extra words", '/', {"n", "v", "extra words", "", ""}, ""},
      {"/my name\t/a b", '/', {"my name", "/a b", "", "", ""}, ""},
      {"!Kivrasto=3,group", '?', {"!Kivrasto=3,group", "", "", "", ""}, ""},
      {"", '?', {"", "", "", "", ""}, ""},
      {"; a comment - with; separators", '?', {"; a comment - with; separators", "", "", "", ""}, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    CilRecord record;
    EXPECT_EQ(record.Parse(c.line), 0);
    EXPECT_EQ(record.Kind(), c.kind);
    // Fields count from 1 and the vector from 0.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(record.Field(n), c.fields[n - 1]) << "field " << n;
    std::string formatted = record.Format();
    EXPECT_EQ(formatted, c.formatted.empty() ? c.line : c.formatted);
    // What Format writes reads back to the same fields.
    CilRecord again;
    again.Parse(formatted);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(again.Field(n), record.Field(n)) << "field " << n;
  }
}

// Each kind's named fields give back what its setter took in that role.
TEST(CilRecordTest, NamedFieldsReadTheRolesOfTheirKind) {
  // One record takes four kinds in turn, so a value left over from the previous kind would show up
  // in the checks that follow.
  CilRecord record;
  ASSERT_EQ(record.SetVersion("B", "3", "4", "x,y", "1"), 0);
  EXPECT_EQ(record.VersionLine(), "B");
  EXPECT_EQ(record.VersionAncestor(), "3");
  EXPECT_EQ(record.VersionOwnName(), "4");
  EXPECT_EQ(record.VersionAliases(), "x,y");
  EXPECT_EQ(record.VersionState(), "1");

  // The name of a document runs to the semicolon, so the dash in a-b.txt does not split it. Dashes
  // separate what comes after the semicolon.
  ASSERT_EQ(record.SetDocVersion("a-b.txt", "2", "3B", "7", "1"), 0);
  EXPECT_EQ(record.DocName(), "a-b.txt");
  EXPECT_EQ(record.EntryName(), "a-b.txt");
  EXPECT_EQ(record.DocNumber(), "2");
  EXPECT_EQ(record.DocBranch(), "3B");
  EXPECT_EQ(record.DocFileNumber(), "7");
  EXPECT_EQ(record.DocReleaseMark(), "1");

  ASSERT_EQ(record.SetEntry('`', "grp", "/srv/store", "2.0", '#'), 0);
  EXPECT_EQ(record.ProductName(), "grp");
  EXPECT_EQ(record.EntryName(), "grp");
  EXPECT_EQ(record.ProductLocation(), "/srv/store");
  EXPECT_EQ(record.ProductVersion(), "2.0");
  EXPECT_EQ(record.ProductFlag(), "#");

  ASSERT_EQ(record.SetValue("products", "/a/b"), 0);
  EXPECT_EQ(record.ValueName(), "products");
  EXPECT_EQ(record.Value(), "/a/b");
}

TEST(CilRecordTest, NewRecordIsEmptyOther) {
  CilRecord record;
  EXPECT_EQ(record.Kind(), '?');
  EXPECT_EQ(record.Format(), "");
  EXPECT_EQ(record.Field(1), "");
  // The predicates are added up, so a sum of 0 shows that none of them claims a record of kind
  // '?'.
  EXPECT_EQ(record.IsVersion() + record.IsDocVersion() + record.IsProductEntry() + record.IsProductRef() +
                record.IsValue(),
            0);
}

TEST(CilRecordTest, SettersWriteTheCanonicalLines) {
  CilRecord record;
  // An own name equal to the line's name, ignoring case, marks the work version and is stored as
  // empty: main with MAIN gives "+main-main2-". With the own name main3 the field is written out.
  ASSERT_EQ(record.SetVersion("main", "main2", "MAIN", "", ""), 0);
  EXPECT_EQ(record.Format(), "+main-main2-");
  EXPECT_TRUE(record.IsWorkVersion());
  ASSERT_EQ(record.SetVersion("main", "main2", "main3", "", "8"), 0);
  EXPECT_EQ(record.Format(), "+main-main2-main3--8");
  // The state 3 is 1 + 2, so both flag bits are set, and FlagBit2 answers with the bit's value 2
  // rather than 1. The empty ancestor keeps its dash, since the own name after it would otherwise
  // move up a field.
  ASSERT_EQ(record.SetVersion("w", "", "1.0", "one,first", "3"), 0);
  EXPECT_EQ(record.Format(), "+w--1.0-one,first-3");
  EXPECT_EQ(record.FlagBit1(), 1);
  EXPECT_EQ(record.FlagBit2(), 2);
  // A version answers to its own name and to its aliases, ignoring case. The name of its line, w,
  // does not match once the version has an own name.
  EXPECT_TRUE(record.MatchesVersion("FIRST"));
  EXPECT_TRUE(record.MatchesVersion("1.0"));
  EXPECT_FALSE(record.MatchesVersion("w"));
  EXPECT_FALSE(record.IsWorkVersion());

  ASSERT_EQ(record.SetEntry('%', "prod", "loc", "w", '\0'), 0);
  EXPECT_EQ(record.Format(), "%prod loc w ");
  ASSERT_EQ(record.SetEntry('`', "prod", "loc", "w", '#'), 0);
  EXPECT_EQ(record.Format(), "`prod loc w #");
  EXPECT_TRUE(record.IsFlagged());
  // The blank in "my doc" switches the whole line to TABs. Separated by blanks, it would read back
  // with "my" as the name and "doc" as the location.
  ASSERT_EQ(record.SetEntry('%', "my doc", "loc", "w", '\0'), 0);
  EXPECT_EQ(record.Format(), "%my doc\tloc\tw\t");
  // A blank in the version field must survive the round trip as well.
  ASSERT_EQ(record.SetEntry('%', "p", "loc", "v 1", '#'), 0);
  EXPECT_EQ(record.Format(), "%p\tloc\tv 1\t#");
  CilRecord back;
  back.Parse(record.Format());
  EXPECT_EQ(back.ProductVersion(), "v 1");
  EXPECT_EQ(back.ProductFlag(), "#");

  // An empty file number still leaves its dash at the end, while an empty release mark is left out
  // together with its dash.
  ASSERT_EQ(record.SetDocVersion("doc.txt", "3", "main", "", ""), 0);
  EXPECT_EQ(record.Format(), "$doc.txt;3-main-");
  ASSERT_EQ(record.SetDocVersion("a-b.txt", "3", "main", "7", "R"), 0);
  EXPECT_EQ(record.Format(), "$a-b.txt;3-main-7-R");
  EXPECT_EQ(record.BaseName(), "a-b");
  EXPECT_EQ(record.Extension(), "txt");

  ASSERT_EQ(record.SetValue("products", "/a/b"), 0);
  EXPECT_EQ(record.Format(), "/products /a/b");
  ASSERT_EQ(record.SetValue("p", "/a b"), 0);
  EXPECT_EQ(record.Format(), "/p\t/a b");
}

// A separator or line break inside a field would shift the fields on the next read: the ancestor
// 1-2 would be written as +w-1-2- and come back as ancestor 1 with own name 2.
TEST(CilRecordTest, SettersRefuseWhatWouldNotReadBack) {
  struct Case {
    const char* what;
    int (*set)(CilRecord&);
  };
  const std::string long_name(290, 'n');
  // The cases are plain function pointers, and a lambda that captures cannot become one. A static
  // variable can be used without a capture. In the last case the line would be 1 + 290 + 1 + 8 + 1
  // + 1 + 1 + 1 = 304 characters.
  static std::string s_long;
  s_long = long_name;
  const std::vector<Case> cases = {
      {"dash in a version field", [](CilRecord& r) { return r.SetVersion("w", "1-2", "", "", ""); }},
      {"dash in an alias list", [](CilRecord& r) { return r.SetVersion("w", "", "v", "a-b", ""); }},
      {"semicolon in a document name", [](CilRecord& r) { return r.SetDocVersion("a;b", "1", "m", "", ""); }},
      {"dash in a branch path", [](CilRecord& r) { return r.SetDocVersion("a", "1", "m-1", "", ""); }},
      {"TAB in an entry", [](CilRecord& r) { return r.SetEntry('%', "a\tb", "l", "w", '\0'); }},
      {"line break in a value", [](CilRecord& r) { return r.SetValue("n", "a\r\nb"); }},
      {"CR in a document name", [](CilRecord& r) { return r.SetDocVersion("a\rb", "1", "m", "", ""); }},
      {"LF at the end of a version name", [](CilRecord& r) { return r.SetVersion("w\n", "", "", "", ""); }},
      {"NUL in an entry's location",
       [](CilRecord& r) { return r.SetEntry('%', "a", std::string_view("l\0x", 3), "w", '\0'); }},
      {"TAB in a value name", [](CilRecord& r) { return r.SetValue("\tn", "v"); }},
      {"line over 300 characters", [](CilRecord& r) { return r.SetEntry('%', s_long, "/store/x", "w", '#'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new catcher for every case keeps the count of reports at one per refusal.
    dbtest::Reports recorder;
    CilRecord record;
    // The record starts with known contents, because on an empty record a partly applied set would
    // be harder to tell from an untouched one.
    record.Parse("+keep-me-");
    EXPECT_EQ(c.set(record), -1);
    EXPECT_EQ(record.Format(), "+keep-me-") << "a refused set leaves the record as it was";
    ASSERT_EQ(recorder.levels.size(), 1u);
    EXPECT_EQ(recorder.levels[0], MSG_ERROR);
  }
  // Exactly 300 characters is still a line.
  CilRecord record;
  // The slash, 149 characters, one separator and 149 characters make 1 + 149 + 1 + 149 = 300.
  EXPECT_EQ(record.SetValue(std::string(149, 'a'), std::string(149, 'b')), 0);
  EXPECT_EQ(record.Format().size(), 300u);
}

TEST(CilRecordTest, NameHelpers) {
  // Both the comma and the dash separate names in a list. An empty name is in no list, not even in
  // an empty one.
  EXPECT_EQ(cil_NameInList("B", "a,b-c"), 1);
  EXPECT_EQ(cil_NameInList("c", "a,b-c"), 1);
  EXPECT_EQ(cil_NameInList("", "a"), 0);
  EXPECT_EQ(cil_NameInList("", ""), 0);
  EXPECT_EQ(cil_NameInList("ab", "a,b"), 0);
  // In Latin-1, C4 and E4 are the two cases of one letter. D7 and F7 also differ by 0x20 but are
  // the multiplication and division signs, so folding by that bit alone would wrongly make them
  // equal.
  EXPECT_EQ(cil_SameName("Prod\xC4", "pROD\xE4"), 1);
  EXPECT_EQ(cil_SameName("\xD7", "\xF7"), 0);
  EXPECT_EQ(cil_SameName("a", "ab"), 0);
  // The second argument comes first in the result.
  EXPECT_EQ(util_Concat("tail", "head"), "headtail");
}

TEST(VersionSpecTest, ParsesAndFormats) {
  struct Case {
    const char* text;
    int result;
    const char* product;
    const char* version;
    const char* path;
    const char* id;
    const char* formatted;
  };
  // Leading blanks are skipped, and the version, path and id may be missing. Format writes both
  // semicolons regardless, so (p)doc becomes (p;)doc; with an empty version and id. Without the
  // opening or the closing parenthesis Parse returns -1, and the new spec stays empty.
  const Case cases[] = {
      {" (prod;ver)dir/file.txt;3", 0, "prod", "ver", "dir/file.txt", "3", "(prod;ver)dir/file.txt;3"},
      {"(p)doc", 0, "p", "", "doc", "", "(p;)doc;"},
      {"(p;v)doc", 0, "p", "v", "doc", "", "(p;v)doc;"},
      {"(p;v)doc;7", 0, "p", "v", "doc", "7", "(p;v)doc;7"},
      {"  (p;v)", 0, "p", "v", "", "", "(p;v);"},
      {"p;v)doc", -1, "", "", "", "", "(;);"},
      {"(p;v", -1, "", "", "", "", "(;);"},
      {"", -1, "", "", "", "", "(;);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VersionSpec spec;
    EXPECT_EQ(spec.Parse(c.text), c.result);
    EXPECT_EQ(spec.product, c.product);
    EXPECT_EQ(spec.version, c.version);
    EXPECT_EQ(spec.path, c.path);
    EXPECT_EQ(spec.id, c.id);
    EXPECT_EQ(spec.Format(), c.formatted);
  }
}

TEST(VersionSpecTest, ReparseReplacesEveryPartAndFailureKeepsThem) {
  VersionSpec spec;
  ASSERT_EQ(spec.Parse("(p;v)doc.txt;3"), 0);
  EXPECT_EQ(spec.PathStem(), "doc");
  EXPECT_EQ(spec.PathExtension(), "txt");
  // The second text has no version, extension or id, so anything kept from the first one would
  // appear here.
  ASSERT_EQ(spec.Parse("(q)other"), 0);
  EXPECT_EQ(spec.Format(), "(q;)other;");
  EXPECT_EQ(spec.PathExtension(), "");
  EXPECT_EQ(spec.Parse("no identity"), -1);
  EXPECT_EQ(spec.Format(), "(q;)other;");

  // The catcher starts after the malformed text above, so it counts just the report for the
  // overlong one, which has 5 + 300 = 305 characters.
  dbtest::Reports recorder;
  EXPECT_EQ(spec.Parse("(p;v)" + std::string(300, 'd')), -1);
  EXPECT_EQ(recorder.texts.size(), 1u);
  EXPECT_EQ(spec.Format(), "(q;)other;");
}

}  // namespace
