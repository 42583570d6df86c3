// Attribute records: the "dba.oaf" attribute file of one directory that
// holds document files, wrapped for the length of one operation.
//
// The product level's file lies in the "cil" subdirectory of the product
// store directory ("r" + product) and holds the attributes of stored
// document versions; a work version's file lies in the "cil" subdirectory
// of the version's directory and holds those of its working documents.
// The attributes of one document version lie under "name/id", each
// attribute a key below it ("chap.txt/3/Author").
//
// Life of a record: made in an AttributeSet -> [Create on disk] -> [Lock]
// -> Read -> changes (modified) -> Save with the protection lifted only
// around the write (Unprotect / Reprotect) -> Unlock -> destruction, which
// unlocks and restores any protection still lifted.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/attr_file.h"
#include "engine/change/lock_list.h"
#include "engine/store/store_dirs.h"

class AttributeRecord {
 public:
  AttributeRecord(std::string product, std::string context, std::string directory, bool create_writable);
  virtual ~AttributeRecord();
  AttributeRecord(const AttributeRecord&) = delete;
  AttributeRecord& operator=(const AttributeRecord&) = delete;

  // Lifts what a write needs (the file too with file_too); 0 or the error.
  virtual int Unprotect(bool file_too) = 0;
  virtual int Reprotect() = 0;

  void SetKeyPrefix(std::string_view prefix);
  std::string MakeKey(std::string_view name) const;
  int GetMulti(std::string_view name, std::vector<std::string>& values);
  int SetMulti(std::string_view name, const std::vector<std::string>& values);
  int Remove(std::string_view name);
  int Exists(std::string_view name);
  // Loads the file (an absent file gives an empty table); -1 when it is not
  // an attribute file.
  int Read();
  int Save();
  // Writes an empty file when there is none (and its cil directory).
  int Create();
  // Deletes the file and its cil directory.
  int Delete();
  // Takes the file's transient lock; -1 (reported) when refused, or when
  // the record may not be written now (CheckWritable).
  int Lock();
  int Unlock();

  int FileExists() const;
  int DirectoryExists() const;
  bool IsModified() const { return modified_; }
  void SetModified(bool modified = true) { modified_ = modified; }
  AttrFile& table() { return table_; }
  const std::string& path() const { return path_; }
  const std::string& cil_directory() const { return cil_directory_; }

 protected:
  void RemoveFileAndDirectory();
  // Asked with the lock held: 0 when the record may be written.
  virtual int CheckWritable() { return 0; }

  std::string product_;
  std::string file_name_ = "dba.oaf";
  std::string context_;
  std::string cil_directory_;
  std::string path_;
  bool directory_writable_ = false;
  bool file_writable_ = false;
  bool create_writable_ = false;
  AttrFile table_;
  std::unique_ptr<LockList> locks_;
  bool modified_ = false;
  std::string key_prefix_;
};

// The product level: protection of the store directory, its cil directory
// and the file are lifted for a write and restored after.
class ProductAttributeRecord : public AttributeRecord {
 public:
  // `directory` empty: the product's store directory from the product base.
  ProductAttributeRecord(std::string product, std::string context, std::string_view directory);
  ~ProductAttributeRecord() override;
  int Unprotect(bool file_too) override;
  int Reprotect() override;

 private:
  std::unique_ptr<ProductDirectory> directory_;
};

// A work version's level: work directories stay writable.
class VersionAttributeRecord : public AttributeRecord {
 public:
  VersionAttributeRecord(std::string product, std::string context, std::string directory)
      : AttributeRecord(std::move(product), std::move(context), directory, true),
        version_directory_(std::move(directory)) {}
  ~VersionAttributeRecord() override { Unlock(); }
  int Unprotect(bool file_too) override;
  int Reprotect() override;
  // The version's name, for the refusal while it is released.
  void SetVersionName(std::string name) { version_ = std::move(name); }

 protected:
  // A release of the version by another process refuses the write:
  // "%s: version is being released: (%s;%s)".
  int CheckWritable() override;

 private:
  std::string version_directory_;
  std::string version_;
};
