#include "base/doc/web_source.h"

#include <algorithm>
#include <vector>

#include "base/doc/doc_names.h"
#include "base/doc/list_sources.h"
#include "base/doc/web_connection.h"
#include "base/text/message.h"

namespace {

std::string WithoutStar(const std::string& name) {
  return name.ends_with('*') ? name.substr(0, name.size() - 1) : name;
}

// A display name may only name a path on the document's own server: one
// like "@other.host/x" appended after "scheme://host" would send every later
// request, the lock token with it, to another host.
bool IsServerPath(const std::string& name) {
  return name.starts_with('/') &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

std::string WebSource::RequestUrl() const { return cached_url().empty() ? WithoutStar(name()) : cached_url(); }

std::unique_ptr<DavConnection> WebSource::Connect() const {
  std::unique_ptr<DavConnection> connection = web_NewConnection(RequestUrl());
  connection->lock_token = token_;
  return connection;
}

int WebSource::ResolveUrl(std::string& out) {
  out = WithoutStar(name());
  std::string display;
  if (!Connect()->GetDisplayName(display) || !IsServerPath(display)) return 0;
  std::string scheme, host, directory, file;
  int port = 80;
  if (url_SplitServer(out, scheme, host, port, directory, file) != 1 || host.empty()) return 0;
  out = scheme + "://" + host;
  if (port != 80) out += ":" + std::to_string(port);
  out += display;
  return 0;
}

int WebSource::ResolvePath(std::string& out) {
  if (name().ends_with('*')) {
    if (listing_) {
      out = listing_->Path8();
      return 0;
    }
    ResourceList itself;
    Connect()->PropFind(0, itself);
    const ResourceRecord* record = itself.Find(RequestUrl());
    // Not a collection after all: the name is fetched as any document.
    if (record && record->collection != 0) return WriteListing(out);
  }
  std::string path;
  if (!Connect()->Get(path)) return -1;
  out = path;
  return 0;
}

int WebSource::WriteListing(std::string& out) {
  ResourceList members;
  Connect()->PropFind(1, members);
  AddFlags(DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY | DOCSRC_LISTING);
  const std::string url = RequestUrl();
  std::vector<std::string> lines;
  for (const ResourceRecord& record : members.records) {
    if (web_SameResource(record.href, url)) continue;
    const std::string& display = record.display_name;
    if (display.find_first_of("\r\n") != std::string::npos) {
      // The name would break its listing line or make two of it.
      msg_ReportF(MSG_WARNING, "Warning: name left out of the listing of %s: %s", url.c_str(),
                  listing_Printable(display).c_str());
      continue;
    }
    if (record.collection != 0) {
      std::string directory = display;
      if (directory.ends_with('/')) directory.pop_back();
      lines.push_back("d" + directory + "/*");
    } else {
      lines.push_back("f" + display);
    }
  }
  return listing_Write(listing_, lines, {}, out);
}

int WebSource::ReadState() {
  switch (Connect()->GetLockStatus()) {
    case WEBLOCK_MINE: AddFlags(DOCSRC_LOCKED); break;
    case WEBLOCK_OTHERS: AddFlags(DOCSRC_FOREIGN); break;
    case WEBLOCK_WRITE_PROTECTED: AddFlags(DOCSRC_READ_ONLY); break;
    case WEBLOCK_PARENT_PROTECTED: AddFlags(DOCSRC_DIR_READ_ONLY); break;
    default: break;
  }
  return 0;
}

int WebSource::DocumentExists() { return Connect()->Head() ? 1 : 0; }

int WebSource::LockDocument(std::string& stamp) {
  (void)stamp;
  // The held token changes only when the server gave a new one.
  std::string token = token_;
  if (!dav_lock(*Connect(), token)) {
    SetError("File is locked by others!");
    return -1;
  }
  token_ = std::move(token);
  AddFlags(DOCSRC_LOCKED);
  return 0;
}

int WebSource::UnlockDocument(const std::string& stamp) {
  (void)stamp;
  if (!Connect()->Unlock()) return -1;
  token_.clear();
  return 0;
}

int WebSource::RelockWithStamp(int flag, std::string& stamp) {
  if (!flag) return 0;
  token_ = stamp;
  return Lock(stamp);
}

std::unique_ptr<DocSource> WebSource::CheckOut(const std::string& stamp) {
  (void)stamp;
  if (!Connect()->CheckOut()) {
    SetError("Checkout failed!");
    return nullptr;
  }
  return std::make_unique<WebSource>(name(), base_name());
}

int WebSource::CommitDocument() { return Connect()->Put(cached_path()) ? 0 : -1; }

int WebSource::CreateDocument() { return Connect()->Put("") ? 0 : -1; }

int WebSource::DeleteDocument() { return Connect()->Delete() ? 0 : -1; }
