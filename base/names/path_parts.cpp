#include "base/names/path_parts.h"

#include "base/text/escaped_text.h"

namespace {

std::string_view Part(std::string_view name, size_t start, size_t len) { return name.substr(start, len); }

}  // namespace

PathParts path_Split(std::string_view given) {
  // The parts are found by their characters: a code byte of an escape (U+042F
  // is ESC 0x04 0x2F) is no separator, colon or dot. The positions found in
  // the masked copy are those of the name itself.
  const std::string masked = esc_HasEscape(given) ? esc_Masked(given) : std::string();
  const std::string_view name = masked.empty() ? given : std::string_view(masked);
  PathParts p;
  size_t pos = 0;
  while (pos < name.size() && name[pos] == ' ') ++pos;
  p.blanks_len = pos;
  p.node_start = pos;

  // Drive: a UNC "//host/share", or the text through the first ':' when no
  // separator comes before it.
  p.drive_start = pos;
  if (name.size() - pos >= 2 && path_IsSeparator(name[pos]) && path_IsSeparator(name[pos + 1])) {
    size_t end = pos + 2;
    while (end < name.size() && !path_IsSeparator(name[end])) ++end;  // host
    if (end < name.size()) {
      ++end;
      while (end < name.size() && !path_IsSeparator(name[end])) ++end;  // share
    }
    p.drive_len = end - pos;
  } else {
    for (size_t i = pos; i < name.size(); ++i) {
      if (path_IsSeparator(name[i])) break;
      if (name[i] == ':') {
        p.drive_len = i + 1 - pos;
        break;
      }
    }
  }
  pos += p.drive_len;

  p.dir_start = pos;
  // The last separator, looked for from the end: the name after it is short.
  for (size_t i = name.size(); i > pos; --i) {
    if (path_IsSeparator(name[i - 1])) {
      pos = i;
      break;
    }
  }
  p.dir_len = pos - p.dir_start;

  p.name_start = pos;
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < pos) dot = name.size();
  p.name_len = dot - pos;
  p.ext_start = dot;
  p.ext_len = name.size() - dot;
  return p;
}

std::string path_Node(std::string_view name) {
  PathParts p = path_Split(name);
  return std::string(Part(name, p.node_start, p.node_len));
}

std::string path_Drive(std::string_view name) {
  PathParts p = path_Split(name);
  return std::string(Part(name, p.drive_start, p.drive_len));
}

std::string path_Directory(std::string_view name) {
  PathParts p = path_Split(name);
  return std::string(Part(name, p.dir_start, p.dir_len));
}

std::string path_Name(std::string_view name) {
  PathParts p = path_Split(name);
  return std::string(Part(name, p.name_start, p.name_len));
}

std::string path_Extension(std::string_view name) {
  PathParts p = path_Split(name);
  return std::string(Part(name, p.ext_start, p.ext_len));
}

std::string path_NameAndExtension(std::string_view name) {
  PathParts p = path_Split(name);
  return std::string(Part(name, p.name_start, p.name_len + p.ext_len));
}

int path_IsAbsoluteDir(std::string_view directory) {
  return !directory.empty() && path_IsSeparator(directory.front()) ? 1 : 0;
}

std::string path_Cut83(std::string_view name) { return std::string(name); }

std::string path_CutDirectories83(std::string_view directory) { return std::string(directory); }

namespace {

// Room kept after a directory for the name that usually follows it.
constexpr std::size_t kNameRoom = 24;

// The join made in one piece: store paths are longer than a string keeps
// in itself, and one growing append after another costs an allocation each.
std::string Joined(std::string_view directory, std::string_view name, bool trailing_separator) {
  const bool separator = !directory.empty() && !path_IsSeparator(directory.back());
  std::string out;
  out.reserve(directory.size() + (separator ? 1 : 0) + name.size() + (trailing_separator ? 1 + kNameRoom : 0));
  out.append(directory);
  if (separator) out += '/';
  out.append(name);
  if (trailing_separator) out += '/';
  return out;
}

}  // namespace

std::string path_JoinDir(std::string_view directory, std::string_view name) {
  return Joined(directory, name, true);
}

std::string path_Join(std::string_view directory, std::string_view name) {
  return Joined(directory, name, false);
}

std::string& path_ToBackslashes(std::string& path) {
  esc_Replace(path, '/', '\\');
  return path;
}

std::string& path_ToSlashes(std::string& path) {
  esc_Replace(path, '\\', '/');
  return path;
}
