// The script members of KVServer onto the server link.
#include <string>
#include <vector>

#include "base/sys/sys_time.h"
#include "objects/dispatch/kv_members.h"
#include "objects/server/kv_server.h"
#include "objects/dispatch/stack_texts.h"
#include "script/values/value_stack.h"

namespace {

int Done(int status) { return status == 0 ? 1 : 0; }

}  // namespace

int DispatchServerMember(KVServer& server, const MemberEntry& member, ValueStack& stack) {
  // Every argument of a server member is a String.
  std::vector<std::string> a;
  if (obj_PopTexts(stack, static_cast<std::size_t>(member.arg_count), a) == 0) return 0;
  int status = 1;
  switch (member.code) {
    case kvserver_member::Connect:
      return vstack_PushInt(stack, server.Connect());
    case kvserver_member::Login:
      return vstack_PushInt(stack, server.Login(sys_UserId()));
    case kvserver_member::Ping:
      return vstack_PushInt(stack, server.Ping(a[0]));
    case kvserver_member::ReplicateFolder:
      server.ReplicateFolder(a[0], a[1], a[2], status);
      return Done(status);
    case kvserver_member::GetCil:
      server.GetCil(a[0], status);
      return Done(status);
    case kvserver_member::GetVersion:
      server.GetVersion(a[0], a[1], status);
      return Done(status);
    case kvserver_member::GetVault:
      server.GetVault(a[0], status);
      return Done(status);
    case kvserver_member::GetDocument:
      server.GetDocument(a[0], a[1], a[2], status);
      return Done(status);
    case kvserver_member::PurgeVersion:
      server.PurgeVersion(a[0], a[1], status);
      return Done(status);
    case kvserver_member::CleanVersion:
      server.CleanVersion(a[0], a[1], status);
      return Done(status);
    case kvserver_member::GrabPendingMaster:
      server.GrabPendingMaster(a[0], a[1], status);
      return Done(status);
    case kvserver_member::GetLocalSiteMatrix:
      return server.GetLocalSiteMatrix(a[0], a[1]) == 0 ? 1 : 0;
    case kvserver_member::GetRemoteSiteMatrix:
      return server.GetRemoteSiteMatrix(a[0], a[1]) == 0 ? 1 : 0;
    case kvserver_member::ReScan:
      server.ReScan();
      return 1;
    case kvserver_member::UndoReplicateFolder:
      server.UndoReplicateFolder(a[0], status);
      return Done(status);
    case kvserver_member::UndoExportBranch:
      server.UndoExportBranch(a[0], a[1], status);
      return Done(status);
    case kvserver_member::IntroduceFolder:
      server.IntroduceFolder(a[0], a[1], status);
      return Done(status);
    case kvserver_member::Kill:
      server.Kill();
      return 1;
    case kvserver_member::KVCommand:
      server.LocalKVCommand(a[0], status);
      return Done(status);
    default:
      return 0;
  }
}
