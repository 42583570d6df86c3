/*
 * Turns each server operation into one request object run over connection_. Most operations go
 * through Ask(), which checks Ready(), builds the request and passes it to Run(); Login and Kill
 * call Run() themselves, Login because it must work before logged_in_ is set. Run() is the one
 * place that marks the connection broken, and Connect or AttachConnected clears the mark by
 * putting a new connection in place.
 */
#include "objects/server/server_link.h"

#include <cerrno>
#include <cstring>

#include "base/net/sockets.h"
#include "base/text/message.h"
#include "objects/server/protocol_request.h"

std::unique_ptr<ServerClient> ServerClient::Create(std::string_view address) {
  // The constructor is private, out of reach for std::make_unique, hence the plain new.
  return std::unique_ptr<ServerClient>(new ServerClient(ServerAddress(address).text()));
}

ServerClient::ServerClient(std::string address)
    : address_(std::move(address)), connection_(std::make_unique<BufferedSocket>()) {}

int ServerClient::MapResult(int result) {
  if (result == PROTO_OK) return 0;
  if (result == PROTO_UNEXPECTED || result == PROTO_FAILED) return -2;
  return -1;
}

int ServerClient::Connect() {
  // A fresh connection: no mode chosen, nothing buffered, nothing left over.
  connection_ = std::make_unique<BufferedSocket>();
  broken_ = false;
  // A failure that leaves errno alone must not be reported with an older error's text; a zero that
  // is still here after the attempt reads as "unknown host" below.
  errno = 0;
  failure_.clear();
  if (connection_->Create() == 0 && connection_->ConnectText(address_) == 0) return 0;
  // Saved before the string building, which may change errno.
  int error = errno;
  failure_ = "cannot connect to " + address_ + ": " + (error != 0 ? std::strerror(error) : "unknown host");
  return -2;
}

void ServerClient::AttachConnected(int handle) {
  connection_ = std::make_unique<BufferedSocket>();
  broken_ = false;
  connection_->Attach(handle);
}

// The login test comes first: a client whose Login broke the connection answers -1 here, though
// another Login would get -2 from Run().
int ServerClient::Ready() const {
  if (!logged_in_) return -1;
  return broken_ ? -2 : 0;
}

int ServerClient::Run(ProtocolRequest& request, bool read_reply) {
  if (broken_) return -2;
  // However the server sends, one exchange ends within its bound.
  NetDeadline bound(net_ExchangeSeconds());
  int result = MapResult(request.Send());
  if (result == 0 && read_reply) result = MapResult(request.ReceiveReply());
  // Anything but a whole reply (or a request refused before a byte went
  // out) leaves the connection in the middle of an exchange.
  if (result == -2 && !request.NothingSent()) {
    // An ERROR reply maps to -1 and does not come here, so the next request may still use the
    // connection.
    broken_ = true;
    msg_ReportF(MSG_ERROR, "KVServer: %s to %s failed: %s", std::string(request.Name()), address_,
                request.failure().empty() ? "the reply could not be read" : request.failure());
  }
  return result;
}

// The request is built only for a ready client. It works on the current *connection_, so it must
// not outlive a Connect, which destroys that object.
template <class Request, class... Args>
int ServerClient::Ask(Args&&... args) {
  if (int ready = Ready()) return ready;
  Request request(*connection_, std::forward<Args>(args)...);
  return Run(request);
}

int ServerClient::Login(std::string_view name) {
  SesamOpen request(*connection_, name);
  int result = Run(request);
  if (result == 0) logged_in_ = true;
  return result;
}

int ServerClient::Import(std::string_view site, std::string_view product, std::string_view directory) {
  // The leading :: names the request class; plain Import would find this method.
  return Ask<::Import>(site, product, directory);
}

int ServerClient::GetStructure(std::string_view product) { return Ask<CGetStruc>(product); }

int ServerClient::GetDocuments(std::string_view product, std::string_view first, std::string_view second) {
  return GetDocumentsList(product, {proto_JoinPair(first, second)});
}

int ServerClient::GetDocumentsList(std::string_view product, const std::vector<std::string>& pairs) {
  // A long list is refused like a client that is not logged in: -1.
  if (logged_in_ && pairs.size() > kMaxElements) return -1;
  return Ask<CGetKVDocs>(product, pairs);
}

int ServerClient::GetDocVersOne(std::string_view product, std::string_view version, std::string_view document,
                                std::string_view doc_version) {
  // Through the interface, so that a link deriving from this one sees it.
  ServerLink& link = *this;
  return link.GetDocVersions(product, {proto_JoinTriple(version, document, doc_version)});
}

int ServerClient::GetDocVersions(std::string_view product, const std::vector<std::string>& triples) {
  if (logged_in_ && triples.size() > kMaxElements) return -1;
  return Ask<CGetKVDocVers>(product, triples);
}

int ServerClient::GetFile(std::string_view site, std::string_view remote, std::string_view local) {
  return Ask<CGetFile>(site, remote, local);
}

int ServerClient::Ping(std::string_view text) { return Ask<CPingPong>(text); }

int ServerClient::RemoteMSCommand(std::string_view site, std::string_view text) {
  return Ask<CRemoteMSCommand>(site, text);
}

int ServerClient::LocalKVCommand(std::string_view line) { return Ask<::LocalKVCommand>(line); }

int ServerClient::LocalCFGCommand(std::string_view text) { return Ask<::LocalCFGCommand>(text); }

int ServerClient::LocalMSCommand(std::string_view text) { return Ask<::LocalMSCommand>(text); }

int ServerClient::Kill() {
  // Ask() has Run() read a reply, so its steps are repeated here to pass read_reply as false.
  if (int ready = Ready()) return ready;
  ::Kill request(*connection_, "localserver kill");
  return Run(request, false);
}

int ServerClient::Introduce(std::string_view product, std::string_view directory) {
  return Ask<::Introduce>(product, directory);
}

int ServerClient::Unintroduce(std::string_view product) { return Ask<::Unintroduce>(product); }
