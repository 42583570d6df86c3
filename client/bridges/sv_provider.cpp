#include "client/bridges/sv_provider.h"

#include <array>
#include <string>
#include <vector>

#include "objects/object_values.h"
#include "script/values/value_factory.h"

namespace {

// Member codes every SV class shares.
enum : int { kConstructor = 1, kIsNull = 2, kSetNull = 3 };

int Text(ValueStack& stack, std::string text) { return vstack_PushString(stack, std::move(text)); }
int Int(ValueStack& stack, int value) { return vstack_PushInt(stack, value); }

// One SV argument: its holder is popped and deleted, its binding kept until
// the operation is done (then deleted with this object).
template <class Binding>
class SvArgument {
 public:
  // 0 when the stack holds no value of the class on top.
  int Pop(ValueStack& stack, TypeCode code) {
    if (vstack_PopObject(stack, code, object_) == 0) return 0;
    binding_ = dynamic_cast<const Binding*>(object_.get());
    return 1;
  }
  const Binding* get() const { return binding_; }

 private:
  std::unique_ptr<ScriptObject> object_;
  const Binding* binding_ = nullptr;
};

template <class Binding, class Operation>
int WithArgument(ValueStack& stack, TypeCode code, Operation&& operation) {
  SvArgument<Binding> argument;
  if (argument.Pop(stack, code) == 0) return 0;
  return Int(stack, operation(argument.get()));
}

int CallProduct(const SvProductBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetProductName());
    case 5: return Text(stack, b.GetVersionName());
    case 6: return Text(stack, b.GetProductPath());
    case 7: return Int(stack, b.IsExpanded());
    case 8: return Int(stack, b.IsOverride());
    case 9: return Int(stack, b.ExistOnDisk());
    case 10: return Int(stack, b.UnIntroduceOK());
    case 11:
      return WithArgument<SvProductBinding>(stack, TC_SVPRODUCT, [&](auto* a) { return b.AssignOK(a); });
    case 12: return Int(stack, b.UnAssignOK());
    case 13: return Int(stack, b.OverrideOK());
    case 14: return Int(stack, b.UnOverrideOK());
    case 15: {
      std::int32_t flag = 0;
      if (vstack_PopInt(stack, flag) == 0) return 0;
      return Int(stack, b.DeleteOK(flag));
    }
    case 16: return Int(stack, b.CleanOK());
    case 17: return Int(stack, b.CreateDocOK());
    case 18:
      return WithArgument<SvDocumentBinding>(stack, TC_SVDOCUMENT, [&](auto* a) { return b.DNDCreateDocOK(a); });
    case 19: return Int(stack, b.DNDExternalDropOK());
    case 20: return vstack_PushSVProduct(stack, b.GetParent());
    case 21: return Text(stack, b.GetOwner());
    case 22: return Int(stack, b.IsOwner());
    case 23: return Int(stack, b.HasModifyAccess());
    case 24:
      return WithArgument<SvProductBinding>(stack, TC_SVPRODUCT, [&](auto* a) { return b.BindOK(a); });
    case 25:
      return WithArgument<SvProductBinding>(stack, TC_SVPRODUCT, [&](auto* a) { return b.UnBindOK(a); });
    case 26: return vstack_PushKVPath(stack, b.SuggestKVPath());
    case 27: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

int CallDocument(const SvDocumentBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetProductName());
    case 5: return Text(stack, b.GetVersionName());
    case 6: return Text(stack, b.GetDocumentName());
    case 7: return Text(stack, b.GetProductPath());
    case 8: return Text(stack, b.GetDocVersName());
    case 9: return Text(stack, b.GetFilespec());
    case 10: return Text(stack, b.GetIdentity());
    case 11: return Int(stack, b.IsWorking());
    case 12: return Int(stack, b.ExistOnDisk());
    case 13: return Int(stack, b.UpdateOK());
    case 14: return Int(stack, b.UnUpdateOK());
    case 15: return Int(stack, b.ReleaseOK());
    case 16: return Int(stack, b.DeleteOK());
    case 17: return Int(stack, b.OpenOK());
    case 18: return Int(stack, b.CopyToMeOK());
    case 19:
      return WithArgument<SvDocumentBinding>(stack, TC_SVDOCUMENT, [&](auto* a) { return b.DNDCopyToMeOK(a); });
    case 20: return Int(stack, b.LockOK());
    case 21: return Int(stack, b.UnLockOK());
    case 22: return Text(stack, b.GetOwner());
    case 23: return Int(stack, b.IsOwner());
    case 24: return Int(stack, b.IsAttributeFile());
    case 25: return Int(stack, b.HasModifyAccess());
    case 26: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

int CallVersion(const SvVersionBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetProductName());
    case 5: return Text(stack, b.GetVersionName());
    case 6: return Text(stack, b.GetBranchName());
    case 7: return Text(stack, b.GetAncestorName());
    case 8: return Int(stack, b.IsCurrent());
    case 9: return Int(stack, b.IsWorking());
    case 10: return Int(stack, b.IsSiteAccessOK());
    case 11: return Int(stack, b.SetOK());
    case 12: return Int(stack, b.UpdateOK());
    case 13: return Int(stack, b.BranchOK());
    case 14: return Int(stack, b.ReleaseOK());
    case 15: return Int(stack, b.DiffOK());
    case 16:
      return WithArgument<SvVersionBinding>(stack, TC_SVVERSION, [&](auto* a) { return b.MergeOK(a); });
    case 17: return Int(stack, b.DeleteOK());
    case 18:
      return WithArgument<SvVersionBinding>(stack, TC_SVVERSION, [&](auto* a) { return b.BringoverOK(a); });
    case 19: return Int(stack, b.CopyOK());
    case 20: return Text(stack, b.GetOwner());
    case 21: return Int(stack, b.IsOwner());
    case 22: return Int(stack, b.HasModifyAccess());
    case 23:
      return WithArgument<SvDocVersBinding>(stack, TC_SVDOCVERS, [&](auto* a) { return b.DNDCreateDocOK(a); });
    case 24: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

int CallAlias(const SvAliasBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetProductName());
    case 5: return Text(stack, b.GetVersionName());
    case 6: return Text(stack, b.GetAliasName());
    case 7: return Int(stack, b.IsCurrent());
    case 8: return Int(stack, b.IsSiteAccessOK());
    case 9: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

int CallDocVers(const SvDocVersBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetProductName());
    case 5: return Text(stack, b.GetVersionName());
    case 6: return Text(stack, b.GetDocumentName());
    case 7: return Text(stack, b.GetDocVersName());
    case 8: return Text(stack, b.GetFilespec());
    case 9: return Text(stack, b.GetIdentity());
    case 10: return Int(stack, b.IsWorking());
    case 11: return Int(stack, b.ExistOnDisk());
    case 12:
      return WithArgument<SvDocVersBinding>(stack, TC_SVDOCVERS, [&](auto* a) { return b.DNDCopyToMeOK(a); });
    case 13: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

int CallExternalFile(const SvExternalFileBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetFilespec());
    case 5: return Text(stack, b.GetDataLabel());
    default: return 0;
  }
}

int CallExternalProduct(const SvExternalProductBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case 4: return Text(stack, b.GetProductName());
    case 5: return Text(stack, b.GetVersionName());
    case 6: return Text(stack, b.GetRootpath());
    default: return 0;
  }
}

// How many strings the class's Constructor takes.
int ConstructorArguments(TypeCode code) {
  switch (code) {
    case TC_SVDOCUMENT:
    case TC_SVDOCVERS:
      return 4;
    case TC_SVALIAS:
    case TC_SVEXTERNALPRODUCT:
    case TC_SVPRODUCT:
      return 3;
    default:
      return 2;
  }
}

std::unique_ptr<SvBinding> Construct(TypeCode code, const std::vector<std::string>& a) {
  switch (code) {
    case TC_SVALIAS: return std::make_unique<SvAliasBinding>(a[0], a[1], a[2]);
    case TC_SVDOCUMENT: return std::make_unique<SvDocumentBinding>(a[0], a[1], a[2], a[3]);
    case TC_SVDOCVERS: return std::make_unique<SvDocVersBinding>(a[0], a[1], a[2], a[3]);
    case TC_SVEXTERNALFILE: return std::make_unique<SvExternalFileBinding>(a[0], a[1]);
    case TC_SVEXTERNALPRODUCT: return std::make_unique<SvExternalProductBinding>(a[0], a[1], a[2]);
    case TC_SVPRODUCT: return std::make_unique<SvProductBinding>(a[0], a[1], a[2]);
    case TC_SVVERSION: return std::make_unique<SvVersionBinding>(a[0], a[1]);
    default: return nullptr;
  }
}

int CallOperation(const SvBinding& binding, TypeCode code, int member, ValueStack& stack) {
  switch (code) {
    case TC_SVALIAS:
      if (auto* b = dynamic_cast<const SvAliasBinding*>(&binding)) return CallAlias(*b, member, stack);
      return 0;
    case TC_SVDOCUMENT:
      if (auto* b = dynamic_cast<const SvDocumentBinding*>(&binding)) return CallDocument(*b, member, stack);
      return 0;
    case TC_SVDOCVERS:
      if (auto* b = dynamic_cast<const SvDocVersBinding*>(&binding)) return CallDocVers(*b, member, stack);
      return 0;
    case TC_SVEXTERNALFILE:
      if (auto* b = dynamic_cast<const SvExternalFileBinding*>(&binding)) return CallExternalFile(*b, member, stack);
      return 0;
    case TC_SVEXTERNALPRODUCT:
      if (auto* b = dynamic_cast<const SvExternalProductBinding*>(&binding)) {
        return CallExternalProduct(*b, member, stack);
      }
      return 0;
    case TC_SVPRODUCT:
      if (auto* b = dynamic_cast<const SvProductBinding*>(&binding)) return CallProduct(*b, member, stack);
      return 0;
    case TC_SVVERSION:
      if (auto* b = dynamic_cast<const SvVersionBinding*>(&binding)) return CallVersion(*b, member, stack);
      return 0;
    default:
      return 0;
  }
}

template <class Binding>
int PushBinding(ValueStack& stack, TypeCode code, std::unique_ptr<Binding> binding) {
  return vstack_PushObject(stack, code, std::unique_ptr<ScriptObject>(std::move(binding)));
}

}  // namespace

int ClientSvProvider::CallMember(ValueHolder& holder, TypeCode code, int member_code, ValueStack& stack) {
  if (IsSvType(code) == 0) return 0;
  auto* object_holder = dynamic_cast<ObjectValueHolder*>(&holder);
  if (object_holder == nullptr) return 0;
  switch (member_code) {
    case kConstructor: {
      object_holder->ReleaseValue();
      std::vector<std::string> texts(static_cast<std::size_t>(ConstructorArguments(code)));
      for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        if (vstack_PopString(stack, *text) == 0) return 0;
      }
      object_holder->SetObject(Construct(code, texts));
      return 1;
    }
    case kIsNull:
      return Int(stack, object_holder->IsNull());
    case kSetNull:
      object_holder->ReleaseValue();
      return 1;
    default:
      break;
  }
  auto* binding = dynamic_cast<const SvBinding*>(object_holder->Object());
  if (binding == nullptr) return 0;
  return CallOperation(*binding, code, member_code, stack);
}

void ClientSvProvider::DisplayText(const ValueHolder& holder, TypeCode code, std::string& out) {
  out.clear();
  if (IsSvType(code) == 0) return;
  auto* object_holder = dynamic_cast<const ObjectValueHolder*>(&holder);
  auto* binding = object_holder != nullptr ? dynamic_cast<const SvBinding*>(object_holder->Object()) : nullptr;
  if (binding != nullptr) out = binding->DisplayText();
}

void ClientSvProvider::ReleaseValue(std::unique_ptr<ScriptObject> value, TypeCode code) {
  // Out of range the value is the holder's to drop; here it goes the same way.
  (void)code;
  value.reset();
}

std::unique_ptr<ScriptObject> ClientSvProvider::CopyValue(const ScriptObject& value, TypeCode code) {
  if (IsSvType(code) == 0) return nullptr;
  auto* binding = dynamic_cast<const SvBinding*>(&value);
  return binding != nullptr ? std::unique_ptr<ScriptObject>(binding->CloneBinding()) : nullptr;
}

int vstack_PushSVProduct(ValueStack& stack, std::unique_ptr<SvProductBinding> binding) {
  return PushBinding(stack, TC_SVPRODUCT, std::move(binding));
}
int vstack_PushSVDocument(ValueStack& stack, std::unique_ptr<SvDocumentBinding> binding) {
  return PushBinding(stack, TC_SVDOCUMENT, std::move(binding));
}
int vstack_PushSVVersion(ValueStack& stack, std::unique_ptr<SvVersionBinding> binding) {
  return PushBinding(stack, TC_SVVERSION, std::move(binding));
}
int vstack_PushSVDocVers(ValueStack& stack, std::unique_ptr<SvDocVersBinding> binding) {
  return PushBinding(stack, TC_SVDOCVERS, std::move(binding));
}
int vstack_PushSVAlias(ValueStack& stack, std::unique_ptr<SvAliasBinding> binding) {
  return PushBinding(stack, TC_SVALIAS, std::move(binding));
}
int vstack_PushSVExternalFile(ValueStack& stack, std::unique_ptr<SvExternalFileBinding> binding) {
  return PushBinding(stack, TC_SVEXTERNALFILE, std::move(binding));
}
int vstack_PushSVExternalProduct(ValueStack& stack, std::unique_ptr<SvExternalProductBinding> binding) {
  return PushBinding(stack, TC_SVEXTERNALPRODUCT, std::move(binding));
}
int vstack_PushKVPath(ValueStack& stack, std::unique_ptr<KVPathBinding> binding) {
  return PushBinding(stack, TC_KVPATH, std::move(binding));
}
