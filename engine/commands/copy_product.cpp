// copy product <product> <version> <directory>: writes one released version,
// its documents and a cil file of its own, to a plain directory.
#include "base/names/path_names.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

int cmd_CopyProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const std::string version = ArgumentOr(args, 1);
  std::string directory = ArgumentOr(args, 2);
  // The folder of exactly the name typed, or none.
  if (life_RefuseTypedFolder(name, directory)) return -1;
  // The name is a directory, also when it is a plain word ("manual-r1"):
  // the check takes a name without a directory part for a file's.
  if (!directory.empty() && directory.back() != '/') directory += '/';
  if (cmd_CheckDirectoryName(name, directory) != 0) return -1;
  if (directory.back() != '/') directory += '/';

  // Only reads the store: no lock is taken.
  CilModel model;
  CheckFlags flags;
  flags.must_be_released = true;
  if (CheckProductVersion(name, model, product, std::string_view(version), std::nullopt, "",
                          flags) != 0) {
    return -1;
  }
  if (model.IsPrerelease()) {
    msg_ReportF(MSG_ERROR, "%s: is a prerelease version: %s", name, version);
    return -1;
  }
  // Only the copied version goes into the copy's cil file.
  const std::string line = model.VersionText();
  for (CilModel::Version& candidate : model.DetachVersions()) {
    if (candidate.line == line) {
      model.AdoptVersion(std::move(candidate), false);
      break;
    }
  }

  if (cmd_FileAction(name, directory, FILE_ACTION_MAKE_DIRECTORY) != 0) return -1;
  if (model.FirstEntry() == 0) {
    do {
      if (model.EntryKind() != ENTRY_DOCUMENT) continue;
      std::string from;
      if (life_EntryPath(model, from) != 0) return -1;
      const std::string to = directory + model.EntryName();
      if (life_CopyFile(from, to) != 0) {
        life_ReportCopyFailure(name, from, to);
        return -1;
      }
    } while (model.NextEntry() == 0);
  }
  int error = 0;
  const std::string cil = path_FullShortName(directory + "cil.cil", "", error);
  if (error != 0 || model.WriteCopy(cil) != 0) {
    msg_ReportF(MSG_ERROR, "%s: can not save cil: %s", name, cil);
    return -1;
  }
  return 0;
}
