// Credentials asked for on demand: a request goes out without them; when a
// server answers "401", the process-wide Credentials ask their source (the
// console unless a host program installs another) and the request is
// repeated with "Authorization: Basic".
//
// What the source answered is kept for the run, by server and realm: later
// requests to that server carry it from the start, and a "401" of the same
// realm asks again only when the kept answer was the one refused. The kept
// user names and passwords stay in memory only: they are never written to a
// file or a report, and Clear wipes them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where user name and password come from.
class CredentialSource {
 public:
  virtual ~CredentialSource() = default;
  // 1 with the two texts, 0 when none can be had. The prompt says who
  // asks ("Login for host:port (realm)").
  virtual int Ask(std::string_view prompt, std::string& user, std::string& password) = 0;
};

// Asks on the console: the prompt on a line of its own, then "username: "
// and "password: " (not echoed on a terminal); each answer a line of at
// most 255 characters.
class ConsoleCredentialSource final : public CredentialSource {
 public:
  int Ask(std::string_view prompt, std::string& user, std::string& password) override;
};

// read_credentials on the console. 1, or 0 when standard input ended before
// the user name.
int read_credentials(std::string_view prompt, std::string& user, std::string& password);

class Credentials {
 public:
  // The process-wide record.
  static Credentials& Get();
  // Installs the source (null: the console); answers the previous one.
  static std::unique_ptr<CredentialSource> SetSource(std::unique_ptr<CredentialSource> source);

  // Asks the source and keeps its answer, under `key` ("server realm")
  // when one is given, for the paths that begin with `scope` (the
  // directory of the request that was challenged); 1, or 0 when it gave
  // none.
  int Ask(std::string_view prompt, std::string_view key = {}, std::string_view scope = {});
  const std::string& GetUser() const { return user_; }
  const std::string& GetPassword() const { return password_; }
  // The answer kept under the key; 1 when there is one.
  int Find(std::string_view key, std::string& user, std::string& password) const;
  // The answer kept last for the server (any realm) whose scope holds the
  // path, both read as web_PathBelow reads them; 1 when there is
  // one. A server asked for Basic there: elsewhere
  // it may ask for another scheme, or for nothing.
  int FindServer(std::string_view server, std::string_view path, std::string& user, std::string& password) const;
  // Wipes the kept texts (also for tests).
  void Clear();

 private:
  struct Kept {
    std::string key, user, password, scope;
  };
  std::string user_;
  std::string password_;
  std::vector<Kept> kept_;
  std::unique_ptr<CredentialSource> source_;
};

// A request path as a server reads it, to decide which folder it lies
// below: "." and ".." segments (their dots raw or escaped) resolved, empty
// segments and the query dropped; a folder keeps its trailing '/'.
std::string web_PathBelow(std::string_view path);

// The Base64 form of the bytes (RFC 4648 alphabet, '=' padding).
std::string base64_encode(std::string_view bytes);
