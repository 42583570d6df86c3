/*
 * Answers the items' questions by making a fresh binding, cursor or handle for each call, so no
 * result is carried from one to the next. Apart from the path conversion, the questions run under
 * a SilenceScope, and a failed look-up shows only in the returned value. Callers reach the answers
 * through model_Questions, which hands out one shared object unless a StoreQuestionsScope has put
 * another in its place.
 */
#include "client/model/database_questions.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/doc/doc_handle.h"
#include "base/text/silence_scope.h"
#include "engine/cil/product_checks.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"

namespace {

// The questions in place of the database's, none while it answers.
StoreQuestions* installed = nullptr;

}  // namespace

StoreQuestions& model_Questions() {
  static DatabaseQuestions database;
  return installed != nullptr ? *installed : database;
}

// Only the address is kept, so the given object must outlive the scope. Scopes nest: each
// remembers what it displaced, and they must end in reverse order of their making.
StoreQuestionsScope::StoreQuestionsScope(StoreQuestions& questions) : previous_(installed) { installed = &questions; }

StoreQuestionsScope::~StoreQuestionsScope() { installed = previous_; }

int DatabaseQuestions::IsWorkingVersion(std::string_view product, std::string_view version) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVVersionBinding binding(product, version, nullptr);
  // Starts as failure, so the answer is 1 only when the call itself clears the flag; an unreadable
  // version counts as not working.
  int flag = 1;
  return binding.Version()->IsWorking(flag) == 1 && flag == 0 ? 1 : 0;
}

int DatabaseQuestions::DocumentLock(const std::string& file, std::string& owner) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  // Failure and "no lock" both give 0 here, so 0 alone does not prove the document free;
  // DocumentUnlocked answers 1 only for a query that succeeded.
  return lock_Query(file, 'D', &owner) == 1 ? 1 : 0;
}

int DatabaseQuestions::DocumentUnlocked(std::string_view product, std::string_view version,
                                        std::string_view document) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVDocumentBinding binding(product, version, document, nullptr);
  std::string user;
  int flag = 1;
  const int locked = binding.Document()->IsLocked(user, flag);
  return locked == 0 && flag == 0 ? 1 : 0;
}

int DatabaseQuestions::NameIsFree(std::string_view product, std::string_view version, std::string_view document) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVDocumentBinding binding(product, version, document, nullptr);
  int flag = 1;
  const int exists = binding.Document()->Exists(flag);
  // A failed query gives 0, so a name counts as free only when its absence was established.
  return exists == 0 && flag == 0 ? 1 : 0;
}

int DatabaseQuestions::ProductWithoutNamedVersion(std::string_view product) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  // An unknown product answers 0, the same as one that has a named version.
  if (cmd_FindProduct("#", product, cursor, false) != 0) return 0;
  return cursor.NextNamedVersion() == 0 ? 0 : 1;
}

int DatabaseQuestions::DocumentNames(std::string_view product, std::string_view version,
                                     std::set<std::string>& names) {
  names.clear();
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", product, cursor, false) != 0) return -1;
  // An empty version means the one the product's entry record names.
  const std::string wanted = version.empty() ? std::string(cursor.ProductEntry().ProductVersion()) : std::string(version);
  if (cmd_FindVersion("#", wanted, cursor) != 0) return -1;
  while (cursor.NextEntry() == 0) {
    // The set folds repeated names into one; entries that are not document versions are passed
    // over.
    if (cursor.Entry().IsDocVersion()) names.emplace(cursor.Entry().EntryName());
  }
  return 0;
}

void DatabaseQuestions::ProductLabels(std::vector<std::string>& labels) {
  labels.clear();
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  while (cursor.NextBaseRecord() == 0) {
    const CilRecord& record = cursor.Entry();
    if (record.IsValue()) labels.push_back(std::string(record.ValueName()) + " " + std::string(record.Value()));
  }
}

std::string DatabaseQuestions::ConvertPath(std::string_view location) { return cil_ConvertPath(location); }

int DatabaseQuestions::ProductPresent(std::string_view product, std::string_view location) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::string cil_file;
  return cil_ProductCilFile(product, location, cil_file) == 0 && cil_FileExists(cil_file) != 0 ? 1 : 0;
}

std::unique_ptr<DocHandle> DatabaseQuestions::OpenDocument(std::string_view identity) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::unique_ptr<DocHandle> document = doc_Open(identity);
  // A handle alone does not prove that the document is there, so anything but a clear 1 gives
  // null.
  if (document == nullptr || document->Exists() != 1) return nullptr;
  return document;
}
