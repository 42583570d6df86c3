// The engine's handle on one attribute file.
//
// An AttributeFileAccess finds the file (a document named by an identity or
// a file name, or the "dba.oaf" in a directory's "cil" subdirectory), reads
// it into an AttrFile, answers and changes values, locks the file with a
// transient 'd' entry while a change is written, and lifts the write
// protection of the product store only around that moment.
//
// Life: made empty -> OpenForDocument / OpenForFile -> [Lock] -> Read ->
// questions and changes -> [Save] -> [Unlock] -> destruction. Every step
// that touches the disk inside the store (Lock, Save, Unlock) runs inside
// the protection protocol: the directories it made writable are read-only
// again when the step returns, whatever happened. A lock still held at
// destruction is released by the LockList.
//
// Messages: context, ": ", message, ": ", text, reported only when their
// level is in the report levels (the commands pass 63, comparisons 24).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/doc/attr_file.h"
#include "engine/change/lock_list.h"

class DocHandle;
class EntryHandler;

// a + "/" + b + "/" + c, without the second "/" when c begins with one.
std::string AttributeFileAccess_JoinKey(std::string_view a, std::string_view b, std::string_view c);
// The "dba.oaf" in a cil directory.
std::string AttributeFileAccess_DbaPath(std::string_view cil_directory);

class AttributeFileAccess {
 public:
  AttributeFileAccess();
  ~AttributeFileAccess();
  AttributeFileAccess(const AttributeFileAccess&) = delete;
  AttributeFileAccess& operator=(const AttributeFileAccess&) = delete;

  // Keeps the handle (not owned); a managed document must resolve.
  int OpenForDocument(const char* context, DocHandle* document, int levels);
  // The "dba.oaf" of the directory (the document name is not used).
  int OpenForFile(const char* context, std::string_view directory, std::string_view document_name, int levels);

  // "unable to read attribute file", "not an attribute file". 0 or -1.
  int Read(bool create);
  // "unable to save attribute file". 0 or the first failure.
  int Save();
  int Lock();
  int Unlock();
  // After a failed Lock: the identity named a released copy that its work
  // version shared, and now names another file (the work version got a
  // copy of its own meanwhile). Nothing was reported; the change belongs in
  // the file the identity names now.
  bool Moved() const { return moved_; }

  int Exists(std::string_view key);
  // Removes the key and all below; "unknown attribute" (level 4) when absent.
  int Remove(std::string_view key);
  // With a buffer the first value is copied; without one every value is a
  // result line.
  int GetSingle(std::string_view key, std::string* buffer);
  // Hands each value to sink.WriteLine; -2 from the sink ends with 0.
  int GetMulti(std::string_view key, EntryHandler& sink);
  int SetSingle(std::string_view key, std::string_view value);
  // Each line of source.ReadLine becomes one value; its -2 ends with 0.
  int SetMulti(std::string_view key, EntryHandler& source);
  int WriteEntries(DocHandle& document);

  AttrFile& table() { return *table_; }
  std::string Path() const;

 private:
  void Report(int level, const char* message, std::string_view text) const;
  // Runs the step with the protected directories writable (a missing one
  // made); without lift_existing only a missing one is made.
  int Protected(const std::function<int()>& step, bool lift_existing = true);
  bool LiftsProtection();
  // -1 (reported) when the file lies in a work version that a release of
  // another process is taking, or took since the document was looked up;
  // -1 (not reported, Moved) when the document now names another file.
  int CheckNotInRelease();

  bool owns_handle_ = false;
  bool moved_ = false;
  bool plain_directory_ = false;
  int levels_ = 63;
  std::unique_ptr<AttrFile> table_;
  std::string cil_directory_;
  std::string protected_directory_;
  std::string context_;
  DocHandle* document_ = nullptr;
  std::unique_ptr<DocHandle> owned_document_;
  std::unique_ptr<LockList> locks_;
};

// The command workers of the attribute commands; report levels as above.
int cmd_DeleteAttribute(const char* context, const std::string& identity, const std::string& key, int levels);
int cmd_GetAttribute(const char* context, const std::string& identity, const std::string& key, std::string* buffer,
                     int levels);
int cmd_PutAttribute(const char* context, const std::string& identity, const std::string& key,
                     const std::string& value, int levels);
// The attribute's values, one a line, into the file.
int cmd_ReadAttribute(const char* context, const std::string& identity, const std::string& key,
                      const std::string& file, int levels);
// The lines of the file become the attribute's values.
int cmd_WriteAttribute(const char* context, const std::string& identity, const std::string& key,
                       const std::string& file, int levels);
