/*
 * Checks the record that holds one document entry and the base class of entry handlers. For the
 * record it pins the defaults Reset restores, the rule by which an entry counts as text and the
 * answer of SetText; for the handler, what each call answers when nothing overrides it.
 */
#include "base/names/doc_entry.h"

#include <gtest/gtest.h>

#include "base/names/entry_handler.h"

namespace {

TEST(DocEntry, ResetGivesTheDefaultsOfAContentTextEntry) {
  DocEntry entry;
  entry.text = "x";
  entry.kind = ENTRY_END;
  entry.code = 3;
  entry.entry_class = ENTRY_CLASS_BINARY;
  // Each field is first given a value other than its default, so one that Reset forgot would show.
  entry.expandable = entry.second_flag = entry.binary_follows = 1;
  entry.binary_file = "/tmp/x";
  entry.binary_kind = 0;
  entry.Reset();
  EXPECT_EQ(entry.text, "");
  EXPECT_EQ(entry.kind, ENTRY_CONTENT);
  EXPECT_EQ(entry.code, 27);
  EXPECT_EQ(entry.entry_class, ENTRY_CLASS_TEXT);
  // One sum covers three flags: any of them left at 1 makes it nonzero.
  EXPECT_EQ(entry.expandable + entry.second_flag + entry.binary_follows, 0);
  EXPECT_EQ(entry.binary_file, "");
  EXPECT_EQ(entry.binary_kind, 2);
}

TEST(DocEntry, IsTextByKindAndClass) {
  // Class 7 is text only for a content entry, classes 4 and 25 are text even at a begin or an end,
  // and 26 and 23 are not text even as content.
  struct Case {
    int kind, entry_class, text;
  } cases[] = {
      {ENTRY_CONTENT, 7, 1}, {ENTRY_BEGIN, 7, 0}, {ENTRY_END, 7, 0},  {ENTRY_BEGIN, 4, 1},
      {ENTRY_END, 25, 1},    {ENTRY_CONTENT, 26, 0}, {ENTRY_CONTENT, 23, 0},
  };
  for (const Case& c : cases) {
    DocEntry entry;
    entry.kind = c.kind;
    entry.entry_class = c.entry_class;
    EXPECT_EQ(entry.IsText(), c.text) << "kind " << c.kind << " class " << c.entry_class;
  }
}

TEST(DocEntry, SetTextAnswersLengthPlusOneAndKeepsLongTexts) {
  DocEntry entry;
  std::string long_text(700, 'a');
  // The answer is one more than the number of characters, so 700 gives 701; the text itself must
  // come back whole.
  EXPECT_EQ(entry.SetText(long_text), 701);
  std::string out;
  entry.GetText(out);
  EXPECT_EQ(out, long_text);
}

TEST(EntryHandler, BaseAnswersNotSupportedButReadyIsZero) {
  EntryHandler handler;
  DocEntry entry;
  std::string line;
  EntryNode* node = nullptr;
  // Ready succeeds in the base class, so a handler with nothing to prepare need not override it,
  // while the reading and writing calls refuse with -1.
  EXPECT_EQ(handler.Ready(), 0);
  EXPECT_EQ(handler.ReadLine(line), -1);
  EXPECT_EQ(handler.WriteLine("x"), -1);
  EXPECT_EQ(handler.WriteEntry(entry), -1);
  EXPECT_EQ(handler.NextEntry(entry), -1);
  EXPECT_EQ(handler.ReadOrWriteNode(node), -1);
}

}  // namespace
