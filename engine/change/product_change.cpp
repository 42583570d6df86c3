#include "engine/change/product_change.h"

#include <sys/stat.h>

#include <optional>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/lock.h"
#include "base/db/owner_file.h"
#include "base/names/path_parts.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "engine/cil/product_checks.h"
#include "engine/change/stale_takeover.h"

namespace {

void ReportUnknownProduct(const char* context, std::string_view product) {
  if (context && context[0] == '#') return;
  msg_ReportF(MSG_ERROR, "%s: unknown product: %s", context, std::string(product));
}

// Whether the product's cil file is there. Asked once the product is held
// (`held`), the status of a regular file found under its name as spelled is
// kept for the rest of the round (open_record.h): the read of the file that
// follows takes its look at the name from there instead of asking the
// kernel again.
bool ProductFileThere(const CilLocation& place, bool held) {
  std::string file;
  if (cil_ProductCilFile(place.name, place.directory, file) != 0) return false;
  const std::string trimmed = rafcc_TrimmedName(file);
  struct stat status {};
  int known = 0;
  const std::string native = sys_NativePath(trimmed, status, known);
  if (native.empty() || known < 0) return false;
  if (known > 0 && S_ISREG(status.st_mode)) {
    if (held && native == sys_SpelledPath(trimmed)) sys_OpenRecordKeep(trimmed, status, true);
    return true;
  }
  return cil_FileExists(file) != 0;
}

// What cil_Locations() held for a product before a look-up that may add to
// it, so that a look-up that turns out wrong leaves it as it was.
class LocationSnapshot {
 public:
  explicit LocationSnapshot(std::string_view product) : product_(product) {
    if (const CilLocation* known = cil_Locations().Find(product)) before_ = *known;
  }
  void Restore() const {
    if (before_) {
      cil_Locations().Set(before_->name, before_->path, before_->directory, before_->entry);
    } else {
      cil_ForgetProduct(product_);
    }
  }

 private:
  std::string product_;
  std::optional<CilLocation> before_;
};

// cmd_AcquireProductLock; with `unchecked`, for a place found without a
// look at the product's cil file (cmd_LocateProduct without the check),
// which is made here instead: once the product is held, where it also
// serves the read of the file. A product whose file is missing is an
// unknown product, as the look-up would have said, whatever the owner file
// says.
int AcquireAt(OwnerFile& owner, const char* context, std::string_view product, const CilLocation& place,
              const LocationSnapshot* unchecked);

}  // namespace

int cmd_AcquireProductLock(OwnerFile& owner, const char* context, std::string_view product) {
  CilLocation place;
  if (cmd_LocateProduct(context, product, place) != 0) return -1;
  return cmd_AcquireProductLock(owner, context, product, place);
}

int cmd_AcquireProductLock(OwnerFile& owner, const char* context, std::string_view product,
                           const CilLocation& place) {
  return AcquireAt(owner, context, product, place, nullptr);
}

namespace {

int AcquireAt(OwnerFile& owner, const char* context, std::string_view product, const CilLocation& place,
              const LocationSnapshot* unchecked) {
  const std::string& location = place.directory;
  const std::string path = path_Join(location, std::string(product) + ".lck");
  int result = owner.Acquire(path);
  // An unknown product's owner file is not taken over.
  if (result == OWNER_STALE && unchecked != nullptr && !ProductFileThere(place, false)) result = OWNER_FILE_ERROR;
  if (result == OWNER_STALE) {
    // The process that held the product is gone: what it left blocks
    // every later change unless it is taken over here.
    const std::string holder = owner.Holder();
    const std::string user = owner.HolderUser();
    const unsigned pid = owner.HolderProcess();
    result = owner.TakeOver();
    if (result == OWNER_HELD) {
      msg_ReportF(MSG_WARNING, "%s: %s: taken over from %s, which no longer runs", context, path,
                  holder);
      cmd_CleanAfterProcess(context, product, location, user, pid);
    }
  }
  if (unchecked != nullptr && !ProductFileThere(place, result == OWNER_HELD)) {
    if (result == OWNER_HELD) owner.Release();
    unchecked->Restore();
    ReportUnknownProduct(context, product);
    return -1;
  }
  switch (result) {
    case OWNER_HELD:
      // With the product held, a store directory left writable with no
      // live holder in it is one a killed process lifted.
      cmd_RestoreLeftProtection(context, product, location);
      return 1;
    case OWNER_FILE_ERROR:
      msg_ReportF(MSG_ERROR, "%s: can not take the lock of %s: %s: %s", context, std::string(product),
                  path, owner.Problem());
      return 0;
    default:
      msg_ReportF(MSG_ERROR, "%s: Lock failed %s: %s is held by %s", context, std::string(product),
                  path, owner.Holder());
      return 0;
  }
}

}  // namespace

ProductChange::ProductChange(const char* context, std::string_view product)
    : context_(context ? context : ""), product_(product), owner_(std::make_unique<OwnerFile>()) {}

ProductChange::ProductChange(const char* context, std::string_view product, CilLocation place)
    : context_(context ? context : ""),
      product_(product),
      place_(std::move(place)),
      owner_(std::make_unique<OwnerFile>()) {}

ProductChange::~ProductChange() { End(); }

int ProductChange::OutOfOrder(const char* step) {
  msg_ReportF(MSG_ERROR, "%s: %s out of order", context_, step);
  return -1;
}

int ProductChange::Begin(std::optional<std::string_view> version) {
  if (stage_ != Stage::kMade) return OutOfOrder("lock");
  // The owner file comes first: it is the one lock that never waits, so two
  // processes changing one product part at once instead of queueing on
  // each other's cil locks.
  if (!product_.empty()) {
    // A place found here leaves the look at the product's cil file to the
    // time the product is held: one look then serves it and the read of the
    // file after it, which a look before the lock could not.
    std::optional<LocationSnapshot> before;
    if (place_.entry.empty()) before.emplace(product_);
    if ((before && cmd_LocateProduct(context_.c_str(), product_, place_, false) != 0) ||
        AcquireAt(*owner_, context_.c_str(), product_, place_, before ? &*before : nullptr) != 1) {
      End();
      return -1;
    }
    owner_held_ = true;
  }
  const int locked = product_.empty() ? locks_.LockCil(product_, context_.c_str(), version, true)
                                      : locks_.LockCil(place_, context_.c_str(), version, true);
  if (locked != 0) {
    // Nothing may follow a failed start; give back what was taken now.
    End();
    return -1;
  }
  stage_ = Stage::kBegun;
  return 0;
}

int ProductChange::LockMore(std::string_view product, std::optional<std::string_view> version) {
  if (stage_ != Stage::kBegun && stage_ != Stage::kLoaded) return OutOfOrder("lock");
  if (IsOwnProduct(product)) return locks_.LockCil(place_, context_.c_str(), version, true);
  return locks_.LockCil(product, context_.c_str(), version, true);
}

bool ProductChange::IsOwnProduct(std::string_view product) const {
  return !product_.empty() && !place_.entry.empty() && cil_SameName(product, product_);
}

int ProductChange::Load(std::optional<std::string_view> version,
                        std::optional<std::string_view> item, std::string_view item_version,
                        const CheckFlags& flags) {
  // Loading before the locks would let another process change the files
  // between our read and our write.
  if (stage_ != Stage::kBegun) return OutOfOrder("load");
  const int rc =
      product_.empty()
          ? CheckProductVersion(context_.c_str(), model_, product_, version, item, item_version, flags)
          : CheckProductVersionAt(context_.c_str(), model_, product_, place_, version, item, item_version,
                                  flags);
  if (rc == 0) stage_ = Stage::kLoaded;
  return rc;
}

int ProductChange::SaveVersion(ListClaim* claim) {
  if (stage_ != Stage::kLoaded) return OutOfOrder("save");
  const int rc = model_.WriteVersionFile(claim);
  // A folder another command took is named by the claim.
  if (rc != 0 && rc != -2) msg_ReportF(MSG_ERROR, "%s: can not save cil file", context_);
  return rc;
}

int ProductChange::SaveMain() {
  if (stage_ != Stage::kLoaded) return OutOfOrder("save");
  return SaveCil(model_, context_.c_str());
}

int ProductChange::End() {
  if (stage_ == Stage::kEnded) return 0;
  stage_ = Stage::kEnded;
  int rc = locks_.UnlockAll(context_.c_str());
  if (owner_held_) {
    owner_->Release();
    owner_held_ = false;
  }
  return rc;
}

// --- VersionLock ------------------------------------------------------------

VersionLock::VersionLock(std::string_view product, std::string_view version, std::string_view location)
    : product_(product), version_(version), location_(location) {}

VersionLock::~VersionLock() { Release(); }

int VersionLock::Take(int mode, std::string& state) {
  if (held_) return 0;
  const int rc = lock_LockVersion('w', product_, version_, location_, mode, &state);
  held_ = rc == 0;
  return rc;
}

int VersionLock::Release(std::string* state) {
  if (!held_) return 0;
  held_ = false;
  return lock_UnlockVersion('w', product_, version_, location_, state);
}
