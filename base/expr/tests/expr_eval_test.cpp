/*
 * Checks evaluation and the static walks over trees by parsing short texts and comparing dumps of
 * the results with literals. Names are answered by a spy that holds a table of values and logs
 * what it is asked, while a recorder collects the messages reported meanwhile. Tables of cases
 * cover operators and short circuits; separate tests follow the binding words, the arguments and
 * the answers given to a checker.
 */
#include "base/expr/expr_eval.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "base/expr/expr_parser.h"
#include "base/text/message.h"
#include "expr_dump.h"

namespace {

// Keeps the text of each report in order while a CatcherScope has it installed. A report at a
// level other than MSG_ERROR fails the running test.
class Recorder : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override {
    texts.emplace_back(text);
    EXPECT_EQ(level, MSG_ERROR);
  }
  std::vector<std::string> texts;
};

// Names resolve from a table; every question is recorded, so a test can
// show which names were never looked at.
class Spy : public ExprCallbacks {
 public:
  // Logs the question before answering it, so a name that is not in the table shows up in looked
  // as well. The word is written into cacheB through the reference, which lets a test find it in
  // the node afterwards.
  ExprPtr Lookup(std::string_view name, int kind, void*&, void*& cacheB, ExprArguments arguments) override {
    looked.emplace_back(name);
    argumentCounts.push_back(arguments.size());
    kinds.push_back(kind);
    if (kind == EXPR_NAME) cacheB = this;  // a binding word that must stick
    auto found = values.find(std::string(name));
    if (found == values.end()) {
      msg_Report("Undeclared identifier: " + std::string(name), MSG_ERROR);
      return nullptr;
    }
    // The table keeps its own value, so the same name can be looked up again; the evaluator gets a
    // copy.
    return expr_Copy(found->second.get());
  }
  int IsKnown(std::string_view name) override { return values.count(std::string(name)) ? 1 : 0; }
  // Answers the kind of the stored value as its type, which holds only while the kind and type
  // codes of those values agree. An unknown name gives 0, which the tests expect to equal
  // EXPR_TYPE_NONE.
  int TypeOf(std::string_view name, int, ExprArguments) override {
    auto found = values.find(std::string(name));
    return found == values.end() ? 0 : found->second->kind;
  }
  // Stores the word and logs the name even when the answer is 0, so a failed binding leaves its
  // trace too.
  int Bind(std::string_view name, int, void*& cacheA, void*&, ExprArguments) override {
    bound.emplace_back(name);
    cacheA = this;
    return IsKnown(name);
  }

  std::map<std::string, ExprPtr> values;
  std::vector<std::string> looked;
  std::vector<std::string> bound;
  std::vector<size_t> argumentCounts;
  std::vector<int> kinds;
};

// Parses in the keyword syntax and expects the expression to reach the very end of the text; a
// trailing blank would fail, since pos stops after the last character of the expression. The
// checks do not abort, so a caller may still receive an empty tree.
ExprPtr ParseText(const std::string& text) {
  ExprParser parser;
  size_t pos = 0;
  ExprPtr tree = parser.Parse(text, pos);
  EXPECT_TRUE(tree) << text;
  EXPECT_EQ(pos, text.size()) << text;
  return tree;
}

// Bits tested with &, so CASE and INTTRUTH could be joined in one case.
enum Flags { PLAIN = 0, CASE = 1, INTTRUTH = 2 };

struct EvalCase {
  const char* text;
  int flags;       // CASE: compare with case; INTTRUTH: integer truth values
  const char* value;  // Dump of the result, or "none"
  // The full list in the order reported; an empty list means that the evaluation must stay silent.
  std::vector<std::string> messages;
};

const char* const kType = "Type error in expression";
const char* const kZero = "Division by zero";

TEST(ExprEvaluator, OperatorsTypesAndMessages) {
  // DIV truncates toward zero and MOD takes the sign of the left operand: -7 DIV 2 is -3 and -7
  // MOD 2 is -1, which together give back -3 * 2 - 1 = -7. A zero divisor yields two messages, the
  // division first and the type error after it. Subtracting strings removes a matching end, so
  // whether '.txt' comes off 'report.TXT' depends on CASE.
  const EvalCase cases[] = {
      {"7 / 2", PLAIN, "f3.500000", {}},
      {"8 / 2", PLAIN, "f4.000000", {}},
      {"7 DIV 2", PLAIN, "3", {}},
      {"-7 DIV 2", PLAIN, "-3", {}},
      {"-7 MOD 2", PLAIN, "-1", {}},
      {"7 MOD -2", PLAIN, "1", {}},
      {"7 DIV 0", PLAIN, "none", {kZero, kType}},
      {"7 MOD 0", PLAIN, "none", {kZero, kType}},
      {"7 / 0.0", PLAIN, "none", {kZero, kType}},
      {"7.5 DIV 2", PLAIN, "none", {kType}},
      {"1 + 2.5", PLAIN, "f3.500000", {}},
      {"2.5 * 2", PLAIN, "f5.000000", {}},
      {"'a' + 1", PLAIN, "none", {kType}},
      {"TRUE + TRUE", PLAIN, "none", {kType}},
      {"'a' * 'b'", PLAIN, "none", {kType}},
      {"'ab' + 'cd'", PLAIN, "'abcd'", {}},
      {"'report.TXT' - '.txt'", PLAIN, "'report'", {}},
      {"'report.TXT' - '.txt'", CASE, "'report.TXT'", {}},
      {"'ab' - 'abc'", PLAIN, "'ab'", {}},
      {"'ab' - ''", PLAIN, "'ab'", {}},
      {"'abc' = 'ABC'", PLAIN, "TRUE", {}},
      {"'abc' = 'ABC'", CASE, "FALSE", {}},
      {"'abc' < 'abd'", PLAIN, "TRUE", {}},
      {"'ab' < 'abc'", PLAIN, "TRUE", {}},
      {"'b' > 'ABC'", CASE, "TRUE", {}},
      {"'\xE9' = '\xC9'", PLAIN, "TRUE", {}},  // Latin-1 letters fold too
      {"'\xE9' > 'z'", CASE, "TRUE", {}},      // bytes compare unsigned
      {"1 = 1.0", PLAIN, "TRUE", {}},
      {"2 >= 3", PLAIN, "FALSE", {}},
      {"2 <= 2", PLAIN, "TRUE", {}},
      {"2 <> 3", PLAIN, "TRUE", {}},
      {"TRUE = TRUE", PLAIN, "TRUE", {}},
      {"TRUE < FALSE", PLAIN, "none", {kType}},
      {"TRUE AND NOT FALSE", PLAIN, "TRUE", {}},
      {"1 AND 1", PLAIN, "none", {kType}},
      {"NOT 0", PLAIN, "none", {kType}},
      {"NOT 0", INTTRUTH, "1", {}},
      {"NOT 5", INTTRUTH, "0", {}},
      {"3 = 3", INTTRUTH, "1", {}},
      {"TRUE", INTTRUTH, "1", {}},
      {"2 AND 0", INTTRUTH, "0", {}},
      {"-(2.5)", PLAIN, "f-2.500000", {}},
      {"+'a'", PLAIN, "none", {kType}},
      {"-TRUE", PLAIN, "none", {kType}},
      // Integer arithmetic wraps to 32 bits and never traps.
      {"2147483647 + 1", PLAIN, "-2147483648", {}},
      {"-2147483647 - 2", PLAIN, "2147483647", {}},
      {"65536 * 65536", PLAIN, "0", {}},
      {"-(-2147483647 - 1)", PLAIN, "-2147483648", {}},
      {"(-2147483647 - 1) DIV -1", PLAIN, "-2147483648", {}},
      {"(-2147483647 - 1) MOD -1", PLAIN, "0", {}},
      {"16777217 + 0", PLAIN, "16777217", {}},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
    Recorder recorder;
    // Declared after the recorder, so the scope ends first and never refers to a destroyed
    // catcher.
    CatcherScope scope(&recorder);
    ExprEvaluator evaluator;
    // The flag asks for case to count, the setter for case to be ignored, hence the negation.
    evaluator.SetIgnoreCase(!(c.flags & CASE));
    evaluator.SetIntegerTruth(c.flags & INTTRUTH);
    Spy spy;
    ExprPtr tree = ParseText(c.text);
    ExprPtr value = evaluator.Evaluate(tree.get(), spy);
    EXPECT_EQ(Dump(value.get()), c.value);
    EXPECT_EQ(recorder.texts, c.messages);
  }
}

// The name missing has no value in the spy, so looking at it would add it to looked and report an
// error. An empty looked list therefore proves that the left operand alone settled the result.
TEST(ExprEvaluator, SettledAndOrNeverLookAtTheRightOperand) {
  const struct {
    const char* text;
    int flags;
    const char* value;
    std::vector<std::string> looked;
  } cases[] = {
      {"FALSE AND missing", PLAIN, "FALSE", {}},
      {"TRUE OR missing", PLAIN, "TRUE", {}},
      {"5 OR missing", INTTRUTH, "5", {}},  // the left value itself
      {"0 AND missing", INTTRUTH, "0", {}},
      {"TRUE AND yes", PLAIN, "TRUE", {"yes"}},
      {"FALSE OR yes", PLAIN, "TRUE", {"yes"}},
      {"1 AND yes", PLAIN, "none", {"yes"}},  // an integer is no truth value here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Recorder recorder;
    CatcherScope scope(&recorder);
    ExprEvaluator evaluator;
    evaluator.SetIntegerTruth(c.flags & INTTRUTH);
    Spy spy;
    spy.values["yes"] = expr_NewBoolean(1);
    ExprPtr tree = ParseText(c.text);
    EXPECT_EQ(Dump(evaluator.Evaluate(tree.get(), spy).get()), c.value);
    EXPECT_EQ(spy.looked, c.looked);
  }
}

TEST(ExprEvaluator, NamesCallsAndBindingWords) {
  Recorder recorder;
  CatcherScope scope(&recorder);
  ExprEvaluator evaluator;
  Spy spy;
  spy.values["a"] = expr_NewString("c:");
  spy.values["f"] = expr_NewInteger(4);
  spy.values["v"] = expr_NewInteger(1);

  ExprPtr tree = ParseText("a + '/x'");
  EXPECT_EQ(Dump(evaluator.Evaluate(tree.get(), spy).get()), "'c:/x'");
  // The tree's left node is the name a; its cacheB was written during Evaluate, through the
  // reference passed to Lookup.
  EXPECT_EQ(tree->left->cacheB, &spy);  // the word the callback stored stays

  // Every argument reaches the callback, unevaluated and in order.
  std::string call = "f(";
  // Builds f(0, 1, ..., 29), with the separator left out before the first argument.
  for (int i = 0; i < 30; ++i) call += (i ? ", " : "") + std::to_string(i);
  tree = ParseText(call + ")");
  EXPECT_EQ(Dump(evaluator.Evaluate(tree.get(), spy).get()), "4");
  EXPECT_EQ(spy.argumentCounts.back(), 30u);
  EXPECT_EQ(spy.kinds.back(), EXPR_CALL);

  tree = ParseText("v[2] + missing");
  EXPECT_EQ(Dump(evaluator.Evaluate(tree.get(), spy).get()), "none");
  // The index expression v[2] is asked first and missing second, so the last kind is that of a
  // plain name.
  EXPECT_EQ(spy.kinds.back(), EXPR_NAME);
  // The failing name reports through the callback only.
  EXPECT_EQ(recorder.texts, std::vector<std::string>{"Undeclared identifier: missing"});
}

TEST(ExprEvaluator, WalkersForCheckers) {
  ExprEvaluator evaluator;
  Spy spy;
  spy.values["i"] = expr_NewInteger(1);
  spy.values["s"] = expr_NewString("x");
  // Operands whose types do not combine end the question before the operator counts, so s = 1 has
  // no type although a comparison is otherwise boolean. A call is never defined for IsDefined,
  // whatever the callbacks know, so i + f(1) gives 0.
  const struct {
    const char* text;
    int type;
    int defined;
  } cases[] = {
      {"1 / 2", EXPR_TYPE_FLOAT, 1},  // typed as it evaluates: a float
      {"1 + 2.5", EXPR_TYPE_FLOAT, 1},
      {"i DIV 2", EXPR_TYPE_INTEGER, 1},
      {"i = 2", EXPR_TYPE_BOOLEAN, 1},
      {"NOT TRUE", EXPR_TYPE_BOOLEAN, 1},
      {"-i", EXPR_TYPE_INTEGER, 1},
      {"s + 'a'", EXPR_TYPE_STRING, 1},
      {"s + 1", EXPR_TYPE_NONE, 1},
      {"s = 1", EXPR_TYPE_NONE, 1},
      {"unknown", EXPR_TYPE_NONE, 0},
      {"i + f(1)", EXPR_TYPE_NONE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExprPtr tree = ParseText(c.text);
    EXPECT_EQ(evaluator.ResultType(tree.get(), spy), c.type);
    EXPECT_EQ(evaluator.IsDefined(tree.get(), spy), c.defined);
  }
  EXPECT_EQ(evaluator.ResultType(nullptr, spy), EXPR_TYPE_NONE);
  // Without a tree nothing is defined, yet Bind below answers 1 for the same null, as there is no
  // name that could fail.
  EXPECT_EQ(evaluator.IsDefined(nullptr, spy), 0);

  // Binding walks both operands even when the first fails, and not into
  // argument expressions.
  ExprPtr tree = ParseText("nope + f(i) + s");
  EXPECT_EQ(evaluator.Bind(tree.get(), spy), 0);
  EXPECT_EQ(spy.bound, (std::vector<std::string>{"nope", "f", "s"}));
  // Sums group to the left, ((nope + f(i)) + s), so left->right is the call f. Its word is set
  // although f is unknown and its binding failed.
  EXPECT_EQ(tree->left->right->cacheA, &spy);
  tree = ParseText("i + 2");
  EXPECT_EQ(evaluator.Bind(tree.get(), spy), 1);
  EXPECT_EQ(evaluator.Bind(nullptr, spy), 1);
}

}  // namespace
