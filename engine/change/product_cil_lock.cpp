/*
 * Lock() finds the product's directory once and keeps it with the cil path, so that Unlock(),
 * which the destructor also runs, goes back to the same place. While held_ is set a second Lock()
 * is a plain 0, and so is an Unlock() without it.
 */
#include "engine/change/product_cil_lock.h"

#include "base/db/lock.h"
#include "base/text/message.h"
#include "engine/store/store_dirs.h"

ProductCilLock::ProductCilLock(std::string_view product, const char* context)
    : context_(context ? context : ""), product_(product) {}

ProductCilLock::~ProductCilLock() { Unlock(); }

int ProductCilLock::Lock() {
  if (held_) return 0;
  ProductDirectory directory(product_, "", context_.c_str());
  if (directory.Directory().empty()) return -1;
  directory_ = directory.Directory();
  cil_path_ = directory_ + "cil.cil";
  const int lifted = directory.LiftProtection();
  if (lifted != 0) return lifted;
  std::string state;
  if (lock_Lock(cil_path_, 'd', true, &state) != 0) {
    msg_ReportF(MSG_ERROR, "%s: %s: File is %s", context_, cil_path_,
                state);
    return -1;
  }
  held_ = true;
  return 0;  // the directory is protected again when `directory` ends
}

int ProductCilLock::Unlock() {
  if (!held_) return 0;
  ProductDirectory directory(product_, directory_, context_.c_str());
  // A failed lift leaves held_ set, so a later Unlock() or the destructor tries again.
  if (directory.LiftProtection() != 0) return -1;
  std::string state;
  lock_Unlock(cil_path_, 'd', &state);
  held_ = false;
  return 0;
}
