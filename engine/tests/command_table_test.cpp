/*
 * Pins the command table by row number, then checks the small helpers that command handlers work
 * with. The help text is compared with the same rows the table test names, so a row added, moved
 * or reworded shows up in both. Flags set through a handler live outside any one test, while the
 * argument and matrix list checks build their own data.
 */
#include "engine/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/commands/handlers.h"
#include "engine/store/tests/capture.h"

namespace {

TEST(CommandTable, RowsAndFlags) {
  // Stops here on a wrong size, since the lines below index up to row 84.
  ASSERT_EQ(CommandTable.size(), 85u);
  EXPECT_STREQ(CommandTable[0].name, "add_global_doc");
  EXPECT_STREQ(CommandTable[42].name, "");
  EXPECT_STREQ(CommandTable[84].name, "write attribute");
  EXPECT_STREQ(CommandTable[4].usage,
               "<parentproduct> <parentversion> <childproduct> <childversion> ");
  EXPECT_STREQ(CommandTable[76].usage, "<parentproduct> <parentversion> <childproduct> ");
  // Rows whose flag is 0; the others must hold 1. These are positions, so a row inserted at 30
  // moves every later number up by one.
  const std::set<int> zero = {5,  20, 22, 23, 28, 29, 36, 46, 47, 49, 50, 55,
                              56, 58, 59, 61, 63, 64, 65, 66, 67, 71, 72, 84};
  for (int i = 0; i < kCommandCount; ++i) {
    EXPECT_EQ(CommandTable[i].flag, zero.count(i) ? 0 : 1) << "row " << i;
    EXPECT_NE(CommandTable[i].handler, nullptr) << "row " << i;
  }
  EXPECT_EQ(CommandTable[kExitRow].handler, CommandTable[kQuitRow].handler);
  EXPECT_STREQ(CommandTable[kHelpRow].name, "help");
}

TEST(CommandTable, HelpPrintsEveryRowInOrder) {
  ReportCapture capture;
  EXPECT_EQ(cmd_Help({"me"}, "help"), 0);
  const auto& lines = capture.output.lines;
  ASSERT_EQ(lines.size(), 85u);
  EXPECT_EQ(lines[0], "add_global_doc <product> <docname> <filespec>");
  // Row 42 has an empty name and no usage, which leaves just the blank between the two.
  EXPECT_EQ(lines[42], " ");
  // read attribute writes the attribute's values into its file, write
  // attribute reads them from its file.
  EXPECT_EQ(lines[36], "read attribute <atr file> <atr> <target file>");
  EXPECT_EQ(lines[84], "write attribute <atr file> <atr> <source file>");
  EXPECT_EQ(lines[71], "show versions <product>");
}

TEST(CommandTable, ExitQuitAndSetFlags) {
  EXPECT_EQ(cmd_ExitQuit({}, "exit"), -2);
  cmd_ResetFlagsForTests();
  // The leading blank is skipped and reading stops at the x, giving -7; text without a number
  // gives 0 and replaces the -7.
  EXPECT_EQ(cmd_SetFlagsHandler({" -7x"}, ""), 0);
  EXPECT_EQ(cmd_Flags(), -7);
  EXPECT_EQ(cmd_SetFlagsHandler({"none"}, ""), 0);
  EXPECT_EQ(cmd_Flags(), 0);
  cmd_ResetFlagsForTests();
}

TEST(CommandArgs, GetArgumentAndListHasItem) {
  const CommandArgs args = {"p"};
  ASSERT_NE(GetArgument(args, 0), nullptr);
  EXPECT_EQ(*GetArgument(args, 0), "p");
  EXPECT_EQ(GetArgument(args, 1), nullptr);
  EXPECT_EQ(GetArgument(args, -1), nullptr);

  // With true the item's whole first word must match, so "p10 w" fails for "p1"; with false a
  // common start is enough, but "p" is too short.
  EXPECT_EQ(cmd_ListHasItem({"p1 w"}, true, "p1"), 1);
  EXPECT_EQ(cmd_ListHasItem({"p10 w"}, true, "p1"), 0);
  EXPECT_EQ(cmd_ListHasItem({"p10 w"}, false, "p1"), 1);
  EXPECT_EQ(cmd_ListHasItem({"p"}, false, "p1"), 0);
  EXPECT_EQ(cmd_ListHasItem({}, false, "p1"), 0);
}

}  // namespace

#include "engine/matrix_list.h"

namespace {

TEST(MatrixList, SortedByNameIgnoringCaseAndTextsStayWithinALine) {
  MatrixList list;
  list.Add("beta", "b");
  list.Add("Alpha", "a");
  list.Add("gamma");
  ASSERT_EQ(list.Records().size(), 3u);
  EXPECT_EQ(list.Records()[0].name, "Alpha");
  EXPECT_EQ(list.Records()[2].name, "gamma");

  // Zero means found, not a position: gamma is record 2. The find also makes it the current
  // record, which AppendText then changes.
  ASSERT_EQ(list.Find("GAMMA"), 0);
  EXPECT_EQ(list.AppendText("x"), 0);  // empty: set
  EXPECT_EQ(list.AppendText(",y"), 0);
  EXPECT_EQ(list.Current()->text, "x,y");
  EXPECT_EQ(list.AppendText(std::string(298, 'z')), -1);  // 301 would exceed a line
  // A refused append leaves the text whole, so the next one still starts from 3 characters: 3 +
  // 297 = 300.
  EXPECT_EQ(list.Current()->text, "x,y");
  EXPECT_EQ(list.AppendText(std::string(297, 'z')), 0);   // exactly 300
  EXPECT_EQ(list.Current()->text.size(), 300u);
  EXPECT_EQ(list.Find("delta"), -1);
}

}  // namespace
