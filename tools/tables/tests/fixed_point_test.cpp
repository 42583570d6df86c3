// The generator reads grammar text with a table generated from its own line
// grammar; regenerating that table from grammars/quismo.grm must give the
// committed file byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/tables/quismo.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(QuismoFixedPoint, OwnLineTableRegeneratesByteForByte) {
  std::string grammarText = ReadFile(std::string(KV_SOURCE_DIR) + "/grammars/quismo.grm");
  std::string committed = ReadFile(std::string(KV_SOURCE_DIR) + "/tools/tables/quismo_lines.inc");
  ASSERT_FALSE(grammarText.empty());
  ASSERT_FALSE(committed.empty());
  QuismoGrammar grammar;
  ASSERT_EQ(quismo_read_grammar(grammar, grammarText), 0);
  ASSERT_EQ(quismo_check(grammar), 0);
  EXPECT_EQ(grammar.tableName, "quismo_lines");
  EXPECT_EQ(quismo_format_tables(grammar), committed);
}

}  // namespace
