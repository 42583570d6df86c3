// The command reference that the build writes: a line for every row of the
// command table with its usage, the copy kept in docs/ the same as the
// build's, and a sentence file that misses a command fails.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/command_args.h"
#include "engine/command_table.h"
#include "engine/dispatch/execute_command.h"
#include "tools/docs/command_reference.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandReference, ListsEveryRowOfTheCommandTableInOrder) {
  const std::string page = ReadFile(KV_COMMAND_PAGE);
  ASSERT_FALSE(page.empty()) << "the build wrote no " << KV_COMMAND_PAGE;
  size_t at = 0;
  for (int row = 0; row < kCommandCount; ++row) {
    std::string usage = CommandTable[row].usage;
    while (!usage.empty() && usage.back() == ' ') usage.pop_back();
    const std::string call = "| `" + cmdref_Words(row) + (usage.empty() ? "" : " " + usage) + "` | ";
    size_t found = page.find("\n" + call, at);
    ASSERT_NE(found, std::string::npos) << "row " << row << " missing or out of order: " << call;
    // A sentence follows on the same line.
    size_t end = page.find('\n', found + 1);
    EXPECT_GT(end - found, call.size() + 10) << call;
    at = found + 1;
  }
}

TEST(CommandReference, KeptCopyIsTheBuildsPage) {
  EXPECT_EQ(ReadFile(std::string(KV_SOURCE_DOCS) + "/commands.md"), ReadFile(KV_COMMAND_PAGE))
      << "docs/commands.md differs from the page the build wrote; copy " << KV_COMMAND_PAGE
      << " over it";
}

TEST(CommandReference, SentenceFileFaultsAreNamed) {
  const std::string sentences = ReadFile(std::string(KV_SOURCE_DOCS) + "/command-sentences.txt");
  struct Case {
    std::string text;
    std::string error;
  };
  std::string without_help;
  std::istringstream lines(sentences);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("help | ", 0) != 0) without_help += line + "\n";
  }
  const Case cases[] = {
      {without_help, "no sentence for the command help"},
      {sentences + "show nothing | Shows nothing. | show nothing\n", "a sentence for no command: show nothing"},
      {sentences + "help without a bar\n", "two \" | \" expected"},
      {sentences + "help | No example.\n", "two \" | \" expected"},
      {sentences + "help | Again. | help\n", "empty or second sentence or example for help"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_EQ(cmdref_Page(c.text, errors), "") << c.error;
    bool named = false;
    for (const std::string& error : errors) named = named || error.find(c.error) != std::string::npos;
    EXPECT_TRUE(named) << "expected an error naming: " << c.error;
  }
  std::vector<std::string> errors;
  EXPECT_NE(cmdref_Page(sentences, errors), "");
  EXPECT_TRUE(errors.empty());
}

// An example that the grammar reads as another command (or as none) would
// teach the wrong line; each must reach its own row.
TEST(CommandReference, EveryExampleIsALineOfItsOwnCommand) {
  const std::string sentences = ReadFile(std::string(KV_SOURCE_DOCS) + "/command-sentences.txt");
  std::istringstream lines(sentences);
  int examples = 0;
  for (std::string line; std::getline(lines, line);) {
    CommandSentence parts;
    if (line.empty() || line[0] == '#' || !cmdref_SplitLine(line, parts)) continue;
    int index = -1;
    CommandArgs args;
    ASSERT_EQ(ParseCommandLine(parts.example, index, args), 0) << parts.words << ": " << parts.example;
    ASSERT_GE(index, 0) << parts.example;
    EXPECT_EQ(cmdref_Words(index), parts.words) << "the example " << parts.example << " runs another command";
    ++examples;
  }
  EXPECT_EQ(examples, kCommandCount);
}

}  // namespace
