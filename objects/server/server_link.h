// The link to the local server: ServerLink, the interface the object model
// talks through (every operation answers -1 unless a link overrides it),
// and ServerClient, which speaks the line protocol over one TCP connection.
//
// Life of a client: Create (the address, port 6666 when none is named) ->
// Connect (a new connection, scramble mode -1) -> Login -> requests, one
// at a time, each written whole and its reply read before the next ->
// destroyed, which closes the connection. A client that is not logged in
// answers -1 to everything but Connect and Login without touching the
// connection. Once a reply could not be read whole (a failure, a time-out,
// an unexpected line), what is left of it would be read as the next reply:
// the connection counts as broken and every later request answers -2
// without I/O until Connect makes a new one.
//
// Results: 0 success; -1 not logged in, a list of more than 128 elements,
// or the server answered ERROR (its text reported at level 8); -2 the
// connection, the framing or an unexpected line failed, or the request
// was refused before sending (reported at level 8).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/net/stream_buffer.h"

class ServerLink {
 public:
  virtual ~ServerLink() = default;
  virtual int Connect() { return -1; }
  // Why the last Connect failed ("" when it did not or the link cannot say).
  virtual std::string ConnectFailure() const { return {}; }
  virtual int Login(std::string_view /*name*/) { return -1; }
  virtual int Import(std::string_view /*site*/, std::string_view /*product*/, std::string_view /*directory*/) {
    return -1;
  }
  virtual int GetStructure(std::string_view /*product*/) { return -1; }
  virtual int GetDocuments(std::string_view /*product*/, std::string_view /*first*/, std::string_view /*second*/) {
    return -1;
  }
  virtual int GetDocumentsList(std::string_view /*product*/, const std::vector<std::string>& /*pairs*/) { return -1; }
  virtual int GetDocVersOne(std::string_view /*product*/, std::string_view /*version*/, std::string_view /*document*/,
                            std::string_view /*doc_version*/) {
    return -1;
  }
  virtual int GetDocVersions(std::string_view /*product*/, const std::vector<std::string>& /*triples*/) { return -1; }
  virtual int GetFile(std::string_view /*site*/, std::string_view /*remote*/, std::string_view /*local*/) { return -1; }
  virtual int Ping(std::string_view /*text*/) { return -1; }
  virtual int RemoteMSCommand(std::string_view /*site*/, std::string_view /*text*/) { return -1; }
  virtual int LocalKVCommand(std::string_view /*line*/) { return -1; }
  virtual int LocalCFGCommand(std::string_view /*text*/) { return -1; }
  virtual int LocalMSCommand(std::string_view /*text*/) { return -1; }
  virtual int Kill() { return -1; }
  virtual int Introduce(std::string_view /*product*/, std::string_view /*directory*/) { return -1; }
  virtual int Unintroduce(std::string_view /*product*/) { return -1; }
};

class ProtocolRequest;

class ServerClient final : public ServerLink {
 public:
  // The most list elements one request carries.
  static constexpr size_t kMaxElements = 128;

  // "host" or "host:port".
  static std::unique_ptr<ServerClient> Create(std::string_view address);
  // Protocol result -> 0, -2 (1 and 2) or -1 (3 and anything else).
  static int MapResult(int result);

  // A failed connect is not reported here (a routed command reports its
  // own); ConnectFailure says why. A request whose reply cannot be read
  // whole is reported at level 8 with the request, address and cause.
  int Connect() override;
  std::string ConnectFailure() const override { return failure_; }
  // Runs the client over a descriptor that is already connected (taken
  // over): the seam of the protocol tests.
  void AttachConnected(int handle);

  int Login(std::string_view name) override;
  int Import(std::string_view site, std::string_view product, std::string_view directory) override;
  int GetStructure(std::string_view product) override;
  int GetDocuments(std::string_view product, std::string_view first, std::string_view second) override;
  int GetDocumentsList(std::string_view product, const std::vector<std::string>& pairs) override;
  int GetDocVersOne(std::string_view product, std::string_view version, std::string_view document,
                    std::string_view doc_version) override;
  int GetDocVersions(std::string_view product, const std::vector<std::string>& triples) override;
  int GetFile(std::string_view site, std::string_view remote, std::string_view local) override;
  int Ping(std::string_view text) override;
  int RemoteMSCommand(std::string_view site, std::string_view text) override;
  int LocalKVCommand(std::string_view line) override;
  int LocalCFGCommand(std::string_view text) override;
  int LocalMSCommand(std::string_view text) override;
  // Sends "localserver kill" and reads no reply: the result of sending.
  int Kill() override;
  int Introduce(std::string_view product, std::string_view directory) override;
  int Unintroduce(std::string_view product) override;

  const std::string& address() const { return address_; }
  bool logged_in() const { return logged_in_; }
  bool broken() const { return broken_; }

 private:
  explicit ServerClient(std::string address);
  // Steps 2-4 of every request on a logged-in (or logging-in) client.
  int Run(ProtocolRequest& request, bool read_reply = true);
  // -1 when not logged in, -2 when broken, else 0.
  int Ready() const;
  // A request of the class on the arguments, when the client is ready.
  template <class Request, class... Args>
  int Ask(Args&&... args);

  std::string address_;
  std::string failure_;
  std::unique_ptr<BufferedSocket> connection_;
  bool logged_in_ = false;
  bool broken_ = false;
};
