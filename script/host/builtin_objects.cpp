#include "script/host/builtin_objects.h"

#include <array>
#include <memory>
#include <vector>

#include "script/values/database_target.h"
#include "script/values/value_stack.h"

namespace {

constexpr std::array<MemberEntry, 24> kKVDatabaseTable = {{
    {"Command", 1, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"CheckAll", 2, 0, TC_VOID, {0, 0, 0, 0}},
    {"CheckView", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"ShowAll", 4, 0, TC_KVPRODUCTLIST, {0, 0, 0, 0}},
    {"ShowView", 5, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowBase", 6, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowOverride", 7, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowPath", 8, 1, TC_STRING, {TC_KVPATH, 0, 0, 0}},
    {"ShowAllPaths", 9, 0, TC_KVPATHLIST, {0, 0, 0, 0}},
    {"ShowRootpath", 10, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"RestoreProduct", 11, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetPath", 12, 1, TC_VOID, {TC_KVPATH, 0, 0, 0}},
    {"SetVersion", 13, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"Exists", 14, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"ExistOnDisk", 15, 2, TC_INT, {TC_STRING, TC_STRING, 0, 0}},
    {"IsValidProductName", 16, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"IsValidVersionName", 17, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"IsValidDocumentName", 18, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"IsValidBranchName", 19, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"ShowUniqueRootpath", 20, 0, TC_STRINGLIST, {0, 0, 0, 0}},
    {"Query", 21, 4, TC_STRINGLIST, {TC_KVQUERY, TC_INT, TC_INT, TC_INT}},
    {"SetCilbase", 22, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetCilbase", 23, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowFilespec", 24, 1, TC_STRING, {TC_KVDOCVERS, 0, 0, 0}},
}};

constexpr std::array<MemberEntry, 23> kProductViewTable = {{
    {"GetSelectedProducts", 1, 0, TC_SVPRODUCTLIST, {0, 0, 0, 0}},
    {"GetSelectedDocuments", 2, 0, TC_SVDOCUMENTLIST, {0, 0, 0, 0}},
    {"GetDraggedProducts", 3, 0, TC_SVPRODUCTLIST, {0, 0, 0, 0}},
    {"GetDraggedDocuments", 4, 0, TC_SVDOCUMENTLIST, {0, 0, 0, 0}},
    {"Repaint", 5, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"RefreshWindow", 6, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"Expand", 7, 1, TC_VOID, {TC_SVPRODUCT, 0, 0, 0}},
    {"Compress", 8, 1, TC_VOID, {TC_SVPRODUCT, 0, 0, 0}},
    {"Select", 9, 2, TC_VOID, {TC_VOID, TC_INT, 0, 0}},
    {"DeSelectAll", 10, 0, TC_VOID, {0, 0, 0, 0}},
    {"DefaultDocumentAction", 11, 1, TC_VOID, {TC_SVDOCUMENT, 0, 0, 0}},
    {"EditAction", 12, 2, TC_VOID, {TC_SVDOCUMENT, TC_STRING, 0, 0}},
    {"SetMaxProductLen", 13, 1, TC_VOID, {TC_INT, 0, 0, 0}},
    {"EnableProductCallbacks", 23, 1, TC_VOID, {TC_INT, 0, 0, 0}},
    {"IsCmdExpandOK", 14, 0, TC_INT, {0, 0, 0, 0}},
    {"IsCmdCompressOK", 15, 0, TC_INT, {0, 0, 0, 0}},
    {"IsCmdOpenDocOK", 16, 0, TC_INT, {0, 0, 0, 0}},
    {"IsCmdEditDocOK", 17, 0, TC_INT, {0, 0, 0, 0}},
    {"ExecuteCmdExpand", 18, 0, TC_VOID, {0, 0, 0, 0}},
    {"ExecuteCmdCompress", 19, 0, TC_VOID, {0, 0, 0, 0}},
    {"ExecuteCmdOpenDoc", 20, 0, TC_VOID, {0, 0, 0, 0}},
    {"ExecuteCmdEditDoc", 21, 0, TC_VOID, {0, 0, 0, 0}},
    {"DisplayAttributeFiles", 22, 1, TC_VOID, {TC_INT, 0, 0, 0}},
}};

constexpr std::array<MemberEntry, 12> kVersionViewTable = {{
    {"GetSelectedVersions", 1, 0, TC_SVVERSIONLIST, {0, 0, 0, 0}},
    {"GetSelectedAliases", 2, 0, TC_SVALIASLIST, {0, 0, 0, 0}},
    {"GetSelectedDocVers", 3, 0, TC_SVDOCVERSLIST, {0, 0, 0, 0}},
    {"GetDraggedVersions", 4, 0, TC_SVVERSIONLIST, {0, 0, 0, 0}},
    {"GetDraggedAliases", 5, 0, TC_SVALIASLIST, {0, 0, 0, 0}},
    {"GetDraggedDocVers", 6, 0, TC_SVDOCVERSLIST, {0, 0, 0, 0}},
    {"GetDisplayedProduct", 7, 0, TC_SVPRODUCT, {0, 0, 0, 0}},
    {"Repaint", 8, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"RefreshWindow", 9, 1, TC_VOID, {TC_VOID, 0, 0, 0}},
    {"RefreshFromDisk", 10, 0, TC_VOID, {0, 0, 0, 0}},
    {"Select", 11, 2, TC_VOID, {TC_VOID, TC_INT, 0, 0}},
    {"DeSelectAll", 12, 0, TC_VOID, {0, 0, 0, 0}},
}};

constexpr std::array<MemberEntry, 3> kLogViewTable = {{
    {"Clear", 1, 0, TC_VOID, {0, 0, 0, 0}},
    {"Refresh", 2, 0, TC_VOID, {0, 0, 0, 0}},
    {"LogMess", 3, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};

// The object of an argument holder of the expected class; false when the
// argument is missing or of another type.
bool PopObjectArgument(ValueStack& stack, ::TypeCode type, std::unique_ptr<ScriptObject>& out) {
  return vstack_PopObject(stack, type, out) == 1;
}

}  // namespace

const std::span<const MemberEntry> kKVDatabaseMembers = kKVDatabaseTable;
const std::span<const MemberEntry> kProductViewMembers = kProductViewTable;
const std::span<const MemberEntry> kVersionViewMembers = kVersionViewTable;
const std::span<const MemberEntry> kLogViewMembers = kLogViewTable;

KVDatabaseHolder::KVDatabaseHolder() : BuiltinObjectHolder(kKVDatabaseTable) { name_ = "KVDatabase"; }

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
    case 1:
      if (!vstack_PopString(stack, text)) return 0;
      db.Command(text, failed);
      return done();
    case 2:
      db.CheckAll(failed);
      return done();
    case 3:
      db.CheckView(failed);
      return done();
    case 4: {
      BindingList list = db.ShowAll(failed);
      return list_result(std::move(list), TC_KVPRODUCTLIST, TC_KVPRODUCT);
    }
    case 5: {
      BindingList list = db.ShowView(failed);
      return list_result(std::move(list), TC_KVVERSIONLIST, TC_KVVERSION);
    }
    case 6: {
      BindingList list = db.ShowBase(failed);
      return list_result(std::move(list), TC_KVVERSIONLIST, TC_KVVERSION);
    }
    case 7: {
      BindingList list = db.ShowOverride(failed);
      return list_result(std::move(list), TC_KVVERSIONLIST, TC_KVVERSION);
    }
    case 8: {
      if (!PopObjectArgument(stack, TC_KVPATH, object)) return 0;
      std::string value = db.ShowPath(object.get(), failed);
      return text_result(std::move(value));
    }
    case 9: {
      BindingList list = db.ShowAllPaths(failed);
      return list_result(std::move(list), TC_KVPATHLIST, TC_KVPATH);
    }
    case 10: {
      if (!vstack_PopString(stack, text)) return 0;
      std::string value = db.ShowRootpath(text, failed);
      return text_result(std::move(value));
    }
    case 11:
      if (!vstack_PopString(stack, text)) return 0;
      db.RestoreProduct(text, failed);
      return done();
    case 12:
      if (!PopObjectArgument(stack, TC_KVPATH, object)) return 0;
      db.SetPath(object.get(), failed);
      return done();
    case 13:
      if (!PopObjectArgument(stack, TC_KVVERSION, object)) return 0;
      db.SetVersion(object.get(), failed);
      return done();
    case 14:
      if (!vstack_PopString(stack, text)) return 0;
      return vstack_PushInt(stack, db.Exists(text, failed) != 0 ? 1 : 0);
    case 15:
      if (!vstack_PopString(stack, second) || !vstack_PopString(stack, text)) return 0;
      return vstack_PushInt(stack, db.ExistOnDisk(text, second, failed) != 0 ? 1 : 0);
    case 16:
    case 17:
    case 18:
    case 19: {
      if (!vstack_PopString(stack, text)) return 0;
      int answer = entry.code == 16   ? db.IsValidProductName(text)
                   : entry.code == 17 ? db.IsValidVersionName(text)
                   : entry.code == 18 ? db.IsValidDocumentName(text)
                                      : db.IsValidBranchName(text);
      return vstack_PushInt(stack, answer != 0 ? 1 : 0);
    }
    case 20: {
      std::vector<std::string> roots = db.ShowUniqueRootpath(failed);
      if (failed != 0) return 0;
      return vstack_PushStringList(stack, roots);
    }
    case 21: {
      std::int32_t recursive = 0, maximum = 0, ignore_case = 0;
      if (!vstack_PopInt(stack, ignore_case) || !vstack_PopInt(stack, maximum) || !vstack_PopInt(stack, recursive) ||
          !PopObjectArgument(stack, TC_KVQUERY, object)) {
        return 0;
      }
      std::vector<std::string> found = db.Query(object.get(), recursive, maximum, ignore_case, failed);
      if (failed != 0) return 0;
      return vstack_PushStringListNoAttributeFiles(stack, found);
    }
    case 22:
      if (!vstack_PopString(stack, text)) return 0;
      db.SetCilbase(text, failed);
      return done();
    case 23: {
      std::string value = db.GetCilbase(failed);
      return text_result(std::move(value));
    }
    case 24: {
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
