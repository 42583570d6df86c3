/*
 * Runs one member of a KVServer, chosen by its numeric code. The text arguments are popped first,
 * and if that fails the server is not called at all. The outcome of the server call then becomes 1
 * for success or 0 for failure, except that Connect, Login and Ping push an integer onto the same
 * stack and return the result of that push.
 */
#include <string>
#include <vector>

#include "base/sys/sys_time.h"
#include "objects/kv_server.h"
#include "objects/stack_texts.h"
#include "script/values/value_stack.h"

namespace {

// How many texts each member takes, by member code.
std::size_t ArgumentCount(int code) {
  // A case below that reads a[2] needs its code to give 3 here. For the dispatched codes these
  // counts must agree with the argument counts in kKVServerTable.
  switch (code) {
    case 5: case 7: case 9: case 17: case 30:
      return 1;
    case 8: case 11: case 12: case 13: case 14: case 15: case 18: case 19:
      return 2;
    case 6: case 10:
      return 3;
    default:
      return 0;
  }
}

// Flips the convention: a server status of 0 means success, while the dispatcher returns 1 for it.
int Done(int status) { return status == 0 ? 1 : 0; }

}  // namespace

int DispatchServerMember(KVServer& server, int code, ValueStack& stack) {
  std::vector<std::string> a;
  if (obj_PopTexts(stack, ArgumentCount(code), a) == 0) return 0;
  // Starting at 1 reports failure if a call leaves status untouched.
  int status = 1;
  switch (code) {
    case 3:
      return vstack_PushInt(stack, server.Connect());
    case 4:
      return vstack_PushInt(stack, server.Login(sys_UserId()));
    case 5:
      return vstack_PushInt(stack, server.Ping(a[0]));
    case 6:
      server.ReplicateFolder(a[0], a[1], a[2], status);
      return Done(status);
    case 7:
      server.GetCil(a[0], status);
      return Done(status);
    case 8:
      server.GetVersion(a[0], a[1], status);
      return Done(status);
    case 9:
      server.GetVault(a[0], status);
      return Done(status);
    case 10:
      server.GetDocument(a[0], a[1], a[2], status);
      return Done(status);
    case 11:
      server.PurgeVersion(a[0], a[1], status);
      return Done(status);
    case 12:
      server.CleanVersion(a[0], a[1], status);
      return Done(status);
    case 13:
      server.GrabPendingMaster(a[0], a[1], status);
      return Done(status);
    case 14:
      return server.GetLocalSiteMatrix(a[0], a[1]) == 0 ? 1 : 0;
    case 15:
      return server.GetRemoteSiteMatrix(a[0], a[1]) == 0 ? 1 : 0;
    case 16:
      // ReScan hands back no outcome, so reaching it counts as success.
      server.ReScan();
      return 1;
    case 17:
      server.UndoReplicateFolder(a[0], status);
      return Done(status);
    case 18:
      server.UndoExportBranch(a[0], a[1], status);
      return Done(status);
    case 19:
      server.IntroduceFolder(a[0], a[1], status);
      return Done(status);
    case 20:
      server.Kill();
      return 1;
    case 30:
      server.LocalKVCommand(a[0], status);
      return Done(status);
    default:
      return 0;
  }
}
