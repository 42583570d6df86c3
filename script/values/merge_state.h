// MergeState: what a MergeState value holds, the merge of one version of a
// product into another.
//
// The merge itself is the object model's: it implements this interface and
// installs a factory that makes a merge state from two KVVersion values.
// Until a factory is installed a MergeState value stays null.
//
// The Show operations set failed to 1 first and to 0 on success; on failure
// the list they answer is dropped by the caller.
#pragma once

#include <memory>
#include <string_view>

#include "script/values/object_list.h"
#include "script/values/value_holder.h"

class MergeState : public ScriptObject {
 public:
  // A new merge state for the same product and version names.
  virtual std::unique_ptr<MergeState> Clone() const = 0;

  // Lists of KVDocument bindings.
  virtual BindingList ShowNewDocuments(int& failed) = 0;
  virtual BindingList ShowChangedDocuments(int& failed) = 0;
  virtual BindingList ShowResolvedDocuments(int& failed) = 0;
  virtual BindingList ShowDeletedDocuments(int& failed) = 0;
  virtual BindingList ShowDocumentConflicts(int& failed) = 0;
  // Lists of KVProduct bindings.
  virtual BindingList ShowNewProducts(int& failed) = 0;
  virtual BindingList ShowChangedProducts(int& failed) = 0;
  virtual BindingList ShowResolvedProducts(int& failed) = 0;
  virtual BindingList ShowDeletedProducts(int& failed) = 0;
  virtual BindingList ShowProductConflicts(int& failed) = 0;

  // 0 on success, non-zero on failure.
  virtual int ResolveConflict(std::string_view conflict) = 0;
  virtual int UnResolveConflict(std::string_view conflict) = 0;
  virtual int BringOver() = 0;
  virtual int FileMerge(std::string_view first, std::string_view second) = 0;
  // 1 or 0.
  virtual int MergeOK() = 0;
  virtual int BringOverOK() = 0;
  virtual int ResolveOK() = 0;
};

// Makes the merge of the first version into the second from the values of
// two KVVersion holders; null when it cannot.
using MergeStateFactory = std::unique_ptr<MergeState> (*)(const ScriptObject& first, const ScriptObject& second);
// Installs the object model's factory; answers the previous one.
MergeStateFactory SetMergeStateFactory(MergeStateFactory factory);
