// The call stack dump and the callback table.
#include <gtest/gtest.h>

#include "base/text/message.h"
#include "script/host/call_stack.h"
#include "script/host/callback_table.h"
#include "script/host/command_capture.h"

namespace {

// Keeps texts and levels in parallel vectors, so a test can compare the lines as one list and
// check the levels separately.
struct Collect : ReportCatcher {
  void Catch(std::string_view text, int level) override {
    lines.emplace_back(text);
    levels.push_back(level);
  }
  std::vector<std::string> lines;
  std::vector<int> levels;
};

TEST(CallStack, DumpPrintsNewestFirstOnceAndEmpties) {
  Collect collect;
  // Declared after collect, so the scope ends before the object it points to.
  CatcherScope scope(&collect);
  CallStack stack;
  stack.Push("Outer");
  stack.Push("Middle");
  stack.Push("Inner");
  CallStackDump(stack);
  EXPECT_EQ(collect.lines,
            (std::vector<std::string>{"---------------- Execution error. ----------------", "Inner",
                                      "Middle", "Outer", std::string(50, '-')}));
  for (int level : collect.levels) EXPECT_EQ(level, MSG_ERROR);
  EXPECT_TRUE(stack.Empty());
  stack.Pop();  // popping an empty stack is harmless
}

TEST(CallbackTable, IdsArePositionsFromOne) {
  CallbackTable table;
  EXPECT_EQ(table.Add("OnOpen", nullptr), 1);
  EXPECT_EQ(table.Add("OnClose", nullptr), 2);
  std::string name;
  table.Lookup(2, name);
  EXPECT_EQ(name, "OnClose");
  EXPECT_EQ(table.GetEntry(0), nullptr);
  EXPECT_EQ(table.GetEntry(3), nullptr);
  // name still holds "OnClose" here, so the empty result shows that a failed Lookup clears it.
  table.Lookup(7, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(table.Reset(), 0);
  // Two entries existed before the reset, so an id of 1 shows that numbering starts over.
  EXPECT_EQ(table.Add("Again", nullptr), 1);
}

}  // namespace

namespace {

TEST(CommandCapture, CommandTextsAreNotRunThroughAShell) {
  CommandCapture capture;
  // Starts non-empty to show that Run empties the list even when the command fails.
  std::vector<std::string> lines{"stale"};
  EXPECT_EQ(capture.Run("echo hi", lines), -1);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
