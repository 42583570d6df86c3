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

// One header line; false, with the cause, when its value cannot be taken.
bool ParseField(WebSession& session, std::string_view line, HttpResponse& response, std::string& cause) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  std::string_view name = TrimBlanks(line.substr(0, colon));
  std::string_view value = TrimBlanks(line.substr(colon + 1));
  if (EqualsNoCase(name, "Connection")) {
    response.connection = std::string(value);
  } else if (EqualsNoCase(name, "Set-Cookie")) {
    // A cookie goes back in the Cookie field of later requests: one that
    // could end that field is not kept.
    if (http_FitsField(value)) session.StoreCookie(value);
  } else if (EqualsNoCase(name, "Content-Length")) {
    std::int64_t length = -1;
    if (!ParseDecimal(value, length)) {
      cause = "a Content-Length that is not a number";
      return false;
    }
    // Two lengths that differ leave the body's end to whichever a reader
    // believes: the answer is not taken.
    if (response.content_length >= 0 && response.content_length != length) {
      cause = "two different Content-Length values";
      return false;
    }
    response.content_length = length;
  } else if (EqualsNoCase(name, "Transfer-Encoding") && !value.empty()) {
    // Each field adds codings to the list: the last one alone would hide
    // those before it.
    if (!response.transfer_encoding.empty()) response.transfer_encoding += ", ";
    response.transfer_encoding += value;
  } else if (EqualsNoCase(name, "Content-Encoding") && !value.empty()) {
    if (!response.content_encoding.empty()) response.content_encoding += ", ";
    response.content_encoding += value;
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
  } else if (EqualsNoCase(name, "WWW-Authenticate") && !value.empty()) {
    // Each field may offer other schemes: all of them decide what can
    // answer.
    if (!response.authenticate.empty()) response.authenticate += ", ";
    response.authenticate += value;
  }
  return true;
}

std::string Bracketed(std::string_view token) {
  if (token.empty() || token.front() == '<') return std::string(token);
  return "<" + std::string(token) + ">";
}

}  // namespace

std::vector<std::string_view> http_Codings(std::string_view list) {
  std::vector<std::string_view> found;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view coding = TrimBlanks(list.substr(at, comma - at));
    if (!coding.empty() && !EqualsNoCase(coding, "identity")) found.push_back(coding);
    at = comma + 1;
  }
  return found;
}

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

bool http_FitsField(std::string_view value) {
  for (char c : value) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

bool http_TokenFitsHeader(std::string_view token) {
  if (token.size() >= 2 && token.front() == '<' && token.back() == '>') token = token.substr(1, token.size() - 2);
  if (token.empty()) return false;
  for (char c : token) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte == 0x7F || byte == '<' || byte == '>') return false;
  }
  return true;
}

std::string http_UnsafeField(WebSession& session, const HttpRequest& request) {
  const struct {
    const char* name;
    const std::string& value;
  } fields[] = {
      {"request target", request.uri},  {"Host", request.host},
      {"Date", request.date},           {"Connection", request.connection},
      {"Content-Type", request.content_type}, {"If-Modified-Since", request.if_modified_since},
      {"If-None-Match", request.if_none_match}, {"User-Agent", request.user_agent},
      {"Depth", request.depth},         {"Timeout", request.timeout},
      {"method", request.method},
  };
  for (const auto& field : fields) {
    if (!http_FitsField(field.value)) return field.name;
  }
  // Blanks would end the request line early.
  if (request.uri.find(' ') != std::string::npos) return "request target";
  if (!request.lock_token.empty() && !http_TokenFitsHeader(request.lock_token)) return "Lock-Token";
  if (!request.if_lock.empty() && !http_TokenFitsHeader(request.if_lock)) return "If";
  if (!http_FitsField(session.AddCookies())) return "Cookie";
  return {};
}

int http_write_request(WebSession& session, const HttpRequest& request) {
  if (!http_UnsafeField(session, request).empty()) return 0;
  // The header goes out in one piece: a server never sees half of it.
  std::string text = http_RequestText(session, request);
  return session.Write(text.data(), static_cast<int>(text.size()));
}

int http_read_response(WebSession& session, HttpResponse& response, std::string* cause) {
  std::string line;
  int length = 0;
  size_t total = 0;
  std::string why;
  auto failed = [&] {
    if (why.empty() && line.size() > kHttpMaxHeaderLine)
      why = "a header line longer than " + std::to_string(kHttpMaxHeaderLine) + " bytes (the header-line bound)";
    if (cause != nullptr) *cause = why;
    return 0;
  };
  for (;;) {
    response = HttpResponse();
    if (session.ReadLine(line, length) != 1) return failed();
    total += line.size();
    ParseStatusLine(line, response);
    for (;;) {
      if (session.ReadLine(line, length) != 1) return failed();
      if (line.empty()) break;
      total += line.size();
      if (total > kHttpMaxHeader) {
        why = "a header larger than " + std::to_string(kHttpMaxHeader) + " bytes (the header bound)";
        return failed();
      }
      if (!ParseField(session, line, response, why)) return failed();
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

bool HttpChallenges::OffersBasic() const {
  for (const std::string& scheme : schemes)
    if (EqualsNoCase(scheme, "Basic")) return true;
  return false;
}

HttpChallenges http_ParseChallenges(std::string_view list) {
  // A list of challenges, each a scheme and its parameters, all separated
  // by commas: "Digest realm=\"a\", nonce=\"n\", Basic realm=\"b\"". A piece
  // that starts with a token not followed by '=' starts a challenge; the
  // others are parameters of the one before. Commas inside quotes belong
  // to their value.
  HttpChallenges found;
  bool in_basic = false;
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = at;
    bool quoted = false;
    for (; end < list.size(); ++end) {
      char c = list[end];
      if (c == '\\' && quoted && end + 1 < list.size()) {
        ++end;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        break;
      }
    }
    std::string_view piece = TrimBlanks(list.substr(at, end - at));
    at = end + 1;
    if (piece.empty()) continue;
    size_t token = piece.find_first_of(" \t=");
    std::string_view first = piece.substr(0, token);
    std::string_view rest = token == std::string_view::npos ? std::string_view() : TrimBlanks(piece.substr(token));
    std::string_view parameter = piece;
    if (!rest.starts_with('=')) {
      // A new challenge: its scheme, then maybe its first parameter.
      found.schemes.emplace_back(first);
      in_basic = EqualsNoCase(first, "Basic");
      parameter = rest;
    }
    if (!in_basic || !found.basic_realm.empty()) continue;
    size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || !EqualsNoCase(TrimBlanks(parameter.substr(0, equals)), "realm")) continue;
    std::string_view value = TrimBlanks(parameter.substr(equals + 1));
    if (value.starts_with('"')) {
      value.remove_prefix(1);
      value = value.substr(0, value.find('"'));
    }
    found.basic_realm = std::string(value);
  }
  return found;
}
