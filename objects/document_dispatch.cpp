#include "objects/document_dispatch.h"

#include <memory>
#include <string>
#include <vector>

#include "objects/kv_attribute.h"
#include "objects/kv_document.h"
#include "objects/kv_filter.h"
#include "objects/stack_texts.h"
#include "script/values/value_stack.h"

namespace {

int Done(int flag) { return flag == 0 ? 1 : 0; }

int PushText(ValueStack& stack, const std::string& text, int flag) {
  return flag == 0 ? vstack_PushString(stack, text) : 0;
}

int PushInt(ValueStack& stack, int value, int flag) { return flag == 0 ? vstack_PushInt(stack, value) : 0; }

// A popped object of the class, or null (a null value or a wrong type).
template <class Binding>
std::unique_ptr<Binding> PopBinding(ValueStack& stack, TypeCode code) {
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, code, object) == 0) return nullptr;
  auto* binding = dynamic_cast<Binding*>(object.get());
  if (binding == nullptr) return nullptr;
  object.release();
  return std::unique_ptr<Binding>(binding);
}

// The filter argument: null stands for no filter, which the copy refuses.
const TextFilter* FilterOf(const KVFilterBinding* filter) {
  return filter != nullptr ? &filter->Filter().Filter() : nullptr;
}

int FilterCopy(KVDocument& document, int code, ValueStack& stack) {
  auto filter = PopBinding<KVFilterBinding>(stack, TC_KVFILTER);
  std::vector<std::string> args;
  if (obj_PopTexts(stack, 1, args) == 0 || filter == nullptr) return 0;
  int flag = 1;
  if (code == 6) {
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
  if (flag != 0) return 0;
  if (mine == 1) {
    document.UnLock(flag);
    if (flag != 0) return 0;
  }
  (document.*operation)(flag);
  return Done(flag);
}

int FileAttributeMember(KVDocument& document, int code, ValueStack& stack) {
  std::vector<std::string> values;
  if (code == 47 && vstack_PopStringList(stack, values) == 0) return 0;
  std::vector<std::string> args;
  const std::size_t count = code == 46 ? 4 : 3;
  if (obj_PopTexts(stack, count, args) == 0) return 0;
  int flag = 1;
  switch (code) {
    case 44:
      return vstack_PushStringList(stack, document.ShowMultiFileAttribute(args[0], args[1], args[2], flag));
    case 45:
      return vstack_PushString(stack, document.ShowSingleFileAttribute(args[0], args[1], args[2], flag));
    case 46:
      document.SetSingleFileAttribute(args[0], args[1], args[2], args[3], flag);
      return Done(flag);
    case 47:
      document.SetMultiFileAttribute(args[0], args[1], args[2], values, flag);
      return Done(flag);
    default:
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
    case 4:
    case 5:
    case 7:
    case 24:
    case 25:
    case 49: {
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      if (code == 4) document.LinkToFile(args[0], flag);
      if (code == 5) document.CopyToFile(args[0], flag);
      if (code == 7) document.CopyFromFile(args[0], flag);
      if (code == 24) {
        std::string first = document.Get(args[0], flag);
        return PushText(stack, first, flag);
      }
      if (code == 25) document.Put(args[0], flag);
      if (code == 49) document.Restore(args[0], flag);
      return Done(flag);
    }
    case 6:
    case 8:
      return FilterCopy(document, code, stack);
    case 9: {
      auto source = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
      if (source == nullptr) return 0;
      document.Copy(*source->Document(), flag);
      return Done(flag);
    }
    case 10:
      document.Create(flag);
      return Done(flag);
    case 11:
      return UnlockedFirst(document, &KVDocument::Delete);
    case 12:
      document.Lock(flag);
      return Done(flag);
    case 13:
      document.UnLock(flag);
      return Done(flag);
    case 14:
      document.Release(flag);
      return Done(flag);
    case 15: {
      std::string text = document.ShowFilespec(flag);
      return PushText(stack, text, flag);
    }
    case 16: {
      std::string text = document.ShowIdentity(flag);
      return PushText(stack, text, flag);
    }
    case 17:
    case 18:
    case 21: {
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      if (code == 17) return vstack_PushStringList(stack, document.ShowMultiAttribute(args[0], flag));
      if (code == 18) return vstack_PushString(stack, document.ShowSingleAttribute(args[0], flag));
      document.DeleteAttribute(args[0], flag);
      return Done(flag);
    }
    case 19:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      document.SetSingleAttribute(args[0], args[1], flag);
      return Done(flag);
    case 20: {
      std::vector<std::string> values;
      if (vstack_PopStringList(stack, values) == 0 || obj_PopTexts(stack, 1, args) == 0) return 0;
      document.SetMultiAttribute(args[0], values, flag);
      return Done(flag);
    }
    case 22:
      document.Update(flag);
      return Done(flag);
    case 23:
      return UnlockedFirst(document, &KVDocument::UnUpdate);
    case 26:
      return vstack_PushString(stack, binding.GetProductName());
    case 27:
      return vstack_PushString(stack, binding.GetVersionName());
    case 28:
      return vstack_PushString(stack, binding.GetDocumentName());
    case 29: {
      std::string text = document.GetDocVersName(flag);
      return PushText(stack, text, flag);
    }
    case 30:
      return vstack_PushInt(stack, document.Exists(flag));
    case 31:
      return vstack_PushInt(stack, document.ExistOnDisk());
    case 32: {
      const int working = document.IsWorking(flag);
      return PushInt(stack, working, flag);
    }
    case 33:
    case 41: {
      std::string user;
      const int locked = document.IsLocked(user, flag);
      if (flag != 0) return 0;
      return code == 33 ? vstack_PushInt(stack, locked) : vstack_PushString(stack, locked == 1 ? user : "");
    }
    case 34: {
      const int mine = document.IsLockedByMe(flag);
      return PushInt(stack, mine, flag);
    }
    case 35: {
      std::string owner = document.ShowOwner(flag);
      return PushText(stack, owner, flag);
    }
    case 36:
    case 43: {
      const int owner = document.IsOwner(flag);
      return PushInt(stack, owner, flag);
    }
    case 37: {
      const auto time = document.GetMTime(flag);
      return PushInt(stack, static_cast<int>(time), flag);
    }
    case 38: {
      const int attribute = binding.IsAttributeFile(flag);
      return PushInt(stack, attribute, flag);
    }
    case 39: {
      auto other = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
      if (other == nullptr) return 0;
      const int result = document.IsEqual(*other->Document(), flag);
      return PushInt(stack, result == 0 ? 1 : 0, flag);
    }
    case 40: {
      BindingList list = document.ShowParents(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVVERSIONLIST, TC_KVVERSION) : 0;
    }
    case 42: {
      BindingList list = document.ShowAllDocVers(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVDOCVERSLIST, TC_KVDOCVERS) : 0;
    }
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
      return FileAttributeMember(document, code, stack);
    default:
      return 0;
  }
}

int DispatchDocVersMember(KVDocVersBinding& binding, int code, ValueStack& stack) {
  KVDocVers& doc_version = *binding.DocVers();
  int flag = 1;
  switch (code) {
    case 4:
      return vstack_PushString(stack, binding.GetProductName());
    case 5:
      return vstack_PushString(stack, binding.GetDocumentName());
    case 6:
      return vstack_PushString(stack, binding.GetDocVersName());
    case 7:
      return vstack_PushInt(stack, doc_version.Exists());
    case 8:
      return vstack_PushInt(stack, doc_version.IsWorking());
    case 9:
      return vstack_PushInt(stack, doc_version.IsVaultDoc());
    case 10:
      // A document version has no ancestor here: always null.
      return vstack_PushKVDocVers(stack, nullptr);
    case 11:
      return vstack_PushString(stack, doc_version.ShowFilespec());
    case 12: {
      BindingList list = doc_version.ShowKVDocContainingMe(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVDOCUMENTLIST, TC_KVDOCUMENT) : 0;
    }
    case 13:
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
  switch (code) {
    case 5:
      attribute.UnLoadReadOnly(flag);
      return Done(flag);
    case 6:
      attribute.UnLoadReadWrite(flag);
      return Done(flag);
    case 7:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      return vstack_PushString(stack, attribute.GetSingleAttribute(args[0], flag));
    case 8:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      attribute.SetSingleAttribute(args[0], args[1], flag);
      return Done(flag);
    case 9:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      return vstack_PushStringList(stack, attribute.GetMultiAttribute(args[0], flag));
    case 10: {
      std::vector<std::string> values;
      if (vstack_PopStringList(stack, values) == 0 || obj_PopTexts(stack, 1, args) == 0) return 0;
      attribute.SetMultiAttribute(args[0], values, flag);
      return Done(flag);
    }
    case 11:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      return vstack_PushInt(stack, attribute.Exists(args[0]));
    case 12:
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
  if (code == 3 || code == 4) {
    auto document = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
    if (document == nullptr) return 0;
    int flag = 1;
    if (code == 3) {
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
  if (code == 3 || code == 4 || code == 13) {
    std::int32_t writable = 0;
    if (code == 13 && vstack_PopInt(stack, writable) == 0) return 0;
    auto doc_version = PopBinding<KVDocVersBinding>(stack, TC_KVDOCVERS);
    if (doc_version == nullptr) return 0;
    int flag = 1;
    if (code == 3) attribute.LoadReadOnly(*doc_version->DocVers(), flag);
    if (code == 4) attribute.LoadReadWrite(*doc_version->DocVers(), flag);
    if (code == 13) attribute.SetupDocVers(*doc_version->DocVers(), writable, flag);
    return Done(flag);
  }
  return CommonAttributeMember(attribute, code, stack);
}
