// lock document / unlock document <identity> [force]: a user's lasting lock
// ('D') on a document's file.
#include "base/db/lock.h"
#include "base/names/path_names.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/commands/lock_hint.h"

namespace {

int LockOrUnlock(const CommandArgs& args, const char* name, bool lock) {
  const std::string identity = ArgumentOr(args, 0);
  ResolvedDocument doc;
  const size_t start = identity.find_first_not_of(' ');
  if (start == std::string::npos || identity[start] != '(') {
    if (lock) msg_ReportF(MSG_ERROR, "%s: Specify (product)document", name);
    return -1;
  }
  // Any other word would be taken for "no force" and the command would
  // do what the user did not ask for.
  const std::string word = ArgumentOr(args, 1);
  const bool force = cstr_CompareNoCase(word, "Force") == 0;
  if (!word.empty() && !force) {
    msg_ReportF(MSG_ERROR, "%s: unknown word: %s (only force may follow the identity)", name, word);
    return -1;
  }
  if (life_ResolveDocument(name, identity, doc) != 0) return -1;
  const std::string directory = path_SelectParts(doc.path, PATH_DRIVE | PATH_DIRECTORY);

  bool lifted = false;
  if (rafcc_NoWriteAccess(1, doc.path)) {
    if (!force) {
      msg_ReportF(MSG_ERROR, "%s: File is write protected: %s", name, doc.path);
      return -1;
    }
    int set = 0;
    {
      SilenceScope quiet;
      set = rafcc_SetProtection(directory, 0, 1);
    }
    if (set != 0) {
      msg_ReportF(MSG_ERROR, "%s: can not set protection for: %s", name, directory);
      return -1;
    }
    lifted = true;
  }
  std::string state;
  const int rc = lock ? lock_Lock(doc.path, 'D', true, &state, doc.spec.product, doc.version,
                                  doc.location)
                      : lock_Unlock(doc.path, 'D', &state);
  // A file without any lock list is simply not locked: the unlock has
  // nothing to give back, which scripts count on as done; it is said as a
  // notice, not as a refusal.
  const bool never_locked = !lock && rc == -2;
  bool gone = false;
  if (lock && rc == 0) {
    // The lock waits for a transient lock of the document, such as that of
    // its deletion, and the document may have gone between the look-up and
    // the lock. Looked up again now that the lasting lock is held, which no
    // deletion passes: a document that is gone keeps no lock.
    ResolvedDocument again;
    if (life_ResolveDocument(name, identity, again) != 0 || again.path != doc.path) {
      gone = true;
      std::string unlocked;
      lock_Unlock(doc.path, 'D', &unlocked);
    }
  }
  if (never_locked) {
    msg_ReportF(MSG_WARNING, "%s: %s: File is %s", name, doc.path, state);
  } else if (gone) {
    // Said by the look-up, which names why the document is not there.
  } else if (rc != 0) {
    const std::string hint = lock ? std::string() : life_OtherLockHint(doc.path, 'w');
    msg_ReportF(MSG_ERROR, "%s: %s: File is %s%s", name, doc.path, state, hint);
  }
  if (lifted) {
    // The directory goes back to read-only whatever the lock answered; a
    // refused lock stays a refusal.
    if (rafcc_SetProtection(directory, 1, 1) != 0) {
      msg_ReportF(MSG_ERROR, "%s: can not set protection for: %s", name, directory);
      return rc != 0 && !never_locked ? rc : -1;
    }
  }
  // The unlock's own -2 (no lock list) is passed on: it is no failure, and
  // no caller takes it for the end of the session (only the exit and quit
  // rows end it).
  if (never_locked) return -2;
  return rc != 0 || gone ? -1 : 0;
}

}  // namespace

int cmd_LockDocumentHandler(const CommandArgs& args, const char* name) {
  return LockOrUnlock(args, name, true);
}

int cmd_UnlockDocumentHandler(const CommandArgs& args, const char* name) {
  return LockOrUnlock(args, name, false);
}
