#include "web/dav_connection.h"

#include "web/http_message.h"
#include "web/web_session.h"

namespace {

class SessionConnection final : public DavConnection {
 public:
  explicit SessionConnection(std::string_view url) : url_(url) {}

  int Get(std::string& local_path) override { return Done(Session().Get(local_path)); }
  int Put(const std::string& local_path) override { return Done(Session().Put(local_path)); }
  int Head() override { return Done(Session().Head()); }
  int GetDisplayName(std::string& name) override { return Done(Session().GetDisplayName(name, collection)); }
  int PropFind(int depth, ResourceList& list) override {
    DavResourceList found;
    list.Clear();
    if (!Done(Session().ListCollection(depth, found))) return 0;
    for (DavResource& resource : found) {
      ResourceRecord record;
      record.href = std::move(resource.href);
      record.display_name = std::move(resource.display_name);
      record.read_only = resource.read_only;
      record.collection = resource.collection;
      record.lock_token = std::move(resource.lock_token);
      list.records.push_back(std::move(record));
    }
    return 1;
  }
  int Lock(std::string& token) override {
    int done = Done(Session().Lock(token));
    lock_seconds = session_->lock_seconds();
    return done;
  }
  int RefreshLock() override {
    int done = Done(Session().RefreshLock());
    lock_seconds = session_->lock_seconds();
    return done;
  }
  int Unlock() override { return Done(Session().Unlock()); }
  int GetLockStatus() override { return Done(Session().GetLockStatus()); }
  int CheckOut() override { return Done(Session().CheckOut()); }
  int Delete() override { return Done(Session().Delete()); }
  int HeldLock(DavHeldLock& held) override {
    DavResource resource;
    held = {};
    if (!Done(Session().HeldLock(resource))) return -1;
    // A token that could end its header, or longer than any header takes
    // (the bound a granted token is held to), is never sent back.
    if (resource.lock_token.size() <= 4096 && http_TokenFitsHeader(resource.lock_token)) held.token = std::move(resource.lock_token);
    held.owner = std::move(resource.lock_owner);
    held.seconds = resource.lock_seconds;
    return held.token.empty() && held.owner.empty() ? 0 : 1;
  }

 private:
  // Keeps the status of the answer the operation ended with.
  int Done(int result) {
    status = session_->response().status;
    failure = result ? std::string() : session_->failure();
    return result;
  }

  // A fresh session for each operation, carrying the token the source set.
  WebSession& Session() {
    session_ = std::make_unique<WebSession>(url_);
    session_->set_lock_token(lock_token);
    // A settings or level file is held to its own, smaller bound.
    const WebBodyBound& bound = web_BodyBound();
    session_->set_body_bound(bound.bytes, bound.name);
    return *session_;
  }

  std::string url_;
  std::unique_ptr<WebSession> session_;
};

}  // namespace

std::unique_ptr<DavConnection> web_NewSessionConnection(std::string_view url) {
  return std::make_unique<SessionConnection>(url);
}

void web_InstallSession() {
  web_SetConnectionFactory(web_NewSessionConnection);
  // Files of the name layer named by URL (mount tables) are then read too.
  web_InstallRemoteReader();
}
