// put document <identity> [<filename>]: gives back what get document handed
// out: removes a copy it made, or this user's write lock on the document's
// file.
#include <sys/stat.h>

#include "base/db/lock.h"
#include "base/doc/handed_copies.h"
#include "base/doc/typed_names.h"
#include "base/names/path_names.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/file_ops.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/commands/lock_hint.h"
#include "engine/commands/show.h"

namespace {

// A copy that get document handed out goes back by being removed. Any other
// file under the name is the user's (notes of their own, a file they made
// read-only, a FIFO or device that opening would block on or write to): it
// stays byte for byte, and the refusal names it.
int RemoveHandedCopy(const char* name, const std::string& identity, const std::string& file_name,
                     const std::string& copy, const std::string& document) {
  struct stat seen;
  // Not followed and not opened while deciding: a link stays a link, and a
  // FIFO or device is only looked at.
  if (sys_Stat(copy, seen, false) != 0) {
    msg_ReportF(MSG_ERROR, "%s: no such file: %s", name, file_name);
    return -1;
  }
  if (!S_ISREG(seen.st_mode)) {
    msg_ReportF(MSG_ERROR, "%s: not a copy that get document made (%s), left as it is: %s", name,
                doc_FileKind(seen.st_mode), file_name);
    return -1;
  }
  HandedCopyEntry entry;
  switch (entry.Read(seen, document)) {
    case HandedCopy::kCopy:
      break;
    case HandedCopy::kChanged:
      msg_ReportF(MSG_ERROR, "%s: written since get document made it as a copy (%s), left as it is: %s", name,
                  entry.Looked(), file_name);
      return -1;
    case HandedCopy::kUnknown:
      msg_ReportF(MSG_ERROR, "%s: not a copy that get document made of %s (%s), left as it is: %s", name,
                  identity, entry.Looked(), file_name);
      return -1;
  }
  // The entry goes while the copy still holds its inode: once the copy is
  // removed, another command's new copy may get that inode and write its
  // entry under the same name, which must stay.
  entry.Forget();
  // The copy is read-only as handed out: it is removed as it is, without
  // first being made writable, so a failure leaves it as it was.
  if (rafcc_RemoveSpelled(copy) != 0) {
    struct stat still;
    if (sys_Stat(copy, still, false) == 0 && still.st_dev == seen.st_dev && still.st_ino == seen.st_ino) {
      entry.Restore();
    }
    msg_ReportF(MSG_ERROR, "%s: could not remove tmp file: %s", name, file_name);
    return -1;
  }
  return 0;
}

}  // namespace

int cmd_PutDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::string file_name = ArgumentOr(args, 1);
  std::string path;
  if (cmd_ResolveDocumentFile(name, identity, path).empty()) return -1;
  if (!file_name.empty()) {
    // The file removed is the one of exactly the spelling typed.
    const DocTypedName typed(file_name);
    int error = 0;
    const std::string copy = path_FullShortName(doc_KeepLeadingBlanks(file_name), "", error);
    if (error == 0 && !copy.empty() && !rafcc_SameFile(copy, path)) {
      return RemoveHandedCopy(name, identity, file_name, copy, path);
    }
  }
  // A write-protected file (the store's copy of a released document
  // version) was handed out as itself, unlocked and not to be changed:
  // there is nothing to put back, and a put that did nothing must not pass
  // for one that gave a change back.
  if (rafcc_NoWriteAccess(0, path)) {
    msg_ReportF(MSG_ERROR, "%s: %s: nothing to put back: its file %s is write protected (a released document)",
                name, identity, path);
    return -1;
  }
  std::string state;
  if (lock_Unlock(path, 'w', &state) != 0) {
    msg_ReportF(MSG_ERROR, "%s: file is %s: %s%s", name, state, identity,
                life_OtherLockHint(path, 'D'));
    return -1;
  }
  return 0;
}
