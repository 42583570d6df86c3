/*
 * Runs the entry readers and filters over short lists of entries held in memory. Each reader takes
 * entries from a source through NextEntry and hands on those it lets through, so the tests stack a
 * reader on a VectorSource and collect the output with Drain. NextEntry returns 0 as long as it
 * delivers an entry. In the last test the entries are turned into plain lines, which a second
 * filter then thins out.
 */
#include "base/names/entry_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/names/logical_names.h"
#include "names_fixture.h"

namespace {

// Entries from memory: "+text" is a begin entry, "-" an end entry, "*text"
// an expandable begin entry, "!text" an expandable content entry.
class VectorSource : public EntryHandler {
 public:
  explicit VectorSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int NextEntry(DocEntry& entry) override {
    // Any value but 0 ends the loop in Drain; next_ stays at the end, so further calls give -2
    // again.
    if (next_ >= lines_.size()) return -2;
    const std::string& line = lines_[next_++];
    // Drain passes the same DocEntry each time and the default case sets only the text, so kind
    // and expandable would otherwise linger from the entry before.
    entry.Reset();
    switch (line.empty() ? ' ' : line[0]) {
      case '+':
        entry.kind = ENTRY_BEGIN;
        entry.text = line.substr(1);
        break;
      case '*':
        entry.kind = ENTRY_BEGIN;
        entry.expandable = 1;
        entry.text = line.substr(1);
        break;
      case '!':
        entry.expandable = 1;
        entry.text = line.substr(1);
        break;
      case '-':
        // Only a lone "-" ends a block; "-x" falls through and becomes ordinary text with its
        // dash.
        if (line.size() == 1) {
          entry.kind = ENTRY_END;
          break;
        }
        [[fallthrough]];
      default:
        entry.text = line;
    }
    return 0;
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Texts of everything a handler delivers, begin entries marked '+', end
// entries "-".
std::vector<std::string> Drain(EntryHandler& handler) {
  std::vector<std::string> out;
  DocEntry entry;
  while (handler.NextEntry(entry) == 0)
    out.push_back(entry.kind == ENTRY_END ? "-" : (entry.kind == ENTRY_BEGIN ? "+" : "") + entry.text);
  return out;
}

using Lines = std::vector<std::string>;

TEST(KeywordBlockReader, SelectsTheKeywordsBlock) {
  VectorSource source({"intro", "*other", "x", "-", "*Settings block", "a", "+nested", "b", "-", "c", "-", "after"});
  KeywordBlockReader reader;
  std::string message;
  ASSERT_EQ(reader.Find(source, "settings", message), 0);
  // The keyword matches whatever its case, and the block's own begin and end entries are not
  // delivered. The first "-" closes "+nested", so reading goes on to "c"; the next one closes the
  // block and "after" is never reached.
  EXPECT_EQ(Drain(reader), (Lines{"a", "+nested", "b", "-", "c"}));
}

TEST(KeywordBlockReader, ReportsMissingOrFlatKeywords) {
  namestest::Reports reports;
  std::string message;
  {
    VectorSource source({"a", "b"});
    KeywordBlockReader reader;
    // -2 means that no entry holds the keyword, -1 below that an entry holds it but opens no
    // block. The messages show the keyword in upper case.
    EXPECT_EQ(reader.Find(source, "key", message), -2);
    EXPECT_EQ(message, "Entry not found! Key word: KEY");
  }
  {
    VectorSource source({"!the key line"});
    KeywordBlockReader reader;
    EXPECT_EQ(reader.Find(source, "key", message), -1);
    EXPECT_EQ(message, "Entry line lacks expansion! Key word: KEY");
  }
  EXPECT_EQ(reports.texts, (Lines{"8 Entry not found! Key word: KEY", "8 Entry line lacks expansion! Key word: KEY"}));
  VectorSource whole({"a", "+b", "-"});
  KeywordBlockReader reader;
  // An empty keyword selects the whole source, begin and end entries included.
  ASSERT_EQ(reader.Find(whole, "", message), 0);
  EXPECT_EQ(Drain(reader), (Lines{"a", "+b", "-"}));
}

TEST(ConditionalReader, CarriesOutDefinitionsAndConditions) {
  LogicalNames names;
  VectorSource source({
      "%DEFINE site = 'north'",
      "%IF site = 'north'; x := '1';",
      "%IF site = 'south'; y := '2';",
      "%IF os = 'linux';%IF arch = 'pc'; both",
      "+%IF os = 'winnt' windows block",
      "inner",
      "+deeper",
      "-",
      "-",
      "+%DEFINE kept = 1 begin stays",
      "-",
      "plain",
  });
  // Directives at the start of an entry are carried out one after another, so the entry with two
  // true conditions leaves " both". A false condition on a begin entry drops the whole block, with
  // "+deeper" and both end entries. A definition on a begin entry is cut off and the block stays.
  ConditionalReader reader(source, names);
  // Blanks after a condition without ';' belong to the directive.
  EXPECT_EQ(Drain(reader), (Lines{" x := '1';", " both", "+begin stays", "-", "plain"}));
  EXPECT_EQ(names.ConditionError(), 0);
}

TEST(ConditionalReader, BadConditionsCountAsFalse) {
  namestest::Reports reports;
  LogicalNames names;
  VectorSource source({"%IF 1 dropped", "%IF nope = 'x' dropped", "kept"});
  ConditionalReader reader(source, names);
  EXPECT_EQ(Drain(reader), (Lines{"kept"}));
  // The error outlasts the good entry "kept" that was read after the bad ones.
  EXPECT_EQ(names.ConditionError(), -1);
  EXPECT_TRUE(reports.Has("8 Error in condition. Result must be boolean"));
  EXPECT_TRUE(reports.Has("8 Undeclared identifier: NOPE"));
}

TEST(CommentFilter, DropsCommentsNotesAndCommentRuns) {
  VectorSource source({"a", "%- comment", "%NOTE note", "+%N block note", "x", "-", "%<-", "gone", "+gone too", "-",
                       "%>-", "b"});
  CommentFilter filter(source);
  // A note on a begin entry takes its block along, and everything between "%<-" and "%>-" goes,
  // blocks included.
  EXPECT_EQ(Drain(filter), (Lines{"a", "b"}));
}

TEST(LineAdapters, DeliverTextLinesAndDropDirectives) {
  // A begin entry of ordinary text is no text entry: its block's lines come
  // through, the begin and end entries do not.
  VectorSource source({"one", "+block", "inside", "-", "%D dummy", "two"});
  // The adapter has to come first: it turns entries into lines, and the filter works on lines.
  EntryLineAdapter adapter(source);
  DirectiveLineFilter filter(adapter);
  Lines lines;
  std::string line;
  while (filter.ReadLine(line) == 0) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"one", "inside", "two"}));
}

}  // namespace
