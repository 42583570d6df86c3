// Sub-runs, look-ahead, error positions and codes, and item handling of the
// engine on generated tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "base/text/message.h"

namespace {

namespace keywords {
#include "keywords_table.inc"
}
namespace lambda {
#include "lambda_table.inc"
}
namespace structure {
#include "structure_table.inc"
}
using keywords::keywords_table;
using lambda::lambda_table;
using structure::structure_table;

class Recorder : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override {
    texts.emplace_back(text);
    levels.push_back(level);
  }
  std::vector<std::string> texts;
  std::vector<int> levels;
};

std::vector<int> Codes(const Parser& parser) {
  std::vector<int> codes;
  for (size_t i = 0; !parser.AtEnd(i); ++i) codes.push_back(parser.ItemCode(i));
  return codes;
}

struct StructureCase {
  const char* input;
  int result;
  size_t end;
  std::vector<int> codes;  // of the items left after the parse
};

TEST(EngineStructure, SubRunsLookAheadAndFailurePositions) {
  const StructureCase cases[] = {
      // A sub-run that took two symbols and then failed is undone: position
      // and items are back where they were, and the next alternative runs.
      {"undo a b c", 0, 5, {9}},
      {"undo a b ;", 0, 10, {1, 2, 3}},
      // A successful look-ahead keeps its own item only and moves nothing.
      {"peek abc", 0, 5, {5}},
      {"peek 123", 45, 5, {}},
      // Two alternatives fail at the same furthest position, past where the
      // main chain failed: the one that failed last gives the code.
      {"set to ;", 22, 7, {}},
      {"set to x", 0, 8, {1}},
      {"set to 5", 0, 8, {2}},
      {"set", 47, 3, {}},
      {"need", 49, 4, {}},
      {"", 0, 0, {}},
  };
  Parser parser;
  parser.Init(true, true, structure_table);
  for (const StructureCase& c : cases) {
    SCOPED_TRACE(c.input);
    size_t pos = 0;
    ASSERT_EQ(parser.Parse(c.input, pos), c.result);
    EXPECT_EQ(pos, c.end);
    EXPECT_EQ(Codes(parser), c.codes);
    if (c.result != 0) {
      EXPECT_EQ(parser.ErrorCode(), c.result);
      EXPECT_EQ(parser.ErrorPos(), c.end);
    }
  }
}

TEST(EngineStructure, ItemListGrowsPastTwentyAndTextsAreTaken) {
  std::string line = "list";
  for (int i = 0; i < 30; ++i) line += " w" + std::to_string(i);
  Parser parser;
  parser.Init(true, true, structure_table);
  size_t pos = 0;
  ASSERT_EQ(parser.Parse(line, pos), 0);
  EXPECT_EQ(pos, line.size());
  ASSERT_EQ(parser.ItemCount(), 30u);
  EXPECT_EQ(parser.TakeText(29), "w29");
  EXPECT_EQ(parser.TakeText(0), "w0");
  // A parse from a given position, as the argument tokenizer repeats it.
  pos = 5;
  ASSERT_EQ(parser.Parse("list x list y z", pos), 0);
  EXPECT_EQ(Codes(parser), std::vector<int>());  // "x" is not a selector: LAMBDA
  pos = 7;
  ASSERT_EQ(parser.Parse("list x list y z", pos), 0);
  EXPECT_EQ(parser.ItemCount(), 2u);
  EXPECT_EQ(pos, 15u);
}

TEST(EngineStructure, EmptyInputWithLambdaOrWithARequiredToken) {
  Parser parser;
  parser.Init(true, true, lambda_table);
  size_t pos = 0;
  EXPECT_EQ(parser.Parse("", pos), 0);
  EXPECT_TRUE(parser.AtEnd(0));

  parser.Init(true, true, keywords_table);
  pos = 0;
  EXPECT_EQ(parser.Parse("", pos), 30);
  EXPECT_EQ(parser.ErrorPos(), 0u);
  EXPECT_EQ(parser.ErrorText(), " ??");
}

TEST(EngineStructure, ReportErrorMarksTheFailingPosition) {
  Recorder recorder;
  CatcherScope scope(&recorder);
  Parser parser;
  parser.Init(true, true, structure_table);
  size_t pos = 0;
  ASSERT_EQ(parser.Parse("set to ;", pos), 22);
  parser.ReportError();
  pos = 0;
  ASSERT_EQ(parser.Parse("need", pos), 49);
  parser.ReportError();
  EXPECT_EQ(recorder.texts, (std::vector<std::string>{"set to ??;", "need ??"}));
  EXPECT_EQ(recorder.levels, (std::vector<int>{MSG_ERROR, MSG_ERROR}));
}

}  // namespace
