// The transient lock on a product's main cil file while the product is put
// into update state.
//
// Life: made unlocked; Lock() takes the 'd' lock beside "cil.cil" in the
// product's store directory (lifting that directory's protection only while
// the lock entry is written); Unlock() or destruction removes it again.
#pragma once

#include <string>
#include <string_view>

class ProductCilLock {
 public:
  ProductCilLock(std::string_view product, const char* context);
  ~ProductCilLock();
  ProductCilLock(const ProductCilLock&) = delete;
  ProductCilLock& operator=(const ProductCilLock&) = delete;

  // 0; -1 with "%s: %s: File is %s" when refused, or when the product or
  // its directory cannot be had.
  int Lock();
  int Unlock();
  bool Held() const { return held_; }
  const std::string& CilPath() const { return cil_path_; }

 private:
  std::string context_;
  std::string product_;
  std::string directory_;
  std::string cil_path_;
  bool held_ = false;
};
