/*
 * Turns script member calls on documents, document versions and their attributes into operations
 * on the bound objects. A call arrives as a binding, a member code and the value stack. The
 * arguments are popped from the last to the first, the operation runs, and the answer is 0 for
 * failure, 1 for success without a value, or the result of a push. Operations report through an
 * int flag that starts at 1 and means success at 0. Bindings must hold their object, since it is
 * dereferenced at once. The two attribute classes share one function for their common members.
 */
#include "objects/document_dispatch.h"

#include <memory>
#include <string>
#include <vector>

#include "objects/kv_attribute.h"
#include "objects/kv_document.h"
#include "objects/kv_filter.h"
#include "objects/kv_members.h"
#include "objects/stack_texts.h"
#include "script/values/value_stack.h"

namespace {

// Turns the flag round: an operation's 0 is success, while a member's 0 is failure.
int Done(int flag) { return flag == 0 ? 1 : 0; }

// The flag is passed by value, so the operation has to run in a statement of its own before this
// call. Inside one argument list C++ leaves the order open, and the flag could be copied while it
// is still 1.
int PushText(ValueStack& stack, const std::string& text, int flag) {
  return flag == 0 ? vstack_PushString(stack, text) : 0;
}

int PushInt(ValueStack& stack, int value, int flag) { return flag == 0 ? vstack_PushInt(stack, value) : 0; }

// A popped object of the class, or null (a null value or a wrong type).
template <class Binding>
std::unique_ptr<Binding> PopBinding(ValueStack& stack, TypeCode code) {
  // Owns the popped value until its class is known; a value of another class is destroyed on
  // return.
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, code, object) == 0) return nullptr;
  auto* binding = dynamic_cast<Binding*>(object.get());
  if (binding == nullptr) return nullptr;
  // Ownership moves over after the cast has succeeded. Releasing earlier would leak a value of the
  // wrong class.
  object.release();
  return std::unique_ptr<Binding>(binding);
}

// The filter argument: null stands for no filter, which the copy refuses.
const TextFilter* FilterOf(const KVFilterBinding* filter) {
  // The pointer reaches into the binding, so the binding has to outlive its use; FilterCopy keeps
  // it until the copy is done.
  return filter != nullptr ? &filter->Filter().Filter() : nullptr;
}

int FilterCopy(KVDocument& document, int code, ValueStack& stack) {
  // The filter is the last argument, so it comes off before the file name.
  auto filter = PopBinding<KVFilterBinding>(stack, TC_KVFILTER);
  std::vector<std::string> args;
  // The filter is tested after the text is popped, so with a null filter both arguments have left
  // the stack, and the copy is not started.
  if (obj_PopTexts(stack, 1, args) == 0 || filter == nullptr) return 0;
  int flag = 1;
  if (code == kvdocument_member::FilterToFile) {
    document.FilterToFile(args[0], FilterOf(filter.get()), flag);
  } else {
    document.FilterFromFile(args[0], FilterOf(filter.get()), flag);
  }
  return Done(flag);
}

// Delete and UnUpdate of a document this user has locked unlock it first.
int UnlockedFirst(KVDocument& document, void (KVDocument::*operation)(int&)) {
  int flag = 1;
  const int mine = document.IsLockedByMe(flag);
  // Without a sure answer about the lock the operation is not tried.
  if (flag != 0) return 0;
  // A lock of another user is left alone, and the operation itself then decides the outcome. A
  // failed unlock ends the member before the operation runs.
  if (mine == 1) {
    document.UnLock(flag);
    if (flag != 0) return 0;
  }
  (document.*operation)(flag);
  return Done(flag);
}

int FileAttributeMember(KVDocument& document, int code, ValueStack& stack) {
  std::vector<std::string> values;
  // The values are the last argument of SetMultiFileAttribute and lie above its three texts.
  if (code == kvdocument_member::SetMultiFileAttribute && vstack_PopStringList(stack, values) == 0) return 0;
  std::vector<std::string> args;
  // SetSingleFileAttribute has its value as a fourth text. The others take three, the values of
  // SetMultiFileAttribute being popped already.
  const std::size_t count = code == kvdocument_member::SetSingleFileAttribute ? 4 : 3;
  if (obj_PopTexts(stack, count, args) == 0) return 0;
  int flag = 1;
  switch (code) {
    case kvdocument_member::ShowMultiFileAttribute:
      // Both Show members push what the operation returned without looking at the flag, so a
      // failed lookup reaches the script as a value rather than as a failed member.
      return vstack_PushStringList(stack, document.ShowMultiFileAttribute(args[0], args[1], args[2], flag));
    case kvdocument_member::ShowSingleFileAttribute:
      return vstack_PushString(stack, document.ShowSingleFileAttribute(args[0], args[1], args[2], flag));
    case kvdocument_member::SetSingleFileAttribute:
      document.SetSingleFileAttribute(args[0], args[1], args[2], args[3], flag);
      return Done(flag);
    case kvdocument_member::SetMultiFileAttribute:
      document.SetMultiFileAttribute(args[0], args[1], args[2], values, flag);
      return Done(flag);
    default:
      // Stands for DeleteFileAttribute, the one code left of the five that DispatchDocumentMember
      // sends here.
      document.DeleteFileAttribute(args[0], args[1], args[2], flag);
      return Done(flag);
  }
}

}  // namespace

int DispatchDocumentMember(KVDocumentBinding& binding, int code, ValueStack& stack) {
  KVDocument& document = *binding.Document();
  std::vector<std::string> args;
  int flag = 1;
  switch (code) {
    case kvdocument_member::LinkToFile:
    case kvdocument_member::CopyToFile:
    case kvdocument_member::CopyFromFile:
    case kvdocument_member::Get:
    case kvdocument_member::Put:
    case kvdocument_member::Restore: {
      // Six members with one text each share this pop; after it exactly one of the tests below
      // matches.
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      if (code == kvdocument_member::LinkToFile) document.LinkToFile(args[0], flag);
      if (code == kvdocument_member::CopyToFile) document.CopyToFile(args[0], flag);
      if (code == kvdocument_member::CopyFromFile) document.CopyFromFile(args[0], flag);
      // Get is the one member of this group with a value to push, so it returns early rather than
      // through Done.
      if (code == kvdocument_member::Get) {
        std::string first = document.Get(args[0], flag);
        return PushText(stack, first, flag);
      }
      if (code == kvdocument_member::Put) document.Put(args[0], flag);
      if (code == kvdocument_member::Restore) document.Restore(args[0], flag);
      return Done(flag);
    }
    case kvdocument_member::FilterToFile:
    case kvdocument_member::FilterFromFile:
      return FilterCopy(document, code, stack);
    case kvdocument_member::Copy: {
      auto source = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
      if (source == nullptr) return 0;
      // This document is the target. The source binding stays owned here until the copy is over.
      document.Copy(*source->Document(), flag);
      return Done(flag);
    }
    case kvdocument_member::Create:
      document.Create(flag);
      return Done(flag);
    case kvdocument_member::Delete:
      return UnlockedFirst(document, &KVDocument::Delete);
    case kvdocument_member::Lock:
      document.Lock(flag);
      return Done(flag);
    case kvdocument_member::UnLock:
      document.UnLock(flag);
      return Done(flag);
    case kvdocument_member::Release:
      document.Release(flag);
      return Done(flag);
    case kvdocument_member::ShowFilespec: {
      std::string text = document.ShowFilespec(flag);
      return PushText(stack, text, flag);
    }
    case kvdocument_member::ShowIdentity: {
      std::string text = document.ShowIdentity(flag);
      return PushText(stack, text, flag);
    }
    case kvdocument_member::ShowMultiAttribute:
    case kvdocument_member::ShowSingleAttribute:
    case kvdocument_member::DeleteAttribute: {
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      // As with the file attributes, the two Show members push regardless of the flag, while the
      // deletion is judged by it.
      if (code == kvdocument_member::ShowMultiAttribute)
        return vstack_PushStringList(stack, document.ShowMultiAttribute(args[0], flag));
      if (code == kvdocument_member::ShowSingleAttribute)
        return vstack_PushString(stack, document.ShowSingleAttribute(args[0], flag));
      document.DeleteAttribute(args[0], flag);
      return Done(flag);
    }
    case kvdocument_member::SetSingleAttribute:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      document.SetSingleAttribute(args[0], args[1], flag);
      return Done(flag);
    case kvdocument_member::SetMultiAttribute: {
      std::vector<std::string> values;
      // The list lies on top of the attribute name. If it cannot be popped, the name is not tried.
      if (vstack_PopStringList(stack, values) == 0 || obj_PopTexts(stack, 1, args) == 0) return 0;
      document.SetMultiAttribute(args[0], values, flag);
      return Done(flag);
    }
    case kvdocument_member::Update:
      document.Update(flag);
      return Done(flag);
    case kvdocument_member::UnUpdate:
      return UnlockedFirst(document, &KVDocument::UnUpdate);
    case kvdocument_member::GetProductName:
      // The product, version and document names come from the binding itself, so no flag is
      // involved. GetDocVersName below has to ask the document and can fail.
      return vstack_PushString(stack, binding.GetProductName());
    case kvdocument_member::GetVersionName:
      return vstack_PushString(stack, binding.GetVersionName());
    case kvdocument_member::GetDocumentName:
      return vstack_PushString(stack, binding.GetDocumentName());
    case kvdocument_member::GetDocVersName: {
      std::string text = document.GetDocVersName(flag);
      return PushText(stack, text, flag);
    }
    case kvdocument_member::Exists:
      // Pushed whatever the flag says, unlike IsWorking and IsLocked below, where a failed
      // question fails the member.
      return vstack_PushInt(stack, document.Exists(flag));
    case kvdocument_member::ExistOnDisk:
      return vstack_PushInt(stack, document.ExistOnDisk());
    case kvdocument_member::IsWorking: {
      const int working = document.IsWorking(flag);
      return PushInt(stack, working, flag);
    }
    case kvdocument_member::IsLocked:
    case kvdocument_member::ShowLockedBy: {
      std::string user;
      // One question serves both members. With a lock held by user u the answer is 1, so IsLocked
      // pushes 1 and ShowLockedBy pushes u; the name is used just for the answer 1.
      const int locked = document.IsLocked(user, flag);
      if (flag != 0) return 0;
      return code == kvdocument_member::IsLocked ? vstack_PushInt(stack, locked)
                                                 : vstack_PushString(stack, locked == 1 ? user : "");
    }
    case kvdocument_member::IsLockedByMe: {
      const int mine = document.IsLockedByMe(flag);
      return PushInt(stack, mine, flag);
    }
    case kvdocument_member::ShowOwner: {
      std::string owner = document.ShowOwner(flag);
      return PushText(stack, owner, flag);
    }
    case kvdocument_member::IsOwner:
    case kvdocument_member::HasModifyAccess: {
      // Modify access is answered by ownership, so both members give the same value.
      const int owner = document.IsOwner(flag);
      return PushInt(stack, owner, flag);
    }
    case kvdocument_member::GetMTime: {
      const auto time = document.GetMTime(flag);
      // The stack takes an int, so the time is narrowed to one before the push.
      return PushInt(stack, static_cast<int>(time), flag);
    }
    case kvdocument_member::IsAttributeFile: {
      // Asked of the binding, while the neighbouring members ask the document.
      const int attribute = binding.IsAttributeFile(flag);
      return PushInt(stack, attribute, flag);
    }
    case kvdocument_member::IsEqual: {
      auto other = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
      if (other == nullptr) return 0;
      const int result = document.IsEqual(*other->Document(), flag);
      // The operation answers 0 for equal but the script gets 1 for it: a result of 0 is pushed as
      // 1, another result as 0. A failed comparison pushes nothing.
      return PushInt(stack, result == 0 ? 1 : 0, flag);
    }
    case kvdocument_member::ShowParents: {
      BindingList list = document.ShowParents(flag);
      // The list is moved to the stack under two codes, that of the list and that of its elements.
      // A failed operation drops it instead.
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVVERSIONLIST, TC_KVVERSION) : 0;
    }
    case kvdocument_member::ShowAllDocVers: {
      BindingList list = document.ShowAllDocVers(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVDOCVERSLIST, TC_KVDOCVERS) : 0;
    }
    case kvdocument_member::ShowMultiFileAttribute:
    case kvdocument_member::ShowSingleFileAttribute:
    case kvdocument_member::SetSingleFileAttribute:
    case kvdocument_member::SetMultiFileAttribute:
    case kvdocument_member::DeleteFileAttribute:
      // Passed on with the arguments still on the stack, since their number and types depend on
      // the code.
      return FileAttributeMember(document, code, stack);
    // An unknown code fails without touching the stack.
    default:
      return 0;
  }
}

int DispatchDocVersMember(KVDocVersBinding& binding, int code, ValueStack& stack) {
  KVDocVers& doc_version = *binding.DocVers();
  int flag = 1;
  switch (code) {
    case kvdocvers_member::GetProductName:
      return vstack_PushString(stack, binding.GetProductName());
    case kvdocvers_member::GetDocumentName:
      return vstack_PushString(stack, binding.GetDocumentName());
    case kvdocvers_member::GetDocVersName:
      return vstack_PushString(stack, binding.GetDocVersName());
    case kvdocvers_member::Exists:
      // Exists, IsWorking and IsVaultDoc take no flag, so the answer is pushed as it comes.
      return vstack_PushInt(stack, doc_version.Exists());
    case kvdocvers_member::IsWorking:
      return vstack_PushInt(stack, doc_version.IsWorking());
    case kvdocvers_member::IsVaultDoc:
      return vstack_PushInt(stack, doc_version.IsVaultDoc());
    case kvdocvers_member::ShowAncestor:
      // A document version has no ancestor here: always null.
      return vstack_PushKVDocVers(stack, nullptr);
    case kvdocvers_member::ShowFilespec:
      return vstack_PushString(stack, doc_version.ShowFilespec());
    case kvdocvers_member::ShowKVDocContainingMe: {
      BindingList list = doc_version.ShowKVDocContainingMe(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVDOCUMENTLIST, TC_KVDOCUMENT) : 0;
    }
    case kvdocvers_member::ShowOneKVDoc:
      // Unlike the list above, the result is pushed without a look at the flag.
      return vstack_PushKVDocument(stack, doc_version.ShowOneKVDoc(flag));
    default:
      return 0;
  }
}

namespace {

// The members both attribute classes share, on either object.
template <class Attribute>
int CommonAttributeMember(Attribute& attribute, int code, ValueStack& stack) {
  std::vector<std::string> args;
  int flag = 1;
  // The cases are kvattribute_member codes, yet DispatchDocVersAttrMember passes its
  // kvdocversattr_member codes through as well. The shared members must therefore have the same
  // codes in both tables; reordering one table alone would run the wrong member.
  switch (code) {
    case kvattribute_member::UnLoadReadOnly:
      attribute.UnLoadReadOnly(flag);
      return Done(flag);
    case kvattribute_member::UnLoadReadWrite:
      attribute.UnLoadReadWrite(flag);
      return Done(flag);
    case kvattribute_member::GetSingleAttribute:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      // GetSingleAttribute and GetMultiAttribute push the returned value whatever the flag says;
      // the setters and Remove are judged by it.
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
      // The values were pushed after the attribute name, so they come off first.
      if (vstack_PopStringList(stack, values) == 0 || obj_PopTexts(stack, 1, args) == 0) return 0;
      attribute.SetMultiAttribute(args[0], values, flag);
      return Done(flag);
    }
    case kvattribute_member::Exists:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      return vstack_PushInt(stack, attribute.Exists(args[0]));
    case kvattribute_member::Remove:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      attribute.Remove(args[0], flag);
      return Done(flag);
    default:
      return 0;
  }
}

}  // namespace

int DispatchAttributeMember(KVAttributeBinding& binding, int code, ValueStack& stack) {
  KVAttribute& attribute = *binding.Attribute();
  // Loading is handled here because its argument differs between the classes: a document here, a
  // document version in DispatchDocVersAttrMember.
  if (code == kvattribute_member::LoadReadOnly || code == kvattribute_member::LoadReadWrite) {
    auto document = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
    // A null document or a wrong type fails the member before anything is loaded.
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

int DispatchDocVersAttrMember(KVDocVersAttrBinding& binding, int code, ValueStack& stack) {
  KVDocVersAttr& attribute = *binding.Attribute();
  if (code == kvdocversattr_member::LoadReadOnly || code == kvdocversattr_member::LoadReadWrite ||
      code == kvdocversattr_member::SetupDocVers) {
    std::int32_t writable = 0;
    // SetupDocVers has an int after its document version, so the int comes off first. For the two
    // Load members writable stays 0 and is not used.
    if (code == kvdocversattr_member::SetupDocVers && vstack_PopInt(stack, writable) == 0) return 0;
    auto doc_version = PopBinding<KVDocVersBinding>(stack, TC_KVDOCVERS);
    if (doc_version == nullptr) return 0;
    int flag = 1;
    // One of the three tests matches, and its operation sets the flag that decides the answer.
    if (code == kvdocversattr_member::LoadReadOnly) attribute.LoadReadOnly(*doc_version->DocVers(), flag);
    if (code == kvdocversattr_member::LoadReadWrite) attribute.LoadReadWrite(*doc_version->DocVers(), flag);
    if (code == kvdocversattr_member::SetupDocVers) attribute.SetupDocVers(*doc_version->DocVers(), writable, flag);
    return Done(flag);
  }
  // Reached with the stack untouched, so the shared members can still pop their arguments.
  return CommonAttributeMember(attribute, code, stack);
}
