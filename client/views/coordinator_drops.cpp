// Drops from other windows and programs: the coordinator decides by the
// target's kind and the item rules what the script hears.
#include "base/names/path_names.h"
#include "base/names/temp_file.h"
#include "base/text/cstr.h"
#include "client/bridges/sv_bindings.h"
#include "client/bridges/view_callbacks.h"
#include "client/bridges/window_services.h"
#include "client/items/item_rules.h"
#include "client/items/item_store.h"
#include "client/items/item_tree.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"

namespace {

constexpr std::string_view kDatabaseFile = "cil.cil";

bool IsAttributeFile(const TreeItem* item) {
  return item != nullptr && cstr_Match(item->GetText(SLOT_DOCUMENT), "*.oaf") != 0;
}

bool Is(const TreeItem* item, int kind) { return item != nullptr && item->IsKind(kind) != 0; }

// Why an item refuses what the drops below bring, by the item alone.
constexpr std::string_view kNotWorkOfThisSite = "is not in a work version of this site";
constexpr std::string_view kNotInWorkVersion = "is not in a work version";
constexpr std::string_view kAttributeFile = "is an attribute file";
constexpr std::string_view kDocumentNotInWork = "is not in work, or another user has it locked";

bool IsDatabaseName(std::string_view name) {
  return !name.empty() && cstr_CompareNoCase(name, kDatabaseFile) == 0;
}

// -1, with the reason a drop on the target was not taken, where it is
// asked for; a reason of "" says only that nothing was taken.
int Refuse(std::string* why, const TreeItem* target, std::string_view reason) {
  if (why == nullptr) return -1;
  // Products and documents by their own names, not the view's labels.
  std::string name = target == nullptr                       ? std::string()
                     : Is(target, KIND_DOCUMENT)             ? target->GetText(SLOT_DOCUMENT)
                     : Is(target, KIND_ANY_PRODUCT)          ? target->GetText(SLOT_PRODUCT)
                                                             : target->GetName();
  *why = "Drop not taken";
  if (!name.empty() && !reason.empty()) *why += ": " + name + " " + std::string(reason);
  return -1;
}

// What the script said in the footer while it took a drop: counted from
// the drop's start.
class ScriptWords {
 public:
  ScriptWords() : before_(sv_FooterTextsShown()) {}
  bool Said() const { return sv_FooterTextsShown() != before_; }

 private:
  long before_;
};

// 0 when the script made something of the drop, else -1. A script that
// met an error has shown it, and that is the reason; so has one that said
// in the footer why it made nothing (the user kept a changed working
// file), and its words stay there. One that did nothing without a word
// gets the reason here.
int Outcome(int outcome, const ScriptWords& words, std::string* why) {
  if (outcome == DROP_MADE) return 0;
  if (outcome == DROP_FAILED || words.Said()) {
    if (why != nullptr) why->clear();
    return -1;
  }
  if (why != nullptr) *why = "Drop not taken: the start script made nothing of it";
  return -1;
}

}  // namespace

std::string ViewCoordinator::RefusedWhilePassing(const TreeItem* target) {
  if (target == nullptr) return "Drop not taken: no item there takes it";
  std::string why;
  Refuse(&why, target, "does not take this drop");
  return why;
}

std::string ViewCoordinator::TakesNoDropInProductView(const TreeItem* target, std::string_view dropped) {
  std::string why;
  if (dropped == "_TALVRIND_PRODUCT") Refuse(&why, target, kNotWorkOfThisSite);
  else if (Is(target, KIND_DOCUMENT)) Refuse(&why, target, IsAttributeFile(target) ? kAttributeFile : kDocumentNotInWork);
  else if (Is(target, KIND_ANY_PRODUCT)) Refuse(&why, target, kNotInWorkVersion);
  return why;
}

int ViewCoordinator::IsProductDatabaseFile(std::string_view path, std::string_view name) {
  if (IsDatabaseName(name) || IsDatabaseName(path)) return 1;
  return IsDatabaseName(path_SelectParts(path, PATH_NAME | PATH_EXTENSION)) ? 1 : 0;
}

int ViewCoordinator::DropExternalProduct(std::string_view text, TreeItem* target, std::string* why) {
  if (script_ == nullptr || !Is(target, KIND_ANY_PRODUCT) || item_AssignToTopOK(target) == 0)
    return Refuse(why, target, kNotWorkOfThisSite);
  std::string product;
  std::string version;
  std::string root;
  ExternalProduct_SplitText(text, product, version, root);
  const ScriptWords words;
  return Outcome(script_->DropExternalProductOnProduct(product, version, root, target), words, why);
}

int ViewCoordinator::DropFileInProductView(std::string_view file, std::string_view label, TreeItem* target,
                                           std::string* why) {
  if (script_ == nullptr || target == nullptr) return Refuse(why, target, "");
  if (Is(target, KIND_DOCUMENT)) {
    if (IsAttributeFile(target)) return Refuse(why, target, kAttributeFile);
    if (item_CopyToMeOK(target) == 0) return Refuse(why, target, kDocumentNotInWork);
    const ScriptWords words;
    return Outcome(script_->DropFileOnDocument(file, label, target), words, why);
  }
  if (!Is(target, KIND_ANY_PRODUCT)) return Refuse(why, target, "");
  if (IsProductDatabaseFile(file, label) != 0) return Refuse(why, target, "takes no product database file");
  if (item_CreateDocOK(target) == 0) return Refuse(why, target, kNotInWorkVersion);
  const ScriptWords words;
  return Outcome(script_->DropFileOnProduct(file, label, target), words, why);
}

int ViewCoordinator::DropDataInProductView(const void* data, size_t size, std::string_view name, TreeItem* target) {
  if (target == nullptr) return -1;
  ExclusiveTempFile temp("dnd", "tmp");
  // A file not kept is deleted when `temp` goes: a failed write leaves none.
  if (!temp.ok() || temp.Write(data, size) != 0 || temp.Close() != 0) return -1;
  const std::string file = temp.Keep();
  std::string label(name);
  if (label.empty() && Is(target, KIND_ANY_PRODUCT) && !target->GetText(SLOT_PRODUCT).empty())
    itemtree_NewDocumentName(target->GetText(SLOT_PRODUCT), target->GetText(SLOT_VERSION), "dnd", label);
  return DropFileInProductView(file, label, target);
}

int ViewCoordinator::DropFileInVersionView(std::string_view file, std::string_view label, TreeItem* target,
                                           std::string* why) {
  if (script_ == nullptr || !Is(target, KIND_DOCVERS)) return Refuse(why, target, "");
  if (IsAttributeFile(target)) return Refuse(why, target, kAttributeFile);
  if (item_DropFileOnDocVersOK(target) == 0)
    return Refuse(why, target, "is not in work, or it is locked");
  const ScriptWords words;
  return Outcome(script_->DropFileOnDocVers(file, label, target), words, why);
}

int ViewCoordinator::DropAliasOnVersion(std::string_view product, std::string_view alias, TreeItem* target,
                                        std::string* why) {
  if (script_ == nullptr || !Is(target, KIND_VERSION) || item_DeleteVersionOK(target) == 0)
    return Refuse(why, target, "is not a version of this site");
  // An alias dropped on the version it already names changes nothing.
  if (cstr_CompareNoCase(product, target->GetText(SLOT_PRODUCT)) == 0) {
    for (TreeItem* own = target->aliases(); own != nullptr; own = own->next())
      if (cstr_CompareNoCase(own->GetName(), alias) == 0) return Refuse(why, target, "already has that alias");
  }
  const ScriptWords words;
  return Outcome(script_->DropAliasOnVersion(product, alias, target), words, why);
}
