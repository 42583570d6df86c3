#include "engine/commands/life_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/silence_scope.h"
#include "engine/cil/cil_model.h"
#include "engine/store/store_read.h"

namespace {

// The names the folder stands under on the disk, ignoring case: the one
// the file layer finds for the path and, for a link, its target's. A
// keeper's folder name ends in its product's name, so only products whose
// name ends one of these need their folders looked at.
std::vector<std::string> FoldedNames(const std::string& path) {
  std::vector<std::string> names;
  const auto add = [&names](const std::string& full) {
    const std::string trimmed = rafcc_StripSeparator(full);
    const std::string last = cil_FoldName(trimmed.substr(trimmed.find_last_of('/') + 1));
    if (!last.empty() && std::find(names.begin(), names.end(), last) == names.end()) names.push_back(last);
  };
  add(sys_FromNative(sys_NativePath(path)));
  if (rafcc_IsLink(path)) add(sys_RealPath(path));
  return names;
}

}  // namespace

LifeFolder::LifeFolder(std::string_view path) : path_(rafcc_TrimmedName(path)) {
  struct stat status {};
  if (sys_Stat(path_, status, true) != 0 || !S_ISDIR(status.st_mode)) return;
  there_ = true;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  // The list is looked at, not followed: a link or a FIFO there was put
  // there by someone, and reading through it could block or read another
  // folder's list as this one's.
  const std::string file = ListFile();
  struct stat list {};
  if (sys_Stat(file, list, false) != 0) return;
  if (!S_ISREG(list.st_mode)) {
    not_a_list_ = std::string("not a regular file: ") + (S_ISLNK(list.st_mode)   ? "a symbolic link"
                                                         : S_ISDIR(list.st_mode) ? "a folder"
                                                         : S_ISFIFO(list.st_mode) ? "a FIFO"
                                                                                  : "a device or socket");
    return;
  }
  // Whatever the store's reader takes is a list (every earlier build's and
  // site's); anything else is not the system's to write over.
  StoreLines lines;
  std::string message;
  bool not_found = false;
  if (store_ReadLines(file, lines, message, not_found) == 0) {
    holds_list_ = true;
  } else if (!not_found) {
    not_a_list_ = message;
  }
}

std::string LifeFolder::ListFile() const { return rafcc_StripSeparator(path_) + "/cil.cil"; }

bool LifeFolder::Is(const std::string& path) const {
  struct stat status {};
  return sys_Stat(path, status, true) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

std::string LifeFolder::Keeper(CilModel* base, CilModel* own, std::string_view own_line) const {
  if (!holds_list_) return {};
  // Names that cannot become paths and lists that cannot be read keep
  // nothing here; the commands that read them say so.
  SilenceScope quiet;
  CilModel read;
  if (base == nullptr) {
    if (read.Open("") != 0) return {};
    base = &read;
  }
  const std::vector<std::string> names = FoldedNames(path_);
  const std::string own_name = own ? cil_FoldName(own->ProductName()) : std::string();
  if (base->FirstVersion() != 0) return {};
  for (int at = base->FirstEntry(); at == 0; at = base->NextEntry()) {
    const std::string name = base->EntryName();
    const std::string folded = cil_FoldName(name);
    if (folded.empty()) continue;
    for (const std::string& held : names) {
      if (held.size() <= folded.size() || held.compare(held.size() - folded.size(), folded.size(), folded) != 0)
        continue;
      // A store folder is "r" and the name, a work folder the line's name
      // and the product's.
      const std::string prefix = held.substr(0, held.size() - folded.size());
      const std::string location = cil_ConvertPath(base->EntryLocation());
      std::string path;
      if (prefix == "r" && cil_ProductDir(name, location, path) == 0 && Is(path))
        return "the store folder of product " + name;
      const bool is_own = own != nullptr && folded == own_name;
      CilModel other;
      if (!is_own && (cil_ProductCilFile(name, location, path) != 0 || other.ReadCilFile(path) != 0)) continue;
      CilModel& versions = is_own ? *own : other;
      for (int version = versions.FirstVersion(); version == 0; version = versions.NextVersion()) {
        if (!versions.IsWorkVersion()) continue;
        const std::string line = versions.VersionLine();
        if (cil_FoldName(line) != prefix || (is_own && line == own_line)) continue;
        if (cil_SubDir(name, location, line, path) == 0 && Is(path))
          return "the folder of work version (" + name + ";" + line + ")";
      }
    }
  }
  return {};
}

std::string LifeFolder::Held() const {
  std::vector<std::string> names;
  if (!there_ || sys_ReadDir(path_, names) != 0) return {};
  std::sort(names.begin(), names.end());
  std::string held;
  for (const std::string& name : names) {
    struct stat status {};
    const bool folder = sys_Stat(path_ + "/" + name, status, false) == 0 && S_ISDIR(status.st_mode);
    held += (held.empty() ? "" : ", ") + name + (folder ? "/" : "");
  }
  return held;
}
