// Request header bytes, HTTP dates and Base64.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/http_message.h"
#include "web/http_settings.h"
#include "web/http_time.h"
#include "web/web_session.h"

namespace {

// Settings and cookies are reached through static accessors and so outlive a test. Each test here
// starts from HttpSettings::Init() and an empty store. Teardown clears only the cookies, so a test
// that changes settings has to put them back itself.
class RequestTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpSettings::Init();
    CookieStore::Get().Reset();
  }
  void TearDown() override { CookieStore::Get().Reset(); }
};

TEST_F(RequestTextTest, HeaderBytesAreExact) {
  WebSession session("http://example.org/dir/doc.txt");
  HttpRequest request;
  session.InitRequest(request);
  request.method = "GET";
  // Fields left empty in the request are left out of the text altogether, not sent as names with
  // blank values.
  EXPECT_EQ(http_RequestText(session, request),
            "GET /dir/doc.txt HTTP/1.1\r\n"
            "Host: example.org\r\n"
            "Connection: close\r\n"
            "User-Agent: Mozilla/4.0 (compatible; Lustrafenn 2.2)\r\n"
            "\r\n");

  // An empty password still sends the user name and the colon.
  request.user = "u";
  // The credentials are encoded as "u:", the two bytes 75 3A, which gives "dTo=" in the expected
  // text.
  request.password = "";
  request.content_length = 12;
  request.content_type = "text/xml";
  request.depth = "1";
  request.timeout = "infinity";
  request.if_modified_since = "Sun, 06 Nov 1994 08:49:37 GMT";
  // The first request was initialised before the session had a lock token, so a second one is
  // initialised to show that InitRequest hands the token on, and its value is then copied over.
  session.set_lock_token("<opaquelocktoken:1>");
  HttpRequest locked;
  session.InitRequest(locked);
  request.lock_token = locked.lock_token;
  // The request path is /dir/doc.txt. The cookie without a path and the one for /dir both match
  // it, while the one for /other must stay out, which leaves "a=1;b=2".
  CookieStore::Get().SetCookie("example.org", "/dir/doc.txt", "a=1");
  CookieStore::Get().SetCookie("example.org", "/dir/doc.txt", "b=2; path=/dir");
  CookieStore::Get().SetCookie("example.org", "/dir/doc.txt", "c=3; path=/other");
  EXPECT_EQ(http_RequestText(session, request),
            "GET /dir/doc.txt HTTP/1.1\r\n"
            "Host: example.org\r\n"
            "Connection: close\r\n"
            "Content-Type: text/xml\r\n"
            "Content-Length: 12\r\n"
            "Authorization: Basic dTo=\r\n"
            "Cookie: a=1;b=2\r\n"
            "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
            "Lock-Token: <opaquelocktoken:1>\r\n"
            "User-Agent: Mozilla/4.0 (compatible; Lustrafenn 2.2)\r\n"
            "Depth: 1\r\n"
            "Timeout: infinity\r\n"
            "\r\n");
}

// A value that would end its header field (many come from servers: tags,
// dates, cookies, lock tokens) keeps the whole request from going out.
TEST_F(RequestTextTest, AValueThatWouldEndItsFieldKeepsTheRequestBack) {
  WebSession session("http://example.org/dir/doc.txt");
  struct Case {
    const char* field;
    // A pointer to member lets one loop place the bad value in whichever string field the row
    // names.
    std::string HttpRequest::*member;
    std::string value;
  };
  // The Timeout row gives its length, 9, because "Second-1" is 8 characters and the NUL after it
  // must be part of the value. Lock tokens are held to more than line ends: a closing bracket or a
  // blank inside one is refused too.
  const Case cases[] = {
      {"If-None-Match", &HttpRequest::if_none_match, "\"v1\"\r\nX-Injected: 1"},
      {"If-Modified-Since", &HttpRequest::if_modified_since, "Sun, 06 Nov 1994\n08:49:37 GMT"},
      {"Host", &HttpRequest::host, "example.org\rX-Injected: 1"},
      {"Timeout", &HttpRequest::timeout, std::string("Second-1\0", 9)},
      {"Lock-Token", &HttpRequest::lock_token, "opaquelocktoken:1\r\nX-Injected: 1"},
      {"Lock-Token", &HttpRequest::lock_token, "opaquelocktoken:1> (<other>"},
      {"Lock-Token", &HttpRequest::lock_token, "opaquelocktoken:a b"},
      {"If", &HttpRequest::if_lock, "<opaquelocktoken:1\x7f>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh request for each row leaves one bad field at a time, so the name returned can only
    // come from that row.
    HttpRequest request;
    session.InitRequest(request);
    request.method = "GET";
    request.*c.member = c.value;
    EXPECT_EQ(http_UnsafeField(session, request), c.field);
    EXPECT_EQ(http_write_request(session, request), 0);
  }
  // The counterpart: a bracketed token and a tab inside an entity tag are acceptable, and an empty
  // name means that no field was refused.
  HttpRequest request;
  session.InitRequest(request);
  request.method = "GET";
  request.lock_token = "<opaquelocktoken:1>";
  request.if_none_match = "W/\"tab\tinside\"";
  EXPECT_EQ(http_UnsafeField(session, request), "");
}

TEST(HttpChallengesTest, SchemesAndTheBasicRealm) {
  struct Case {
    std::string list;
    std::vector<std::string> schemes;
    std::string basic_realm;
  };
  // Commas inside quotes must not split the list, and a name followed by "=" is a parameter, not a
  // scheme. Schemes keep their order and spelling, yet "basic" still supplies the realm. A Digest
  // or Bearer realm is never reported as the Basic one.
  const Case cases[] = {
      {"Basic realm=\"area\"", {"Basic"}, "area"},
      {"Digest realm=\"d\", nonce=\"a,b\", qop=\"auth,auth-int\"", {"Digest"}, ""},
      {"Negotiate, Digest realm=\"d\", nonce=\"n\", basic realm=\"b, c\"", {"Negotiate", "Digest", "basic"}, "b, c"},
      {"Bearer realm=\"x\", Basic charset=\"UTF-8\", realm=unquoted", {"Bearer", "Basic"}, "unquoted"},
      {"NTLM TlRMTVNTUAABAAAAB4IIAAAAAAAAAAAAAAAAAAAAAAA=", {"NTLM"}, ""},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    HttpChallenges found = http_ParseChallenges(c.list);
    EXPECT_EQ(found.schemes, c.schemes);
    EXPECT_EQ(found.basic_realm, c.basic_realm);
  }
}

TEST_F(RequestTextTest, VersionPortAndProxyShapeTheRequestLine) {
  WebSession session("http://example.org:8080/a/b");
  HttpRequest request;
  session.InitRequest(request);
  EXPECT_EQ(request.host, "example.org:8080");
  EXPECT_EQ(request.uri, "/a/b");
  EXPECT_EQ(session.url_port(), 8080);
  EXPECT_EQ(WebSession("http://example.org/x").url_port(), 80);

  // Version 10 stands for HTTP/1.0, where the Host field stays empty. Through a proxy the request
  // line carries the whole URL instead of the path. Reusing the same request also shows that
  // InitRequest overwrites the earlier host and URI.
  HttpSettings::Get().version = 10;
  HttpSettings::Get().proxy_host = "proxy.local";
  HttpSettings::Get().proxy_port = 3128;
  WebSession proxied("http://example.org:8080/a/b");
  proxied.InitRequest(request);
  EXPECT_EQ(request.protocol, "HTTP/1.0");
  EXPECT_EQ(request.host, "");
  EXPECT_EQ(request.uri, "http://example.org:8080/a/b");
  EXPECT_EQ(proxied.proxy_host(), "proxy.local");
  HttpSettings::Get().proxy_except = "example.org";
  WebSession excepted("http://example.org/a");
  EXPECT_EQ(excepted.proxy_host(), "");
  // Teardown leaves the settings alone, so the proxy and version are undone here for tests outside
  // this fixture.
  HttpSettings::Init();
}

TEST(HttpTimeTest, TheThreeFormsGiveOneInstant) {
  HttpTime rfc1123, rfc850, asctime;
  // ASSERT is used because the comparisons below mean nothing unless all three texts were parsed.
  // The third form pads a one-digit day with a blank.
  ASSERT_EQ(rfc1123.Parse("Sun, 06 Nov 1994 08:49:37 GMT"), 1);
  ASSERT_EQ(rfc850.Parse("Sunday, 06-Nov-94 08:49:37 GMT"), 1);
  ASSERT_EQ(asctime.Parse("Sun Nov  6 08:49:37 1994"), 1);
  EXPECT_EQ(rfc1123.seconds(), 784111777);
  EXPECT_TRUE(rfc1123.Equals(rfc850));
  EXPECT_TRUE(rfc1123.Equals(asctime));
  EXPECT_EQ(rfc1123.Format(), "Sun, 06 Nov 1994 08:49:37 GMT");
  // The usual "Last-Modified:" value keeps its leading blank.
  HttpTime blank;
  EXPECT_EQ(blank.Parse("  Thu, 01 Jan 1970 00:00:00   GMT"), 1);
  EXPECT_EQ(blank.seconds(), 0);
  EXPECT_EQ(http_FormatDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST(HttpTimeTest, TwoDigitYearsAndBadFields) {
  struct Case {
    const char* text;
    bool valid;
    int year;
  };
  // Two-digit years turn at 71: 70 is read as 2070 and 71 as 1971. The weekday is not checked
  // against the date, since 1 January 2000 was a Saturday and the row saying Friday is accepted.
  // Month names are case-sensitive, seconds are required, and a four-digit year before 1970 is
  // refused.
  const std::vector<Case> cases = {
      {"Thursday, 01-Jan-70 00:00:00 GMT", true, 2070},
      {"Friday, 01-Jan-71 00:00:00 GMT", true, 1971},
      {"Friday, 01-Jan-00 00:00:00 GMT", true, 2000},
      {"Sun, 06 Foo 1994 08:49:37 GMT", false, 0},
      {"Sun, 06 nov 1994 08:49:37 GMT", false, 0},
      {"Sun, 32 Nov 1994 08:49:37 GMT", false, 0},
      {"Sun, 06 Nov 1994 24:00:00 GMT", false, 0},
      {"Sun, 06 Nov 1969 08:49:37 GMT", false, 0},
      {"Sun, 06 Nov 1994 08:49 GMT", false, 0},
      {"Sun, xx Nov 1994 08:49:37 GMT", false, 0},
      {"yesterday", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HttpTime time;
    EXPECT_EQ(time.Parse(c.text), c.valid ? 1 : 0);
    EXPECT_EQ(time.valid(), c.valid);
    if (c.valid) {
      EXPECT_EQ(time.year(), c.year);
    }
  }
  // A refused date leaves a valid time as it was.
  HttpTime kept;
  // 2000 is a leap year because it divides by 400, so 29 February is accepted. Set() is given no
  // weekday; the "Tue" below is worked out from the date.
  ASSERT_EQ(kept.Set(2000, 2, 29, 12, 0, 0), 1);
  EXPECT_EQ(kept.Parse("Sun, 06 Foo 1994 08:49:37 GMT"), 0);
  EXPECT_TRUE(kept.valid());
  EXPECT_EQ(kept.Format(), "Tue, 29 Feb 2000 12:00:00 GMT");
  // A time that was never set counts as past.
  EXPECT_EQ(HttpTime().IsPast(), 1);
  HttpTime now;
  now.Now();
  EXPECT_TRUE(now.valid());
}

TEST(Base64Test, GroupsAndPadding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"u:p", "dTpw"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64_encode(bytes), text) << bytes;
  // The length is given so that the NUL byte is encoded too. The bits of FF FE 00 split into 63,
  // 63, 56 and 0, which are "//4A"; bytes above 7F must be taken as unsigned for this to hold.
  EXPECT_EQ(base64_encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

}  // namespace
