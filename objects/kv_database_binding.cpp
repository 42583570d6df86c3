/*
 * Forwards script calls to the KVDatabase object bound in the constructor, and session calls to
 * db_Session(). Path, version and document arguments arrive as plain ScriptObject pointers and are
 * cast to a binding type before any name is read from them. Failure is preset before each cast or
 * session call.
 */
#include "objects/kv_database_binding.h"

#include "objects/database_session.h"
#include "objects/kv_handles.h"

KVDatabaseBinding::KVDatabaseBinding() { Bind(std::make_unique<KVDatabase>(this)); }

void KVDatabaseBinding::OpenSession(int& flag) {
  // The preset 1 stands as failure if Init leaves the flag untouched.
  flag = 1;
  db_Session().Init(flag);
}

int KVDatabaseBinding::CloseSession(int& flag) {
  flag = 1;
  return db_Session().Exit(flag);
}

void KVDatabaseBinding::InstallMessageSink(MessageCatcher* catcher) {
  if (!db_Session().IsOpen()) return;
  db_Session().InstallCatcher(catcher);
}

std::string KVDatabaseBinding::ShowPath(const ScriptObject* path, int& failed) {
  failed = 1;
  const auto* binding = dynamic_cast<const KVPathBinding*>(path);
  // The cast gives null both for a null path and for another type; either way failed stays 1.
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
  // Any binding type is accepted, but one holding no object has no identity to look up.
  if (binding == nullptr || binding->Object() == nullptr) return {};
  return Db().ShowFilespec(binding->GetIdentity(), failed);
}
