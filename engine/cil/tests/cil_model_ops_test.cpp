/*
 * Exercises a CIL model held only in memory: entry order, version and alias edits, look-ups,
 * document and file numbers, value lines, and the filter that rewrites an identity line. Build
 * turns literal version and entry lines into a model, and the tests then move its current version
 * and current entry with the First, Next and Find calls. Edits such as RemoveEntry or
 * SetFileNumber act on whatever is current, so a successful look-up has to come before them. The
 * index tests compare one long-lived model with copies of it, which serve as the reference.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "engine/cil/cil_model.h"
#include "engine/store/tests/capture.h"

namespace {

// A model built in memory: versions newest first, each with its entries.
CilModel Build(const std::vector<std::pair<std::string, std::vector<std::string>>>& versions) {
  CilModel model;
  model.SetProductRecord("p", "/store/");
  for (const auto& [line, entries] : versions) {
    model.AppendVersionLine(line);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a model.
    for (const std::string& entry : entries) EXPECT_EQ(model.AppendLine(entry), 0);
  }
  model.FirstVersion();
  return model;
}

TEST(EntryOrder, DocumentsByStemThenExtensionThenOtherKinds) {
  // Stems are compared before extensions, so a comes before a-b. A plain character comparison
  // would say the opposite, since '-' (0x2D) is lower than '.' (0x2E).
  EXPECT_LT(EntryCompare("$a.txt;1--", "$a-b.txt;1--"), 0);
  EXPECT_LT(EntryCompare("$doc.htm;1--", "$doc.txt;1--"), 0);
  EXPECT_LT(EntryCompare("$z.txt;1--", "%a /l w "), 0);
  EXPECT_LT(EntryCompare("%z /l w ", "`a /l w "), 0);
  CilModel model = Build({{"+w--", {"`q /l w ", "$b.txt;1--", "%s /l w ", "$a.txt;1--"}}});
  ASSERT_EQ(model.FirstEntry(), 0);
  EXPECT_EQ(model.EntryText(), "$a.txt;1--");
  model.NextEntry();
  EXPECT_EQ(model.EntryText(), "$b.txt;1--");
  model.NextEntry();
  EXPECT_EQ(model.EntryKind(), 1);
  model.NextEntry();
  EXPECT_EQ(model.EntryKind(), 0);
}

TEST(CilModelVersions, NamesAliasesAndPlacement) {
  ReportCapture capture;
  // The fields of a version line are line, ancestor, name and aliases, separated by '-'. An empty
  // name marks a work version, so +w-r1- is the work version of line w that descends from r1.
  CilModel model = Build({{"+w-r1-", {}}, {"+w--r1-y,x", {"$a.txt;1--1"}}, {"+w--X", {}}});
  ASSERT_EQ(model.FindVersion("x"), 0);  // alias of r1, found before the version named X
  EXPECT_EQ(model.VersionName(), "r1");
  ASSERT_EQ(model.FindVersion("W"), 0);
  EXPECT_TRUE(model.IsWorkVersion());

  // A name equal to the line ignoring case is written empty: a work version.
  ASSERT_EQ(model.AddVersion("A", "r1", "a", false, true), 0);
  EXPECT_EQ(model.VersionText(), "+A-r1-");
  EXPECT_TRUE(model.IsWorkVersion());
  EXPECT_EQ(model.EntryCount(), 1u);  // copied from the ancestor
  ASSERT_EQ(model.FirstVersion(), 0);
  ASSERT_EQ(model.NextVersion(), 0);
  EXPECT_EQ(model.VersionText(), "+A-r1-");  // placed just before its ancestor
  // An unknown ancestor is no failure: the version keeps the name in its ancestor field, goes to
  // the front of the list and starts without entries.
  ASSERT_EQ(model.AddVersion("C", "nothere", "", false, true), 0);
  ASSERT_EQ(model.FirstVersion(), 0);
  EXPECT_EQ(model.VersionText(), "+C-nothere-");
  EXPECT_EQ(model.EntryCount(), 0u);
  ASSERT_EQ(model.FindLineVersion("a"), 0);
  EXPECT_EQ(model.VersionLine(), "A");
}

// Removal works on whole aliases between commas: taking ab from xab,ab,cd must leave xab alone. An
// alias that is absent still gives 0 and changes nothing.
TEST(CilModelVersions, RemoveAlias) {
  struct Case {
    const char* aliases;
    const char* remove;
    const char* left;
  } cases[] = {
      {"xab,ab,cd", "ab", "xab,cd"},
      {"xab,ab,cd", "cd", "xab,ab"},
      {"ab", "ab", ""},
      {"ab,cd", "ab", "cd"},
      {"ab,cd", "zz", "ab,cd"},
  };
  for (const Case& c : cases) {
    CilModel model = Build({{std::string("+w--r1-") + c.aliases, {}}});
    ASSERT_EQ(model.RemoveAlias(c.remove), 0);
    EXPECT_EQ(model.VersionAliases(), c.left) << c.aliases << " - " << c.remove;
  }
  CilModel model = Build({{"+w--r1", {}}});
  model.AddAlias("a");
  model.AddAlias("b");
  EXPECT_EQ(model.VersionText(), "+w--r1-a,b");
  model.SetVersionFlags("1");
  EXPECT_TRUE(model.IsPrerelease());
  model.ClearAliases();
  // The empty alias field stays as a placeholder, so that the flags keep their position as the
  // field after it.
  EXPECT_EQ(model.VersionText(), "+w--r1--1");
}

// A stem that fits several documents gives -2, and no match gives -1. Here doc fits doc.txt and
// doc.htm, while single fits one document and is accepted. With the exact flag a stem no longer
// counts, so doc gives -1.
TEST(CilModelEntries, FindEntryByNameStemAndVersion) {
  CilModel model = Build({{"+w--", {"$doc.txt;1--", "$doc.htm;2--", "$single.txt;3--"}}});
  EXPECT_EQ(model.FindEntry("doc", "", false), -2);
  EXPECT_EQ(model.FindEntry("doc.htm", "", false), 0);
  EXPECT_EQ(model.EntryName(), "doc.htm");
  EXPECT_EQ(model.FindEntry("DOC.TXT", "", false), 0);
  EXPECT_EQ(model.EntryName(), "doc.txt");
  EXPECT_EQ(model.FindEntry("doc", "", true), -1);
  EXPECT_EQ(model.FindEntry("single", "", false), 0);
  EXPECT_EQ(model.EntryName(), "single.txt");
  EXPECT_EQ(model.FindEntry("doc.htm", "2", false), 0);
  EXPECT_EQ(model.FindEntry("doc.htm", "7", true), -1);
  EXPECT_EQ(model.FindEntry("none", "", false), -1);
}

// A version looked up again answers from its index: every answer, and the
// entry it leaves current, must be what a scan of the lines gives, also
// after entries came and went. A copy of the model has no index and scans.
TEST(CilModelEntries, IndexedLookUpsAnswerAsTheScan) {
  CilModel model = Build({{"+w--", {"$doc.txt;1--", "$Doc.htm;2--", "$DOC.txt;3-0A-", "$doc;4--",
                                     "$a.b.c;1--", "$a.b.d;2--", "$single.txt;3--", "$a-b.txt;1--",
                                     "$odd.txt;5", "$odd.txt;6-0A", "$bare.txt", "%doc /l w ", "%Sub\t/l\tw\t", "`doc.txt /l w ", "`ref /l w #"}},
                          {"+B-w-r1-", {"$doc.txt;7--", "$doc.txt;2-0A-"}}});
  struct Query {
    const char* name;
    const char* version;
    bool exact;
  };
  // The version is given as a composed id: 0A3 is predecessor 0, line A, number 3, which is the
  // entry $DOC.txt;3-0A-.
  const Query queries[] = {
      {"doc", "", false},      {"doc", "", true},       {"DOC.TXT", "", false}, {"doc.txt", "0A3", true},
      {"doc.htm", "2", false}, {"doc.htm", "7", false}, {"a.b", "", false},     {"A.B.C", "", true},
      {"a.b.e", "", false},    {"single", "", false},   {"sub", "", false},     {"ref", "", true},
      {"a-b", "", false},      {"none", "", false},     {"doc.x", "", false},   {"", "", false},
      {"odd.txt", "", false},  {"bare.txt", "", false},
  };
  // An ASSERT that fails in here leaves only this lambda; the test itself goes on after the call.
  auto expect_same = [&](CilModel& indexed, const char* when) {
    for (const Query& q : queries) {
      CilModel scanned = indexed;  // no index: the first look-up scans
      ASSERT_EQ(scanned.FirstVersion(), 0);
      const int expected = scanned.FindEntry(q.name, q.version, q.exact);
      ASSERT_EQ(indexed.FirstVersion(), 0);
      EXPECT_EQ(indexed.FindEntry(q.name, q.version, q.exact), expected) << when << ": " << q.name;
      EXPECT_EQ(indexed.EntryText(), scanned.EntryText()) << when << ": " << q.name;
      // The copy named scanned has already used up its first look-up, so this check needs another
      // one whose first look-up is still to come.
      CilModel fresh = indexed;
      ASSERT_EQ(fresh.FirstVersion(), 0);
      EXPECT_EQ(indexed.HasProductEntry(q.name), fresh.HasProductEntry(q.name)) << when << ": " << q.name;
      for (const char* branch : {"", "0A", "0a", "0B"}) {
        EXPECT_EQ(indexed.NextDocumentNumber(q.name, branch), scanned.NextDocumentNumber(q.name, branch))
            << when << ": " << q.name << " on " << branch;
      }
    }
  };
  // The first look-up scans, the next ones use the index. The document
  // named "doc" as typed is meant, not the others of its stem.
  ASSERT_EQ(model.FindEntry("doc", "", false), 0);
  EXPECT_EQ(model.EntryText(), "$doc;4--");
  expect_same(model, "as built");
  ASSERT_EQ(model.FindEntry("single.txt", "", true), 0);
  model.RemoveEntry();
  ASSERT_EQ(model.AppendLine("$SINGLE.txt;9--"), 0);
  ASSERT_EQ(model.AppendLine("$doc.txt;8--"), 0);
  ASSERT_EQ(model.FindEntry("doc.htm", "", true), 0);
  ASSERT_EQ(model.SetEntryMark("1"), 0);
  ASSERT_EQ(model.FindEntry("sub", "", true), 0);
  ASSERT_EQ(model.SetEntryKind(true), 0);
  // Number 4 follows $DOC.txt;3-0A-, the highest on line A. The 8 appended above belongs to no
  // separate line and does not count here.
  ASSERT_EQ(model.AddDocumentVersion("doc.txt", "A"), 0);
  EXPECT_EQ(model.EntryText(), "$doc.txt;4-0A-");
  expect_same(model, "after changes");
  model.ClearEntries();
  ASSERT_EQ(model.AppendLine("$doc.txt;1--"), 0);
  expect_same(model, "after clearing");
}

// The index of a large version: many names whose slots collide, spellings
// that differ only in case (Latin-1 included), and names that are a
// document's stem and a product's name at once; entries come and go in
// numbers that make the index grow and close the gaps they leave. Every
// answer must be the scan's.
TEST(CilModelEntries, ALargeIndexAnswersAsTheScanAsEntriesComeAndGo) {
  std::vector<std::string> lines;
  std::vector<std::string> names;
  // Counting from 0, every 7th name gets an upper-case twin, every 11th a second extension on the
  // same stem, every 50th a product entry named like the stem, and every 90th a Latin-1 document
  // with a product entry of the same name in the other case. For 0 all of these apply at once.
  for (int i = 0; i < 1500; ++i) {
    const std::string n = "d" + std::to_string(i);
    names.push_back(n + ".txt");
    lines.push_back("$" + n + ".txt;1--");
    if (i % 7 == 0) lines.push_back("$D" + std::to_string(i) + ".TXT;2--");
    if (i % 11 == 0) lines.push_back("$" + n + ".htm;1--");
    if (i % 50 == 0) lines.push_back("%" + n + " /l w ");
    if (i % 90 == 0) lines.push_back("$\xC4" + n + ".txt;3--");
    if (i % 90 == 0) lines.push_back("`\xE4" + n + ".TXT /l w ");
  }
  // The literal is split because a hex escape swallows every hex digit that follows it: in one
  // piece, the d90 after E4 would become part of the escape.
  names.push_back("\xE4" "d90.TXT");
  names.push_back("\xC4" "D0.txt");
  CilModel model = Build({{"+w--", lines}});
  auto expect_same = [&](const char* when) {
    for (size_t k = 0; k < names.size(); k += 3) {
      const std::string& name = names[k];
      const std::string stem = name.substr(0, name.rfind('.'));
      for (const std::string& query : {name, stem}) {
        CilModel scanned = model;
        ASSERT_EQ(scanned.FirstVersion(), 0);
        const int expected = scanned.FindEntry(query, "", false);
        ASSERT_EQ(model.FirstVersion(), 0);
        EXPECT_EQ(model.FindEntry(query, "", false), expected) << when << ": " << query;
        EXPECT_EQ(model.EntryText(), scanned.EntryText()) << when << ": " << query;
        CilModel fresh = model;
        EXPECT_EQ(model.HasProductEntry(query), fresh.HasProductEntry(query)) << when << ": " << query;
        CilModel numbered = model;
        EXPECT_EQ(model.NextDocumentNumber(query, ""), numbered.NextDocumentNumber(query, ""))
            << when << ": " << query;
      }
    }
  };
  ASSERT_EQ(model.FindEntry("d1.txt", "", true), 0);  // the next look-up builds the index
  expect_same("as built");
  // Every other document goes, and comes back spelt in upper case.
  for (size_t k = 0; k < names.size() - 2; k += 2) {
    // Names numbered in multiples of 14, such as d14.txt, lose one record here but keep their
    // upper-case twin, so they must still be found afterwards.
    ASSERT_EQ(model.FindEntry(names[k], "", true), 0) << names[k];
    model.RemoveEntry();
  }
  expect_same("after removals");
  for (size_t k = 0; k < names.size() - 2; k += 2) {
    std::string upper = names[k];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(model.AddDocumentVersion(upper, "w"), 0) << upper;
  }
  expect_same("after additions");
}

TEST(CilModelEntries, DocumentVersionNumbersAndLines) {
  CilModel model = Build({{"+B-r1-", {"$d.txt;5--"}},
                          {"+w--r1", {"$d.txt;1--1", "$d.txt;2--2"}}});
  EXPECT_EQ(model.NextDocumentNumber("d.txt", ""), 6);
  ASSERT_EQ(model.FindEntry("d.txt", "", true), 0);
  ASSERT_EQ(model.NewDocumentVersion("B"), 0);
  // Moving to another line starts its numbers at 1 and records the number it came from: 5 becomes
  // 1-5B-. The id puts the same parts in the order predecessor, line, number, which gives 5B1.
  EXPECT_EQ(model.EntryText(), "$d.txt;1-5B-");
  EXPECT_EQ(model.EntryVersionId(), "5B1");
  EXPECT_TRUE(model.EntryOnLine("B"));
  ASSERT_EQ(model.NewDocumentVersionOnLine(), 0);
  EXPECT_EQ(model.EntryVersionId(), "5B2");
  EXPECT_EQ(model.EntryIdentity(), "(p;B)d.txt;5B2");

  ASSERT_EQ(model.AddDocumentVersionOnLine("new.txt"), 0);
  EXPECT_EQ(model.EntryText(), "$new.txt;1-0B-");
  ASSERT_EQ(model.FindVersion("r1"), 0);
  // Line w is numbered apart from line B, so the number is 1 again, and neither predecessor nor
  // line is written.
  ASSERT_EQ(model.AddDocumentVersion("new.txt", "w"), 0);
  EXPECT_EQ(model.EntryText(), "$new.txt;1--");
}

// A release numbers its documents from one index of the numbers in use:
// each number is the one the model itself would give at that point.
TEST(CilModelEntries, FileNumbersFromOneIndexMatchTheModel) {
  CilModel model = Build({{"+w--", {"$chap.txt;3--", "$Chap.doc;1--2", "$CHAP.htm;1--", "$other.txt;1--3",
                                    "$fresh.txt;1--", "$fresh.xml;2--"}},
                          {"+w--r0", {"$chap.htm;1--1", "%sub /loc w #"}}});
  FileNumbers numbers(model);
  ASSERT_EQ(model.FirstEntry(), 0);
  std::vector<int> given;
  do {
    // In a do-while loop continue jumps to the condition, so an entry that already has a number is
    // skipped and the walk still advances.
    if (model.EntryFileNumber() > 0) continue;
    // The model is asked before SetFileNumber records the answer, since afterwards it would count
    // that number as taken. FileNumbers is built once before the loop and has to remember the
    // numbers it has given out itself.
    const int expected = model.AllocateFileNumber(model.EntryName());
    EXPECT_EQ(numbers.Allocate(model.EntryName()), expected) << model.EntryName();
    ASSERT_EQ(model.SetFileNumber(expected), 0);
    given.push_back(expected);
  } while (model.NextEntry() == 0);
  // chap: 1 and 2 were taken, so 3 and 4; fresh: 1 and 2.
  EXPECT_EQ(given, (std::vector<int>{3, 4, 1, 2}));
}

TEST(CilModelEntries, FileNumbersAndEntryChanges) {
  CilModel model = Build({{"+w--", {"$chap.txt;3--1", "$chap.doc;1--2", "$other.txt;1--3"}},
                          {"+w--r0", {"$chap.htm;1--4", "%sub /loc w #"}}});
  // For the stem chap the numbers 1, 2 and 4 are taken, the 4 by another version, so the gap at 3
  // is filled. The 3 of other.txt does not matter, because its stem differs.
  EXPECT_EQ(model.AllocateFileNumber("chap.xml"), 3);
  EXPECT_EQ(model.AllocateFileNumber("fresh.txt"), 1);
  ASSERT_EQ(model.FindEntry("chap.txt", "", true), 0);
  ASSERT_EQ(model.SetFileNumber(3), 0);
  ASSERT_EQ(model.SetEntryMark("1"), 0);
  EXPECT_EQ(model.EntryText(), "$chap.txt;3--3-1");
  EXPECT_TRUE(model.IsReleasedEntry());
  // chap.txt has exchanged 1 for 3, which makes 1 the lowest free number again.
  EXPECT_EQ(model.AllocateFileNumber("chap"), 1);

  ASSERT_EQ(model.FindVersion("r0"), 0);
  ASSERT_EQ(model.FindEntry("sub", "", false), 0);
  EXPECT_TRUE(model.IsFlagged());
  ASSERT_EQ(model.SetEntryKind(true), 0);
  ASSERT_EQ(model.SetEntryVersion("r2"), 0);
  EXPECT_EQ(model.EntryText(), "`sub /loc r2 #");
  EXPECT_EQ(model.EntryKind(), 0);
  model.RemoveEntry();
  EXPECT_EQ(model.EntryCount(), 1u);
}

}  // namespace

#include "engine/cil/identity_filter.h"

namespace {

TEST(CilModelValues, NavigateAndAdd) {
  CilModel model = Build({{"+w--", {}}});
  ASSERT_EQ(model.AddValue("path", "/a/b"), 0);
  ASSERT_EQ(model.FindValue("PATH"), 0);
  // A relative path is resolved against the value itself: from /a/b, the two dots lead to /a, and
  // adding c gives /a/c.
  ASSERT_EQ(model.NavigateValue("../c"), 0);
  EXPECT_EQ(model.ValueLine(), "/path /a/c");
  ASSERT_EQ(model.NavigateValue("/x"), 0);
  EXPECT_EQ(model.ValueText(), "/x");
  ASSERT_EQ(model.AddValue("two words", "v"), 0);
  // A name that contains a space is followed by a tab, since after a space the name would seem to
  // end at two.
  EXPECT_EQ(model.ValueLine(), "/two words\tv");
  model.RemoveValue();
  EXPECT_EQ(model.Values().size(), 1u);
}

// Serves fixed entries, as a document reader would.
struct FixedEntries : EntryHandler {
  std::vector<std::string> texts;
  size_t next = 0;
  int NextEntry(DocEntry& entry) override {
    if (next >= texts.size()) return -2;
    entry.Reset();
    entry.text = texts[next++];
    entry.second_flag = 1;
    return 0;
  }
};

TEST(IdentityFilter, WritesTheNewIdentityIntoLineFormatDocuments) {
  FixedEntries reader;
  // Three cases: a line with an old identity, whose spacing before the equals sign is kept; the
  // bare keyword, which gets an equals sign and the identity; and the keyword in the middle of a
  // text, which is left alone.
  reader.texts = {"%(%identity)  = (p;w)d.txt;3", "%(%identity)", "text %(%identity) x"};
  IdentityFilter filter(&reader);
  // With 5 as first argument the filter asks for an entry copy; with the 3 given to the second
  // filter below it does not.
  filter.Init(5, "(p;r2)d.txt;4");
  filter.ClearSecondFlag(true);
  EXPECT_EQ(filter.NeedsEntryCopy(), 1);
  DocEntry entry;
  ASSERT_EQ(filter.NextEntry(entry), 0);
  EXPECT_EQ(entry.text, "%(%identity)  = (p;r2)d.txt;4");
  EXPECT_EQ(entry.second_flag, 0);
  ASSERT_EQ(filter.NextEntry(entry), 0);
  EXPECT_EQ(entry.text, "%(%identity)= (p;r2)d.txt;4");
  ASSERT_EQ(filter.NextEntry(entry), 0);
  EXPECT_EQ(entry.text, "text %(%identity) x");
  EXPECT_EQ(filter.NextEntry(entry), -2);
  IdentityFilter other(&reader);
  other.Init(3, "x");
  EXPECT_EQ(other.NeedsEntryCopy(), 0);
}

}  // namespace
