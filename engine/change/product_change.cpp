#include "engine/change/product_change.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/db/owner_file.h"
#include "base/names/path_parts.h"
#include "base/text/message.h"
#include "engine/change/stale_takeover.h"

int cmd_AcquireProductLock(OwnerFile& owner, const char* context, std::string_view product) {
  CilLocation place;
  if (cmd_LocateProduct(context, product, place) != 0) return -1;
  return cmd_AcquireProductLock(owner, context, product, place);
}

int cmd_AcquireProductLock(OwnerFile& owner, const char* context, std::string_view product,
                           const CilLocation& place) {
  const std::string& location = place.directory;
  const std::string path = path_Join(location, std::string(product) + ".lck");
  int result = owner.Acquire(path);
  if (result == OWNER_STALE) {
    // The process that held the product is gone: what it left blocks
    // every later change unless it is taken over here.
    const std::string holder = owner.Holder();
    const std::string user = owner.HolderUser();
    const unsigned pid = owner.HolderProcess();
    result = owner.TakeOver();
    if (result == OWNER_HELD) {
      msg_ReportF(MSG_WARNING, "%s: %s: taken over from %s, which no longer runs", context, path.c_str(),
                  holder.c_str());
      cmd_CleanAfterProcess(context, product, location, user, pid);
    }
  }
  switch (result) {
    case OWNER_HELD:
      // With the product held, a store directory left writable with no
      // live holder in it is one a killed process lifted.
      cmd_RestoreLeftProtection(context, product, location);
      return 1;
    case OWNER_FILE_ERROR:
      msg_ReportF(MSG_ERROR, "%s: can not take the lock of %s: %s: %s", context, std::string(product).c_str(),
                  path.c_str(), owner.Problem().c_str());
      return 0;
    default:
      msg_ReportF(MSG_ERROR, "%s: Lock failed %s: %s is held by %s", context, std::string(product).c_str(),
                  path.c_str(), owner.Holder().c_str());
      return 0;
  }
}

ProductChange::ProductChange(const char* context, std::string_view product)
    : context_(context ? context : ""), product_(product), owner_(std::make_unique<OwnerFile>()) {}

ProductChange::ProductChange(const char* context, std::string_view product, CilLocation place)
    : context_(context ? context : ""),
      product_(product),
      place_(std::move(place)),
      owner_(std::make_unique<OwnerFile>()) {}

ProductChange::~ProductChange() { End(); }

int ProductChange::OutOfOrder(const char* step) {
  msg_ReportF(MSG_ERROR, "%s: %s out of order", context_.c_str(), step);
  return -1;
}

int ProductChange::Begin(std::optional<std::string_view> version) {
  if (stage_ != Stage::kMade) return OutOfOrder("lock");
  // The owner file comes first: it is the one lock that never waits, so two
  // processes changing one product part at once instead of queueing on
  // each other's cil locks.
  if (!product_.empty()) {
    if ((place_.entry.empty() && cmd_LocateProduct(context_.c_str(), product_, place_) != 0) ||
        cmd_AcquireProductLock(*owner_, context_.c_str(), product_, place_) != 1) {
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

int ProductChange::SaveVersion() {
  if (stage_ != Stage::kLoaded) return OutOfOrder("save");
  const int rc = model_.WriteVersionFile();
  if (rc != 0) msg_ReportF(MSG_ERROR, "%s: can not save cil file", context_.c_str());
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
