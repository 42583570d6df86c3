// Handles on the store's directories and files that keep them read-only
// except for the moment of a change.
//
// Life of a ProductDirectory or StoreFile: made on the stack of one
// operation, not lifted; LiftProtection makes the directory (file) writable
// once, RestoreProtection makes it read-only again, and destruction
// restores whatever is still lifted, so every exit path leaves the store
// read-only. A handle without a directory (file) answers -1 to everything
// that needs one and prints nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DocHandle;
struct CilLocation;

// The file-system actions of cmd_FileAction.
enum FileAction : int {
  FILE_ACTION_WRITABLE = 0,             // make a file writable
  FILE_ACTION_READ_ONLY = 1,            // make a file read-only
  FILE_ACTION_MAKE_DIRECTORY = 2,       // an existing one is no failure
  FILE_ACTION_DELETE = 3,               // delete a file
  FILE_ACTION_DIRECTORY_WRITABLE = 4,   // make a directory writable
  FILE_ACTION_DIRECTORY_READ_ONLY = 5,  // make a directory read-only
  FILE_ACTION_MAKE_OPEN_DIRECTORY = 6,  // create a directory, a new one writable
};

// One file-system action with its message "%s: can not %s: %s". Other
// numbers do nothing. 0 or -1.
int cmd_FileAction(const char* context, std::string_view path, int action);

class ProductDirectory {
 public:
  // With `directory` empty, the product's directory is looked up in the
  // product base ("r" + product under its location).
  ProductDirectory(std::string_view product, std::string_view directory, const char* context);
  // The store directory of the product at a place the command found
  // (cmd_LocateProduct, cmd_PlaceOf): nothing is looked up.
  ProductDirectory(const CilLocation& place, const char* context);
  ~ProductDirectory();
  ProductDirectory(const ProductDirectory&) = delete;
  ProductDirectory& operator=(const ProductDirectory&) = delete;

  int LiftProtection();
  int RestoreProtection();
  // Removes the directory, only while lifted; 0 when nothing was lifted.
  int Remove();
  // Lets go of the lift without restoring the protection: the directory is
  // another command's now, as that one keeps it.
  void Forget();

  const std::string& Directory() const { return directory_; }
  const std::string& Location() const { return location_; }

 private:
  std::string product_;
  std::string location_;
  std::string directory_;
  std::string context_;
  bool lifted_ = false;
};

class VersionDirectory {
 public:
  VersionDirectory(std::string_view product, std::string_view version,
                   std::string_view directory, const char* context);
  // The work directory of the version of the product at a place the
  // command found: nothing is looked up.
  VersionDirectory(const CilLocation& place, std::string_view version, const char* context);
  // Creates the directory; a new one is made writable. 0 or -1.
  int Create();
  int Remove();
  const std::string& Directory() const { return directory_; }
  // Whether Create made the directory (it did not exist before).
  bool Made() const { return made_; }

 private:
  std::string product_;
  std::string version_;
  std::string directory_;
  std::string location_;
  std::string context_;
  bool made_ = false;
};

class StoreFile {
 public:
  // Opens a document name (a file name, or a managed identity
  // "(product;version)document"); "%s: illegal file name: %s" when no
  // source takes it. A document without a local file gives no handle.
  StoreFile(std::string_view name, const char* context);
  ~StoreFile();
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  int Exists() const;
  int IsAccessible() const;
  int LiftProtection();
  int RestoreProtection();
  // Deletes the file; one that does not exist counts as deleted.
  int Delete();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string context_;
  bool lifted_ = false;
  std::unique_ptr<DocHandle> handle_;
};

// Files a command puts into a product's store: removed again (the
// directory's protection lifted for it) unless Keep() is called once the
// cil that names them is saved, so a failed change leaves nothing in the
// store that no version refers to. A file is added before it is written:
// a partial copy goes as well.
class NewStoreFiles {
 public:
  // `place`: where the product lies (the command found it already).
  NewStoreFiles(const CilLocation& place, const char* context);
  ~NewStoreFiles();
  NewStoreFiles(const NewStoreFiles&) = delete;
  NewStoreFiles& operator=(const NewStoreFiles&) = delete;
  void Add(const std::string& path) { paths_.push_back(path); }
  void Keep() { kept_ = true; }

 private:
  std::string product_;
  std::string location_;
  std::string context_;
  std::vector<std::string> paths_;
  bool kept_ = false;
};

// Deletes every file of the directory (reporting each failure); reports
// "%s: directory not found: %s" when it cannot be listed. Always 0.
int cmd_DeleteDirectoryFiles(std::string_view directory, const char* context);

// Deletes the files the system itself keeps in a work version's folder
// besides the working files of its `documents` (the names of the version's
// documents; the caller deletes their working files): the version's list
// "cil.cil", a temporary "cil.cil_<pid>.<n>" that a killed save of it left
// (its process gone, holding nothing or a list's start), and the lock
// layer's files (lock_IsLockFileName) of the list, of the version lock's
// "cillock.cil" and of the documents. A file under a lock file's name that
// these do not have, and "cillock.cil" itself, is the lock layer's only
// when it holds lock lines (or a guard's process stamp). Everything else is
// the user's (a draft, a backup update document made, a FIFO, a folder, a
// link, a text under a lock file's name) and stays; its paths (a folder's
// ending in "/") go into `kept`, with a file whose deletion failed. Links
// are never followed. "%s: directory not found: %s" when the folder cannot
// be listed. Always 0.
int cmd_DeleteVersionFiles(std::string_view directory, const std::vector<std::string>& documents,
                           const char* context, std::vector<std::string>& kept);

// The names of the products stored under root: entries "r<name>" that are
// directories holding a write-protected "cil.cil".
void cmd_ListProductDirectories(std::string_view root, std::vector<std::string>& names);
