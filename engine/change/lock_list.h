// The cil files one changing command has locked.
//
// Life of a LockList: made empty on the stack of a command; LockCil and
// LockFile add a transient ('d') lock entry beside each file the command
// will rewrite (a file already in the list is not locked twice); UnlockAll
// removes every entry. UnlockAll goes on past a failure, reporting each, so
// that one stuck file never leaves the others locked against every user;
// destruction unlocks whatever is still held, on every exit path.
//
// Keys: the full path of the locked file; a product's main cil file (in a
// write-protected store directory) carries a trailing '#', which tells
// UnlockAll to lift that directory's protection around the unlock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CilCursor;
struct CilLocation;

class LockList {
 public:
  LockList() = default;
  ~LockList();
  LockList(const LockList&) = delete;
  LockList& operator=(const LockList&) = delete;

  // Locks one file. "%s: %s: File is %s" when refused and `report`. 0 or -1.
  int LockFile(const char* context, const std::string& file, bool report,
               std::string_view product = {}, std::string_view version = {},
               std::string_view location = {});
  // Locks the cil file that a change of the product (no version: its main
  // file), of one of its versions ("#default": the current one; a work
  // version has a file of its own) or of the product base (empty product)
  // rewrites. 0 or -1 (reported).
  int LockCil(std::string_view product, const char* context,
              std::optional<std::string_view> version, bool report);
  // The same for a product whose place the command found already
  // (cmd_LocateProduct): the product list is not read again.
  int LockCil(const CilLocation& place, const char* context,
              std::optional<std::string_view> version, bool report);
  // From now on a refused cil lock reads "%s: file is %s: %s" (context,
  // lock state, file), the wording of the commands that name the state
  // first.
  void ReportStateFirst() { state_first_ = true; }
  // Unlocks every entry; 0, or -1 when any failed (each reported).
  int UnlockAll(const char* context);

  const std::vector<std::string>& Keys() const { return keys_; }

 private:
  int Unlock(const char* context, const std::string& key);
  // The cursor stands on the product; locks the file of the version.
  int LockVersionCil(std::string_view product, const std::string& location,
                     std::string_view default_version, CilCursor& cursor, const char* context,
                     std::optional<std::string_view> version, bool report);
  int LockCilFile(const std::string& file, bool main_file, std::string_view product,
                  std::string_view version_name, std::string_view location, const char* context,
                  bool report);

  std::vector<std::string> keys_;  // sorted byte-wise
  bool state_first_ = false;
};
