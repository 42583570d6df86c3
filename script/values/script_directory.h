// ScriptDirectory: the native behind a Directory value.
//
// Life: constructed with the name (a "/" added when it does not end with
// one), nothing checked -> checked once by the first native that needs the
// directory (IsValid quietly, the others with the check's message
// "Directory: illegal directory name: %s") -> the checked full name serves
// every later native; a name that failed stays invalid.
//
// The name is the script's: one with a folder ending in a dot names
// exactly that folder (removed or tested as itself, or missing), and
// Create refuses a name the system never makes (a trailing dot or blank).
//
// The check and the product listing are the command engine's; the script
// layer does not link the engine, so the program installs them as a
// DirectoryServices provider. Without one every name fails the check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/sys/sys_path.h"
#include "script/values/value_holder.h"

class DirectoryServices {
 public:
  virtual ~DirectoryServices() = default;
  // 0 with the name rewritten to its full path, or -1 after the report
  // "<context>: illegal directory name: <name>".
  virtual int CheckDirectoryName(const char* context, std::string& name) = 0;
  // The names of the products stored under the directory.
  virtual void ListProductDirectories(std::string_view root, std::vector<std::string>& names) = 0;
};

// The process-wide provider (none at start); answers the previous one. The
// caller keeps ownership.
DirectoryServices* SetDirectoryServices(DirectoryServices* services);

class ScriptDirectory : public ScriptObject {
 public:
  explicit ScriptDirectory(std::string_view name);

  // Every missing level of the path; 0 also when they all exist, -1.
  int Create();
  int Remove();
  int Exists();
  int IsValid();
  // The name as kept (no check).
  const std::string& GetFilespec() const { return name_; }
  // The full path of the name as a subdirectory, ending with "/"; 0 or -1.
  int BaptizeSubDir(std::string_view name, std::string& out);
  // The local path of the name opened as a document in the directory.
  int BaptizeFile(std::string_view name, std::string& out);
  // The products stored in the directory, sorted case-sensitively.
  int ShowProducts(std::vector<std::string>& out);

 private:
  bool Check(bool quiet);
  bool CheckName();

  std::string name_;
  // The name as given, for the refusals.
  std::string given_;
  std::vector<SysTypedName> typed_;
  bool tried_ = false;
  bool valid_ = false;
};
