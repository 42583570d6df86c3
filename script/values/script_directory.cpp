#include "script/values/script_directory.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "base/doc/doc_handle.h"
#include "base/doc/typed_names.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "script/values/app_services.h"

namespace {

DirectoryServices*& Services() {
  static DirectoryServices* services = nullptr;
  return services;
}

constexpr const char* kContext = "Directory";

}  // namespace

DirectoryServices* SetDirectoryServices(DirectoryServices* services) { return std::exchange(Services(), services); }

ScriptDirectory::ScriptDirectory(std::string_view name) : name_(name), given_(name) {
  // An empty name stays empty: it names no directory and fails the check,
  // where a lone "/" would silently name the root.
  if (!name_.empty() && name_.back() != '/' && name_.back() != '\\') name_ += '/';
}

bool ScriptDirectory::Check(bool quiet) {
  if (tried_) return valid_;
  tried_ = true;
  std::optional<SilenceScope> silence;
  if (quiet) silence.emplace(SilenceScope::What::kReportsAndLines);
  valid_ = CheckName();
  return valid_;
}

bool ScriptDirectory::CheckName() {
  DirectoryServices* services = Services();
  if (name_.empty() || services == nullptr) {
    msg_ReportF(MSG_ERROR, "%s: illegal directory name: %s", kContext, name_);
    return false;
  }
  // Blanks and dots alone would name the folder's parent or the root.
  if (doc_RefuseBlankName(given_, "directory", kContext)) return false;
  // A blank the name starts with is part of the folder's name.
  std::string checked = doc_KeepLeadingBlanks(name_);
  if (services->CheckDirectoryName(kContext, checked) != 0) return false;
  if (checked.empty() || checked.back() != '/') checked += '/';
  name_ = std::move(checked);
  if (SysTypedName::HasDottedComponent(name_)) typed_.emplace_back(name_);
  return true;
}

int ScriptDirectory::Create() {
  if (!Check(false)) return -1;
  // A folder the system never makes would be another one's name.
  if (doc_RefuseDottedName(rafcc_StripSeparator(given_), "directory", kContext)) return -1;
  // Each level in turn, from the first below the root: a level that exists
  // already is fine, one that cannot be made ends the walk.
  for (std::size_t slash = name_.find('/', 1); slash != std::string::npos; slash = name_.find('/', slash + 1)) {
    if (rafcc_MakeDir(std::string_view(name_).substr(0, slash)) == 0) return -1;
  }
  return 0;
}

int ScriptDirectory::Remove() {
  if (!Check(false)) return -1;
  if (rafcc_RemoveDir(name_) == 1) return 0;
  // The file layer's removal fails without a word; the script's user is
  // told why (a folder not empty, not there, not theirs to change).
  const int error = errno;
  msg_ReportF(MSG_ERROR, "%s: could not remove directory: %s: %s", kContext, name_,
              sys_StrError(error));
  return -1;
}

int ScriptDirectory::Exists() {
  if (!Check(false)) return 0;
  return rafcc_DirExists(name_) != 0 ? 1 : 0;
}

int ScriptDirectory::IsValid() { return Check(true) ? 1 : 0; }

int ScriptDirectory::BaptizeSubDir(std::string_view name, std::string& out) {
  out.clear();
  if (!Check(false)) return -1;
  if (path_SubdirName(name_, name, out) != 0) return -1;
  if (out.empty() || out.back() != '/') out += '/';
  return 0;
}

int ScriptDirectory::BaptizeFile(std::string_view name, std::string& out) {
  out.clear();
  if (!Check(false)) return -1;
  std::unique_ptr<DocHandle> document = doc_Open(name, name_);
  if (document == nullptr) return -1;
  out = document->PathName();
  return out.empty() ? -1 : 0;
}

int ScriptDirectory::ShowProducts(std::vector<std::string>& out) {
  out.clear();
  if (!Check(false)) return -1;
  Services()->ListProductDirectories(name_, out);
  std::sort(out.begin(), out.end());
  return 0;
}
