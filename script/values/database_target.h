// What the built-in object KVDatabase calls: the operations of the
// application's database binding. The object model implements it
// (KVDatabaseBinding); this layer only knows the interface, so that the
// script language does not depend on the object model.
//
// Every operation with a `failed` flag sets it to 1 first and clears it
// only on success. Object arguments are the bound values of KVPath,
// KVVersion and KVDocVers holders (null for a null value); list results
// are bindings in order, owned by the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/values/object_list.h"

class MessageCatcher;
class MessageSink;

class DatabaseTarget {
 public:
  virtual ~DatabaseTarget() = default;

  // The sink that receives the traces of the database object.
  virtual void SetOwner(MessageSink* sink) = 0;
  // Makes the catcher receive every report and result line of the program.
  virtual void InstallMessageSink(MessageCatcher* catcher) = 0;

  virtual void Command(std::string_view line, int& failed) = 0;
  virtual void CheckAll(int& failed) = 0;
  virtual void CheckView(int& failed) = 0;
  virtual BindingList ShowAll(int& failed) = 0;
  virtual BindingList ShowView(int& failed) = 0;
  virtual BindingList ShowBase(int& failed) = 0;
  virtual BindingList ShowOverride(int& failed) = 0;
  virtual std::string ShowPath(const ScriptObject* path, int& failed) = 0;
  virtual BindingList ShowAllPaths(int& failed) = 0;
  virtual std::string ShowRootpath(std::string_view product, int& failed) = 0;
  virtual void RestoreProduct(std::string_view directory, int& failed) = 0;
  virtual void SetPath(const ScriptObject* path, int& failed) = 0;
  virtual void SetVersion(const ScriptObject* version, int& failed) = 0;
  virtual int Exists(std::string_view product, int& failed) = 0;
  virtual int ExistOnDisk(std::string_view product, std::string_view version, int& failed) = 0;
  virtual int IsValidProductName(std::string_view name) = 0;
  virtual int IsValidVersionName(std::string_view name) = 0;
  virtual int IsValidDocumentName(std::string_view name) = 0;
  virtual int IsValidBranchName(std::string_view name) = 0;
  // The roots of every location in the database, each once, sorted.
  virtual std::vector<std::string> ShowUniqueRootpath(int& failed) = 0;
  virtual void SetCilbase(std::string_view name, int& failed) = 0;
  virtual std::string GetCilbase(int& failed) = 0;
  virtual std::string ShowFilespec(const ScriptObject* doc_version, int& failed) = 0;
  // Runs the query (the value of a KVQuery holder): the identities found,
  // sorted. A target without a query engine fails.
  virtual std::vector<std::string> Query(const ScriptObject* query, int recursive, int maximum, int ignore_case,
                                         int& failed) {
    (void)query, (void)recursive, (void)maximum, (void)ignore_case;
    failed = 1;
    return {};
  }
};
