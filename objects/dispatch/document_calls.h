// One member call of a KVDocument script value on its way from the
// dispatcher to the document, and the small services every document,
// document-version and attribute member shares (answers, popped objects).
//
// DispatchDocumentMember (document_dispatch.cpp) makes one DocumentCall and
// hands it to the member groups in turn: the document's files and life,
// its attributes, and its queries, each in a file of its own. A group
// answers kOtherDocumentGroup for a member that is not one of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "objects/model/kv_document.h"
#include "objects/dispatch/stack_texts.h"
#include "script/values/value_stack.h"

inline constexpr int kOtherDocumentGroup = -1;

inline int Done(int flag) { return flag == 0 ? 1 : 0; }

inline int PushText(ValueStack& stack, const std::string& text, int flag) {
  return flag == 0 ? vstack_PushString(stack, text) : 0;
}

inline int PushInt(ValueStack& stack, int value, int flag) { return flag == 0 ? vstack_PushInt(stack, value) : 0; }

// A popped object of the class, or null (a null value or a wrong type).
template <class Binding>
inline std::unique_ptr<Binding> PopBinding(ValueStack& stack, TypeCode code) {
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, code, object) == 0) return nullptr;
  auto* binding = dynamic_cast<Binding*>(object.get());
  if (binding == nullptr) return nullptr;
  object.release();
  return std::unique_ptr<Binding>(binding);
}

struct DocumentCall {
  DocumentCall(KVDocumentBinding& binding, int code, ValueStack& stack)
      : binding(binding), document(*binding.Document()), code(code), stack(stack) {}

  int Files();       // document_file_dispatch.cpp
  int Attributes();  // document_attribute_dispatch.cpp
  int Query();       // document_query_dispatch.cpp

  KVDocumentBinding& binding;
  KVDocument& document;
  const int code;
  ValueStack& stack;
  std::vector<std::string> args;
  int flag = 1;
};
