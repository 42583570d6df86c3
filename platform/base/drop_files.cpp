#include "platform/base/drop_files.h"

#include <cstdint>

#include "base/sys/sys_path.h"
#include "base/text/printable_text.h"

namespace pw {

namespace {

std::uint32_t Word(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutWord(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<unsigned char> BuildDropFiles(const std::vector<std::string>& names) {
  std::vector<unsigned char> out;
  PutWord(out, kDropFilesHeader);
  for (int i = 0; i < 4; ++i) PutWord(out, 0);  // point x, y, non-client, wide
  for (const std::string& n : names) {
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0);
  }
  out.push_back(0);
  // An empty list still ends in two zeros, as readers look for them.
  if (names.empty()) out.push_back(0);
  return out;
}

bool ReadDropFiles(const unsigned char* block, size_t size, std::vector<std::string>* names) {
  names->clear();
  if (block == nullptr || size < kDropFilesHeader) return false;
  std::uint32_t offset = Word(block);
  if (offset < kDropFilesHeader || offset >= size) return false;
  if (Word(block + 16) != 0) return false;  // wide names: this system never writes them
  std::vector<std::string> found;
  size_t at = offset;
  for (;;) {
    if (at >= size) return false;  // the list is not ended inside the block
    if (block[at] == 0) break;
    size_t end = at;
    while (end < size && block[end] != 0) ++end;
    if (end >= size) return false;
    found.emplace_back(reinterpret_cast<const char*>(block + at), end - at);
    at = end + 1;
  }
  *names = std::move(found);
  return true;
}

std::string FileUri(std::string_view name) {
  std::string native = sys_NativePath(name);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (char ch : native) {
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FileFromUri(std::string_view uri) { return FileFromUri(uri, nullptr); }

std::string FileFromUri(std::string_view uri, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return std::string();
  };
  if (!StartsWithNoCase(uri, "file:")) return fail("not a file's address");
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return fail("no path");
    std::string_view host = rest.substr(0, slash);
    // Only this machine's files can be opened: no host or "localhost".
    if ((!host.empty() && !StartsWithNoCase(host, "localhost")) || (!host.empty() && host.size() != 9))
      return fail("a file of another machine");
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return fail("no absolute path");
  std::string native;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '?' || c == '#') break;  // a query or fragment is no part of a path
    // A URI holds no raw control characters: such bytes are not a name.
    if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in it");
    if (c != '%') {
      native += c;
      continue;
    }
    if (i + 2 >= rest.size()) return fail("a cut %-escape");
    int hi = HexValue(rest[i + 1]);
    int lo = HexValue(rest[i + 2]);
    if (hi < 0 || lo < 0) return fail("a bad %-escape");
    // A zero byte would cut the name short wherever it is used next.
    if (hi == 0 && lo == 0) return fail("an escaped zero byte");
    native += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  std::string name = sys_FromNative(native);
  // The system's form of a few characters holds a zero byte, which no list
  // of names can carry.
  if (name.find('\0') != std::string::npos) return fail("a name no list here can carry");
  return name;
}

std::string BuildUriList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    out += FileUri(n);
    out += "\r\n";
  }
  return out;
}

bool ReadUriList(std::string_view text, std::vector<std::string>* names) {
  return ReadUriList(text, names, nullptr);
}

bool ReadUriList(std::string_view text, std::vector<std::string>* names, std::vector<LeftOutEntry>* leftOut) {
  names->clear();
  if (leftOut != nullptr) leftOut->clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Some senders end the list with a zero byte.
    while (!line.empty() && line.back() == '\0') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::string why;
    std::string name = FileFromUri(line, &why);
    if (!name.empty()) {
      names->push_back(std::move(name));
    } else if (leftOut != nullptr) {
      // The entry as the console writes it: control bytes as "\xNN", so
      // that it can neither drive a terminal nor cut a line.
      leftOut->push_back({msg_Printable(line), std::move(why)});
    }
  }
  return !names->empty();
}

}  // namespace pw
