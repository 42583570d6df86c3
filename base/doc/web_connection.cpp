#include "base/doc/web_connection.h"

#include <utility>

#include "base/doc/doc_names.h"
#include "base/text/cstr.h"

namespace {

WebConnectionFactory& Factory() {
  static WebConnectionFactory factory;
  return factory;
}

// "scheme://host:port/path" with scheme and host in lower case, the port
// always given and one trailing '/' dropped; empty when it does not parse.
std::string Normalized(std::string_view url) {
  std::string scheme, host, directory, file;
  int port = 80;
  if (url_SplitServer(url, scheme, host, port, directory, file) != 1 || host.empty()) return {};
  std::string path = "/" + directory + file;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string out = scheme + "://" + host;
  cstr_ToLower(out);
  return out + ":" + std::to_string(port) + path;
}

}  // namespace

int WebConnection::Get(std::string& local_path) {
  (void)local_path;
  return 0;
}

int WebConnection::GetDisplayName(std::string& name) {
  name.clear();
  return 0;
}

WebConnectionFactory web_SetConnectionFactory(WebConnectionFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<DavConnection> web_NewConnection(std::string_view url) {
  std::unique_ptr<DavConnection> connection;
  if (Factory()) connection = Factory()(url);
  if (!connection) connection = std::make_unique<WebConnection>();
  return connection;
}

int web_SameResource(std::string_view href, std::string_view url) {
  std::string absolute(href);
  if (href.starts_with("/")) {
    // A server path: on the server of the URL.
    size_t marker = url.find("://");
    size_t slash = marker == std::string_view::npos ? std::string_view::npos : url.find('/', marker + 3);
    absolute = std::string(url.substr(0, slash)) + std::string(href);
  }
  std::string a = Normalized(absolute);
  return !a.empty() && a == Normalized(url) ? 1 : 0;
}

const ResourceRecord* ResourceList::Find(std::string_view url) const {
  for (const ResourceRecord& record : records)
    if (web_SameResource(record.href, url)) return &record;
  return nullptr;
}
