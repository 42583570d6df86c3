#include "script/values/native_holders.h"

#include <string>
#include <vector>

#include "script/values/item_cache.h"
#include "script/values/merge_state.h"
#include "script/values/native_members.h"
#include "script/values/script_directory.h"
#include "script/values/script_file.h"
#include "script/values/string_tree.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

// A native's 0/-1 answer as a member status.
int Status(int native_result) { return native_result == 0 ? 1 : 0; }

int PushTexts(ValueStack& stack, const std::vector<std::string>& texts) { return vstack_PushStringList(stack, texts); }

template <class Native, TypeCode kCode>
class NativeHolder : public ObjectValueHolder {
 public:
  NativeHolder() : ObjectValueHolder(NativeMemberTable(kCode)) {}
  ::TypeCode TypeCode() const override { return kCode; }

 protected:
  bool Accepts(const ScriptObject& value) const override { return dynamic_cast<const Native*>(&value) != nullptr; }
  Native& Get() const { return static_cast<Native&>(*value_); }
};

// Pops the String argument of a Constructor and gives the holder a new
// native made from it.
template <class Native>
int ConstructFromText(std::unique_ptr<ScriptObject>& value, ValueStack& stack) {
  std::string text;
  if (vstack_PopString(stack, text) == 0) return 0;
  value = std::make_unique<Native>(text);
  return 1;
}

class FileHolder final : public NativeHolder<ScriptFile, TC_FILE> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<FileHolder>();
    if (value_ != nullptr) copy->value_ = std::make_unique<ScriptFile>(Get().Name());
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::vector<std::string> lines;
    switch (entry.code) {
      case file_member::Constructor:
        return ConstructFromText<ScriptFile>(value_, stack);
      case file_member::Write:
        return vstack_PopStringList(stack, lines) != 0 ? Status(Get().Write(lines)) : 0;
      case file_member::Append:
        return vstack_PopStringList(stack, lines) != 0 ? Status(Get().Append(lines)) : 0;
      case file_member::Read:
        return Get().Read(lines) == 0 ? PushTexts(stack, lines) : 0;
      case file_member::Exists:
        return vstack_PushInt(stack, Get().Exists());
      case file_member::Remove:
        return Status(Get().Remove());
      case file_member::GetFilespec:
        return vstack_PushString(stack, Get().GetFilespec());
      case file_member::IsValid:
        return vstack_PushInt(stack, Get().IsValid());
      case file_member::IsKVFile:
        return vstack_PushInt(stack, Get().IsKVFile());
      case file_member::IsOrvaR6File:
        return vstack_PushInt(stack, Get().IsOrvaR6File());
      case file_member::GetName:
        return vstack_PushString(stack, Get().GetName());
      case file_member::GetType:
        return vstack_PushString(stack, Get().GetType());
      case file_member::GetDirectory:
        return vstack_PushString(stack, Get().GetDirectory());
      case file_member::GetDevice:
        return vstack_PushString(stack, Get().GetDevice());
      case file_member::GetRoot:
        return vstack_PushString(stack, Get().GetRoot());
      case file_member::GetNode:
        // GetNode: no part of a name on this system is a node.
        return 0;
      case file_member::GetProduct:
        return vstack_PushString(stack, Get().GetProduct());
      case file_member::GetVersion:
        return vstack_PushString(stack, Get().GetVersion());
      case file_member::GetFileVersion:
        return vstack_PushString(stack, Get().GetFileVersion());
      case file_member::GetFormat:
        return vstack_PushString(stack, Get().GetFormat());
      case file_member::CopyToMe:
        return CopyToMe(stack);
      case file_member::GetMTime: {
        int failed = 0;
        std::int64_t time = Get().GetMTime(failed);
        return failed == 0 ? vstack_PushInt(stack, static_cast<std::int32_t>(time)) : 0;
      }
      default:
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }

 private:
  int CopyToMe(ValueStack& stack) {
    std::unique_ptr<ScriptObject> other;
    if (vstack_PopObject(stack, TC_FILE, other) == 0) return 0;
    auto* file = dynamic_cast<ScriptFile*>(other.get());
    return file != nullptr ? Status(Get().CopyToMe(*file)) : 0;
  }
};

class DirectoryHolder final : public NativeHolder<ScriptDirectory, TC_DIRECTORY> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<DirectoryHolder>();
    if (value_ != nullptr) copy->value_ = std::make_unique<ScriptDirectory>(Get().GetFilespec());
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string text;
    std::string out;
    std::vector<std::string> list;
    switch (entry.code) {
      case directory_member::Constructor:
        return ConstructFromText<ScriptDirectory>(value_, stack);
      case directory_member::Create:
        return Status(Get().Create());
      case directory_member::Remove:
        return Status(Get().Remove());
      case directory_member::Exists:
        return vstack_PushInt(stack, Get().Exists());
      case directory_member::IsValid:
        return vstack_PushInt(stack, Get().IsValid());
      case directory_member::GetFilespec:
        return vstack_PushString(stack, Get().GetFilespec());
      case directory_member::BaptizeSubDir:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Get().BaptizeSubDir(text, out) == 0 ? vstack_PushString(stack, out) : 0;
      case directory_member::BaptizeFile:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Get().BaptizeFile(text, out) == 0 ? vstack_PushString(stack, out) : 0;
      case directory_member::ShowProducts:
        return Get().ShowProducts(list) == 0 ? PushTexts(stack, list) : 0;
      default:
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }
};

class StringTreeHolder final : public NativeHolder<StringTree, TC_STRINGTREE> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<StringTreeHolder>();
    if (value_ != nullptr) {
      auto tree = std::make_unique<StringTree>();
      tree->CopyFrom(Get());
      copy->value_ = std::move(tree);
    }
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string path;
    std::string text;
    std::vector<std::string> list;
    switch (entry.code) {
      case stringtree_member::Constructor:
        value_ = std::make_unique<StringTree>();
        return 1;
      case stringtree_member::Exists:
        if (vstack_PopString(stack, path) == 0) return 0;
        return vstack_PushInt(stack, Get().Exists(path));
      case stringtree_member::Remove:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().Remove(path);
        return 1;
      case stringtree_member::Get:
        if (vstack_PopString(stack, path) == 0) return 0;
        return Get().Get(path, text) == 0 ? vstack_PushString(stack, text) : 0;
      case stringtree_member::GetList:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().GetList(path, list);
        return PushTexts(stack, list);
      case stringtree_member::GetTree: {
        if (vstack_PopString(stack, path) == 0) return 0;
        auto tree = std::make_unique<StringTree>();
        Get().GetTree(path, *tree);
        return vstack_PushStringTree(stack, std::move(tree));
      }
      case stringtree_member::Set:
        if (vstack_PopString(stack, text) == 0 || vstack_PopString(stack, path) == 0) return 0;
        return Status(Get().Set(path, text));
      case stringtree_member::SetList:
        if (vstack_PopStringList(stack, list) == 0 || vstack_PopString(stack, path) == 0) return 0;
        Get().SetList(path, list);
        return 1;
      case stringtree_member::SetTree: {
        std::unique_ptr<StringTree> tree;
        if (PopTree(stack, tree) == 0 || vstack_PopString(stack, path) == 0) return 0;
        Get().SetTree(path, *tree);
        return 1;
      }
      case stringtree_member::ShowChildren:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().ShowChildren(path, list);
        return PushTexts(stack, list);
      case stringtree_member::ReadList:
        if (vstack_PopStringList(stack, list) == 0) return 0;
        return Status(Get().ReadList(list));
      case stringtree_member::WriteList:
        Get().WriteList(list);
        return PushTexts(stack, list);
      case stringtree_member::MergeTree: {
        std::unique_ptr<StringTree> tree;
        if (PopTree(stack, tree) == 0) return 0;
        return Status(Get().MergeTree(*tree));
      }
      default:
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }

 private:
  // A StringTree argument; a null one reads as an empty tree.
  static int PopTree(ValueStack& stack, std::unique_ptr<StringTree>& out) {
    std::unique_ptr<ScriptObject> object;
    if (vstack_PopObject(stack, TC_STRINGTREE, object) == 0) return 0;
    if (object == nullptr) {
      out = std::make_unique<StringTree>();
      return 1;
    }
    if (dynamic_cast<StringTree*>(object.get()) == nullptr) return 0;
    out.reset(static_cast<StringTree*>(object.release()));
    return 1;
  }
};

class CacheItemHolder final : public NativeHolder<CacheItem, TC_CACHEITEM> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<CacheItemHolder>();
    if (value_ != nullptr) copy->value_ = std::make_unique<CacheItem>(Get().GetPath());
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string text;
    std::vector<std::string> list;
    switch (entry.code) {
      case cacheitem_member::Constructor:
        return ConstructFromText<CacheItem>(value_, stack);
      case cacheitem_member::Exists:
        return vstack_PushInt(stack, Get().Exists());
      case cacheitem_member::Remove:
        Get().Remove();
        return 1;
      case cacheitem_member::Get:
        return Get().Get(text) == 0 ? vstack_PushString(stack, text) : 0;
      case cacheitem_member::Set:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Status(Get().Set(text));
      case cacheitem_member::ShowChildren:
        Get().ShowChildren(list);
        return PushTexts(stack, list);
      default:
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }
};

MergeStateFactory& MergeFactory() {
  static MergeStateFactory factory = nullptr;
  return factory;
}

class MergeStateHolder final : public NativeHolder<MergeState, TC_MERGESTATE> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<MergeStateHolder>();
    if (value_ != nullptr) copy->value_ = Get().Clone();
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string first;
    std::string second;
    MergeState* merge = static_cast<MergeState*>(value_.get());
    switch (entry.code) {
      case mergestate_member::Constructor:
        return Construct(stack);
      case mergestate_member::ShowNewDocuments:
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
        return Status(merge->ResolveConflict(first));
      case mergestate_member::UnResolveConflict:
        if (vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->UnResolveConflict(first));
      case mergestate_member::BringOver:
        return Status(merge->BringOver());
      case mergestate_member::FileMerge:
        if (vstack_PopString(stack, second) == 0 || vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->FileMerge(first, second));
      case mergestate_member::MergeOK:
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
    if (vstack_PopObject(stack, TC_KVVERSION, second) == 0 || vstack_PopObject(stack, TC_KVVERSION, first) == 0) {
      return 0;
    }
    value_.reset();
    // A null version, or no object model to merge with: the value stays
    // null, which the script can ask with IsNull.
    MergeStateFactory factory = MergeFactory();
    if (first != nullptr && second != nullptr && factory != nullptr) value_ = factory(*first, *second);
    return 1;
  }

  int PushDocuments(ValueStack& stack, BindingList list, bool drop_attribute_files) {
    if (failed_ != 0) return 0;
    if (drop_attribute_files) list = vlist_DropAttributeFiles(std::move(list));
    return vstack_PushObjectList(stack, std::move(list), TC_KVDOCUMENTLIST, TC_KVDOCUMENT);
  }

  int PushProducts(ValueStack& stack, BindingList list) {
    if (failed_ != 0) return 0;
    return vstack_PushObjectList(stack, std::move(list), TC_KVPRODUCTLIST, TC_KVPRODUCT);
  }

  int failed_ = 0;
};

}  // namespace

MergeStateFactory SetMergeStateFactory(MergeStateFactory factory) { return std::exchange(MergeFactory(), factory); }

MergeStateFactory GetMergeStateFactory() { return MergeFactory(); }

std::unique_ptr<ValueHolder> CreateNativeValueHolder(TypeCode code) {
  switch (code) {
    case TC_CACHEITEM:
      return std::make_unique<CacheItemHolder>();
    case TC_DIRECTORY:
      return std::make_unique<DirectoryHolder>();
    case TC_FILE:
      return std::make_unique<FileHolder>();
    case TC_MERGESTATE:
      return std::make_unique<MergeStateHolder>();
    case TC_STRINGTREE:
      return std::make_unique<StringTreeHolder>();
    default:
      return nullptr;
  }
}

void InstallNativeValueHolders() {
  for (TypeCode code : {TC_CACHEITEM, TC_DIRECTORY, TC_FILE, TC_MERGESTATE, TC_STRINGTREE}) {
    SetNativeHolderFactory(code, CreateNativeValueHolder);
  }
}
