// What the web client puts on the wire for a request header and what it
// takes from a response header.
//
// A request is an HttpRequest filled by the session (InitRequest) and the
// method, written in one piece by http_write_request. A response header is
// read by http_read_response into the session's HttpResponse, which holds
// the fields of that response only: every read starts from a cleared
// record, so a Content-Length or Location of an earlier answer (a "401"
// before) never applies to the next. Interim "1xx" answers are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WebSession;
class StringListWriter;

struct HttpRequest {
  std::string method;
  std::string uri;
  std::string protocol;  // "HTTP/1.1" or "HTTP/1.0"
  std::string host;      // with ":port" when the port is not 80
  std::string date;
  std::string connection;
  std::string content_type;
  std::int64_t content_length = 0;
  std::string user;
  std::string password;
  std::string if_modified_since;
  std::string if_none_match;  // an entity tag, sent as it was received
  std::string lock_token;  // sent as "Lock-Token: <token>"
  // A held lock's token, sent tagged with the request's resource:
  // "If: <http://host/path> (<token>)", or untagged ("If: (<token>)") when
  // the server matched no tag of an escaped name.
  std::string if_lock;
  bool if_untagged = false;
  std::string user_agent;
  std::string depth;
  std::string timeout;
};

struct HttpResponse {
  std::string protocol;
  std::string status;  // "200"; "" when the status line had none
  std::string last_modified;
  std::string etag;
  std::string date;  // the server's clock when it answered
  std::string connection;
  std::int64_t content_length = -1;  // -1: none given
  std::string transfer_encoding;
  // "Content-Encoding": the codings of every such field, joined with ", ".
  std::string content_encoding;
  std::string location;
  std::string lock_token;
  // "WWW-Authenticate": the challenges of every such field, joined with
  // ", " as one list.
  std::string authenticate;
};

// The longest header line and the most header bytes of one response; a
// peer sending more fails the request instead of filling memory.
inline constexpr std::size_t kHttpMaxHeaderLine = 64 * 1024;
inline constexpr std::size_t kHttpMaxHeader = 1024 * 1024;

// The request header's bytes, the session's cookie line included. A
// request without a body (GET, HEAD) carries no Content-Length.
std::string http_RequestText(WebSession& session, const HttpRequest& request);
// The name of the first header field whose value cannot go on the wire
// as one field ("" when all can): a control byte in any value (a CR or LF
// would end the field and start one the sender chose), and in a lock
// token also a blank or '>', which would end the token's angle brackets.
// Several values come from servers (entity tags, dates, cookies, lock
// tokens, redirect hosts): none of them may add a field of its own.
std::string http_UnsafeField(WebSession& session, const HttpRequest& request);
// 1 when the value can stand in a header field: no control byte but TAB.
bool http_FitsField(std::string_view value);
// 1 when the token (bare or in angle brackets) can stand in a header.
bool http_TokenFitsHeader(std::string_view token);
// Sends the request header; 1, or 0 when the connection failed or a value
// cannot go on the wire (http_UnsafeField): nothing is sent then.
int http_write_request(WebSession& session, const HttpRequest& request);
// The authentication schemes the challenges offer, in order ("Basic",
// "Digest"), and the realm of the Basic one ("" for none).
struct HttpChallenges {
  std::vector<std::string> schemes;
  std::string basic_realm;
  bool OffersBasic() const;
};
HttpChallenges http_ParseChallenges(std::string_view list);
// Reads a response header into `response` (cleared first); Set-Cookie
// values go to the session. 1 with a status line and a whole header, else 0
// (closed or failed connection, a line or header over its limit, a
// Content-Length that is not a number, two that differ). With 0, `cause`
// (when given) says which, naming the limit that was reached; "" when the
// connection ended or failed (the session knows why).
int http_read_response(WebSession& session, HttpResponse& response, std::string* cause = nullptr);
// Sends each piece of the writer in order; 1, or 0 when one failed.
int http_SendLines(WebSession& session, const StringListWriter& writer);
// The value of the leading hexadecimal digits; false without any, or when
// the value exceeds `limit`.
bool http_ParseHex(std::string_view text, std::int64_t limit, std::int64_t& value);
// 1 when the text begins with the prefix, ignoring ASCII case.
bool http_StartsNoCase(std::string_view text, std::string_view prefix);
// The codings a Content-Encoding or Transfer-Encoding list names other
// than "identity", in order, without their blanks.
std::vector<std::string_view> http_Codings(std::string_view list);
