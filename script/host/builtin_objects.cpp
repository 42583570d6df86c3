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

// The codes of the KVDatabase members, in the order of the rows below.
enum Code : int {
  Command = 1,
  CheckAll = 2,
  CheckView = 3,
  ShowAll = 4,
  ShowView = 5,
  ShowBase = 6,
  ShowOverride = 7,
  ShowPath = 8,
  ShowAllPaths = 9,
  ShowRootpath = 10,
  RestoreProduct = 11,
  SetPath = 12,
  SetVersion = 13,
  Exists = 14,
  ExistOnDisk = 15,
  IsValidProductName = 16,
  IsValidVersionName = 17,
  IsValidDocumentName = 18,
  IsValidBranchName = 19,
  ShowUniqueRootpath = 20,
  Query = 21,
  SetCilbase = 22,
  GetCilbase = 23,
  ShowFilespec = 24,
};

constexpr std::array<MemberEntry, 24> kRows = {{
    {"Command", Command, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"CheckAll", CheckAll, 0, TC_VOID, {0, 0, 0, 0}},
    {"CheckView", CheckView, 0, TC_VOID, {0, 0, 0, 0}},
    {"ShowAll", ShowAll, 0, TC_KVPRODUCTLIST, {0, 0, 0, 0}},
    {"ShowView", ShowView, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowBase", ShowBase, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowOverride", ShowOverride, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowPath", ShowPath, 1, TC_STRING, {TC_KVPATH, 0, 0, 0}},
    {"ShowAllPaths", ShowAllPaths, 0, TC_KVPATHLIST, {0, 0, 0, 0}},
    {"ShowRootpath", ShowRootpath, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"RestoreProduct", RestoreProduct, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetPath", SetPath, 1, TC_VOID, {TC_KVPATH, 0, 0, 0}},
    {"SetVersion", SetVersion, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"Exists", Exists, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"ExistOnDisk", ExistOnDisk, 2, TC_INT, {TC_STRING, TC_STRING, 0, 0}},
    {"IsValidProductName", IsValidProductName, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"IsValidVersionName", IsValidVersionName, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"IsValidDocumentName", IsValidDocumentName, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"IsValidBranchName", IsValidBranchName, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"ShowUniqueRootpath", ShowUniqueRootpath, 0, TC_STRINGLIST, {0, 0, 0, 0}},
    {"Query", Query, 4, TC_STRINGLIST, {TC_KVQUERY, TC_INT, TC_INT, TC_INT}},
    {"SetCilbase", SetCilbase, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetCilbase", GetCilbase, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowFilespec", ShowFilespec, 1, TC_STRING, {TC_KVDOCVERS, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvdatabase_member

}  // namespace

// The view tables reopen the namespaces of their codes
// (script/host/view_member_codes.h), so that rows and dispatchers share
// one set of names.
namespace productview_member {

constexpr std::array<MemberEntry, 23> kRows = {{
    {"GetSelectedProducts", GetSelectedProducts, 0, TC_SVPRODUCTLIST, {0, 0, 0, 0}},
    {"GetSelectedDocuments", GetSelectedDocuments, 0, TC_SVDOCUMENTLIST, {0, 0, 0, 0}},
    {"GetDraggedProducts", GetDraggedProducts, 0, TC_SVPRODUCTLIST, {0, 0, 0, 0}},
    {"GetDraggedDocuments", GetDraggedDocuments, 0, TC_SVDOCUMENTLIST, {0, 0, 0, 0}},
    {"Repaint", Repaint, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"RefreshWindow", RefreshWindow, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"Expand", Expand, 1, TC_VOID, {TC_SVPRODUCT, 0, 0, 0}},
    {"Compress", Compress, 1, TC_VOID, {TC_SVPRODUCT, 0, 0, 0}},
    {"Select", Select, 2, TC_VOID, {TC_VOID, TC_INT, 0, 0}},
    {"DeSelectAll", DeSelectAll, 0, TC_VOID, {0, 0, 0, 0}},
    {"DefaultDocumentAction", DefaultDocumentAction, 1, TC_VOID, {TC_SVDOCUMENT, 0, 0, 0}},
    {"EditAction", EditAction, 2, TC_VOID, {TC_SVDOCUMENT, TC_STRING, 0, 0}},
    {"SetMaxProductLen", SetMaxProductLen, 1, TC_VOID, {TC_INT, 0, 0, 0}},
    {"EnableProductCallbacks", EnableProductCallbacks, 1, TC_VOID, {TC_INT, 0, 0, 0}},
    {"IsCmdExpandOK", IsCmdExpandOK, 0, TC_INT, {0, 0, 0, 0}},
    {"IsCmdCompressOK", IsCmdCompressOK, 0, TC_INT, {0, 0, 0, 0}},
    {"IsCmdOpenDocOK", IsCmdOpenDocOK, 0, TC_INT, {0, 0, 0, 0}},
    {"IsCmdEditDocOK", IsCmdEditDocOK, 0, TC_INT, {0, 0, 0, 0}},
    {"ExecuteCmdExpand", ExecuteCmdExpand, 0, TC_VOID, {0, 0, 0, 0}},
    {"ExecuteCmdCompress", ExecuteCmdCompress, 0, TC_VOID, {0, 0, 0, 0}},
    {"ExecuteCmdOpenDoc", ExecuteCmdOpenDoc, 0, TC_VOID, {0, 0, 0, 0}},
    {"ExecuteCmdEditDoc", ExecuteCmdEditDoc, 0, TC_VOID, {0, 0, 0, 0}},
    {"DisplayAttributeFiles", DisplayAttributeFiles, 1, TC_VOID, {TC_INT, 0, 0, 0}},
}};
static_assert(CodesNameOneRowEach(kRows), "two rows with one code, or a code without its row");

}  // namespace productview_member

namespace versionview_member {

constexpr std::array<MemberEntry, 12> kRows = {{
    {"GetSelectedVersions", GetSelectedVersions, 0, TC_SVVERSIONLIST, {0, 0, 0, 0}},
    {"GetSelectedAliases", GetSelectedAliases, 0, TC_SVALIASLIST, {0, 0, 0, 0}},
    {"GetSelectedDocVers", GetSelectedDocVers, 0, TC_SVDOCVERSLIST, {0, 0, 0, 0}},
    {"GetDraggedVersions", GetDraggedVersions, 0, TC_SVVERSIONLIST, {0, 0, 0, 0}},
    {"GetDraggedAliases", GetDraggedAliases, 0, TC_SVALIASLIST, {0, 0, 0, 0}},
    {"GetDraggedDocVers", GetDraggedDocVers, 0, TC_SVDOCVERSLIST, {0, 0, 0, 0}},
    {"GetDisplayedProduct", GetDisplayedProduct, 0, TC_SVPRODUCT, {0, 0, 0, 0}},
    {"Repaint", Repaint, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"RefreshWindow", RefreshWindow, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"RefreshFromDisk", RefreshFromDisk, 0, TC_VOID, {0, 0, 0, 0}},
    {"Select", Select, 2, TC_VOID, {TC_VOID, TC_INT, 0, 0}},
    {"DeSelectAll", DeSelectAll, 0, TC_VOID, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace versionview_member

namespace logview_member {

constexpr std::array<MemberEntry, 3> kRows = {{
    {"Clear", Clear, 0, TC_VOID, {0, 0, 0, 0}},
    {"Refresh", Refresh, 0, TC_VOID, {0, 0, 0, 0}},
    {"LogMess", LogMess, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace logview_member

namespace {

// The object of an argument holder of the expected class; false when the
// argument is missing or of another type.
bool PopObjectArgument(ValueStack& stack, ::TypeCode type, std::unique_ptr<ScriptObject>& out) {
  return vstack_PopObject(stack, type, out) == 1;
}

}  // namespace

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
  if (!frame.ArgumentsPresent() || target_ == nullptr) return frame.Close(0);
  return frame.Close(Dispatch(*entry, stack));
}

int KVDatabaseHolder::Dispatch(const MemberEntry& entry, ValueStack& stack) {
  DatabaseTarget& db = *target_;
  int failed = 1;
  std::string text;
  std::string second;
  std::unique_ptr<ScriptObject> object;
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
      db.SetPath(object.get(), failed);
      return done();
    case kvdatabase_member::SetVersion:
      if (!PopObjectArgument(stack, TC_KVVERSION, object)) return 0;
      db.SetVersion(object.get(), failed);
      return done();
    case kvdatabase_member::Exists:
      if (!vstack_PopString(stack, text)) return 0;
      return vstack_PushInt(stack, db.Exists(text, failed) != 0 ? 1 : 0);
    case kvdatabase_member::ExistOnDisk:
      if (!vstack_PopString(stack, second) || !vstack_PopString(stack, text)) return 0;
      return vstack_PushInt(stack, db.ExistOnDisk(text, second, failed) != 0 ? 1 : 0);
    case kvdatabase_member::IsValidProductName:
    case kvdatabase_member::IsValidVersionName:
    case kvdatabase_member::IsValidDocumentName:
    case kvdatabase_member::IsValidBranchName: {
      if (!vstack_PopString(stack, text)) return 0;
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
    default:
      return 0;
  }
}

ViewHolder::ViewHolder(std::string_view name, MemberTable members) : BuiltinObjectHolder(members) {
  name_ = std::string(name);
}

int ViewHolder::CallMember(std::string_view member, ValueStack& stack, int as_value) {
  if (as_value != 0 || provider_ == nullptr) return 0;
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  ValueStackFrame frame(stack, entry->arg_count);
  if (!frame.ArgumentsPresent()) return frame.Close(0);
  return frame.Close(provider_->CallMember(entry->code, stack));
}

int ViewHolder::MemberArgTypeIs(std::string_view member, int position, ::TypeCode type) const {
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr || position < 1 || position > 4) return 0;
  if (entry->args[position - 1] == TC_VOID && entry->arg_count >= position) {
    if (name_ == "SVProductView") return type == TC_SVPRODUCT || type == TC_SVDOCUMENT ? 1 : 0;
    if (name_ == "SVVersionView") {
      return type == TC_SVALIAS || type == TC_SVDOCVERS || type == TC_SVVERSION ? 1 : 0;
    }
  }
  return ValueHolder::MemberArgTypeIs(member, position, type);
}
