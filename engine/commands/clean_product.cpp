// clean product <product>: removes the files of the product's store
// directory that no version uses.
#include <unordered_set>

#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

namespace {

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Lock lists and guard files belong to the locks of users and processes,
// not to any version: removing them would drop those locks.
bool IsLockFile(std::string_view name) {
  return lock_MatchesPattern(name) || (!name.empty() && name.back() == '$');
}

}  // namespace

int cmd_CleanProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  ProductChange change(name, product);
  change.Locks().ReportStateFirst();
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& model = change.Model();

  std::string directory;
  if (cil_ProductDir(model.ProductName(), model.ProductLocation(), directory) != 0) return -1;
  if (!directory.empty() && directory.back() != '/') directory += '/';

  // Every name in use is kept, in whatever case the directory spells it.
  std::unordered_set<std::string> keep;
  keep.insert("cil.cil");
  if (model.FirstVersion() == 0) {
    do {
      if (model.FirstEntry() != 0) continue;
      do {
        if (model.EntryKind() != ENTRY_DOCUMENT || model.EntryFileNumber() <= 0) continue;
        std::string path;
        if (life_EntryPath(model, path) != 0) continue;
        const size_t slash = path.find_last_of('/');
        keep.insert(Folded(slash == std::string::npos ? path : path.substr(slash + 1)));
      } while (model.NextEntry() == 0);
    } while (model.NextVersion() == 0);
  }

  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) {
    msg_ReportF(MSG_ERROR, "%s: directory not found: %s", name, directory);
    return -1;
  }
  ProductDirectory store(product, directory, name);
  if (store.LiftProtection() != 0) return -1;
  int rc = 0;
  for (const std::string& entry : names) {
    const std::string path = directory + entry;
    int error = 0;
    if (rafcc_IsDir(path, error) == 1) continue;
    if (keep.count(Folded(entry)) != 0 || IsLockFile(entry)) continue;
    // Temporary files of a save in progress belong to that save.
    if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".tmp") == 0) continue;
    rc = cmd_FileAction(name, path, FILE_ACTION_WRITABLE);
    if (rc == 0) rc = cmd_FileAction(name, path, FILE_ACTION_DELETE);
  }
  store.RestoreProtection();
  const int released = change.End();
  return rc != 0 ? rc : released;
}
