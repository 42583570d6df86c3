// copyout version <product;version> <directory>, and linkout version, which
// does the same on this system: every document of a version copied out.
#include "base/names/path_parts.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

int cmd_CopyOutVersion(std::string_view product, std::string_view version,
                       std::string_view directory_arg, const char* context) {
  std::string directory(directory_arg);
  // The folder of exactly the name typed, or none.
  if (life_RefuseTypedFolder(context, directory)) return -1;
  CilModel model;
  if (CheckProductVersion(context, model, product, std::nullopt, std::nullopt, "", CheckFlags{}) != 0) {
    return -1;
  }
  // Without a version part the product's current version is copied, and a
  // product without one has no version of that name.
  const std::string wanted = version.empty() ? model.DefaultVersion() : std::string(version);
  if (wanted.empty() || model.FindVersion(wanted) != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context, std::string(product),
                wanted);
    return -1;
  }
  // The name is a directory, also when it is a plain word ("out"): the
  // check takes a name without a directory part for a file's.
  if (!directory.empty() && directory.back() != '/') directory += '/';
  if (cmd_CheckDirectoryName(context, directory) != 0) return -1;
  if (cmd_FileAction(context, directory, FILE_ACTION_MAKE_DIRECTORY) != 0) return -1;
  int rc = 0;
  if (model.FirstEntry() == 0) {
    do {
      if (model.EntryKind() != ENTRY_DOCUMENT) continue;
      std::string from;
      if (life_EntryPath(model, from) != 0) continue;
      // A failing copy is reported and the walk goes on; the command still
      // fails, so that no caller takes a partial copy for a whole one.
      if (cmd_CopyDocument(from, path_Join(directory, model.EntryName()), context) != 0) rc = -1;
    } while (model.NextEntry() == 0);
  }
  return rc;
}

int cmd_CopyOutVersionHandler(const CommandArgs& args, const char* name) {
  const std::string spec = ArgumentOr(args, 0);
  const size_t semicolon = spec.find(';');
  const std::string product = spec.substr(0, semicolon);
  const std::string version = semicolon == std::string::npos ? "" : spec.substr(semicolon + 1);
  return cmd_CopyOutVersion(product, version, ArgumentOr(args, 1), name);
}
