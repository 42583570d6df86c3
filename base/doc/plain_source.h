// The source of one file of the file system, with write locks beside it.
//
// The document is the file itself: writing its local path writes the
// document, so committing has nothing to do. Its write lock is a 'w' line
// in the file's lock list (base/db/lock.h); a source that took the lock
// keeps the stamp it used until it unlocks.
#pragma once

#include <string>

#include "base/doc/doc_source.h"

class PlainFileSource : public DocSource {
 public:
  using DocSource::DocSource;

  // Refused: "CheckOut not supported in file archive".
  std::unique_ptr<DocSource> CheckOut(const std::string& stamp) override;
  int CreateDocument() override;
  int DeleteDocument() override;
  int DocumentExists() override;
  void GetLockStamp(std::string& out) override;
  // A refused lock answers -1 with the owner fields set and the lock's text
  // in lastError; the stamp used is written back.
  int LockDocument(std::string& stamp) override;
  int LockDocumentAs(const std::string& user, std::string& stamp) override;
  // Without the flag nothing is done (0).
  int RelockWithStamp(int flag, std::string& stamp) override;
  int ResolvePath(std::string& out) override;
  int ResolveUrl(std::string& out) override;
  int ReadState() override;
  int CommitDocument() override { return 0; }
  int UnlockDocument(const std::string& stamp) override;

 private:
  int TakeLock(const std::string& user, std::string& stamp);
  std::string stamp_;
};
