/*
 * Carries a script's call on a built-in object from the member's name to the object behind it.
 * CallMember looks the name up in the holder's member table, opens a stack frame for the argument
 * count given there and closes it with the status of the call. The database holder pops the
 * arguments itself and calls its DatabaseTarget, while a view holder hands the member code and the
 * stack to its ViewProvider. Target and provider are borrowed pointers that have to be set first:
 * while one is null, calls on that holder fail with 0. The tables are built at compile time from
 * .def lists, and static assertions check their codes.
 */
#include "script/host/builtin_objects.h"

#include <array>
#include <memory>
#include <vector>

#include "script/host/view_member_codes.h"
#include "script/values/database_target.h"
#include "script/values/member_codes.h"
#include "script/values/value_stack.h"

namespace {

namespace kvdatabase_member {

#define MEMBER_LIST "script/host/members/kvdatabase.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvdatabase_member

}  // namespace

// The view tables reopen the namespaces of their codes
// (script/host/view_member_codes.h), so that rows and dispatchers share
// one set of names.
namespace productview_member {

#define MEMBER_LIST "script/host/members/productview.def"
#include "script/values/member_rows.inc"
#undef MEMBER_LIST
// Unlike the other tables, this one is checked for a one-to-one match of codes and rows, not for
// code order, so code must not use a member code as an index into these rows.
static_assert(CodesNameOneRowEach(kRows), "two rows with one code, or a code without its row");

}  // namespace productview_member

namespace versionview_member {

#define MEMBER_LIST "script/host/members/versionview.def"
#include "script/values/member_rows.inc"
#undef MEMBER_LIST
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace versionview_member

namespace logview_member {

#define MEMBER_LIST "script/host/members/logview.def"
#include "script/values/member_rows.inc"
#undef MEMBER_LIST
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace logview_member

namespace {

// The object of an argument holder of the expected class; false when the
// argument is missing or of another type.
bool PopObjectArgument(ValueStack& stack, ::TypeCode type, std::unique_ptr<ScriptObject>& out) {
  // A result other than 1 counts as failure, and Dispatch then returns 0 before the target is
  // called.
  return vstack_PopObject(stack, type, out) == 1;
}

}  // namespace

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header are what make these four visible elsewhere.
const std::span<const MemberEntry> kKVDatabaseMembers = kvdatabase_member::kRows;
const std::span<const MemberEntry> kProductViewMembers = productview_member::kRows;
const std::span<const MemberEntry> kVersionViewMembers = versionview_member::kRows;
const std::span<const MemberEntry> kLogViewMembers = logview_member::kRows;

KVDatabaseHolder::KVDatabaseHolder() : BuiltinObjectHolder(kvdatabase_member::kRows) { name_ = "KVDatabase"; }

int KVDatabaseHolder::CallMember(std::string_view member, ValueStack& stack, int as_value) {
  if (as_value != 0) return 0;
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  ValueStackFrame frame(stack, entry->arg_count);
  // From here on the exits go through Close, so the frame is also ended when arguments are missing
  // or no target is set.
  if (!frame.ArgumentsPresent() || target_ == nullptr) return frame.Close(0);
  // Dispatch runs before Close is entered, so its pops and its push happen while the frame is
  // still open.
  return frame.Close(Dispatch(*entry, stack));
}

// Relies on CallMember for a non-null target and for the arguments being present. Each case pops
// its arguments, last one first, then calls the target and turns the outcome into the member-call
// status.
int KVDatabaseHolder::Dispatch(const MemberEntry& entry, ValueStack& stack) {
  DatabaseTarget& db = *target_;
  // Starts as failure, so a target call that leaves it untouched counts as failed.
  int failed = 1;
  std::string text;
  std::string second;
  std::unique_ptr<ScriptObject> object;
  // The three helpers capture failed by reference and so see what the target call has just set; on
  // failure they push nothing and return 0.
  auto list_result = [&](BindingList list, ::TypeCode list_type, ::TypeCode element_type) {
    if (failed != 0) return 0;
    return vstack_PushObjectList(stack, std::move(list), list_type, element_type);
  };
  auto text_result = [&](std::string value) {
    if (failed != 0) return 0;
    return vstack_PushString(stack, std::move(value));
  };
  auto done = [&]() { return failed != 0 ? 0 : 1; };
  switch (entry.code) {
    case kvdatabase_member::Command:
      if (!vstack_PopString(stack, text)) return 0;
      db.Command(text, failed);
      return done();
    case kvdatabase_member::CheckAll:
      db.CheckAll(failed);
      return done();
    case kvdatabase_member::CheckView:
      db.CheckView(failed);
      return done();
    case kvdatabase_member::ShowAll: {
      BindingList list = db.ShowAll(failed);
      return list_result(std::move(list), TC_KVPRODUCTLIST, TC_KVPRODUCT);
    }
    case kvdatabase_member::ShowView: {
      BindingList list = db.ShowView(failed);
      return list_result(std::move(list), TC_KVVERSIONLIST, TC_KVVERSION);
    }
    case kvdatabase_member::ShowBase: {
      BindingList list = db.ShowBase(failed);
      return list_result(std::move(list), TC_KVVERSIONLIST, TC_KVVERSION);
    }
    case kvdatabase_member::ShowOverride: {
      BindingList list = db.ShowOverride(failed);
      return list_result(std::move(list), TC_KVVERSIONLIST, TC_KVVERSION);
    }
    case kvdatabase_member::ShowPath: {
      if (!PopObjectArgument(stack, TC_KVPATH, object)) return 0;
      std::string value = db.ShowPath(object.get(), failed);
      return text_result(std::move(value));
    }
    case kvdatabase_member::ShowAllPaths: {
      BindingList list = db.ShowAllPaths(failed);
      return list_result(std::move(list), TC_KVPATHLIST, TC_KVPATH);
    }
    case kvdatabase_member::ShowRootpath: {
      if (!vstack_PopString(stack, text)) return 0;
      std::string value = db.ShowRootpath(text, failed);
      return text_result(std::move(value));
    }
    case kvdatabase_member::RestoreProduct:
      if (!vstack_PopString(stack, text)) return 0;
      db.RestoreProduct(text, failed);
      return done();
    case kvdatabase_member::SetPath:
      if (!PopObjectArgument(stack, TC_KVPATH, object)) return 0;
      // The target gets a plain pointer; the object stays owned by this function and is destroyed
      // on return, so the target must not keep the pointer.
      db.SetPath(object.get(), failed);
      return done();
    case kvdatabase_member::SetVersion:
      if (!PopObjectArgument(stack, TC_KVVERSION, object)) return 0;
      db.SetVersion(object.get(), failed);
      return done();
    case kvdatabase_member::Exists:
      if (!vstack_PopString(stack, text)) return 0;
      // The answer is reduced to 0 or 1 and pushed whatever failed holds; an answer of 5 reaches
      // the script as 1.
      return vstack_PushInt(stack, db.Exists(text, failed) != 0 ? 1 : 0);
    case kvdatabase_member::ExistOnDisk:
      // The last argument is on top of the stack: for ExistOnDisk(a, b), b goes into second and a
      // into text, and the target is called with (a, b).
      if (!vstack_PopString(stack, second) || !vstack_PopString(stack, text)) return 0;
      return vstack_PushInt(stack, db.ExistOnDisk(text, second, failed) != 0 ? 1 : 0);
    case kvdatabase_member::IsValidProductName:
    case kvdatabase_member::IsValidVersionName:
    case kvdatabase_member::IsValidDocumentName:
    case kvdatabase_member::IsValidBranchName: {
      if (!vstack_PopString(stack, text)) return 0;
      // The last branch takes whatever the tests before it did not match, so a further case label
      // sharing this block needs its own test or it would be answered by IsValidBranchName.
      int answer = entry.code == kvdatabase_member::IsValidProductName    ? db.IsValidProductName(text)
                   : entry.code == kvdatabase_member::IsValidVersionName  ? db.IsValidVersionName(text)
                   : entry.code == kvdatabase_member::IsValidDocumentName ? db.IsValidDocumentName(text)
                                                                          : db.IsValidBranchName(text);
      return vstack_PushInt(stack, answer != 0 ? 1 : 0);
    }
    case kvdatabase_member::ShowUniqueRootpath: {
      std::vector<std::string> roots = db.ShowUniqueRootpath(failed);
      if (failed != 0) return 0;
      return vstack_PushStringList(stack, roots);
    }
    case kvdatabase_member::Query: {
      std::int32_t recursive = 0, maximum = 0, ignore_case = 0;
      // Popped in reverse of the order handed to db.Query. The three integers have the same type,
      // so swapping two of these pops would still compile and run, but with the values exchanged.
      if (!vstack_PopInt(stack, ignore_case) || !vstack_PopInt(stack, maximum) || !vstack_PopInt(stack, recursive) ||
          !PopObjectArgument(stack, TC_KVQUERY, object)) {
        return 0;
      }
      std::vector<std::string> found = db.Query(object.get(), recursive, maximum, ignore_case, failed);
      if (failed != 0) return 0;
      return vstack_PushStringListNoAttributeFiles(stack, found);
    }
    case kvdatabase_member::SetCilbase:
      if (!vstack_PopString(stack, text)) return 0;
      db.SetCilbase(text, failed);
      return done();
    case kvdatabase_member::GetCilbase: {
      std::string value = db.GetCilbase(failed);
      return text_result(std::move(value));
    }
    case kvdatabase_member::ShowFilespec: {
      if (!PopObjectArgument(stack, TC_KVDOCVERS, object)) return 0;
      std::string value = db.ShowFilespec(object.get(), failed);
      return text_result(std::move(value));
    }
    // A table row whose code has no case ends here: the call fails with 0.
    default:
      return 0;
  }
}

ViewHolder::ViewHolder(std::string_view name, MemberTable members) : BuiltinObjectHolder(members) {
  // The name also steers MemberArgTypeIs, which compares it with fixed spellings; another spelling
  // loses the extra argument types.
  name_ = std::string(name);
}

int ViewHolder::CallMember(std::string_view member, ValueStack& stack, int as_value) {
  // Tested before the frame is opened, so a refused call leaves the stack as it was.
  if (as_value != 0 || provider_ == nullptr) return 0;
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  ValueStackFrame frame(stack, entry->arg_count);
  if (!frame.ArgumentsPresent()) return frame.Close(0);
  return frame.Close(provider_->CallMember(entry->code, stack));
}

int ViewHolder::MemberArgTypeIs(std::string_view member, int position, ::TypeCode type) const {
  const MemberEntry* entry = FindMember(member, Members());
  // Positions count from 1 and args is read at position - 1; 0, 5 or an unknown member is answered
  // with 0 without asking the base class.
  if (entry == nullptr || position < 1 || position > 4) return 0;
  // TC_VOID within arg_count marks an argument the table leaves untyped. With arg_count 1,
  // position 1 can qualify, but a TC_VOID at position 2 is just an unused slot and goes to the
  // base class.
  if (entry->args[position - 1] == TC_VOID && entry->arg_count >= position) {
    if (name_ == "SVProductView") return type == TC_SVPRODUCT || type == TC_SVDOCUMENT ? 1 : 0;
    if (name_ == "SVVersionView") {
      return type == TC_SVALIAS || type == TC_SVDOCVERS || type == TC_SVVERSION ? 1 : 0;
    }
  }
  // Reached for typed arguments, for unused slots, and for untyped arguments of a view with
  // neither name, such as SVLogView.
  return ValueHolder::MemberArgTypeIs(member, position, type);
}
