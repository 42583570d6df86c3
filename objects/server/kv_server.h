// KVServer: one local server named by "host" or "host:port", and the
// script operations that turn into requests on its link: multisite command
// texts, command lines, and transfers of a product's structure and of the
// document versions the local database still lacks.
//
// Every operation traces "KVServer::<name> <host>" to the owner. Operations
// with a status out-parameter set it to 1 first and clear it on success.
// A multisite command text is the script's words joined by blanks, so a
// word holding a blank or a line break would shift the words at the peer:
// such an argument is refused (level 8) and nothing is sent.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <initializer_list>
#include <unordered_set>
#include "objects/model/kv_object.h"
#include "objects/server/server_link.h"

// Collects document-version requests for one product and sends them in
// batches; a local path is requested once, compared ignoring case. The
// result is -1 once any flush failed; a failed flush does not stop later
// ones.
class DocVersBatch {
 public:
  static constexpr std::size_t kBatchSize = 20;

  DocVersBatch(ServerLink& link, std::string_view product) : link_(link), product_(product) {}
  ~DocVersBatch() { Flush(); }
  DocVersBatch(const DocVersBatch&) = delete;
  DocVersBatch& operator=(const DocVersBatch&) = delete;

  void Add(std::string_view version, std::string_view document, std::string_view doc_version,
           std::string_view path);
  // Sends what is collected; the batch result.
  int Flush();
  int Result() const { return result_; }
  // How many requests went out in batches that failed.
  std::size_t Failed() const { return failed_; }

 private:
  ServerLink& link_;
  std::string product_;
  std::vector<std::string> triples_;
  std::unordered_set<std::string> paths_;  // folded
  std::size_t failed_ = 0;
  int result_ = 0;
};

class KVServer final : public KVObject {
 public:
  KVServer(std::string_view address, ScriptBinding* owner);
  // Over a link of the caller's (the seam of the tests).
  KVServer(std::string_view address, std::unique_ptr<ServerLink> link, ScriptBinding* owner);
  const std::string& Address() const { return address_; }

  // 1 when the link answered 0, else 0.
  int Connect();
  int Login(std::string_view name);
  int Ping(std::string_view text);
  void LocalKVCommand(std::string_view line, int& status);
  void Kill();
  void ReScan();
  void ReplicateFolder(std::string_view site, std::string_view product, std::string_view directory, int& status);
  void UndoReplicateFolder(std::string_view folder, int& status);
  // Asks the site the branch was exported to to take it back, and forgets
  // the branch's site when it did.
  void UndoExportBranch(std::string_view product, std::string_view branch, int& status);
  void IntroduceFolder(std::string_view product, std::string_view directory, int& status);
  void PurgeVersion(std::string_view first, std::string_view second, int& status);
  void CleanVersion(std::string_view first, std::string_view second, int& status);
  // 0 or -1.
  int GetLocalSiteMatrix(std::string_view first, std::string_view second);
  int GetRemoteSiteMatrix(std::string_view site, std::string_view local_file);
  void GrabPendingMaster(std::string_view site, std::string_view product, int& status);
  void GetCil(std::string_view product, int& status);
  void GetVersion(std::string_view product, std::string_view version, int& status);
  void GetVault(std::string_view product, int& status);
  void GetDocument(std::string_view product, std::string_view version, std::string_view document, int& status);

  // The host text up to its first colon, blanks and '.' made '_'.
  std::string MatrixFileName() const;

  // The walkers: 0, or -1 when the product is not found or a batch failed.
  int RequestAttributeFiles(std::string_view product);
  int RequestVersion(std::string_view product, std::string_view version);
  int RequestMissingDocuments(std::string_view product);

 private:
  void TraceCall(std::string_view method) const;
  // 1 when every word may travel inside a command text, else 0 (reported).
  static int PlainWords(std::string_view method, std::initializer_list<std::string_view> words);
  void SendMSCommand(std::string_view method, std::string_view text, int& status);
  int Walk(std::string_view product, int mode, std::string_view version);
  // Level 4: how many requests of the last walk failed, when any did.
  void ReportFailedRequests(std::string_view method, std::string_view product) const;

  std::string address_;
  std::unique_ptr<ServerLink> link_;
  std::size_t last_failed_ = 0;
};

class KVServerBinding final : public ScriptBinding {
 public:
  KVServerBinding(std::string_view address, MessageSink* sink) : ScriptBinding(sink) {
    Bind(std::make_unique<KVServer>(address, this));
  }
  KVServer* Server() const { return static_cast<KVServer*>(Object()); }
};

class ValueStack;
struct MemberEntry;
// The script members of KVServer: as many texts off the stack as the
// member's row takes, the operation, its answer pushed (1 success, 0
// failure for the void members).
int DispatchServerMember(KVServer& server, const MemberEntry& member, ValueStack& stack);
