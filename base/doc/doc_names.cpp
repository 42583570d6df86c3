#include "base/doc/doc_names.h"

#include <vector>

#include "base/names/path_names.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/files/temp_names.h"
#include "base/text/escaped_text.h"
#include "base/text/wchar.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Lower-case letters end the scan for a logical name: a name with one cannot
// be an environment setting's name as users write them ("c:\x", "http:").
bool IsLowerLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7); }

bool IsSchemeChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '.' ||
         c == '-';
}

// Removes "." and ".." segments of a merged relative path. The segments
// are found in `mask`, the path with its escapes' code bytes masked (a code
// byte may be '.' or '/'), and cut from both.
void RemoveDotSegments(std::string& path, std::string& mask) {
  auto erase = [&](size_t at, size_t count) {
    path.erase(at, count);
    mask.erase(at, count);
  };
  // "/./" -> "/" may create a new "/./" from "/././", so look again from the
  // same place.
  for (size_t at = mask.find("/./"); at != std::string::npos; at = mask.find("/./", at)) erase(at, 2);
  if (mask.size() >= 2 && mask.ends_with("/.")) erase(mask.size() - 1, 1);
  for (size_t at = mask.find("/../"); at != std::string::npos; at = mask.find("/../")) {
    if (at == 0) {
      erase(0, 3);
      continue;
    }
    size_t previous = mask.rfind('/', at - 1);
    size_t start = previous == std::string::npos ? 0 : previous + 1;
    erase(start, at + 4 - start);
  }
  if (mask.size() >= 3 && mask.ends_with("/..")) {
    size_t at = mask.size() - 3;
    if (at > 0) {
      size_t previous = mask.rfind('/', at - 1);
      if (previous != std::string::npos) erase(previous + 1, std::string::npos);
    }
  }
}

}  // namespace

void url_RemoveDotSegments(std::string& path) {
  std::string mask = esc_Masked(path);
  RemoveDotSegments(path, mask);
}

int name_ExpandLogical(std::string& text) {
  if (text.empty()) return 1;
  // Characters, not the code bytes of escapes: U+043A is ESC 0x04 0x3A.
  const std::string mask = esc_Masked(text);
  size_t i = 0;
  while (i < mask.size() && mask[i] != ':' && !IsLowerLetter(static_cast<unsigned char>(mask[i]))) ++i;
  // Position 1 is a drive letter's colon. A name with a separator in front of
  // its colon is a path (Linux names may hold ':'), never a setting's name.
  if (i < mask.size() && mask[i] == ':' && i >= 2) {
    std::string name = text.substr(0, i);
    if (mask.find_first_of("/\\") >= i) {
      std::string value;
      if (!env_Get(name, value)) return 0;
      text = path_JoinLogical(std::move(value), std::string_view(text).substr(i + 1));
    }
  }
  if (StartsWith(text, "~/") || StartsWith(text, "~\\")) text = rafcc_HomeDir() + text.substr(2);
  return 1;
}

void name_MapToServer(std::string& text) {
  if (!StartsWith(text, "(")) return;
  std::string server;
  if (!env_Get("KIVRASTO_SERVER", server) || server.empty()) return;
  text[0] = '/';
  size_t close = esc_Masked(text).find(')');
  if (close != std::string::npos) text[close] = '/';
  esc_Replace(text, ';', '|');
  if (server.back() == '/') server.pop_back();
  text = server + text;
}

void url_FileUrl(std::string& text) {
  if (text.size() >= 2) {
    // An escape's code byte is no drive's colon (U+3A00 is ESC 0x3A 0x00).
    if (text[1] == ':' && text[0] != kEscapeByte) {
      text[1] = '|';
      text.insert(0, "file:///");
    } else if (StartsWith(text, "\\\\")) {
      text.insert(0, "file://");
    }
  }
  esc_Replace(text, '\\', '/');
}

void url_Absolute(std::string& text) {
  // A name rooted on the current drive; this platform has no drive letters,
  // so the drive in front is empty and the root is the file system's.
  url_FileUrl(text);
  if (StartsWith(text, "/")) text.insert(0, "file://");
  if (StartsWith(text, "www.")) text.insert(0, "http://");
}

std::string io_GetCwd() { return sys_CurrentDir(); }

void url_CurrentDir(std::string& out) {
  std::string directory = sys_CurrentDir();
  if (directory.empty()) return;
  if (!sys_IsSeparator(directory.back())) directory += '/';
  url_Absolute(directory);
  out = directory;
}

void url_ToPath(std::string& text) {
  if (text == "file:///*" || text == "file:///") {
    text = "?:\\*";
    return;
  }
  if (!StartsWith(text, "file://")) return;
  text.erase(0, 7);
  if (text.size() >= 3 && text[0] == '/' && text[1] != kEscapeByte && text[2] == '|') {
    text[2] = ':';
    text.erase(0, 1);
  }
  // Paths this system produces use '/'; the URL already has them.
}

void url_Split(UrlParts& parts, std::string_view url) {
  parts = UrlParts{};
  // The delimiters are characters: a code byte of an escape (U+4E23 is ESC
  // 0x4E 0x23) delimits nothing. They are looked for in `mask`, cut in step.
  const std::string masked = esc_Masked(url);
  std::string_view mask = masked;
  auto cut = [&](size_t start, size_t count = std::string_view::npos) {
    url = url.substr(start, count);
    mask = mask.substr(start, count);
  };
  size_t hash = mask.find('#');
  if (hash != std::string_view::npos) {
    parts.fragment = url.substr(hash + 1);
    cut(0, hash);
  }
  size_t i = 1;
  while (i < mask.size() && IsSchemeChar(static_cast<unsigned char>(mask[i]))) ++i;
  if (!url.empty() && i < mask.size() && mask[i] == ':' && mask[0] != kEscapeByte) {
    parts.scheme = url.substr(0, i);
    cut(i + 1);
  }
  if (StartsWith(url, "//")) {
    size_t slash = mask.find('/', 2);
    if (slash == std::string_view::npos) {
      parts.netloc = url.substr(2);
      return;
    }
    parts.netloc = url.substr(2, slash - 2);
    cut(slash);
  }
  size_t question = mask.find('?');
  if (question != std::string_view::npos) {
    parts.query = url.substr(question + 1);
    cut(0, question);
  }
  size_t semicolon = mask.find(';');
  if (semicolon != std::string_view::npos) {
    parts.params = url.substr(semicolon + 1);
    cut(0, semicolon);
  }
  parts.path = url;
}

void url_Join(const UrlParts& parts, std::string& out) {
  out.clear();
  if (!parts.scheme.empty()) out += parts.scheme + ":";
  if (!parts.netloc.empty())
    out += "//" + parts.netloc;
  else if (esc_Masked(parts.path).find('/') != std::string::npos)
    out += "//";
  out += parts.path.empty() ? std::string("/") : parts.path;
  if (!parts.params.empty()) out += ";" + parts.params;
  if (!parts.query.empty()) out += "?" + parts.query;
  if (!parts.fragment.empty()) out += "#" + parts.fragment;
}

void url_SelectParts(const UrlParts& parts, int flags, std::string& out) {
  out.clear();
  switch (flags) {
    case URL_SCHEME: out = parts.scheme; return;
    case URL_NETLOC: out = parts.netloc; return;
    case URL_PATH: out = parts.path; return;
    case URL_PARAMS: out = parts.params; return;
    case URL_QUERY: out = parts.query; return;
    case URL_FRAGMENT: out = parts.fragment; return;
    default: break;
  }
  if ((flags & URL_SCHEME) && !parts.scheme.empty()) out += parts.scheme + ":";
  if (flags & URL_NETLOC) out += "//" + parts.netloc;
  if (flags & URL_PATH) out += parts.path.empty() ? std::string("/") : parts.path;
  if ((flags & URL_PARAMS) && !parts.params.empty()) out += ";" + parts.params;
  if ((flags & URL_QUERY) && !parts.query.empty()) out += "?" + parts.query;
  if ((flags & URL_FRAGMENT) && !parts.fragment.empty()) out += "#" + parts.fragment;
  if ((flags & (URL_NAME | URL_EXTENSION)) && !(flags & URL_PATH)) {
    const std::string mask = esc_Masked(parts.path);
    size_t slash = mask.rfind('/');
    if (slash == std::string::npos) return;
    std::string segment = parts.path.substr(slash + 1);
    size_t dot = mask.rfind('.');
    dot = dot == std::string::npos || dot < slash ? std::string::npos : dot - slash - 1;
    if ((flags & (URL_NAME | URL_EXTENSION)) == (URL_NAME | URL_EXTENSION))
      out += segment;
    else if (flags & URL_NAME)
      out += dot == std::string::npos ? segment : segment.substr(0, dot);
    else if (flags == URL_EXTENSION && dot != std::string::npos)
      out += segment.substr(dot + 1);
  }
}

int url_IsRooted(const UrlParts& parts) { return StartsWith(parts.path, "/") ? 1 : 0; }

void url_Resolve(std::string_view name, std::string_view base, std::string& out) {
  if (name.empty()) {
    out = base;
    return;
  }
  UrlParts url, base_url;
  url_Split(url, name);
  url_Split(base_url, base);
  if (!url.scheme.empty()) {
    url_Join(url, out);
    return;
  }
  url.scheme = base_url.scheme;
  if (url.netloc.empty()) {
    url.netloc = base_url.netloc;
    if (url_IsRooted(url)) {
      // A rooted path still loses its "." and ".." segments, so that no
      // name climbs out through them after it was checked.
      url_RemoveDotSegments(url.path);
    } else if (url.path.empty()) {
      url.path = base_url.path;
      if (url.params.empty()) {
        url.params = base_url.params;
        if (url.query.empty()) url.query = base_url.query;
      }
    } else {
      size_t slash = esc_Masked(base_url.path).rfind('/');
      std::string merged = slash == std::string::npos ? std::string() : base_url.path.substr(0, slash + 1);
      merged += url.path;
      url_RemoveDotSegments(merged);
      url.path = merged;
    }
  }
  url_Join(url, out);
}

std::string url_CopyN(std::string_view text, size_t n) { return std::string(text.substr(0, n)); }

int url_SplitServer(std::string_view text, std::string& scheme, std::string& host, int& port,
                    std::string& directory, std::string& file) {
  scheme.clear();
  host.clear();
  directory.clear();
  file.clear();
  port = 80;
  auto fail = [&]() {
    scheme.clear();
    host.clear();
    directory.clear();
    file.clear();
    return 0;
  };
  if (text.empty()) return 0;
  // The delimiters are characters, looked for in `mask` (the code bytes of
  // escapes masked), which is cut in step with the rest.
  const std::string masked = esc_Masked(text);
  std::string_view rest = text;
  std::string_view mask = masked;
  size_t marker = mask.find("://");
  if (marker != std::string_view::npos && marker >= 1) {
    scheme.assign(text.substr(0, marker));
    rest = text.substr(marker + 3);
    mask = mask.substr(marker + 3);
    size_t colon = mask.find(':');
    size_t slash = mask.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
      host.assign(rest.substr(0, colon));
      std::string_view digits = rest.substr(colon + 1, slash == std::string_view::npos ? std::string_view::npos
                                                                                     : slash - colon - 1);
      if (digits.empty() || digits.size() > 5) return fail();
      long value = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return fail();
        value = value * 10 + (c - '0');
      }
      if (value > 65535) return fail();
      port = static_cast<int>(value);
      if (slash == std::string_view::npos) return 1;
      rest = rest.substr(slash + 1);
      mask = mask.substr(slash + 1);
    } else if (slash != std::string_view::npos) {
      host.assign(rest.substr(0, slash));
      rest = rest.substr(slash + 1);
      mask = mask.substr(slash + 1);
    } else {
      host.assign(rest);
      return 1;
    }
  }
  if (rest.empty()) return 1;
  while (rest.starts_with("./")) {
    rest.remove_prefix(2);
    mask.remove_prefix(2);
  }
  if (rest == ".") return 1;
  if (rest.empty()) return 1;
  size_t last = mask.rfind('/');
  if (last != std::string_view::npos) {
    directory.assign(rest.substr(0, last + 1));
    file.assign(rest.substr(last + 1));
  } else {
    file.assign(rest);
  }
  return 1;
}

int url_DotSegment(std::string_view segment) {
  int dots = 0;
  while (!segment.empty()) {
    if (segment.front() == '.') {
      segment.remove_prefix(1);
    } else if (segment.size() >= 3 && segment[0] == '%' && segment[1] == '2' && (segment[2] == 'e' || segment[2] == 'E')) {
      segment.remove_prefix(3);
    } else {
      return 0;
    }
    if (++dots > 2) return 0;
  }
  return dots;
}

std::string url_ServerPath(std::string_view path) {
  std::vector<std::string_view> kept;
  bool folder = path.ends_with('/');
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(at, end - at);
    at = end + 1;
    if (segment.empty()) continue;
    const int dots = url_DotSegment(segment);
    // A last segment of dots names a folder.
    if (dots > 0 && end == path.size()) folder = true;
    if (dots == 1) continue;
    if (dots == 2) {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string out = "/";
  for (size_t i = 0; i < kept.size(); ++i) {
    out.append(kept[i]);
    if (i + 1 < kept.size() || folder) out += '/';
  }
  return out;
}
