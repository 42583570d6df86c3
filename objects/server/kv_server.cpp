/*
 * Carries out a script's server operations as requests on one ServerLink and reports the outcome
 * as a status or a number. The multisite operations check their words, build a command text and
 * send it; the transfer operations mostly go through Walk, which reads the local database for
 * document versions still to be fetched and feeds them to a DocVersBatch. A link that could not be
 * made stays null, so the operations test it before use. Where several requests are needed their
 * order matters, since a later one relies on what an earlier one brought.
 */
#include "objects/server/kv_server.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_record.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_time.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/cil/product_checks.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"
#include "objects/server/protocol_request.h"

namespace {

int SetStatus(int result, int& status) {
  status = result == 0 ? 0 : 1;
  return status;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  return cstr_ToLower(folded);
}

// The name a version is known by: its name, else its branch.
std::string_view DisplayName(const CilRecord& version) {
  return version.VersionName();
}

// "" passes: an empty directory means the server's default.
int CheckDirectory(const char* context, std::string_view directory, std::string& checked) {
  checked.assign(directory);
  if (checked.empty()) return 0;
  return cmd_CheckDirectoryName(context, checked);
}

// What Walk selects: *.OAF documents of named versions, the documents of a single version, or
// those of all versions.
enum WalkMode { kAttributeFiles, kOneVersion, kMissingDocuments };

}  // namespace

void DocVersBatch::Add(std::string_view version, std::string_view document, std::string_view doc_version,
                       std::string_view path) {
  // The path counts as seen once it is added, even if its batch fails later, so one DocVersBatch
  // requests it at most once.
  if (!paths_.insert(Folded(path)).second) return;
  triples_.push_back(proto_JoinTriple(version, document, doc_version));
  // With 45 different paths, batches of 20 leave at the 20th and the 40th, and the last 5 wait for
  // the final Flush.
  if (triples_.size() >= kBatchSize) Flush();
}

int DocVersBatch::Flush() {
  if (!triples_.empty()) {
    if (link_.GetDocVersions(product_, triples_) != 0) {
      result_ = -1;
      failed_ += triples_.size();
    }
    // Cleared after a failure too: nothing is sent again, and the destructor's Flush finds an
    // empty list after an explicit one.
    triples_.clear();
  }
  return result_;
}

namespace {

// The client keeps "host:port" in at most 127 characters; a longer text is
// refused whole rather than cut to another host.
constexpr std::size_t kMaxAddress = 127;

std::unique_ptr<ServerLink> LinkFor(std::string_view address) {
  auto client = ServerClient::Create(address);
  // The length tested is that of the address the client holds: 127 characters pass, 128 are
  // refused. The null returned then makes the operations fail without sending.
  if (client->address().size() <= kMaxAddress) return client;
  msg_Report(msg_Format("XKVServer: server address too long: %.40s...", std::string(address)), MSG_ERROR);
  return nullptr;
}

}  // namespace

KVServer::KVServer(std::string_view address, ScriptBinding* owner) : KVServer(address, LinkFor(address), owner) {}

KVServer::KVServer(std::string_view address, std::unique_ptr<ServerLink> link, ScriptBinding* owner)
    : KVObject(owner), address_(address), link_(std::move(link)) {}

void KVServer::TraceCall(std::string_view method) const {
  Trace("KVServer::" + std::string(method) + " " + address_);
}

int KVServer::PlainWords(std::string_view method, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    // The length 4 is needed to bring the NUL into the set; a view built from the literal alone
    // would end before it. An empty word passes.
    if (word.find_first_of(std::string_view(" \r\n\0", 4)) == std::string_view::npos) continue;
    msg_Report(msg_Format("XKVServer::%.*s: argument holds a blank or a line break: %.*s",
                          static_cast<int>(method.size()), method.data(), static_cast<int>(word.size()),
                          word.data()),
               MSG_ERROR);
    return 0;
  }
  return 1;
}

void KVServer::SendMSCommand(std::string_view method, std::string_view text, int& status) {
  status = 1;
  if (link_ == nullptr) return;
  SetStatus(link_->LocalMSCommand(text), status);
  (void)method;
}

int KVServer::Connect() {
  TraceCall("Connect");
  if (link_ == nullptr) return 0;
  if (link_->Connect() == 0) return 1;
  std::string cause = link_->ConnectFailure();
  if (!cause.empty()) msg_Report("KVServer::Connect: " + cause, MSG_ERROR);
  return 0;
}

int KVServer::Login(std::string_view name) {
  TraceCall("Login");
  return link_ != nullptr && link_->Login(name) == 0 ? 1 : 0;
}

int KVServer::Ping(std::string_view text) {
  TraceCall("Ping");
  return link_ != nullptr && link_->Ping(text) == 0 ? 1 : 0;
}

void KVServer::LocalKVCommand(std::string_view line, int& status) {
  TraceCall("LocalKVCommand");
  status = 1;
  if (link_ != nullptr) SetStatus(link_->LocalKVCommand(line), status);
}

void KVServer::Kill() {
  TraceCall("Kill");
  if (link_ != nullptr) link_->Kill();
}

void KVServer::ReScan() {
  TraceCall("ReScan");
  if (link_ != nullptr) link_->LocalCFGCommand("rescan");
}

void KVServer::ReplicateFolder(std::string_view site, std::string_view product, std::string_view directory,
                               int& status) {
  TraceCall("ReplicateFolder");
  status = 1;
  if (link_ == nullptr) return;
  std::string checked;
  if (CheckDirectory("XKVServer::ReplicateFolder", directory, checked) != 0) return;
  if (PlainWords("ReplicateFolder", {site, product, checked}) == 0) return;
  if (link_->Import(site, product, checked) != 0) return;
  // The import comes first; only a product the local database does not know yet is then
  // introduced, with the directory just checked.
  if (cil_ProductExists(product, "") == 0) {
    const std::string line = "introduce product \"" + std::string(product) + "\" \"" + checked + "\"";
    if (RouteCommand(product, line, this) == -1) return;
  }
  // The documents follow as far as the server has them; a missing one is
  // asked for again by the next GetCil.
  if (RequestAttributeFiles(product) != 0) ReportFailedRequests("ReplicateFolder", product);
  status = 0;
}

void KVServer::UndoReplicateFolder(std::string_view folder, int& status) {
  TraceCall("UndoReplicateFolder");
  status = 1;
  if (PlainWords("UndoReplicateFolder", {folder}) == 0) return;
  SendMSCommand("UndoReplicateFolder", "undo replicate folder " + std::string(folder), status);
}

void KVServer::UndoExportBranch(std::string_view product, std::string_view branch, int& status) {
  TraceCall("UndoExportBranch");
  status = 1;
  if (link_ == nullptr || PlainWords("UndoExportBranch", {product, branch}) == 0) return;
  KVProductBinding records(product, GetMessageSink());
  int flag = 1;
  const std::string site = records.Product()->ShowBranchSite(branch, flag);
  // flag starts at 1 and must be 0 after the lookup; otherwise there is no site to send the undo
  // to.
  if (flag != 0) return;
  link_->GetStructure(product);
  // The missing documents are requested before the site is asked to undo the export, and a failure
  // here stops the operation.
  if (RequestMissingDocuments(product) != 0) return;
  if (link_->RemoteMSCommand(site, "undo export branch " + std::string(product) + " " + std::string(branch)) != 0) {
    return;
  }
  // The local record goes last, so a refusal by the site leaves it in place. This call also sets
  // the final status.
  records.Product()->RemoveBranchSite(branch, status);
}

void KVServer::IntroduceFolder(std::string_view product, std::string_view directory, int& status) {
  TraceCall("IntroduceFolder");
  status = 1;
  if (link_ == nullptr) return;
  std::string checked;
  if (CheckDirectory("XKVServer::IntroduceFolder", directory, checked) != 0) return;
  if (PlainWords("IntroduceFolder", {product, checked}) == 0) return;
  SendMSCommand("IntroduceFolder", "introduce folder " + std::string(product) + " " + checked, status);
}

void KVServer::PurgeVersion(std::string_view first, std::string_view second, int& status) {
  TraceCall("PurgeVersion");
  status = 1;
  if (PlainWords("PurgeVersion", {first, second}) == 0) return;
  SendMSCommand("PurgeVersion", "purge version " + std::string(first) + " " + std::string(second), status);
}

void KVServer::CleanVersion(std::string_view first, std::string_view second, int& status) {
  TraceCall("CleanVersion");
  status = 1;
  if (PlainWords("CleanVersion", {first, second}) == 0) return;
  SendMSCommand("CleanVersion", "clean version " + std::string(first) + " " + std::string(second), status);
}

int KVServer::GetLocalSiteMatrix(std::string_view first, std::string_view second) {
  TraceCall("GetLocalSiteMatrix");
  if (PlainWords("GetLocalSiteMatrix", {first, second}) == 0) return -1;
  int status = 1;
  SendMSCommand("GetLocalSiteMatrix", "create sitematrix " + std::string(first) + " " + std::string(second), status);
  return status == 0 ? 0 : -1;
}

// For "my.host:80" the result is "my_host". Without a colon, find gives npos and the whole address
// is taken.
std::string KVServer::MatrixFileName() const {
  std::string name = address_.substr(0, address_.find(':'));
  for (char& c : name) {
    if (c == ' ' || c == '.') c = '_';
  }
  return name;
}

int KVServer::GetRemoteSiteMatrix(std::string_view site, std::string_view local_file) {
  TraceCall("GetRemoteSiteMatrix");
  if (link_ == nullptr || PlainWords("GetRemoteSiteMatrix", {site}) == 0) return -1;
  const std::string matrix = MatrixFileName() + ".mtx";
  // The name comes from the address, where only blanks and '.' were replaced, so it could still
  // hold a line break and is checked like a script's word.
  if (PlainWords("GetRemoteSiteMatrix", {matrix}) == 0) return -1;
  if (link_->RemoteMSCommand(site, "create sitematrix " + matrix) != 0) return -1;
  // The file can be fetched only after the remote command above has created it.
  return link_->GetFile(site, matrix, local_file) == 0 ? 0 : -1;
}

void KVServer::GrabPendingMaster(std::string_view site, std::string_view product, int& status) {
  TraceCall("GrabPendingMaster");
  status = 1;
  if (link_ == nullptr || PlainWords("GrabPendingMaster", {site, product}) == 0) return;
  // Structure and missing documents are requested before the master role is asked for; a failure
  // in either leaves the remote site unasked.
  if (link_->GetStructure(product) != 0) return;
  if (RequestMissingDocuments(product) != 0) return;
  if (link_->RemoteMSCommand(site, "grab pending master " + std::string(product)) != 0) return;
  // Fetched a second time because the command just run may have changed the structure; this last
  // transfer decides the status.
  SetStatus(link_->GetStructure(product), status);
}

void KVServer::GetCil(std::string_view product, int& status) {
  TraceCall("GetCil");
  status = 1;
  if (link_ == nullptr || link_->GetStructure(product) != 0) return;
  // Failed document requests give only a warning: status reports whether the structure arrived.
  if (RequestAttributeFiles(product) != 0) ReportFailedRequests("GetCil", product);
  status = 0;
}

void KVServer::GetVersion(std::string_view product, std::string_view version, int& status) {
  TraceCall("GetVersion");
  status = 1;
  if (link_ != nullptr) SetStatus(RequestVersion(product, version), status);
}

void KVServer::GetVault(std::string_view product, int& status) {
  TraceCall("GetVault");
  status = 1;
  if (link_ != nullptr) SetStatus(RequestVersion(product, ""), status);
}

void KVServer::GetDocument(std::string_view product, std::string_view version, std::string_view document,
                           int& status) {
  TraceCall("GetDocument");
  status = 1;
  if (link_ == nullptr) return;
  KVDocumentBinding binding(product, version, document, GetMessageSink());
  int flag = 1;
  const std::string doc_version = binding.Document()->GetDocVersName(flag);
  // The request needs the document version's name, so a lookup that leaves flag nonzero ends the
  // call before anything is sent. Unlike Walk, no test is made for a file already there.
  if (flag != 0) return;
  SetStatus(link_->GetDocVersOne(product, version, document, doc_version), status);
}

int KVServer::RequestAttributeFiles(std::string_view product) { return Walk(product, kAttributeFiles, ""); }
int KVServer::RequestVersion(std::string_view product, std::string_view version) {
  return Walk(product, kOneVersion, version);
}
int KVServer::RequestMissingDocuments(std::string_view product) { return Walk(product, kMissingDocuments, ""); }

// One pass over the product's versions in the local database, feeding one
// batch; a version's document records are read before the next version.
int KVServer::Walk(std::string_view product, int mode, std::string_view version) {
  if (link_ == nullptr) return -1;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  {
    // The silence covers just the lookup: an unknown product gives -1 without a message, while
    // later steps may report.
    SilenceScope quiet;
    if (cmd_FindProduct("#", product, cursor, true) != 0) return -1;
  }
  last_failed_ = 0;
  DocVersBatch batch(*link_, product);
  while ((mode == kAttributeFiles ? cursor.NextNamedVersion() : cursor.NextVersion()) == 0) {
    const CilRecord& record = cursor.Version();
    std::string name(DisplayName(record));
    if (mode == kOneVersion) {
      bool match = false;
      // An empty request matches the record without a version line. Otherwise records with one are
      // compared by name, ignoring case, then by alias list.
      if (version.empty()) {
        match = record.VersionLine().empty();
      } else if (!record.VersionLine().empty()) {
        match = cstr_CompareNoCase(DisplayName(record), version) == 0 ||
                (!record.VersionAliases().empty() && cil_NameInList(version, record.VersionAliases()) != 0);
      }
      if (!match) continue;
      // The request carries the name asked for, so an alias is sent as the alias and not as the
      // record's own name.
      name.assign(version);
    }
    while (cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsDocVersion()) continue;
      if (mode == kAttributeFiles) {
        // Raising the name first makes the match ignore case: "a.oaf" is kept, "a.txt" is skipped.
        std::string upper(entry.DocName());
        if (cstr_Match(cstr_ToUpper(upper), "*.OAF") == 0) continue;
      }
      std::string path;
      if (cil_DocumentPath(cursor.ProductEntry(), record, entry, path) != 0) continue;
      // Both are needed to skip: an entry without a file number is requested even when something
      // exists at its path.
      if (!entry.DocFileNumber().empty() && rafcc_Exists(path) != 0) continue;
      batch.Add(name, entry.DocName(), cursor.EntryVersion(), path);
    }
    // One match ends the walk. If none is found, nothing is sent and the result is 0.
    if (mode == kOneVersion) break;
  }
  const int result = batch.Flush();
  // Read after Flush, which may still add the last batch to the count.
  last_failed_ = batch.Failed();
  return result;
}

void KVServer::ReportFailedRequests(std::string_view method, std::string_view product) const {
  if (last_failed_ == 0) return;
  msg_Report(msg_Format("XKVServer::%.*s: %zu document requests failed: %.*s", static_cast<int>(method.size()),
                        method.data(), last_failed_, static_cast<int>(product.size()), product.data()),
             MSG_WARNING);
}

// The model's route for a changing line when a server address is set
// (objects/model/command_routing.h): it sends the line through a KVServer.
int RunRemoteCommand(std::string_view server, std::string_view line) {
  // No server gives -1 without a message; the failures below go through fail, which reports and
  // returns -1.
  if (server.empty()) return -1;
  auto fail = [&](const char* what) {
    msg_Report(msg_Format("%.*s: %s : %.*s", static_cast<int>(line.size()), line.data(), what,
                          static_cast<int>(server.size()), server.data()),
               MSG_ERROR);
    return -1;
  };
  // One connection per line: the server keeps no session between commands.
  KVServerBinding binding(server, nullptr);
  KVServer& link = *binding.Server();
  // Connect and Login answer 1 for success, while status below is 0 for success.
  if (link.Connect() != 1) return fail("can not connect to");
  if (link.Login(sys_UserId()) != 1) return fail("can not login to");
  int status = 1;
  link.LocalKVCommand(line, status);
  if (status != 0) return fail("command was not successful");
  return 0;
}
