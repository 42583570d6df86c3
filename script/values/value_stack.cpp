/*
 * Moves typed values between C++ code and the script value stack. A push wraps its value in a new
 * holder and passes it to vstack_Push. A pop clears its output, takes the top holder, checks its
 * type and hands out the content; the holder is destroyed on return. A failing pop has therefore
 * used up its value, and a caller cannot try again with another type.
 */
#include "script/values/value_stack.h"

#include "script/values/list_values.h"
#include "script/values/scalar_values.h"
#include "script/values/text_compare.h"
#include "script/values/value_factory.h"

int ValueStack::Reset() {
  CutTo(0);
  return 0;
}

int vstack_PushString(ValueStack& stack, std::string text) {
  auto holder = std::make_unique<ExpressionValueHolder>(TC_STRING);
  holder->SetText(std::move(text));
  return vstack_Push(stack, std::move(holder));
}

int vstack_PushInt(ValueStack& stack, std::int32_t value) {
  auto holder = std::make_unique<ExpressionValueHolder>(TC_INT);
  holder->SetInt(value);
  return vstack_Push(stack, std::move(holder));
}

int vstack_PushObject(ValueStack& stack, ::TypeCode code, std::unique_ptr<ScriptObject> object) {
  std::unique_ptr<ValueHolder> holder = CreateValueHolder(code);
  auto* object_holder = dynamic_cast<ObjectValueHolder*>(holder.get());
  // When the code has no object holder or the holder refuses the value, nothing is pushed and the
  // object is destroyed on return.
  if (object_holder == nullptr || object_holder->SetObject(std::move(object)) == 0) return 0;
  return vstack_Push(stack, std::move(holder));
}

int vstack_PushKVVersion(ValueStack& stack, std::unique_ptr<ScriptObject> binding) {
  return vstack_PushObject(stack, TC_KVVERSION, std::move(binding));
}

int vstack_PushKVDocument(ValueStack& stack, std::unique_ptr<ScriptObject> binding) {
  return vstack_PushObject(stack, TC_KVDOCUMENT, std::move(binding));
}

int vstack_PushKVDocVers(ValueStack& stack, std::unique_ptr<ScriptObject> binding) {
  return vstack_PushObject(stack, TC_KVDOCVERS, std::move(binding));
}

int vstack_PushStringTree(ValueStack& stack, std::unique_ptr<ScriptObject> tree) {
  return vstack_PushObject(stack, TC_STRINGTREE, std::move(tree));
}

namespace {

int PushTexts(ValueStack& stack, const std::vector<std::string>& texts, bool skip_attribute_files) {
  auto holder = std::make_unique<ListValueHolder>(TC_STRINGLIST);
  for (const std::string& text : texts) {
    if (skip_attribute_files && IsAttributeFileText(text)) continue;
    auto element = std::make_unique<ExpressionValueHolder>(TC_STRING);
    element->SetScalar(ScalarValue::String(text));
    // List() can be used at once because a new list holder starts with an empty list and not with
    // null.
    holder->List()->Append(std::move(element));
  }
  return vstack_Push(stack, std::move(holder));
}

}  // namespace

int vstack_PushStringList(ValueStack& stack, const std::vector<std::string>& texts) {
  return PushTexts(stack, texts, false);
}

int vstack_PushStringListNoAttributeFiles(ValueStack& stack,
                                          const std::vector<std::string>& texts) {
  return PushTexts(stack, texts, true);
}

void vstack_Clear(ValueStack& stack) { stack.Reset(); }

int vstack_PopString(ValueStack& stack, std::string& out) {
  out.clear();
  std::unique_ptr<ValueHolder> holder = stack.Pop();
  auto* scalar = AsExpressionHolder(holder.get());
  if (scalar == nullptr) return 0;
  // A null String leaves the cleared text and still succeeds, whereas vstack_PopInt fails on a
  // null value.
  if (scalar->Scalar().has_value()) out = ScalarToText(*scalar->Scalar());
  return 1;
}

int vstack_PopInt(ValueStack& stack, std::int32_t& out) {
  out = 0;
  std::unique_ptr<ValueHolder> holder = stack.Pop();
  auto* scalar = AsExpressionHolder(holder.get());
  if (scalar == nullptr || !scalar->Scalar().has_value()) return 0;
  const ScalarValue& value = *scalar->Scalar();
  // Bools are accepted because they use the same integer field. A float fails even when it is
  // whole: 2.0 is not turned into 2.
  if (value.kind != ScalarValue::Kind::kInt && value.kind != ScalarValue::Kind::kBool) return 0;
  out = value.integer;
  return 1;
}

int vstack_PopObject(ValueStack& stack, ::TypeCode expected, std::unique_ptr<ScriptObject>& out) {
  out.reset();
  std::unique_ptr<ValueHolder> holder = stack.Pop();
  auto* object_holder = dynamic_cast<ObjectValueHolder*>(holder.get());
  // On an empty stack the cast gives null, and the test stops before holder is dereferenced.
  if (object_holder == nullptr || holder->TypeCode() != expected) return 0;
  // A null value of the right type also succeeds and leaves out null, so callers must test the
  // object as well as the status.
  out = object_holder->TakeObject();
  return 1;
}

int vstack_PopStringList(ValueStack& stack, std::vector<std::string>& out) {
  out.clear();
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, TC_STRINGLIST, object) == 0) return 0;
  // The static cast relies on the type code check in vstack_PopObject, which lets through nothing
  // but TC_STRINGLIST holders.
  auto* list = static_cast<ObjectListBinding*>(object.get());
  // A null list is no list of texts: the member that wanted one fails
  // rather than acting on an empty list.
  if (list == nullptr) return 0;
  for (const auto& element : list->Items()) {
    auto* scalar = AsExpressionHolder(element.get());
    // An element without a text becomes an empty string and is not skipped, so positions are kept:
    // "a", null, "b" gives three texts with "" in the middle.
    out.push_back(scalar != nullptr && scalar->Scalar().has_value()
                      ? ScalarToText(*scalar->Scalar())
                      : std::string());
  }
  return 1;
}
