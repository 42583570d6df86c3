/*
 * Splits an identity text at its parentheses and semicolons and joins the four parts again. Parse
 * makes its checks before it assigns the first part, which is why a rejected text changes nothing.
 * The two path helpers cut at the last '.' of the stored path.
 */
#include "base/names/identity_text.h"

#include "base/text/message.h"

#include <cctype>

int VersionSpec::Parse(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  text.remove_prefix(start);
  if (text.empty() || text[0] != '(') return -1;
  std::size_t close = text.find(')', 1);
  if (close == std::string_view::npos) return -1;
  // Identities end up in database lines and lock lines that hold at most
  // 300 characters; a longer one cannot name anything stored.
  if (text.size() > kDatabaseLineMax) {
    msg_ReportF(MSG_ERROR, "Identity longer than %zu characters: %.*s", kDatabaseLineMax,
                static_cast<int>(text.size()), text.data());
    return -1;
  }
  std::string_view head = text.substr(1, close - 1);
  std::string_view tail = text.substr(close + 1);
  std::size_t semicolon = head.find(';');
  // A missing ';' makes substr run to the end and leaves the second part empty: "(prod)a.c" gives
  // product "prod" and path "a.c", which Format writes as "(prod;)a.c;".
  product.assign(head.substr(0, semicolon));
  version.assign(semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1));
  semicolon = tail.find(';');
  path.assign(tail.substr(0, semicolon));
  id.assign(semicolon == std::string_view::npos ? std::string_view() : tail.substr(semicolon + 1));
  return 0;
}

std::string VersionSpec::Format() const { return "(" + product + ";" + version + ")" + path + ";" + id; }

// Only the last '.' counts: "a.tar.gz" has the stem "a.tar" and the extension "gz".
std::string VersionSpec::PathStem() const {
  std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string VersionSpec::PathExtension() const {
  std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}
