// create product <product> <directory>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/doc/attr_file.h"
#include "base/sys/dir_lift.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/private_dir.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/life.h"
#include "engine/commands/life_folder.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"
#include "engine/store/list_claim.h"
#include "engine/store/store_dirs.h"

namespace {

// 1 when the product base lists the product. Silent.
int ListedInBase(std::string_view product) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  SilenceScope quiet;
  return cmd_FindProduct("#no message", product, cursor, false) == 0 ? 1 : 0;
}

// What a create product killed on its way leaves in the product's
// directory, and its removal.
//
// The command makes, in this order: the directory; its "cil.cil" through a
// temporary file "cil.cil_<pid>.<n>" renamed over it; the subdirectory
// "cil"; in it the empty attribute file "dba.oaf" through "dba.oaf_<pid>.<n>".
// A kill leaves a first part of that sequence, nothing else: at most one
// temporary file, of a process that no longer runs, holding the first bytes
// of its file, and whole files holding exactly what the command writes. A
// folder holding anything besides is the user's, and stays as it is.
class UnfinishedCreate {
 public:
  UnfinishedCreate(std::string product_dir, const CilModel& model)
      : dir_(WithSlash(std::move(product_dir))), cil_text_(model.ProductFileText()) {}

  // Whether the folder holds only what an unfinished create left. Changes
  // nothing in it.
  bool Recognise(const std::vector<std::string>& names) {
    std::string temp;
    bool main = false;
    bool sub = false;
    for (const std::string& name : names) {
      if (name == "cil.cil" && IsFile(dir_ + name, cil_text_, false)) main = true;
      else if (temp.empty() && IsTempOf(name, "cil.cil") && IsFile(dir_ + name, cil_text_, true)) temp = name;
      else if (name == "cil" && IsDirectory(dir_ + name)) sub = true;
      else return false;
    }
    // The temporary file is renamed before the subdirectory is made.
    if (!temp.empty() && (main || sub)) return false;
    if (sub && !main) return false;
    left_ = {temp.empty() ? "cil.cil" : temp};
    if (!sub) return true;
    left_.push_back("cil");
    std::vector<std::string> inner;
    if (sys_ReadDir(dir_ + "cil", inner) != 0 || inner.size() > 1) return false;
    if (inner.empty()) return true;
    const std::string& name = inner.front();
    const bool whole = name == "dba.oaf";
    if (!whole && !IsTempOf(name, "dba.oaf")) return false;
    if (!ExpectedAttributes() || !IsFile(dir_ + "cil/" + name, attributes_text_, !whole)) return false;
    left_.push_back("cil/" + name);
    return true;
  }

  // The names found, in the order the command makes them.
  std::string Listed() const {
    std::string listed;
    for (const std::string& name : left_) listed += (listed.empty() ? "" : ", ") + name + (name == "cil" ? "/" : "");
    return listed;
  }

  // Removes what was recognised, the last made first, so that a kill on
  // the way leaves a first part of the sequence again. 0 or -1 (reported).
  int Remove(const char* context) {
    for (auto name = left_.rbegin(); name != left_.rend(); ++name) {
      const std::string path = dir_ + *name;
      // A directory lift is made for the entry's own directory: both the
      // folder and its "cil" may be read-only as the command left them.
      DirectoryLift lift(path);
      if (!lift.Ok()) return -1;
      const bool removed = *name == "cil" ? rafcc_RemoveDir(path) == 1 : rafcc_RemoveSpelled(path) == 0;
      if (!removed) {
        const int error = errno;
        msg_ReportF(MSG_ERROR, "%s: can not remove %s: %s", context, path, sys_StrError(error));
        return -1;
      }
    }
    return 0;
  }

 private:
  static std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
  }

  // "<file>_<pid>.<n>" of a process that no longer runs.
  static bool IsTempOf(std::string_view name, std::string_view file) {
    TempNameParts parts;
    return sys_SplitTempName(name, parts) && parts.file == file && parts.Numbered() &&
           parts.pid != sys_ProcessId() && !sys_ProcessRuns(parts.pid);
  }

  // A regular file (no link) holding the text, or with `prefix` its first
  // bytes. A larger file is not read.
  static bool IsFile(const std::string& path, const std::string& text, bool prefix) {
    struct stat status {};
    if (sys_Stat(path, status, false) != 0 || !S_ISREG(status.st_mode)) return false;
    const auto size = static_cast<unsigned long long>(status.st_size);
    if (prefix ? size > text.size() : size != text.size()) return false;
    std::string held;
    UniqueFd kept;
    std::string message;
    int not_found = 0;
    if (rafcc_ReadNoLinkKept(path, held, kept, status, message, not_found) != 0) return false;
    return prefix ? std::string_view(text).substr(0, held.size()) == held : held == text;
  }

  static bool IsDirectory(const std::string& path) {
    struct stat status {};
    return sys_Stat(path, status, false) == 0 && S_ISDIR(status.st_mode);
  }

  // The bytes of the empty attribute file, as its writer writes them: the
  // writer goes through a file, so one is written where no one else looks.
  bool ExpectedAttributes() {
    const std::string scratch = sys_PrivateDir();
    if (scratch.empty()) return false;
    const std::string path = scratch + "/dba.oaf";
    AttrFile empty;
    empty.InitEmpty();
    const bool written = empty.SaveFile(path) == 0;
    UniqueFd kept;
    struct stat status {};
    std::string message;
    int not_found = 0;
    const bool read = written && rafcc_ReadNoLinkKept(path, attributes_text_, kept, status, message, not_found) == 0;
    rafcc_RemoveSpelled(path);
    return read && !attributes_text_.empty();
  }

  std::string dir_;
  std::string cil_text_;
  std::string attributes_text_;
  std::vector<std::string> left_;
};

}  // namespace

int cmd_AddProductToBase(CilModel& base, std::string_view product, std::string_view location,
                         const char* context) {
  if (base.AddDocumentRecord(product, location, "", false) != 0) return -1;
  if (base.WriteVersionFile() != 0) {
    msg_ReportF(MSG_ERROR, "%s: error in cilbase.", context);
    return -1;
  }
  return 0;
}

int cmd_CreateProduct(std::string_view product, std::string_view directory, bool allow_existing,
                      const char* context) {
  const std::string name(product);
  if (!cmd_IsValidProductName(product, false)) {
    msg_ReportF(MSG_ERROR, "%s: illegal product name: %s", context, name);
    return -1;
  }
  std::string location(directory);
  if (cmd_CheckDirectoryName(context, location) != 0 || cmd_CheckLocation(context, location) != 0) return -1;
  if (!allow_existing && ListedInBase(product)) {
    msg_ReportF(MSG_ERROR, "%s: product already exists: %s", context, name);
    return -1;
  }

  // The product base is locked before anything is created and the product
  // looked for again under the lock: two creators of one name would
  // otherwise both pass the first look and both add an entry.
  ProductChange change(context, "");
  if (change.Begin(std::nullopt) != 0) return -1;
  // Without CILBASE the list lies in the home directory; a first product
  // that makes it there says so, or the user would not know where it went.
  std::string named;
  const std::string base_file = cil_BaseFileName();
  if ((!env_Get("CILBASE", named) || named.empty()) && !cil_FileExists(base_file)) {
    msg_ReportF(MSG_WARNING, "%s: making the product list %s (CILBASE is not set)", context, base_file);
  }
  const unsigned long long unread = cil_DamagedLists();
  if (change.Load(std::nullopt) != 0) {
    // A product list that could not be read has been reported by name.
    if (cil_DamagedLists() == unread) msg_ReportF(MSG_ERROR, "%s: error in cilbase.", context);
    return -1;
  }
  CilModel& base = change.Model();
  base.FirstVersion();
  if (!allow_existing && base.FindEntry(product, "", true) == 0) {
    msg_ReportF(MSG_ERROR, "%s: product already exists: %s", context, name);
    return -1;
  }

  CilModel model;
  if (model.SetProductRecord(product, location) != 0) return -1;
  std::string product_dir;
  if (cil_ProductDir(product, location, product_dir) != 0) return -1;
  // A work version of a product may keep its list in the folder this
  // product's store would take, reached under another spelling.
  const auto refused = [&](const LifeFolder& folder) {
    const std::string keeper = folder.Keeper(&base, nullptr, {});
    if (!keeper.empty()) {
      const std::string store_folder = "r" + name;
      msg_ReportF(MSG_ERROR, "%s: illegal product name: %s (its store folder %s is %s)", context, name,
                  store_folder, keeper);
      return true;
    }
    if (folder.NotAList().empty()) return false;
    // Someone's file at the list's name: never the system's to remove.
    msg_ReportF(MSG_ERROR, "%s: directory is not empty: %s (%s is not a version list: %s)", context,
                std::string(directory), folder.ListFile(), folder.NotAList());
    return true;
  };
  const LifeFolder folder(product_dir);
  if (refused(folder)) return -1;
  // The claim outlives everything this command writes, the product list's
  // entry last.
  ListClaim claim(product_dir, "product " + name, context);
  std::vector<std::string> names;
  if (folder.There()) {
    // A folder that is there is looked at again under its lock: an update
    // product of a line whose folder is this one may be making its list
    // there right now, and names it in its product's list only after.
    if (claim.Lock() != 0 || refused(LifeFolder(product_dir))) return -1;
    if (sys_ReadDir(product_dir, names) != 0) names.clear();
    // A line's list may have been born at the folder's cil.cil after the
    // lock looked: its maker holds it until its product's list names the
    // folder, and is then the folder's keeper. Under the lock nobody
    // removes the list seen here, so no other can be born in its place.
    if (std::find(names.begin(), names.end(), "cil.cil") != names.end() &&
        (claim.WaitMaker() != 0 || refused(LifeFolder(product_dir)))) {
      return -1;
    }
  }
  if (!names.empty()) {
    // Under the lock of the product base no other creator of the product
    // is at work: what a killed one left would otherwise stop every later
    // try until the user cleared it by hand. Only a folder of the store's
    // own is taken over: through a link the removal and the protection
    // would reach a folder elsewhere that the link's maker keeps.
    UnfinishedCreate left(product_dir, model);
    if (rafcc_IsLink(product_dir) || !left.Recognise(names)) {
      // The store folder is named with what it holds: another command may
      // have made it its own a moment ago.
      msg_ReportF(MSG_ERROR, "%s: directory is not empty: %s (%s holds %s)", context, std::string(directory),
                  product_dir, LifeFolder(product_dir).Held());
      return -1;
    }
    if (left.Remove(context) != 0) return -1;
    msg_ReportF(MSG_WARNING, "%s: %s: what an unfinished create product of %s left is taken over (%s)", context,
                product_dir, name, left.Listed());
  }

  if (cmd_FileAction(context, product_dir, FILE_ACTION_MAKE_DIRECTORY) != 0) return -1;
  // The product's list claims the folder before anything else goes into it
  // or the product list names it: a command that took the folder first
  // keeps it, with whatever it wrote there.
  if (SaveCil(model, context, &claim) != 0 || claim.Confirm() != 0) return -1;
  // A product without its attribute file is not listed: the command fails
  // naming what could not be written, and what it made is what a killed
  // create leaves, which the next create product of the name takes over.
  if (life_CreateProductAttributes(context, product, product_dir) != 0) return -1;

  base.FirstVersion();
  const int added = cmd_AddProductToBase(base, product, location, context);
  const int released = change.End();
  return added != 0 ? added : released;
}

int cmd_CreateProductHandler(const CommandArgs& args, const char* name) {
  return cmd_CreateProduct(ArgumentOr(args, 0), ArgumentOr(args, 1), false, name);
}
