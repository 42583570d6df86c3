#include "web/url_split.h"

#include "base/doc/doc_names.h"
#include "base/sys/encodings.h"
#include "base/sys/sys_path.h"

int web_SplitUrl(std::string_view url, std::string& scheme, std::string& host, int& port, std::string& directory,
                 std::string& name) {
  if (url_SplitServer(url, scheme, host, port, directory, name) == 0) return 0;
  if (!scheme.empty() && host.empty()) {
    scheme.clear();
    directory.clear();
    name.clear();
    port = 80;
    return 0;
  }
  if (directory.empty() || directory.front() != '/') directory.insert(0, "/");
  return 1;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string url_PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

WString web_HrefPath(std::string_view href) {
  std::string_view path = href;
  size_t marker = href.find("://");
  if (marker != std::string_view::npos && marker >= 1) {
    size_t slash = href.find('/', marker + 3);
    path = slash == std::string_view::npos ? std::string_view("/") : href.substr(slash);
  }
  WString decoded;
  wstr_AssignUtf8(decoded, url_PercentDecode(path));
  return decoded;
}

size_t web_UnkeptCharacter(std::string_view bytes, size_t at) {
  const unsigned char c = static_cast<unsigned char>(bytes[at]);
  if (c == 0xC2 && at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) >= 0x80 &&
      static_cast<unsigned char>(bytes[at + 1]) < 0xA0)
    return 2;
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' ? 1 : 0;
}

std::string web_LocalName(std::string_view segment) {
  segment = segment.substr(0, segment.find_first_of("?#"));
  // The decoded bytes are kept as they are, not read into 16-bit text:
  // bytes that are not UTF-8 would all become U+FFFD there, and two
  // documents one name. The path boundary keeps each such byte as an
  // escape and gives it back to the kernel unchanged.
  std::string bytes = url_PercentDecode(segment);
  std::string name;
  name.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (const size_t unkept = web_UnkeptCharacter(bytes, i); unkept != 0) {
      name += '_';
      i += unkept - 1;
    } else {
      name += bytes[i];
    }
  }
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name = "_";
  // Every character is kept (a name in another script is not a row of
  // U+FFFD), in the form the path boundary gives back to the kernel as the
  // same character.
  return sys_FromUtf8Name(name);
}
