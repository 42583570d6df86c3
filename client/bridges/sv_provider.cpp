/*
 * Turns numeric member codes from the script into calls on typed bindings and moves arguments and
 * results over the value stack. CallMember handles construction and null handling on the holder
 * itself; other codes go through CallOperation, which picks the class by type code, to that
 * class's own switch. The switches share small helpers that push a text or a number, or pop an SV
 * argument first. A 0 comes back for a wrong type, an unknown member or an argument that cannot be
 * popped. The push functions at the end wrap a binding as a new stack value under its type code,
 * and the switches use them for results that are objects.
 */
#include "client/bridges/sv_provider.h"

#include <array>
#include <string>
#include <vector>

#include "objects/dispatch/object_values.h"
#include "objects/dispatch/sv_members.h"
#include "script/values/value_factory.h"

namespace {

// Member codes every SV class shares.
enum : int { kConstructor = 1, kIsNull = 2, kSetNull = 3 };

// The push result is returned unchanged and becomes the result of the whole member call, so a
// failed push is reported as such.
int Text(ValueStack& stack, std::string text) { return vstack_PushString(stack, std::move(text)); }
int Int(ValueStack& stack, int value) { return vstack_PushInt(stack, value); }

// One SV argument: its holder is popped and deleted, its binding kept until
// the operation is done (then deleted with this object).
template <class Binding>
class SvArgument {
 public:
  // 0 when the stack holds no value of the class on top.
  int Pop(ValueStack& stack, TypeCode code) {
    // On failure binding_ stays null, but get() would then look just like a null argument, so
    // callers must test this result before using it.
    if (vstack_PopObject(stack, code, object_) == 0) return 0;
    // A null value gives a null pointer here and still counts as popped. The cast also gives null
    // when the object is not of the expected class.
    binding_ = dynamic_cast<const Binding*>(object_.get());
    return 1;
  }
  const Binding* get() const { return binding_; }

 private:
  // Owns the popped object, while binding_ only points into it. A pointer from get() is therefore
  // valid no longer than this SvArgument.
  std::unique_ptr<ScriptObject> object_;
  const Binding* binding_ = nullptr;
};

// Runs an operation that takes one SV value and pushes its answer as a number. If the top of the
// stack is not of the given type, the operation does not run and nothing is pushed. The argument
// stays alive until the answer has been pushed, so the operation may use the pointer freely but
// must not keep it.
template <class Binding, class Operation>
int WithArgument(ValueStack& stack, TypeCode code, Operation&& operation) {
  SvArgument<Binding> argument;
  if (argument.Pop(stack, code) == 0) return 0;
  return Int(stack, operation(argument.get()));
}

// Each case pops its arguments, if it has any, before calling the binding, and leaves exactly one
// result on success. A new member needs its code in svproduct_member and a case here; without the
// case it falls to the default and answers 0.
int CallProduct(const SvProductBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svproduct_member::GetProductName: return Text(stack, b.GetProductName());
    case svproduct_member::GetVersionName: return Text(stack, b.GetVersionName());
    case svproduct_member::GetProductPath: return Text(stack, b.GetProductPath());
    case svproduct_member::IsExpanded: return Int(stack, b.IsExpanded());
    case svproduct_member::IsOverride: return Int(stack, b.IsOverride());
    case svproduct_member::ExistOnDisk: return Int(stack, b.ExistOnDisk());
    case svproduct_member::UnIntroduceOK: return Int(stack, b.UnIntroduceOK());
    // A null argument is meaningful here: SvProductBinding::AssignOK then asks about assigning to
    // the top. Treating null as a failed pop would lose that question.
    case svproduct_member::AssignOK:
      return WithArgument<SvProductBinding>(stack, TC_SVPRODUCT, [&](auto* a) { return b.AssignOK(a); });
    case svproduct_member::UnAssignOK: return Int(stack, b.UnAssignOK());
    case svproduct_member::OverrideOK: return Int(stack, b.OverrideOK());
    case svproduct_member::UnOverrideOK: return Int(stack, b.UnOverrideOK());
    case svproduct_member::DeleteOK: {
      std::int32_t flag = 0;
      // The flag has to come off the stack before the answer is pushed. If it is not there, the
      // call ends without asking the delete rule.
      if (vstack_PopInt(stack, flag) == 0) return 0;
      return Int(stack, b.DeleteOK(flag));
    }
    case svproduct_member::CleanOK: return Int(stack, b.CleanOK());
    case svproduct_member::CreateDocOK: return Int(stack, b.CreateDocOK());
    // The argument is a document, so it is popped under TC_SVDOCUMENT, not under the type of the
    // called value. A null document is answered with 0 by the binding.
    case svproduct_member::DNDCreateDocOK:
      return WithArgument<SvDocumentBinding>(stack, TC_SVDOCUMENT, [&](auto* a) { return b.DNDCreateDocOK(a); });
    case svproduct_member::DNDExternalDropOK: return Int(stack, b.DNDExternalDropOK());
    // A product without parent gives a null binding, which is still pushed as an SVProduct. The
    // script thus receives a null value it can test with IsNull, not a failed call.
    case svproduct_member::GetParent: return vstack_PushSVProduct(stack, b.GetParent());
    case svproduct_member::GetOwner: return Text(stack, b.GetOwner());
    case svproduct_member::IsOwner: return Int(stack, b.IsOwner());
    case svproduct_member::HasModifyAccess: return Int(stack, b.HasModifyAccess());
    case svproduct_member::BindOK:
      return WithArgument<SvProductBinding>(stack, TC_SVPRODUCT, [&](auto* a) { return b.BindOK(a); });
    case svproduct_member::UnBindOK:
      return WithArgument<SvProductBinding>(stack, TC_SVPRODUCT, [&](auto* a) { return b.UnBindOK(a); });
    // The result is a KVPath, the one answer in these switches that is neither a text, a number
    // nor an SV value.
    case svproduct_member::SuggestKVPath: return vstack_PushKVPath(stack, b.SuggestKVPath());
    case svproduct_member::IsSelected: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

// Member codes are numbered per class, so this switch is valid only for codes from
// svdocument_member. CallOperation ensures that by choosing the switch from the type code.
int CallDocument(const SvDocumentBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svdocument_member::GetProductName: return Text(stack, b.GetProductName());
    case svdocument_member::GetVersionName: return Text(stack, b.GetVersionName());
    case svdocument_member::GetDocumentName: return Text(stack, b.GetDocumentName());
    case svdocument_member::GetProductPath: return Text(stack, b.GetProductPath());
    case svdocument_member::GetDocVersName: return Text(stack, b.GetDocVersName());
    case svdocument_member::GetFilespec: return Text(stack, b.GetFilespec());
    case svdocument_member::GetIdentity: return Text(stack, b.GetIdentity());
    case svdocument_member::IsWorking: return Int(stack, b.IsWorking());
    case svdocument_member::ExistOnDisk: return Int(stack, b.ExistOnDisk());
    case svdocument_member::UpdateOK: return Int(stack, b.UpdateOK());
    case svdocument_member::UnUpdateOK: return Int(stack, b.UnUpdateOK());
    case svdocument_member::ReleaseOK: return Int(stack, b.ReleaseOK());
    case svdocument_member::DeleteOK: return Int(stack, b.DeleteOK());
    case svdocument_member::OpenOK: return Int(stack, b.OpenOK());
    case svdocument_member::CopyToMeOK: return Int(stack, b.CopyToMeOK());
    // The one document member with an argument: a second document, which is popped before the
    // called one is asked.
    case svdocument_member::DNDCopyToMeOK:
      return WithArgument<SvDocumentBinding>(stack, TC_SVDOCUMENT, [&](auto* a) { return b.DNDCopyToMeOK(a); });
    case svdocument_member::LockOK: return Int(stack, b.LockOK());
    case svdocument_member::UnLockOK: return Int(stack, b.UnLockOK());
    case svdocument_member::GetOwner: return Text(stack, b.GetOwner());
    case svdocument_member::IsOwner: return Int(stack, b.IsOwner());
    case svdocument_member::IsAttributeFile: return Int(stack, b.IsAttributeFile());
    case svdocument_member::HasModifyAccess: return Int(stack, b.HasModifyAccess());
    case svdocument_member::IsSelected: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

// Same pattern as the product switch. MergeOK and BringoverOK take a second version, and the
// called version is the object the question is put to.
int CallVersion(const SvVersionBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svversion_member::GetProductName: return Text(stack, b.GetProductName());
    case svversion_member::GetVersionName: return Text(stack, b.GetVersionName());
    case svversion_member::GetBranchName: return Text(stack, b.GetBranchName());
    case svversion_member::GetAncestorName: return Text(stack, b.GetAncestorName());
    case svversion_member::IsCurrent: return Int(stack, b.IsCurrent());
    case svversion_member::IsWorking: return Int(stack, b.IsWorking());
    case svversion_member::IsSiteAccessOK: return Int(stack, b.IsSiteAccessOK());
    case svversion_member::SetOK: return Int(stack, b.SetOK());
    case svversion_member::UpdateOK: return Int(stack, b.UpdateOK());
    case svversion_member::BranchOK: return Int(stack, b.BranchOK());
    case svversion_member::ReleaseOK: return Int(stack, b.ReleaseOK());
    case svversion_member::DiffOK: return Int(stack, b.DiffOK());
    case svversion_member::MergeOK:
      return WithArgument<SvVersionBinding>(stack, TC_SVVERSION, [&](auto* a) { return b.MergeOK(a); });
    case svversion_member::DeleteOK: return Int(stack, b.DeleteOK());
    case svversion_member::BringoverOK:
      return WithArgument<SvVersionBinding>(stack, TC_SVVERSION, [&](auto* a) { return b.BringoverOK(a); });
    case svversion_member::CopyOK: return Int(stack, b.CopyOK());
    case svversion_member::GetOwner: return Text(stack, b.GetOwner());
    case svversion_member::IsOwner: return Int(stack, b.IsOwner());
    case svversion_member::HasModifyAccess: return Int(stack, b.HasModifyAccess());
    // Here the argument is a document version, unlike the product member of the same name, which
    // takes a document. Popping it under the wrong type code would make the call answer 0.
    case svversion_member::DNDCreateDocOK:
      return WithArgument<SvDocVersBinding>(stack, TC_SVDOCVERS, [&](auto* a) { return b.DNDCreateDocOK(a); });
    case svversion_member::IsSelected: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

// No alias member takes an argument, so nothing is popped here and the stack only grows by the
// result.
int CallAlias(const SvAliasBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svalias_member::GetProductName: return Text(stack, b.GetProductName());
    case svalias_member::GetVersionName: return Text(stack, b.GetVersionName());
    case svalias_member::GetAliasName: return Text(stack, b.GetAliasName());
    case svalias_member::IsCurrent: return Int(stack, b.IsCurrent());
    case svalias_member::IsSiteAccessOK: return Int(stack, b.IsSiteAccessOK());
    case svalias_member::IsSelected: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

int CallDocVers(const SvDocVersBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svdocvers_member::GetProductName: return Text(stack, b.GetProductName());
    case svdocvers_member::GetVersionName: return Text(stack, b.GetVersionName());
    case svdocvers_member::GetDocumentName: return Text(stack, b.GetDocumentName());
    case svdocvers_member::GetDocVersName: return Text(stack, b.GetDocVersName());
    case svdocvers_member::GetFilespec: return Text(stack, b.GetFilespec());
    case svdocvers_member::GetIdentity: return Text(stack, b.GetIdentity());
    case svdocvers_member::IsWorking: return Int(stack, b.IsWorking());
    case svdocvers_member::ExistOnDisk: return Int(stack, b.ExistOnDisk());
    // Takes another document version, where the document class's member of this name takes a
    // document.
    case svdocvers_member::DNDCopyToMeOK:
      return WithArgument<SvDocVersBinding>(stack, TC_SVDOCVERS, [&](auto* a) { return b.DNDCopyToMeOK(a); });
    case svdocvers_member::IsSelected: return Int(stack, b.IsSelected());
    default: return 0;
  }
}

// External values offer nothing but their texts; they have no state or rule members to dispatch.
int CallExternalFile(const SvExternalFileBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svexternalfile_member::GetFilespec: return Text(stack, b.GetFilespec());
    case svexternalfile_member::GetDataLabel: return Text(stack, b.GetDataLabel());
    default: return 0;
  }
}

int CallExternalProduct(const SvExternalProductBinding& b, int member, ValueStack& stack) {
  switch (member) {
    case svexternalproduct_member::GetProductName: return Text(stack, b.GetProductName());
    case svexternalproduct_member::GetVersionName: return Text(stack, b.GetVersionName());
    case svexternalproduct_member::GetRootpath: return Text(stack, b.GetRootpath());
    default: return 0;
  }
}

// How many strings the class's Constructor takes.
int ConstructorArguments(TypeCode code) {
  // These counts must match the indexes used in Construct, which reads the vector without checking
  // its size: a count of 3 for TC_SVDOCUMENT would make its a[3] read past the end.
  switch (code) {
    case TC_SVDOCUMENT:
    case TC_SVDOCVERS:
      return 4;
    case TC_SVALIAS:
    case TC_SVEXTERNALPRODUCT:
    case TC_SVPRODUCT:
      return 3;
    // Covers TC_SVVERSION and TC_SVEXTERNALFILE, which both take two strings.
    default:
      return 2;
  }
}

// Takes the strings in the order the script wrote them. For products and documents the last one is
// the parent path, from which the native object builds its own path.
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

// Checks the class twice: the type code picks the branch, and the cast confirms that the object
// really is of that class. A holder whose code and object disagree therefore answers 0 instead of
// running members on the wrong type.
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

// Passes ownership to the stack as a plain ScriptObject. The type code is the caller's to get
// right: nothing here compares it with Binding, and a later member call on a mismatched value
// would fail the cast in CallOperation.
template <class Binding>
int PushBinding(ValueStack& stack, TypeCode code, std::unique_ptr<Binding> binding) {
  return vstack_PushObject(stack, code, std::unique_ptr<ScriptObject>(std::move(binding)));
}

}  // namespace

// The result tells more than success: Constructor and SetNull return 1 and push nothing, while the
// other members return what their push returned. The three shared codes are handled before the
// binding is looked at, because they must also work on a null holder.
int ClientSvProvider::CallMember(ValueHolder& holder, TypeCode code, int member_code, ValueStack& stack) {
  if (IsSvType(code) == 0) return 0;
  auto* object_holder = dynamic_cast<ObjectValueHolder*>(&holder);
  if (object_holder == nullptr) return 0;
  switch (member_code) {
    case kConstructor: {
      // The old value goes before the arguments are read, so a Constructor that fails halfway
      // leaves the holder null and not with its former value.
      object_holder->ReleaseValue();
      std::vector<std::string> texts(static_cast<std::size_t>(ConstructorArguments(code)));
      // The last argument is on top of the stack, so the vector is filled from the back. For an
      // SVProduct called with "lib", "2", "/top;1" the first pop fills texts[2] with "/top;1" and
      // the last fills texts[0] with "lib".
      for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        // Strings popped before the failure are not pushed back.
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
  // From here on a real value is needed. A null holder gives a null pointer to the cast, which
  // stays null and ends the call with 0.
  auto* binding = dynamic_cast<const SvBinding*>(object_holder->Object());
  if (binding == nullptr) return 0;
  return CallOperation(*binding, code, member_code, stack);
}

void ClientSvProvider::DisplayText(const ValueHolder& holder, TypeCode code, std::string& out) {
  // Emptying out first gives each early exit, and a null value, an empty text instead of whatever
  // the caller had in the string.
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
  // CloneBinding lets each class make its own copy, so this code need not know which one it has.
  // The caller owns the result; none means the type is not an SV type or the object is not an SV
  // binding.
  return binding != nullptr ? std::unique_ptr<ScriptObject>(binding->CloneBinding()) : nullptr;
}

// This and the following functions fix the pairing of binding class and type code in one place, so
// callers cannot mix them up.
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
// A KVPath is not an SV type, but its binding travels in the same kind of object holder, so the
// same helper serves.
int vstack_PushKVPath(ValueStack& stack, std::unique_ptr<KVPathBinding> binding) {
  return PushBinding(stack, TC_KVPATH, std::move(binding));
}
