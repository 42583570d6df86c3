// KVDatabaseBinding: the application's binding of the database object, the
// target of the built-in script object KVDatabase, and the opening and
// closing of the process-wide database session.
//
// The binding is built with the application; its object's traces reach the
// application's MessageSink once StartUp has made that sink its owner.
#pragma once

#include "objects/model/kv_database.h"
#include "script/values/database_target.h"

// Joins two roles: ScriptBinding holds the KVDatabase object, and DatabaseTarget is the interface
// through which the built-in object calls it. Operations on plain text are forwarded inline; those
// that receive a ScriptObject are defined in the .cpp file, where the argument's type is checked
// first. The caller's failed is handed by reference down to the KVDatabase method.
class KVDatabaseBinding final : public ScriptBinding, public DatabaseTarget {
 public:
  KVDatabaseBinding();

  // The process-wide session: flag = 0 when it opened (closed).
  static void OpenSession(int& flag);
  // Exit() sets flag to 0 in every case, so a failing socket cleanup shows only in the returned
  // value. Closing a session that is not open returns 0.
  static int CloseSession(int& flag);

  void SetOwner(MessageSink* sink) override { SetOwnerSink(sink); }
  // Call it after OpenSession: on a closed session it does nothing, and it has no flag to say so.
  void InstallMessageSink(MessageCatcher* catcher) override;

  // The lambda captures line and failed by reference, so it must run before this call returns and
  // must not be stored.
  void Command(std::string_view line, int& failed) override {
    Forward<KVDatabase>(failed, [&](KVDatabase& db) { db.Command(line, failed); });
  }
  void CheckAll(int& failed) override {
    Forward<KVDatabase>(failed, [&](KVDatabase& db) { db.CheckAll(failed); });
  }
  void CheckView(int& failed) override {
    Forward<KVDatabase>(failed, [&](KVDatabase& db) { db.CheckView(failed); });
  }
  // Here the lambda's result travels back through Forward as the method's own; without the inner
  // return there would be no list to hand on.
  BindingList ShowAll(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowAll(failed); });
  }
  BindingList ShowView(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowView(failed); });
  }
  BindingList ShowBase(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowBase(failed); });
  }
  BindingList ShowOverride(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowOverride(failed); });
  }
  // Needs a KVPathBinding; for null or another type the text is empty and failed is 1.
  std::string ShowPath(const ScriptObject* path, int& failed) override;
  BindingList ShowAllPaths(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowAllPaths(failed); });
  }
  std::string ShowRootpath(std::string_view product, int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowRootpath(product, failed); });
  }
  void RestoreProduct(std::string_view directory, int& failed) override {
    Forward<KVDatabase>(failed, [&](KVDatabase& db) { db.RestoreProduct(directory, failed); });
  }
  void SetPath(const ScriptObject* path, int& failed) override;
  void SetVersion(const ScriptObject* version, int& failed) override;
  // The answer and failed are separate channels, so a caller has to look at both.
  int Exists(std::string_view product, int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.Exists(product, failed); });
  }
  int ExistOnDisk(std::string_view product, std::string_view version, int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ExistOnDisk(product, version, failed); });
  }
  // The four name checks are called on the class, not on the bound object, so they have no failure
  // to report.
  int IsValidProductName(std::string_view name) override { return KVDatabase::IsValidProductName(name); }
  int IsValidVersionName(std::string_view name) override { return KVDatabase::IsValidVersionName(name); }
  int IsValidDocumentName(std::string_view name) override { return KVDatabase::IsValidDocumentName(name); }
  int IsValidBranchName(std::string_view name) override { return KVDatabase::IsValidBranchName(name); }
  std::vector<std::string> ShowUniqueRootpath(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.ShowUniqueRootpath(failed); });
  }
  void SetCilbase(std::string_view name, int& failed) override {
    Forward<KVDatabase>(failed, [&](KVDatabase& db) { db.SetCilbase(name, failed); });
  }
  std::string GetCilbase(int& failed) override {
    return Forward<KVDatabase>(failed, [&](KVDatabase& db) { return db.GetCilbase(failed); });
  }
  // Works from the identity of whatever binding it is given, so the cast does not enforce a
  // document version.
  std::string ShowFilespec(const ScriptObject* doc_version, int& failed) override;
  std::vector<std::string> Query(const ScriptObject* query, int recursive, int maximum, int ignore_case,
                                 int& failed) override;

 private:
  // The cast is unchecked and rests on the constructor having bound a KVDatabase; binding another
  // type, or nothing, would make every use of Db() undefined.
  KVDatabase& Db() { return *static_cast<KVDatabase*>(Object()); }
};
