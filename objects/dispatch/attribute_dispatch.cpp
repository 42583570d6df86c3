// The members of the attribute classes KVAttribute and KVDocVersAttr.
#include "objects/dispatch/document_calls.h"
#include "objects/dispatch/document_dispatch.h"
#include "objects/model/kv_attribute.h"
#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/stack_texts.h"

namespace {

// The members both attribute classes share, on either object.
template <class Attribute>
int CommonAttributeMember(Attribute& attribute, int code, ValueStack& stack) {
  std::vector<std::string> args;
  // The flag starts at 1 for each call, goes to the attribute's method and then, for members
  // without a value to push, to Done.
  int flag = 1;
  switch (code) {
    case kvattribute_member::UnLoadReadOnly:
      attribute.UnLoadReadOnly(flag);
      return Done(flag);
    case kvattribute_member::UnLoadReadWrite:
      attribute.UnLoadReadWrite(flag);
      return Done(flag);
    case kvattribute_member::GetSingleAttribute:
      // Here and in the cases below, a failed pop returns 0 before the attribute is touched.
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      return vstack_PushString(stack, attribute.GetSingleAttribute(args[0], flag));
    case kvattribute_member::SetSingleAttribute:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      attribute.SetSingleAttribute(args[0], args[1], flag);
      return Done(flag);
    case kvattribute_member::GetMultiAttribute:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      return vstack_PushStringList(stack, attribute.GetMultiAttribute(args[0], flag));
    case kvattribute_member::SetMultiAttribute: {
      std::vector<std::string> values;
      // The list is the last argument and so lies on top of the stack; it has to come off before
      // the name. The || keeps that order and skips the second pop when the first fails.
      if (vstack_PopStringList(stack, values) == 0 || obj_PopTexts(stack, 1, args) == 0) return 0;
      attribute.SetMultiAttribute(args[0], values, flag);
      return Done(flag);
    }
    case kvattribute_member::Exists:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      // The answer of Exists is itself the pushed value, so the flag plays no part.
      return vstack_PushInt(stack, attribute.Exists(args[0]));
    case kvattribute_member::Remove:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      attribute.Remove(args[0], flag);
      return Done(flag);
    default:
      // An unknown code gives 0, the same as a failed pop, and leaves the stack as it was.
      return 0;
  }
}

}  // namespace

// The two load members take a document object instead of texts, so they are handled here; every
// other code goes on to the shared template, which knows nothing of documents.
int DispatchAttributeMember(KVAttributeBinding& binding, int code, ValueStack& stack) {
  KVAttribute& attribute = *binding.Attribute();
  if (code == kvattribute_member::LoadReadOnly || code == kvattribute_member::LoadReadWrite) {
    auto document = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
    // The null test must come before the flag and the load, since both branches dereference the
    // binding.
    if (document == nullptr) return 0;
    int flag = 1;
    if (code == kvattribute_member::LoadReadOnly) {
      attribute.LoadReadOnly(*document->Document(), flag);
    } else {
      attribute.LoadReadWrite(*document->Document(), flag);
    }
    return Done(flag);
  }
  return CommonAttributeMember(attribute, code, stack);
}

// Works like DispatchAttributeMember, but the object argument is a document version and
// SetupDocVers joins the two load members.
int DispatchDocVersAttrMember(KVDocVersAttrBinding& binding, int code, ValueStack& stack) {
  KVDocVersAttr& attribute = *binding.Attribute();
  if (code == kvdocversattr_member::LoadReadOnly || code == kvdocversattr_member::LoadReadWrite ||
      code == kvdocversattr_member::SetupDocVers) {
    std::int32_t writable = 0;
    // Only SetupDocVers has an integer, and it lies above the document version, so it is popped
    // first. For the load members the && stops before the pop, and the stack top is already the
    // object.
    if (code == kvdocversattr_member::SetupDocVers && vstack_PopInt(stack, writable) == 0) return 0;
    auto doc_version = PopBinding<KVDocVersBinding>(stack, TC_KVDOCVERS);
    if (doc_version == nullptr) return 0;
    int flag = 1;
    // The code does not change between these tests, and the outer condition admits just these
    // three values, so exactly one of the calls runs.
    if (code == kvdocversattr_member::LoadReadOnly) attribute.LoadReadOnly(*doc_version->DocVers(), flag);
    if (code == kvdocversattr_member::LoadReadWrite) attribute.LoadReadWrite(*doc_version->DocVers(), flag);
    if (code == kvdocversattr_member::SetupDocVers) attribute.SetupDocVers(*doc_version->DocVers(), writable, flag);
    return Done(flag);
  }
  return CommonAttributeMember(attribute, code, stack);
}
