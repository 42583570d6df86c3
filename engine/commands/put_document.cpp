// put document <identity> [<filename>]: gives back what get document handed
// out: removes a copy, or this user's write lock on the document's file.
#include "base/db/lock.h"
#include "base/names/path_names.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/commands/lock_hint.h"
#include "engine/commands/show.h"
#include "engine/store/store_dirs.h"

int cmd_PutDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::string file_name = ArgumentOr(args, 1);
  std::string path;
  if (cmd_ResolveDocumentFile(name, identity, path).empty()) return -1;
  if (!file_name.empty()) {
    int error = 0;
    const std::string copy = path_FullShortName(file_name, "", error);
    if (error == 0 && !copy.empty() && !rafcc_SameFile(copy, path)) {
      if (!rafcc_Exists(copy)) {
        msg_ReportF(MSG_ERROR, "%s: no such file: %s", name, file_name.c_str());
        return -1;
      }
      bool removed = false;
      {
        SilenceScope quiet;
        removed = (!rafcc_NoWriteAccess(0, copy) || cmd_FileAction(name, copy, FILE_ACTION_WRITABLE) == 0) &&
                  cmd_FileAction(name, copy, FILE_ACTION_DELETE) == 0;
      }
      if (!removed) {
        msg_ReportF(MSG_ERROR, "%s: could not remove tmp file: %s", name, file_name.c_str());
        return -1;
      }
      return 0;
    }
  }
  // A write-protected file (the store's copy of a released document
  // version) was handed out as itself, unlocked and not to be changed:
  // there is nothing to put back, and a put that did nothing must not pass
  // for one that gave a change back.
  if (rafcc_NoWriteAccess(0, path)) {
    msg_ReportF(MSG_ERROR, "%s: %s: nothing to put back: its file %s is write protected (a released document)",
                name, identity.c_str(), path.c_str());
    return -1;
  }
  std::string state;
  if (lock_Unlock(path, 'w', &state) != 0) {
    msg_ReportF(MSG_ERROR, "%s: file is %s: %s%s", name, state.c_str(), identity.c_str(),
                life_OtherLockHint(path, 'D').c_str());
    return -1;
  }
  return 0;
}
