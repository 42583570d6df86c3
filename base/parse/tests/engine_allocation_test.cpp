// A parser that is reused allocates nothing of its own: only item texts
// (short ones fit in the string itself) and expression trees allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"

namespace {

std::atomic<long> g_allocations{0};

namespace settings {
#include "settings_table.inc"
}
namespace structure {
#include "structure_table.inc"
}

long AllocationsOf(Parser& parser, const std::string& line) {
  long before = g_allocations.load();
  size_t pos = 0;
  int result = parser.Parse(line, pos);
  long count = g_allocations.load() - before;
  EXPECT_EQ(result, 0) << line;
  return count;
}

TEST(EngineAllocation, ReusedParserAllocatesOnlyForTextsAndTrees) {
  Parser parser;
  parser.Init(true, true, structure::structure_table);
  std::string line = "list";
  for (int i = 0; i < 40; ++i) line += " w" + std::to_string(i);
  AllocationsOf(parser, line);  // the item slots grow once
  EXPECT_EQ(AllocationsOf(parser, line), 0);
  EXPECT_EQ(AllocationsOf(parser, "undo a b c"), 0);  // an undone sub-run too

  parser.Init(true, true, settings::settings_table);
  AllocationsOf(parser, "name := 'value';");
  EXPECT_EQ(AllocationsOf(parser, "name := 'value';"), 1);  // the string node
  EXPECT_EQ(AllocationsOf(parser, "name := 'a' + b;"), 3);  // operator, string, name
  EXPECT_EQ(AllocationsOf(parser, "! no assignment"), 0);
}

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1);
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
