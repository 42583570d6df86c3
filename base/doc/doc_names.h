// Document names and URLs: the text steps a name goes through before it
// selects its document source.
//
// A name is expanded (a leading logical name, "~/"), a managed identity may be
// mapped onto a document server, file names become "file:" URLs, and a
// relative name is resolved against a base URL. Drive names keep their URL
// form 'file:///X|/dir'; a Linux absolute name '/dir/a' is 'file:///dir/a'.
// "file:///" stands for the set of all drives. All texts are in the escaped
// 8-bit form; functions taking a text by reference change it in place.
#pragma once

#include <string>
#include <string_view>

// The six parts of a URL: scheme ":" "//" net location path ";" params
// "?" query "#" fragment. Missing parts are empty.
struct UrlParts {
  std::string scheme;
  std::string netloc;
  std::string path;
  std::string params;
  std::string query;
  std::string fragment;
};

// Flags of url_SelectParts (0x10 and 0x20 pick from the last path segment).
enum : int {
  URL_NAME = 0x10,
  URL_EXTENSION = 0x20,
  URL_SCHEME = 0x800,
  URL_NETLOC = 0x1000,
  URL_PATH = 0x2000,
  URL_PARAMS = 0x4000,
  URL_QUERY = 0x8000,
  URL_FRAGMENT = 0x10000,
};

// Replaces a leading logical name and ':' ("ORVA_PROJ:x") by the value of
// that environment setting (no separator added), then "~/" or "~\" by the
// home directory. 1, or 0 when the named setting is not set.
int name_ExpandLogical(std::string& text);
// With KIVRASTO_SERVER set, "(prod;ver)dir/a" becomes
// "<server>/prod|ver/dir/a"; other texts stay.
void name_MapToServer(std::string& text);
// "X:\dir" -> "file:///X|/dir", "\\srv\sh" -> "file:////srv/sh"; '\' -> '/'.
void url_FileUrl(std::string& text);
// url_FileUrl, and "/abs" -> "file:///abs", "www.h" -> "http://www.h".
void url_Absolute(std::string& text);
// The URL of the current directory, ending in '/'; out stays unchanged when
// the directory cannot be had.
void url_CurrentDir(std::string& out);
// The current directory without a drive (there is none here); "" when it
// cannot be had.
std::string io_GetCwd();
// A "file:" URL back to a path ("file:///X|/d/" -> "X:/d/"); "file:///" and
// "file:///*" become the all-drives pattern "?:\*". Other texts stay.
void url_ToPath(std::string& text);

void url_Split(UrlParts& parts, std::string_view url);
void url_Join(const UrlParts& parts, std::string& out);
void url_SelectParts(const UrlParts& parts, int flags, std::string& out);
int url_IsRooted(const UrlParts& parts);
// Splits a server address «scheme://host:port/dir/file». 1 with the parts
// (empty for none; port 80 unless given), 0 on a format error (all parts
// empty).
int url_SplitServer(std::string_view text, std::string& scheme, std::string& host, int& port,
                    std::string& directory, std::string& file);
// The first n bytes of a text.
std::string url_CopyN(std::string_view text, size_t n);
// The name resolved against the base (relative URLs after RFC 1808).
void url_Resolve(std::string_view name, std::string_view base, std::string& out);
// Removes the "." and ".." segments of a URL's path as a client resolves
// them before it sends the URL (RFC 3986, 5.2.4), in place: "/a/./b/../c"
// is "/a/c". Escaped dots ("%2E") are characters here.
void url_RemoveDotSegments(std::string& path);
// 1 for a "." segment, 2 for "..", their dots raw or escaped ("%2E"):
// servers read both alike; else 0.
int url_DotSegment(std::string_view segment);
// A URL path as a server resolves it before it answers: empty segments
// dropped and dot segments resolved, so that "/dav//a/../b/" is "/dav/b/".
// A folder (a path ending in '/' or in a dot segment) keeps its '/'.
std::string url_ServerPath(std::string_view path);
