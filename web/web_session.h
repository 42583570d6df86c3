// WebSession: one client connection to a web server for one document URL.
//
// Life of a session: made for a URL (split at once; the proxy and protocol
// version come from HttpSettings) -> one method (OpenGet here; the WebDAV
// methods run the same Exchange) -> Read of the body -> deleted. Every
// attempt of a request opens its own TCP connection and asks the server to
// close it afterwards ("Connection: close"); between attempts the buffered
// bytes are dropped and the connection shut down.
//
// Running a request (Exchange): connect, write the header (and the body the
// method sends), read the response header; a status among the method's
// success codes is success, unless the body did not go out whole or comes
// coded (Content-Encoding other than identity: requests offer no coding,
// so such a body is not the resource's bytes). A header is refused, with
// the cause, when it passes kHttpMaxHeaderLine or kHttpMaxHeader or gives
// two different Content-Length values. A server
// may answer before the body is in and close ("401", "413"): the answer is
// read all the same and decides. "401" asks the process-wide Credentials,
// with a prompt naming the server and realm that ask, and repeats the
// request with them, at most three times in all; any other status fails.
// Credentials kept from an earlier answer go only with a request whose
// path, dot segments resolved, lies below the folder that asked; a GET
// that is redirected looks them up anew for the new path.
// The request target is the URL's path in its wire form: escapes as they
// stand, so that an escaped '?', '#' or '%' stays part of the name.
//
// A body is read with Read: by its Content-Length, in chunks ("Transfer-
// Encoding: chunked"), or until the server closes. Read answers 1 with
// bytes, -1 once the body is complete, 0 when it failed: a connection that
// ends before the Content-Length or the last chunk, a receive error or
// time-out, or a chunk-size line that is not one. A failed or cut body
// never passes for a whole document.
//
// Bounds (HttpSettings): every wait for the peer's next bytes, and for room
// to send the next ones, ends after the idle time (a wait while the peer
// still takes what the kernel holds of the request is no idle time: a slow
// link that drains is not a stalled one), the whole exchange from
// connecting to the body's end after the deadline, and a body larger than
// the size bound fails. A signal that asks the program to stop
// (sys_StopRequested) fails the exchange too, sending or receiving. An
// UNLOCK is clean-up: after a stop request it still runs, within a few
// seconds, so that the program gives back the lock it took.
//
// A failed exchange keeps its cause in failure(): what went wrong and where
// (the status line, the system's error, the bound that was reached). GET
// reports it with the URL; the other methods leave it to their callers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/net/tcp_stream.h"
#include "web/dav_answer.h"
#include "web/http_message.h"

class XmlDocument;

class WebSession : public TcpStream {
 public:
  static constexpr int kBufferSize = 8192;
  static constexpr int kMaxAttempts = 3;

  explicit WebSession(std::string_view url, int version = 11, int mode = 0);
  // A server-side session on an accepted handle.
  explicit WebSession(int handle);
  ~WebSession() override;

  std::unique_ptr<TcpStream> Spawn(int handle) override { return std::make_unique<WebSession>(handle); }
  // Body bytes; see above.
  int Read(void* buffer, int size, int& count) override;
  // Sends every byte: 1, or 0 when the send failed. Unlike the stream's
  // own send, a failure keeps the connection for reading: a server that
  // answers before a request's body is in ("401", "413") and closes has
  // its answer waiting there.
  int Write(const void* data, int length) override;
  // Header lines come through the session's own buffer, which the body is
  // then read from: 1 with a line (CR dropped), 0 when the connection ended
  // or failed first or the line grew past kHttpMaxHeaderLine.
  int ReadLine(std::string& text, int& length) override;

  // The cookie line for this session's host and path ("" for none).
  virtual std::string AddCookies();
  // Keeps a received cookie and saves the cookie store.
  virtual void StoreCookie(std::string_view value);
  // Creates the socket for the proxy when one is set, else for the URL's
  // host and port; its handle, or -1.
  virtual int CreateSocket();
  // GET of the URL; 1 on "200", after which Read gives the body.
  virtual int OpenGet();

  // The WebDAV methods, each one request of the session's URL (see
  // web_dav.cpp). 1 on success, 0 on failure, GetLockStatus a DAVLOCK_
  // state or 0.
  // GET into the page cache; the local file's name into `local_file`. A
  // failure is reported at level 8 with the URL and its cause.
  virtual int Get(std::string& local_file);
  // PUT of the named local file ("" for an empty body).
  virtual int Put(const std::string& local_file);
  // The PUT header for a body of `length` bytes, which the caller writes.
  virtual int BeginRequest(std::int64_t length);
  virtual int Head();
  // The server path the server gives the URL; `collection` as the
  // answer's resourcetype says (-1: it did not say).
  virtual int GetDisplayName(std::string& name, int& collection);
  int GetDisplayName(std::string& name) {
    int collection = -1;
    return GetDisplayName(name, collection);
  }
  virtual int ListCollection(int depth, DavResourceList& list);
  virtual int GetLockStatus();
  // The lock the server shows on the URL (token, owner, time left) into
  // `held`; 1 when the answer names the URL.
  int HeldLock(DavResource& held);
  virtual int Lock(std::string& token);
  // Renews the lock of lock_token(); 1 when the server still holds it.
  virtual int RefreshLock();
  virtual int Unlock();
  virtual int CheckOut();
  virtual int Delete();

  // Sets the URL: the parts, the proxy and the version are taken anew.
  void SetUrl(std::string_view url);
  // A request of this session's URL with the common fields.
  void InitRequest(HttpRequest& request) const;
  // Runs a request (see above). `send_body`, when given, writes the body
  // after the header and answers 1 when it went out. 1 on a success code
  // (the response is in response(), its body ready for Read), else 0.
  int Exchange(HttpRequest& request, std::initializer_list<std::string_view> success,
               const std::function<int()>& send_body = {});
  // Reads the response header into response() and makes its body ready for
  // Read; 1, or 0 as http_read_response.
  int ReadResponse();
  // Drops the buffered bytes and shuts the connection down.
  void Drop();
  // "host" or "host:port" of the URL.
  std::string Server() const;

  const std::string& url() const { return url_; }
  const std::string& url_host() const { return host_; }
  int url_port() const { return port_; }
  const std::string& url_directory() const { return directory_; }
  const std::string& url_name() const { return name_; }
  const std::string& proxy_host() const { return proxy_host_; }
  int version() const { return version_; }
  const HttpResponse& response() const { return response_; }
  HttpResponse& response() { return response_; }
  const std::string& lock_token() const { return lock_token_; }
  // Why the last exchange or body failed; "" when nothing failed.
  const std::string& failure() const { return failure_; }
  void set_lock_token(std::string_view token) { lock_token_ = std::string(token); }
  // A bound of the caller's own on the bodies Read takes, below the
  // client's (HttpSettings::max_body), named in the failure; 0: none.
  void set_body_bound(std::int64_t bytes, std::string name) {
    body_bound_ = bytes;
    body_bound_name_ = std::move(name);
  }
  // The timeout the last Lock or RefreshLock was granted; -1 for none.
  long long lock_seconds() const { return lock_seconds_; }

 private:
  // Makes buffered bytes ready through Receive within the idle time and
  // the deadline: 1, -1 when the peer closed, 0 on an error (failure()
  // says which).
  int Fill();
  // Waits until the socket can be read (or written) within the idle time
  // and the deadline, unless a stop is requested: 1, or 0 with the cause.
  int Await(bool writable);
  // Keeps the first cause of a failure (later ones follow from it).
  void Fail(std::string cause);
  // GET without the report; see Get.
  int Fetch(std::string& local_file);
  // Prepares reading the body the response header announced.
  void StartBody();
  int ReadChunked(char* out, int size, int& count);
  // A PROPFIND of the DAV: properties named; the answer's resources.
  int PropFind(int depth, std::initializer_list<const char*> properties, DavResourceList& list);
  // The multistatus answer's resources, read as the body comes: 1, or -1
  // when the body failed or is not one closed, balanced document
  // (failure() says which; the list is then empty).
  int ReadMultistatus(DavResourceList& list);
  // The whole answer body parsed; null when it is not a tree.
  std::unique_ptr<XmlDocument> ReadAnswer();
  // Runs a request whose answer carries no body the method reads.
  int Simple(const char* method, std::initializer_list<std::string_view> success, bool if_lock);
  // Writes the fetched body into a new cache copy, listed once whole.
  int StoreBody(std::string& local_file);

  std::string url_;
  int version_ = 11;
  int mode_ = 0;
  std::string scheme_, host_, directory_, name_;
  int port_ = 0;
  std::string proxy_host_;
  int proxy_port_ = 0;
  std::string lock_token_;
  long long lock_seconds_ = -1;
  HttpResponse response_;

  std::vector<char> buffer_;
  int buffered_ = 0;
  int position_ = 0;
  bool chunked_ = false;
  bool in_chunk_ = false;
  std::int64_t chunk_left_ = 0;
  std::string size_line_;
  std::int64_t body_left_ = -1;  // -1: until the server closes
  bool end_of_body_ = false;
  bool failed_ = false;
  std::int64_t body_taken_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::string failure_;
  // Why a send failed, kept apart: the server's answer may still come.
  std::string send_error_;
  // Why the last answer header was refused ("" when it was not).
  std::string header_failure_;
  std::int64_t body_bound_ = 0;
  std::string body_bound_name_;
  // The bound of a clean-up exchange run after a stop request; 0: none.
  int cleanup_seconds_ = 0;
  // The seconds the running exchange may take in all.
  int deadline_seconds_ = 0;
  // Whether bytes sent may still wait in the kernel for the peer.
  bool unsent_ = false;
};
