// KVDatabaseBinding: the application's binding of the database object, the
// target of the built-in script object KVDatabase, and the opening and
// closing of the process-wide database session.
//
// The binding is built with the application; its object's traces reach the
// application's MessageSink once StartUp has made that sink its owner.
#pragma once

#include "objects/kv_database.h"
#include "script/database_target.h"

class KVDatabaseBinding final : public ScriptBinding, public DatabaseTarget {
 public:
  KVDatabaseBinding();

  // The process-wide session: flag = 0 when it opened (closed).
  static void OpenSession(int& flag);
  static int CloseSession(int& flag);

  void SetOwner(MessageSink* sink) override { SetOwnerSink(sink); }
  void InstallMessageSink(MessageCatcher* catcher) override;

  void Command(std::string_view line, int& failed) override { Db().Command(line, failed); }
  void CheckAll(int& failed) override { Db().CheckAll(failed); }
  void CheckView(int& failed) override { Db().CheckView(failed); }
  BindingList ShowAll(int& failed) override { return Db().ShowAll(failed); }
  BindingList ShowView(int& failed) override { return Db().ShowView(failed); }
  BindingList ShowBase(int& failed) override { return Db().ShowBase(failed); }
  BindingList ShowOverride(int& failed) override { return Db().ShowOverride(failed); }
  std::string ShowPath(const ScriptObject* path, int& failed) override;
  BindingList ShowAllPaths(int& failed) override { return Db().ShowAllPaths(failed); }
  std::string ShowRootpath(std::string_view product, int& failed) override {
    return Db().ShowRootpath(product, failed);
  }
  void RestoreProduct(std::string_view directory, int& failed) override { Db().RestoreProduct(directory, failed); }
  void SetPath(const ScriptObject* path, int& failed) override;
  void SetVersion(const ScriptObject* version, int& failed) override;
  int Exists(std::string_view product, int& failed) override { return Db().Exists(product, failed); }
  int ExistOnDisk(std::string_view product, std::string_view version, int& failed) override {
    return Db().ExistOnDisk(product, version, failed);
  }
  int IsValidProductName(std::string_view name) override { return KVDatabase::IsValidProductName(name); }
  int IsValidVersionName(std::string_view name) override { return KVDatabase::IsValidVersionName(name); }
  int IsValidDocumentName(std::string_view name) override { return KVDatabase::IsValidDocumentName(name); }
  int IsValidBranchName(std::string_view name) override { return KVDatabase::IsValidBranchName(name); }
  std::vector<std::string> ShowUniqueRootpath(int& failed) override { return Db().ShowUniqueRootpath(failed); }
  void SetCilbase(std::string_view name, int& failed) override { Db().SetCilbase(name, failed); }
  std::string GetCilbase(int& failed) override { return Db().GetCilbase(failed); }
  std::string ShowFilespec(const ScriptObject* doc_version, int& failed) override;

 private:
  KVDatabase& Db() { return *static_cast<KVDatabase*>(Object()); }
};
