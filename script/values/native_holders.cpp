#include "script/values/native_holders.h"

#include <string>
#include <vector>

#include "script/values/item_cache.h"
#include "script/values/merge_state.h"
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
      case 1:
        return ConstructFromText<ScriptFile>(value_, stack);
      case 4:
        return vstack_PopStringList(stack, lines) != 0 ? Status(Get().Write(lines)) : 0;
      case 5:
        return vstack_PopStringList(stack, lines) != 0 ? Status(Get().Append(lines)) : 0;
      case 6:
        return Get().Read(lines) == 0 ? PushTexts(stack, lines) : 0;
      case 7:
        return vstack_PushInt(stack, Get().Exists());
      case 8:
        return Status(Get().Remove());
      case 9:
        return vstack_PushString(stack, Get().GetFilespec());
      case 10:
        return vstack_PushInt(stack, Get().IsValid());
      case 11:
        return vstack_PushInt(stack, Get().IsKVFile());
      case 12:
        return vstack_PushInt(stack, Get().IsOrvaR6File());
      case 13:
        return vstack_PushString(stack, Get().GetName());
      case 14:
        return vstack_PushString(stack, Get().GetType());
      case 15:
        return vstack_PushString(stack, Get().GetDirectory());
      case 16:
        return vstack_PushString(stack, Get().GetDevice());
      case 17:
        return vstack_PushString(stack, Get().GetRoot());
      case 18:
        // GetNode: no part of a name on this system is a node.
        return 0;
      case 19:
        return vstack_PushString(stack, Get().GetProduct());
      case 20:
        return vstack_PushString(stack, Get().GetVersion());
      case 21:
        return vstack_PushString(stack, Get().GetFileVersion());
      case 22:
        return vstack_PushString(stack, Get().GetFormat());
      case 23:
        return CopyToMe(stack);
      case 24: {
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
      case 1:
        return ConstructFromText<ScriptDirectory>(value_, stack);
      case 4:
        return Status(Get().Create());
      case 5:
        return Status(Get().Remove());
      case 6:
        return vstack_PushInt(stack, Get().Exists());
      case 7:
        return vstack_PushInt(stack, Get().IsValid());
      case 8:
        return vstack_PushString(stack, Get().GetFilespec());
      case 9:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Get().BaptizeSubDir(text, out) == 0 ? vstack_PushString(stack, out) : 0;
      case 10:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Get().BaptizeFile(text, out) == 0 ? vstack_PushString(stack, out) : 0;
      case 11:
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
      case 1:
        value_ = std::make_unique<StringTree>();
        return 1;
      case 4:
        if (vstack_PopString(stack, path) == 0) return 0;
        return vstack_PushInt(stack, Get().Exists(path));
      case 5:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().Remove(path);
        return 1;
      case 6:
        if (vstack_PopString(stack, path) == 0) return 0;
        return Get().Get(path, text) == 0 ? vstack_PushString(stack, text) : 0;
      case 7:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().GetList(path, list);
        return PushTexts(stack, list);
      case 8: {
        if (vstack_PopString(stack, path) == 0) return 0;
        auto tree = std::make_unique<StringTree>();
        Get().GetTree(path, *tree);
        return vstack_PushStringTree(stack, std::move(tree));
      }
      case 9:
        if (vstack_PopString(stack, text) == 0 || vstack_PopString(stack, path) == 0) return 0;
        return Status(Get().Set(path, text));
      case 10:
        if (vstack_PopStringList(stack, list) == 0 || vstack_PopString(stack, path) == 0) return 0;
        Get().SetList(path, list);
        return 1;
      case 11: {
        std::unique_ptr<StringTree> tree;
        if (PopTree(stack, tree) == 0 || vstack_PopString(stack, path) == 0) return 0;
        Get().SetTree(path, *tree);
        return 1;
      }
      case 12:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().ShowChildren(path, list);
        return PushTexts(stack, list);
      case 13:
        if (vstack_PopStringList(stack, list) == 0) return 0;
        return Status(Get().ReadList(list));
      case 14:
        Get().WriteList(list);
        return PushTexts(stack, list);
      case 15: {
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
      case 1:
        return ConstructFromText<CacheItem>(value_, stack);
      case 4:
        return vstack_PushInt(stack, Get().Exists());
      case 5:
        Get().Remove();
        return 1;
      case 6:
        return Get().Get(text) == 0 ? vstack_PushString(stack, text) : 0;
      case 7:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Status(Get().Set(text));
      case 8:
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
      case 1:
        return Construct(stack);
      case 4:
        return PushDocuments(stack, merge->ShowNewDocuments(failed_), true);
      case 5:
        return PushDocuments(stack, merge->ShowChangedDocuments(failed_), true);
      case 6:
        return PushDocuments(stack, merge->ShowResolvedDocuments(failed_), true);
      case 7:
        return PushDocuments(stack, merge->ShowDeletedDocuments(failed_), true);
      case 8:
        // Conflicts in attribute files are conflicts like any other: kept.
        return PushDocuments(stack, merge->ShowDocumentConflicts(failed_), false);
      case 9:
        return PushProducts(stack, merge->ShowNewProducts(failed_));
      case 10:
        return PushProducts(stack, merge->ShowChangedProducts(failed_));
      case 11:
        return PushProducts(stack, merge->ShowResolvedProducts(failed_));
      case 12:
        return PushProducts(stack, merge->ShowDeletedProducts(failed_));
      case 13:
        return PushProducts(stack, merge->ShowProductConflicts(failed_));
      case 14:
        if (vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->ResolveConflict(first));
      case 15:
        if (vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->UnResolveConflict(first));
      case 16:
        return Status(merge->BringOver());
      case 17:
        if (vstack_PopString(stack, second) == 0 || vstack_PopString(stack, first) == 0) return 0;
        return Status(merge->FileMerge(first, second));
      case 18:
        return vstack_PushInt(stack, merge->MergeOK());
      case 19:
        return vstack_PushInt(stack, merge->BringOverOK());
      case 20:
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
