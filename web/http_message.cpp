#include "web/http_message.h"

#include "web/credentials.h"
#include "web/web_session.h"
#include "web/web_streams.h"

namespace {

void AddLine(std::string& text, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  text.append(name).append(value).append("\r\n");
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool ParseDecimal(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && http_StartsNoCase(a, b); }

// The status line: protocol up to the first blank, the code up to the next
// blank or the end.
void ParseStatusLine(std::string_view line, HttpResponse& response) {
  size_t blank = line.find(' ');
  response.protocol = std::string(line.substr(0, blank));
  if (blank == std::string_view::npos) return;
  std::string_view rest = line.substr(blank + 1);
  response.status = std::string(rest.substr(0, rest.find(' ')));
}

// One header line; false when its value cannot be taken.
bool ParseField(WebSession& session, std::string_view line, HttpResponse& response) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  std::string_view name = TrimBlanks(line.substr(0, colon));
  std::string_view value = TrimBlanks(line.substr(colon + 1));
  if (EqualsNoCase(name, "Connection")) {
    response.connection = std::string(value);
  } else if (EqualsNoCase(name, "Set-Cookie")) {
    session.StoreCookie(value);
  } else if (EqualsNoCase(name, "Content-Length")) {
    return ParseDecimal(value, response.content_length);
  } else if (EqualsNoCase(name, "Transfer-Encoding")) {
    response.transfer_encoding = std::string(value);
  } else if (EqualsNoCase(name, "Last-Modified")) {
    response.last_modified = std::string(value);
  } else if (EqualsNoCase(name, "ETag")) {
    response.etag = std::string(value);
  } else if (EqualsNoCase(name, "Date")) {
    response.date = std::string(value);
  } else if (EqualsNoCase(name, "Location") || EqualsNoCase(name, "Content-Location")) {
    response.location = std::string(value);
  } else if (EqualsNoCase(name, "Lock-Token")) {
    response.lock_token = std::string(value);
  } else if (EqualsNoCase(name, "WWW-Authenticate") && response.authenticate.empty()) {
    response.authenticate = std::string(value);
  }
  return true;
}

std::string Bracketed(std::string_view token) {
  if (token.empty() || token.front() == '<') return std::string(token);
  return "<" + std::string(token) + ">";
}

}  // namespace

bool http_StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

bool http_ParseHex(std::string_view text, std::int64_t limit, std::int64_t& value) {
  value = 0;
  size_t digits = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    if (value > (limit - digit) / 16) return false;
    value = value * 16 + digit;
    ++digits;
  }
  return digits > 0;
}

std::string http_RequestText(WebSession& session, const HttpRequest& request) {
  std::string text = request.method + " " + request.uri + " " + request.protocol + "\r\n";
  AddLine(text, "Host: ", request.host);
  AddLine(text, "Date: ", request.date);
  AddLine(text, "Connection: ", request.connection);
  AddLine(text, "Content-Type: ", request.content_type);
  // A message without a body says nothing of one: some servers refuse a
  // GET that announces a body, even an empty one.
  bool bodiless = request.content_length == 0 && (request.method == "GET" || request.method == "HEAD");
  if (!bodiless) text += "Content-Length: " + std::to_string(request.content_length) + "\r\n";
  if (!request.user.empty()) AddLine(text, "Authorization: Basic ", base64_encode(request.user + ":" + request.password));
  std::string cookies = session.AddCookies();
  if (!cookies.empty()) text += cookies + "\r\n";
  AddLine(text, "If-Modified-Since: ", request.if_modified_since);
  AddLine(text, "If-None-Match: ", request.if_none_match);
  // Tokens go out in angle brackets, whether held bare or as received.
  AddLine(text, "Lock-Token: ", Bracketed(request.lock_token));
  if (!request.if_lock.empty() && request.if_untagged) {
    AddLine(text, "If: ", "(" + Bracketed(request.if_lock) + ")");
  } else if (!request.if_lock.empty()) {
    // Tagged with the resource: some servers take an untagged list badly,
    // and the tag keeps the token to the one resource it was given for.
    std::string tag = request.uri;
    if (tag.starts_with('/') && !request.host.empty()) tag = "http://" + request.host + tag;
    AddLine(text, "If: ", "<" + tag + "> (" + Bracketed(request.if_lock) + ")");
  }
  AddLine(text, "User-Agent: ", request.user_agent);
  AddLine(text, "Depth: ", request.depth);
  AddLine(text, "Timeout: ", request.timeout);
  text += "\r\n";
  return text;
}

int http_write_request(WebSession& session, const HttpRequest& request) {
  // The header goes out in one piece: a server never sees half of it.
  std::string text = http_RequestText(session, request);
  return session.Write(text.data(), static_cast<int>(text.size()));
}

int http_read_response(WebSession& session, HttpResponse& response) {
  std::string line;
  int length = 0;
  size_t total = 0;
  for (;;) {
    response = HttpResponse();
    if (session.ReadLine(line, length) != 1) return 0;
    total += line.size();
    ParseStatusLine(line, response);
    for (;;) {
      if (session.ReadLine(line, length) != 1) return 0;
      if (line.empty()) break;
      total += line.size();
      if (total > kHttpMaxHeader || !ParseField(session, line, response)) return 0;
    }
    // An interim answer ("100 Continue") is followed by the real one.
    if (response.status.size() != 3 || response.status[0] != '1') return 1;
  }
}

int http_SendLines(WebSession& session, const StringListWriter& writer) {
  for (const std::string& piece : writer.pieces())
    if (!session.Write(piece.data(), static_cast<int>(piece.size()))) return 0;
  return 1;
}
