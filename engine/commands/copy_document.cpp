// copy document <identity or filespec> <identity or filespec>
#include "base/doc/typed_names.h"
#include "base/names/path_parts.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/lock_list.h"

int cmd_CopyDocument(std::string_view source, std::string_view target, const char* context,
                     CopyFilter* filter) {
  ResolvedDocument from;
  if (life_ResolveDocument(context, source, from) != 0) return -1;
  ResolvedDocument to;
  if (life_ResolveDocument(context, target, to) != 0) return -1;
  int error = 0;
  const std::string target_text(target);
  const bool names_directory = !to.managed && (rafcc_IsDir(to.path, error) == 1 ||
                                               (!target_text.empty() &&
                                                path_IsSeparator(target_text.back())));
  if (names_directory) {
    // A directory receives the document under the source's file name.
    const std::string file = from.managed ? from.spec.path : path_NameAndExtension(from.path);
    if (file.empty()) {
      msg_ReportF(MSG_ERROR, "%s: not a file: %s", context, from.path);
      return -1;
    }
    to.path = path_Join(to.path, file);
  }
  // A name in another case than the file there writes that file: its old
  // text is kept first, and the file named.
  if (!to.managed && doc_KeepOtherCaseFile(context, std::string(to.path), to.path) != 0) return -1;
  LockList locks;
  if (rafcc_Exists(to.path) && !rafcc_NoWriteAccess(0, to.path)) {
    if (locks.LockFile(context, to.path, true, to.spec.product, to.version, to.location) != 0) {
      return -1;
    }
  }
  const int copied = filter == nullptr ? life_CopyFile(from.path, to.path)
                                        : life_CopyThrough(from.path, to.path, *filter);
  if (copied != 0) {
    life_ReportCopyFailure(context, from.path, to.path);
    return -1;
  }
  return locks.UnlockAll(context);
}

int cmd_CopyDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string source = ArgumentOr(args, 0);
  const std::string target = ArgumentOr(args, 1);
  // The names as typed: the file read is the one of exactly that spelling,
  // and none is written under a name the system never makes.
  if (life_RefuseTypedTarget(name, target)) return -1;
  const DocTypedName typed(source);
  return cmd_CopyDocument(source, target, name);
}
