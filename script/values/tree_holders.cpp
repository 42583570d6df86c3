// The holders of the StringTree and CacheItem object types.
#include "script/values/item_cache.h"
#include "script/values/native_holder.h"
#include "script/values/native_members.h"
#include "script/values/string_tree.h"

namespace {

// Calls reach Dispatch through ObjectValueHolder::CallMember, which has already checked the
// argument count and refused members beyond the null limit on a null value. The cases therefore
// use Get() without testing value_ again.
class StringTreeHolder final : public NativeHolder<StringTree, TC_STRINGTREE> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<StringTreeHolder>();
    if (value_ != nullptr) {
      // The copy gets a tree of its own, so later changes to either holder do not show in the
      // other. A null holder copies as null.
      auto tree = std::make_unique<StringTree>();
      tree->CopyFrom(Get());
      copy->value_ = std::move(tree);
    }
    return copy;
  }

 protected:
  // Returns the script status: the push helpers answer 2 themselves, and a plain 1 means done
  // without a value. A failing case may leave arguments unpopped, because the caller's frame cuts
  // the stack back.
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string path;
    std::string text;
    std::vector<std::string> list;
    switch (entry.code) {
      case stringtree_member::Constructor:
        // Also runs on a holder that already has a tree: the old tree is destroyed and replaced by
        // an empty one.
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
        // The tree's Get answers 0 on success, the opposite of the script status, so it is tested
        // for 0 before the text is pushed.
        return Get().Get(path, text) == 0 ? vstack_PushString(stack, text) : 0;
      case stringtree_member::GetList:
        if (vstack_PopString(stack, path) == 0) return 0;
        Get().GetList(path, list);
        return PushTexts(stack, list);
      case stringtree_member::GetTree: {
        if (vstack_PopString(stack, path) == 0) return 0;
        auto tree = std::make_unique<StringTree>();
        Get().GetTree(path, *tree);
        // The new tree passes to the pushed holder. If no holder can be made for it, the tree is
        // destroyed and the call fails with 0.
        return vstack_PushStringTree(stack, std::move(tree));
      }
      case stringtree_member::Set:
        // Arguments come off last first: the script pushes path and then text, so text must be
        // popped before path. Swapping the two pops would exchange them without an error, since
        // both are strings.
        if (vstack_PopString(stack, text) == 0 || vstack_PopString(stack, path) == 0) return 0;
        return Status(Get().Set(path, text));
      case stringtree_member::SetList:
        if (vstack_PopStringList(stack, list) == 0 || vstack_PopString(stack, path) == 0) return 0;
        Get().SetList(path, list);
        return 1;
      case stringtree_member::SetTree: {
        std::unique_ptr<StringTree> tree;
        if (PopTree(stack, tree) == 0 || vstack_PopString(stack, path) == 0) return 0;
        // The popped tree is local and dies on return, so SetTree must not keep references into
        // it.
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
        // IsNull and SetNull have no case here and are served by the base class.
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }

 private:
  // A StringTree argument; a null one reads as an empty tree.
  static int PopTree(ValueStack& stack, std::unique_ptr<StringTree>& out) {
    // vstack_PopObject compares type codes and accepts a null object, so null and the dynamic type
    // are both checked here.
    std::unique_ptr<ScriptObject> object;
    if (vstack_PopObject(stack, TC_STRINGTREE, object) == 0) return 0;
    if (object == nullptr) {
      out = std::make_unique<StringTree>();
      return 1;
    }
    // The type test has to come before release(): until then object still owns the value and
    // destroys it on the failing return.
    if (dynamic_cast<StringTree*>(object.get()) == nullptr) return 0;
    out.reset(static_cast<StringTree*>(object.release()));
    return 1;
  }
};

class CacheItemHolder final : public NativeHolder<CacheItem, TC_CACHEITEM> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<CacheItemHolder>();
    // Unlike a tree, an item is copied by its path alone: the new item is built from the same path
    // and no content is read.
    if (value_ != nullptr) copy->value_ = std::make_unique<CacheItem>(Get().GetPath());
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::string text;
    std::vector<std::string> list;
    switch (entry.code) {
      case cacheitem_member::Constructor:
        // Passes value_ itself and not Get(), because the constructor also has to work on a null
        // holder.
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

}  // namespace

// The holder classes are local to this file, so other code gets them through these two functions.
// The holders start null until Constructor or SetObject fills them.
std::unique_ptr<ValueHolder> MakeStringTreeHolder() { return std::make_unique<StringTreeHolder>(); }
std::unique_ptr<ValueHolder> MakeCacheItemHolder() { return std::make_unique<CacheItemHolder>(); }
