// ProductGlobalAttributes: a product's multisite records (master site,
// pending master site, the sites allowed to import it, the exported
// branches and their sites), kept as attributes of the product's global
// attribute document "gba.oaf". One lives for one operation: it opens the
// document read-only or read-write (locked), is used and is unloaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/values/object_list.h"

class KVAttribute;
class KVDocument;
class KVProduct;

class ProductGlobalAttributes {
 public:
  // The name of the document that holds the records.
  static constexpr std::string_view kDocument = "gba.oaf";

  // Modes: 1 opens nothing, 2 read-only, 3 read-write.
  ProductGlobalAttributes(KVProduct& product, std::string_view context, int mode);
  // Opens the records from the version given, where the caller already
  // found the document (kv_FindGBAVersion), instead of looking for it.
  struct InVersion {
    std::string_view version;
  };
  ProductGlobalAttributes(KVProduct& product, InVersion where, int mode);
  ~ProductGlobalAttributes();
  ProductGlobalAttributes(const ProductGlobalAttributes&) = delete;
  ProductGlobalAttributes& operator=(const ProductGlobalAttributes&) = delete;

  bool IsOpen() const { return attribute_ != nullptr; }
  // Writes a read-write record back and releases its lock.
  void Unload(int& status);
  // Releases the record without writing it back.
  void Close();

  std::string GetMasterSite(int& status);
  void SetMasterSite(std::string_view site, int& status);
  std::string GetPendingMasterSite(int& status);
  void SetPendingMasterSite(std::string_view site, int& status);
  std::vector<std::string> GetExportAccess(int& status);
  void SetExportAccess(const std::vector<std::string>& sites, int& status);
  void AddExportAccess(std::string_view site, int& status);
  void RemoveExportAccess(std::string_view site, int& status);
  void SetBranchSite(std::string_view branch, std::string_view site, int& status);
  void RemoveExportedBranch(std::string_view branch, int& status);
  BindingList GetExportedBranches(int& status);
  int IsExportedBranch(std::string_view branch);
  std::string ShowBranchSite(std::string_view branch, int& status);
  // Makes a version named like the branch as a branch of the source
  // version, releases it (as the release name, or the branch name and
  // "_Root"), records the branch's site and gives the site export access.
  // A failed step undoes what this call did, and only that.
  void ExportBranch(std::string_view source_version, std::string_view branch, std::string_view site,
                    std::string_view release_name, int& status);

  static bool NamesEqual(std::string_view a, std::string_view b);

 private:
  static std::string BranchSiteKey(std::string_view branch);
  void Open(KVDocument& document);

  KVProduct& product_;
  std::unique_ptr<KVAttribute> attribute_;
  int mode_;
};
