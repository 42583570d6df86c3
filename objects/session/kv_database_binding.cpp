/*
 * Opens and closes the session and carries out the database operations that take a script object.
 * Those start with failed at 1 and cast the argument to the type they need, so a null or
 * unsuitable object returns at once with failed still 1. Otherwise the names read from the object
 * go to KVDatabase together with failed; Query runs the pattern object itself instead.
 */
#include "objects/session/kv_database_binding.h"

#include "objects/session/database_session.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/model/query_patterns.h"

KVDatabaseBinding::KVDatabaseBinding() { Bind(std::make_unique<KVDatabase>(this)); }

void KVDatabaseBinding::OpenSession(int& flag) {
  flag = 1;
  db_Session().Init(flag);
}

int KVDatabaseBinding::CloseSession(int& flag) {
  flag = 1;
  return db_Session().Exit(flag);
}

void KVDatabaseBinding::InstallMessageSink(MessageCatcher* catcher) {
  // Exit() returns early on a closed session, so a catcher installed now would not be taken down
  // by it.
  if (!db_Session().IsOpen()) return;
  db_Session().InstallCatcher(catcher);
}

std::string KVDatabaseBinding::ShowPath(const ScriptObject* path, int& failed) {
  failed = 1;
  const auto* binding = dynamic_cast<const KVPathBinding*>(path);
  if (binding == nullptr) return {};
  return Db().ShowPath(binding->GetPathName(), failed);
}

void KVDatabaseBinding::SetPath(const ScriptObject* path, int& failed) {
  failed = 1;
  const auto* binding = dynamic_cast<const KVPathBinding*>(path);
  if (binding == nullptr) return;
  Db().SetPath(binding->GetPathName(), binding->GetPathValue(), failed);
}

void KVDatabaseBinding::SetVersion(const ScriptObject* version, int& failed) {
  failed = 1;
  const auto* binding = dynamic_cast<const KVVersionBinding*>(version);
  if (binding == nullptr) return;
  Db().SetVersion(binding->GetProductName(), binding->GetVersionName(), failed);
}

std::string KVDatabaseBinding::ShowFilespec(const ScriptObject* doc_version, int& failed) {
  failed = 1;
  const auto* binding = dynamic_cast<const ScriptBinding*>(doc_version);
  // Any kind of binding passes the cast, even one without an object, which has to be turned away
  // separately.
  if (binding == nullptr || binding->Object() == nullptr) return {};
  return Db().ShowFilespec(binding->GetIdentity(), failed);
}

std::vector<std::string> KVDatabaseBinding::Query(const ScriptObject* query, int recursive, int maximum,
                                                  int ignore_case, int& failed) {
  failed = 1;
  std::vector<std::string> found;
  const auto* patterns = dynamic_cast<const QueryPatterns*>(query);
  if (patterns == nullptr) return found;
  // Whatever Run() had collected before a failure is still returned, with failed at 1.
  if (patterns->Run(recursive, maximum, ignore_case, found) == 0) failed = 0;
  return found;
}
