// A record a command may not write, because the line would be longer than
// every reader takes, is refused with the list it was meant for, named by
// its kind, and the start of the line; no list changes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/tests/life_fixture.h"

namespace {

TEST(WriterRefusals, ALineTooLongNamesItsListByKindAndChangesNoList) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string name(298, 'r');
  const std::string too_long = "...') would hold ";
  const std::string released(294, 'r');
  const struct {
    std::vector<std::string> words;
    std::string message;
    std::vector<std::string> first;  // a command run before, if any
  } cases[] = {
      // A version's line stands in the product's list, a work version's too.
      {{"release", "product", "p", "w", name},
       "Illegal record for the version list " + store.ProductFile("p") + ": the line ('+w--" + name.substr(0, 36), {}},
      {{"alias", name, "p", "w"},
       "Illegal record for the version list " + store.ProductFile("p") + ": the line ('+w---" + name.substr(0, 35), {}},
      {{"set", "path", "docs", "/" + name},
       "Illegal record for the product list " + store.BaseFile() + ": the line ('/docs /" + name.substr(0, 33), {}},
      // A new line from a release of a long name.
      {{"update", "product", "p", "abcde", released},
       "Illegal record for the version list " + store.ProductFile("p") + ": the line ('+abcde-" + name.substr(0, 33),
       {"release", "product", "p", "w", released}},
  };
  const std::vector<std::string> lists = {store.BaseFile(), store.ProductFile("p"), store.WorkFile("p", "w")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    if (!c.first.empty()) {
      ASSERT_EQ(store.Run(c.first).exit_code, 0);
    }
    std::map<std::string, std::string> before;
    for (const std::string& list : lists) before[list] = LifeStore::ReadFile(list);
    const CommandRun run = store.Run(c.words);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(run.output.rfind(c.message + too_long, 0), 0u) << run.output;
    EXPECT_NE(run.output.find("characters, more than the 300 a reader takes\n"), std::string::npos) << run.output;
    for (const std::string& list : lists) EXPECT_EQ(LifeStore::ReadFile(list), before[list]) << list;
  }
}

}  // namespace
