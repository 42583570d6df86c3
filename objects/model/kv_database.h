// KVDatabase: the object-model object behind the built-in script object
// KVDatabase. It runs command lines in this process, checks references,
// lists products, versions, base versions, overrides and paths, restores a
// product, sets the current version or path, answers name and existence
// questions and reads and sets CILBASE.
//
// Every operation with a flag sets it to 1 first and clears it on success;
// a command line fails only on the result -1 (ShowFilespec on any non-zero
// result). Listings return what they collected even when the walk failed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "objects/model/kv_object.h"

class KVDatabase final : public KVObject {
 public:
  explicit KVDatabase(ScriptBinding* owner) : KVObject(owner) {}

  void Command(std::string_view line, int& flag);
  void CheckAll(int& flag);
  void CheckView(int& flag);
  BindingList ShowAll(int& flag);
  BindingList ShowView(int& flag);
  BindingList ShowBase(int& flag);
  BindingList ShowOverride(int& flag);
  std::string ShowPath(std::string_view path_name, int& flag);
  BindingList ShowAllPaths(int& flag);
  std::string ShowRootpath(std::string_view product, int& flag);
  void RestoreProduct(std::string_view directory, int& flag);
  void SetPath(std::string_view name, std::string_view value, int& flag);
  void SetVersion(std::string_view product, std::string_view version, int& flag);
  int Exists(std::string_view product, int& flag);
  int ExistOnDisk(std::string_view product, std::string_view version, int& flag);
  static int IsValidProductName(std::string_view name);
  static int IsValidVersionName(std::string_view name);
  static int IsValidDocumentName(std::string_view name);
  static int IsValidBranchName(std::string_view name);
  std::vector<std::string> ShowUniqueRootpath(int& flag);
  void SetCilbase(std::string_view name, int& flag);
  std::string GetCilbase(int& flag);
  std::string ShowFilespec(std::string_view identity, int& flag);

 private:
  // "KVDatabase::" method, then " <a1>" and " <a2>" when given.
  void TraceCall(std::string_view method, std::string_view a1 = {}, std::string_view a2 = {}) const;
  BindingList BaseVersions(bool overrides_only, int& flag);
};
