/*
 * Holds the session in a function-local slot and gives reports a way to the application. Init and
 * InstallCatcher save what they displace so that Exit can put it back; open_ and catching_ tell
 * Exit what there is to undo. Catch turns a report level into a message kind before passing the
 * text on.
 */
#include "objects/session/database_session.h"

#include "base/doc/file_type_access.h"
#include "base/net/sockets.h"
#include "script/running/message_routing.h"

namespace {

std::unique_ptr<DatabaseSession>& SessionSlot() {
  static std::unique_ptr<DatabaseSession> session = std::make_unique<DatabaseSession>();
  return session;
}

}  // namespace

DatabaseSession& db_Session() { return *SessionSlot(); }

void db_ResetSessionForTests() {
  int flag = 0;
  if (SessionSlot()->IsOpen()) SessionSlot()->Exit(flag);
  // References taken from db_Session() before this dangle afterwards.
  SessionSlot() = std::make_unique<DatabaseSession>();
}

int db_MessageKind(int level) {
  if (level == MSG_ERROR || level == MSG_FATAL) return MESSAGE_ERROR;
  if (level == MSG_WARNING) return MESSAGE_WARNING;
  return MESSAGE_INFO;
}

void DatabaseSession::Init(int& flag) {
  flag = 1;
  // A repeated Init succeeds without a second socket use, so one Exit is enough.
  if (open_) {
    flag = 0;
    return;
  }
  collector_ = std::make_unique<FileCollector>();
  previous_collector_ = filecollector_Install(collector_.get());
  ftype_InitOnce("KIVRASTO_ROOT");
  // The session's own socket use: the local-server link can come and go
  // while the session lasts.
  sock_Startup();
  open_ = true;
  flag = 0;
}

int DatabaseSession::Exit(int& flag) {
  flag = 0;
  if (!open_) return 0;
  if (catching_) {
    msg_SetCatcher(previous_catcher_);
    msg_SetOutputCatcher(previous_output_);
    catching_ = false;
  }
  catcher_ = nullptr;
  // Put back before the reset, or the installed pointer would outlive its collector.
  filecollector_Install(previous_collector_);
  collector_.reset();  // deletes the collected temporary files
  int result = sock_Cleanup();
  open_ = false;
  return result;
}

void DatabaseSession::InstallCatcher(MessageCatcher* catcher) {
  catcher_ = catcher;
  // A later call only swaps catcher_; registering again would save this session as its own
  // predecessor.
  if (!catching_) {
    previous_catcher_ = msg_SetCatcher(this);
    previous_output_ = msg_SetOutputCatcher(this);
    catching_ = true;
  }
}

void DatabaseSession::Catch(std::string_view text, int level) {
  int kind = db_MessageKind(level);
  if (catcher_ == nullptr) {
    msg_PrintByKind(text, kind);
    return;
  }
  catcher_->Catch(text, kind);
}
