// The one order every changing command follows: owner file, locks, load,
// change, write, unlock.
//
// Life of a ProductChange (states move only forward):
//   made        -> Begin():  the product's owner file "<product>.lck" is
//                  this process's and the cil file of the version to change
//                  is locked;
//   begun       -> Load():   the product is loaded into Model() and checked;
//   loaded      -> the handler changes Model() and writes through
//                  SaveVersion() / SaveMain();
//   any state   -> End() or destruction: every lock is released and the
//                  owner file given back, whatever happened before.
// A step asked out of order is refused (-1), so a handler cannot write a
// file it did not lock or load before locking.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cil/cil_model.h"
#include "engine/change/lock_list.h"
#include "engine/cil/product_checks.h"

class OwnerFile;

// Takes the product's owner file "<product>.lck" beside its store: 1 when it
// is now this process's; -1 for an unknown product (reported "%s: unknown
// product: %s" unless the context begins with '#'); 0 when refused, after
// "%s: Lock failed %s: %s is held by %s" naming the file and its holder, or
// the file error. An owner file left
// by a process that no longer runs on this machine is taken over with a
// warning, and what that process left in the product's directories goes.
int cmd_AcquireProductLock(OwnerFile& owner, const char* context, std::string_view product);

class ProductChange {
 public:
  ProductChange(const char* context, std::string_view product);
  ~ProductChange();
  ProductChange(const ProductChange&) = delete;
  ProductChange& operator=(const ProductChange&) = delete;

  // Owner file (no waiting: refused when another process holds it), then
  // the cil lock for `version` (none: the main file).
  int Begin(std::optional<std::string_view> version);
  // A further cil lock (another version, a parent product) after Begin.
  int LockMore(std::string_view product, std::optional<std::string_view> version);
  // Loads and checks (CheckProductVersion) after Begin.
  int Load(std::optional<std::string_view> version, std::optional<std::string_view> item = {},
           std::string_view item_version = {}, const CheckFlags& flags = {});
  CilModel& Model() { return model_; }
  LockList& Locks() { return locks_; }

  // Writes the current work version's file / the main file, after Load.
  int SaveVersion();
  int SaveMain();

  // Releases the locks and the owner file; 0, or -1 when a release failed.
  int End();

 private:
  enum class Stage { kMade, kBegun, kLoaded, kEnded };
  int OutOfOrder(const char* step);

  std::string context_;
  std::string product_;
  std::unique_ptr<OwnerFile> owner_;
  bool owner_held_ = false;
  LockList locks_;
  CilModel model_;
  Stage stage_ = Stage::kMade;
};
