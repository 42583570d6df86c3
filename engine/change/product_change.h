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
//
// Begin() reads the product list once and keeps where the product lies
// (Place()); the owner file, the cil locks, the load and whatever the
// handler builds on the product's directories take that place instead of
// looking the product up again, so that one command reads the list once and
// every step acts on the same place.
//
// Life of a VersionLock (a work version's write lock, "cillock.cil" in its
// work directory, for a change of the whole version):
//   made  -> Take():     held when it answers 0;
//   held  -> Release():  given back (its result is the unlock's);
//   held  -> Gone():     the version's directory went with the change and
//                        took the lock with it: nothing is left to give back;
//   held  -> destruction: given back, so every early return unlocks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/db/cil_location.h"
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
// The same at a place already found (cmd_LocateProduct); `product` is the
// name as given, which names the owner file and the messages.
int cmd_AcquireProductLock(OwnerFile& owner, const char* context, std::string_view product,
                           const CilLocation& place);

class ProductChange {
 public:
  ProductChange(const char* context, std::string_view product);
  // A change of the product at a place this command found already
  // (cmd_LocateProduct): Begin does not read the product list again.
  ProductChange(const char* context, std::string_view product, CilLocation place);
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
  // Where the product lies, as Begin found it (empty before Begin and for
  // a change of the product base).
  const CilLocation& Place() const { return place_; }

  // Writes the current work version's file / the main file, after Load.
  // With `claim`, the version's file is the first list of its new folder
  // (CilModel::WriteVersionFile): -2 when another command's came first.
  int SaveVersion(ListClaim* claim = nullptr);
  int SaveMain();

  // Releases the locks and the owner file; 0, or -1 when a release failed.
  int End();

 private:
  enum class Stage { kMade, kBegun, kLoaded, kEnded };
  int OutOfOrder(const char* step);

  // Whether `product` is this change's own product, whose place is known.
  bool IsOwnProduct(std::string_view product) const;

  std::string context_;
  std::string product_;
  CilLocation place_;
  std::unique_ptr<OwnerFile> owner_;
  bool owner_held_ = false;
  LockList locks_;
  CilModel model_;
  Stage stage_ = Stage::kMade;
};

class VersionLock {
 public:
  VersionLock(std::string_view product, std::string_view version, std::string_view location);
  ~VersionLock();
  VersionLock(const VersionLock&) = delete;
  VersionLock& operator=(const VersionLock&) = delete;

  // lock_LockVersion('w', ..., mode, &state): 0 when held, else the lock
  // layer's result with its state text.
  int Take(int mode, std::string& state);
  // Gives the lock back now; 0 when it was not held.
  int Release(std::string* state = nullptr);
  void Gone() { held_ = false; }
  bool Held() const { return held_; }

 private:
  std::string product_;
  std::string version_;
  std::string location_;
  bool held_ = false;
};
