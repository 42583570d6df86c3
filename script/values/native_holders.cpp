/*
 * Runs the members of MergeState values and creates the holders of the native object types by type
 * code. A member call reaches MergeStateHolder::Dispatch, which pops arguments, calls the
 * MergeState in value_ and pushes a number or a list, or just answers a status. The merge object
 * comes from a factory kept in one process-wide slot, so SetMergeStateFactory has to run before a
 * script constructs a MergeState that is to hold a value. InstallNativeValueHolders registers
 * CreateNativeValueHolder for each code it serves.
 */
#include "script/values/native_holders.h"

#include <string>
#include <utility>

#include "script/values/merge_state.h"
#include "script/values/native_holder.h"
#include "script/values/native_members.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

// Returns a reference to the slot, so the same function serves to read the factory and to replace
// it.
MergeStateFactory& MergeFactory() {
  static MergeStateFactory factory = nullptr;
  return factory;
}

class MergeStateHolder final : public NativeHolder<MergeState, TC_MERGESTATE> {
 public:
  // A null value gives a null copy; otherwise Clone makes a separate merge, so the two holders do
  // not share one.
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<MergeStateHolder>();
    if (value_ != nullptr) copy->value_ = Get().Clone();
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string first;
    std::string second;
    // Null while no merge has been constructed. The Constructor case does not touch it, but the
    // cases that call through it need a value.
    MergeState* merge = static_cast<MergeState*>(value_.get());
    switch (entry.code) {
      case mergestate_member::Constructor:
        return Construct(stack);
      case mergestate_member::ShowNewDocuments:
        // The Show call is an argument, so it has run and set failed_ before the body of
        // PushDocuments tests it. Passing failed_ along by value instead could hand over the old
        // state, since the order in which arguments are evaluated is not fixed.
        return PushDocuments(stack, merge->ShowNewDocuments(failed_), true);
      case mergestate_member::ShowChangedDocuments:
        return PushDocuments(stack, merge->ShowChangedDocuments(failed_), true);
      case mergestate_member::ShowResolvedDocuments:
        return PushDocuments(stack, merge->ShowResolvedDocuments(failed_), true);
      case mergestate_member::ShowDeletedDocuments:
        return PushDocuments(stack, merge->ShowDeletedDocuments(failed_), true);
      case mergestate_member::ShowDocumentConflicts:
        // Conflicts in attribute files are conflicts like any other: kept.
        return PushDocuments(stack, merge->ShowDocumentConflicts(failed_), false);
      case mergestate_member::ShowNewProducts:
        return PushProducts(stack, merge->ShowNewProducts(failed_));
      case mergestate_member::ShowChangedProducts:
        return PushProducts(stack, merge->ShowChangedProducts(failed_));
      case mergestate_member::ShowResolvedProducts:
        return PushProducts(stack, merge->ShowResolvedProducts(failed_));
      case mergestate_member::ShowDeletedProducts:
        return PushProducts(stack, merge->ShowDeletedProducts(failed_));
      case mergestate_member::ShowProductConflicts:
        return PushProducts(stack, merge->ShowProductConflicts(failed_));
      case mergestate_member::ResolveConflict:
        if (vstack_PopString(stack, first) == 0) return 0;
        // The merge answers 0 for success while a member answers 1, so Status turns the result
        // round: 0 becomes 1, and -1 becomes 0.
        return Status(merge->ResolveConflict(first));
      case mergestate_member::UnResolveConflict:
        if (vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->UnResolveConflict(first));
      case mergestate_member::BringOver:
        return Status(merge->BringOver());
      case mergestate_member::FileMerge:
        // Arguments come off the stack last one first, hence second before first.
        if (vstack_PopString(stack, second) == 0 || vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->FileMerge(first, second));
      case mergestate_member::MergeOK:
        // The answer is pushed as the script's result, not turned into a status: a merge that is
        // not OK is still a successful call.
        return vstack_PushInt(stack, merge->MergeOK());
      case mergestate_member::BringOverOK:
        return vstack_PushInt(stack, merge->BringOverOK());
      case mergestate_member::ResolveOK:
        return vstack_PushInt(stack, merge->ResolveOK());
      default:
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }

 private:
  int Construct(ValueStack& stack) {
    std::unique_ptr<ScriptObject> second;
    std::unique_ptr<ScriptObject> first;
    // Both versions are popped before value_ is touched, so a failed pop leaves the earlier merge
    // in place.
    if (vstack_PopObject(stack, TC_KVVERSION, second) == 0 || vstack_PopObject(stack, TC_KVVERSION, first) == 0) {
      return 0;
    }
    value_.reset();
    // A null version, or no object model to merge with: the value stays
    // null, which the script can ask with IsNull.
    MergeStateFactory factory = MergeFactory();
    // The factory only borrows the two versions. They are destroyed when Construct returns, so a
    // merge must not hold on to these references.
    if (first != nullptr && second != nullptr && factory != nullptr) value_ = factory(*first, *second);
    return 1;
  }

  int PushDocuments(ValueStack& stack, BindingList list, bool drop_attribute_files) {
    // On failure the list, owned by this parameter, is freed on return and nothing is pushed.
    if (failed_ != 0) return 0;
    if (drop_attribute_files) list = vlist_DropAttributeFiles(std::move(list));
    return vstack_PushObjectList(stack, std::move(list), TC_KVDOCUMENTLIST, TC_KVDOCUMENT);
  }

  int PushProducts(ValueStack& stack, BindingList list) {
    if (failed_ != 0) return 0;
    return vstack_PushObjectList(stack, std::move(list), TC_KVPRODUCTLIST, TC_KVPRODUCT);
  }

  // Written by the Show calls and read right after by PushDocuments or PushProducts; it carries no
  // meaning from one member call to the next.
  int failed_ = 0;
};

}  // namespace

// Passing null removes the factory, after which newly constructed MergeState values stay null.
MergeStateFactory SetMergeStateFactory(MergeStateFactory factory) { return std::exchange(MergeFactory(), factory); }

std::unique_ptr<ValueHolder> CreateNativeValueHolder(TypeCode code) {
  switch (code) {
    case TC_CACHEITEM:
      return MakeCacheItemHolder();
    case TC_DIRECTORY:
      return MakeDirectoryHolder();
    case TC_FILE:
      return MakeFileHolder();
    case TC_MERGESTATE:
      return std::make_unique<MergeStateHolder>();
    case TC_STRINGTREE:
      return MakeStringTreeHolder();
    default:
      return nullptr;
  }
}

void InstallNativeValueHolders() {
  // These codes must match the cases of CreateNativeValueHolder: a type added only there would not
  // be registered by this loop.
  for (TypeCode code : {TC_CACHEITEM, TC_DIRECTORY, TC_FILE, TC_MERGESTATE, TC_STRINGTREE}) {
    SetNativeHolderFactory(code, CreateNativeValueHolder);
  }
}
