// Scopes: names kept by reference answer lookups, walks and releases exactly
// as names copied into the buckets do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/running/scope.h"
#include "script/running/symbol.h"

namespace {

// A symbol that notes its release.
class NotingSymbol : public Symbol {
 public:
  NotingSymbol(int id, std::vector<int>& released) : Symbol(nullptr, id), released_(released) {}
  void Release() override { released_.push_back(Line()); }

 private:
  std::vector<int>& released_;
};

struct Step {
  std::string name;
  bool kept;  // InsertKeptName, else Insert
};

// What a scope shows after the steps: each name's symbol, the walk, and
// the order of the releases.
struct Seen {
  std::vector<int> found;
  std::vector<std::pair<std::string, int>> walked;
  std::vector<int> released;
};

Seen RunSteps(const std::vector<Step>& steps, bool transient, bool use_kept) {
  Seen seen;
  {
    Scope scope;
    if (transient) scope.MarkTransient();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      auto symbol = std::make_unique<NotingSymbol>(static_cast<int>(i), seen.released);
      Symbol* inserted = use_kept && steps[i].kept ? scope.InsertKeptName(steps[i].name, std::move(symbol))
                                                   : scope.Insert(steps[i].name, std::move(symbol));
      EXPECT_EQ(inserted->Line(), static_cast<int>(i));
    }
    for (const Step& step : steps) {
      Symbol* found = scope.Lookup(step.name);
      seen.found.push_back(found != nullptr ? found->Line() : -1);
    }
    seen.found.push_back(scope.Lookup("absent") != nullptr ? 1 : 0);
    seen.found.push_back(scope.Lookup("") != nullptr ? 1 : 0);
    scope.Walk([&](const std::string& name, Symbol* symbol) { seen.walked.emplace_back(name, symbol->Line()); });
  }
  return seen;
}

TEST(ScopeTest, KeptNamesBehaveAsCopiedNames) {
  const std::vector<std::vector<Step>> cases = {
      {{"line", true}, {"status", true}},
      {{"b", true}, {"a", true}, {"B", true}},
      {{"x", true}, {"x", true}},  // the later one hides the earlier
      {{"zeta", true}, {"alpha", true}, {"_u", true}, {"$d", true}, {"9", true}},  // more than fit
      {{"n", true}, {"m", false}, {"n", true}},  // a copied name in between
      {{"n", false}, {"n", true}},
      {{"same", true}, {"sane", true}, {"some", true}, {"sam", true}},
  };
  for (bool transient : {true, false}) {
    for (const std::vector<Step>& steps : cases) {
      std::string label = steps.front().name + "... transient " + std::to_string(transient);
      Seen copied = RunSteps(steps, transient, false);
      Seen kept = RunSteps(steps, transient, true);
      EXPECT_EQ(kept.found, copied.found) << label;
      EXPECT_EQ(kept.walked, copied.walked) << label;
      EXPECT_EQ(kept.released, copied.released) << label;
      EXPECT_EQ(kept.released.size(), steps.size()) << label;
    }
  }
}

TEST(ScopeTest, AKeptNameIsNoLongerFoundAfterTheRelease) {
  std::vector<int> released;
  Scope scope;
  scope.MarkTransient();
  scope.InsertKeptName("count", std::make_unique<NotingSymbol>(1, released));
  EXPECT_FALSE(scope.Empty());
  scope.Release();
  EXPECT_TRUE(scope.Empty());
  EXPECT_EQ(scope.Lookup("count"), nullptr);
  EXPECT_EQ(released, std::vector<int>{1});
  // The scope serves again, in either form.
  scope.InsertKeptName("count", std::make_unique<NotingSymbol>(2, released));
  scope.Insert("other", std::make_unique<NotingSymbol>(3, released));
  ASSERT_NE(scope.Lookup("count"), nullptr);
  EXPECT_EQ(scope.Lookup("count")->Line(), 2);
  EXPECT_EQ(scope.Lookup("other")->Line(), 3);
}

}  // namespace
