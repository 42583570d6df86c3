// What both fuzz targets share: quiet reports and an evaluator whose names
// all mean something.
#pragma once

#include <string_view>

#include "base/expr/expr_eval.h"
#include "base/text/message.h"

// Names are integers, strings or truths by their first letter; a call
// evaluates its arguments, as real callbacks do.
class FuzzCallbacks : public ExprCallbacks {
 public:
  explicit FuzzCallbacks(ExprEvaluator& evaluator) : evaluator_(evaluator) {}
  ExprPtr Lookup(std::string_view name, int, void*&, void*&, ExprArguments arguments) override {
    for (ExprNode* argument : arguments) evaluator_.Evaluate(argument, *this);
    switch (name.empty() ? 'x' : name[0]) {
      case 'i': return expr_NewInteger(static_cast<std::int32_t>(name.size()) - 3);
      case 'f': return expr_NewReal(0.5f);
      case 'b': return expr_NewBoolean(name.size() % 2);
      case 'u': return nullptr;
      default: return expr_NewString(name);
    }
  }
  int IsKnown(std::string_view name) override { return name.size() % 2; }
  int TypeOf(std::string_view name, int, ExprArguments) override { return name.empty() ? 0 : 2 + name[0] % 4; }
  int Bind(std::string_view name, int, void*& cacheA, void*&, ExprArguments) override {
    cacheA = this;
    return IsKnown(name);
  }

 private:
  ExprEvaluator& evaluator_;
};

inline int QuietSink(std::string_view, int) { return 0; }

// Evaluates and walks a tree with both flag settings.
inline void Exercise(ExprNode* tree) {
  for (int flags = 0; flags < 4; ++flags) {
    ExprEvaluator evaluator;
    evaluator.SetIgnoreCase(flags & 1);
    evaluator.SetIntegerTruth(flags & 2);
    FuzzCallbacks callbacks(evaluator);
    ExprPtr value = evaluator.Evaluate(tree, callbacks);
    (void)expr_ToText(value.get());
    (void)evaluator.ResultType(tree, callbacks);
    (void)evaluator.IsDefined(tree, callbacks);
    (void)evaluator.Bind(tree, callbacks);
  }
}
