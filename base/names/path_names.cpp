#include "base/names/path_names.h"

#include <vector>

#include "base/names/convert_table.h"
#include "base/names/identity_text.h"
#include "base/names/path_parts.h"
#include "base/sys/sys_env.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/sys_path.h"
#include "base/text/escaped_text.h"
#include "base/text/latin1.h"

namespace {

bool HasLowerCase(std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (latin1_Upper(u) != u || u == 0xDF || u == 0xFF) return true;
  }
  return false;
}

bool HasSeparator(std::string_view text) {
  for (char c : text)
    if (path_IsSeparator(c)) return true;
  return false;
}

std::string_view DropLeadingSeparators(std::string_view text) {
  while (!text.empty() && path_IsSeparator(text.front())) text.remove_prefix(1);
  return text;
}

std::string CurrentDirWithSeparator() {
  std::string cwd = sys_CurrentDir();
  if (cwd.empty() || !path_IsSeparator(cwd.back())) cwd += '/';
  return cwd;
}

// Collapses "." and "name/.." components of an absolute directory lexically;
// false when a ".." has nothing left to climb out of.
bool NormalizeDirectory(std::string& directory) {
  std::vector<std::string_view> parts;
  // Separators are characters: the code bytes of escapes are masked.
  const std::string mask = esc_Masked(directory);
  std::string_view rest(directory);
  std::string_view look(mask);
  while (!rest.empty()) {
    size_t sep = 0;
    while (sep < look.size() && !path_IsSeparator(look[sep])) ++sep;
    std::string_view part = rest.substr(0, sep);
    rest.remove_prefix(sep < rest.size() ? sep + 1 : sep);
    look.remove_prefix(sep < look.size() ? sep + 1 : sep);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = "/";
  for (std::string_view part : parts) {
    out += part;
    out += '/';
  }
  directory = std::move(out);
  return true;
}

std::string_view Part(std::string_view text, size_t start, size_t len) { return text.substr(start, len); }

// Whether the name is already the full name FullName makes of it without a
// default: an absolute '/' path (no UNC drive) with no '\', no empty, "."
// or ".." component inside, while no convert line may rewrite it (a logical
// name never starts with a separator). The lock and cil code hand on the
// full names they made once, and each step below them asks again.
bool IsFullAlreadyAsSpelled(std::string_view name, bool trailing_dot);

bool IsFullAlready(std::string_view name, bool trailing_dot) {
  // Looked at by characters: the escapes' code bytes masked have the same
  // components, none of them '.', '/' or '\\'.
  if (esc_HasEscape(name)) return IsFullAlreadyAsSpelled(esc_Masked(name), trailing_dot);
  return IsFullAlreadyAsSpelled(name, trailing_dot);
}

bool IsFullAlreadyAsSpelled(std::string_view name, bool trailing_dot) {
  if (name.empty() || name.front() != '/' || name.find('\\') != std::string_view::npos) return false;
  size_t start = 1;
  std::string_view last;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view part =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (slash == std::string_view::npos) {
      last = part;
      break;
    }
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  if (last == "." || last == "..") return false;
  // The full name marks a last component without an extension with '.'.
  if (trailing_dot && !last.empty() && last.find('.') == std::string_view::npos) return false;
  return convert_Global().Pairs().empty();
}

std::string FullName(std::string_view name, std::string_view default_name, int& error, bool trailing_dot) {
  if (default_name.empty() && IsFullAlready(name, trailing_dot)) {
    error = 0;
    return std::string(name);
  }
  error = 0;
  std::string n = path_Prepare(name);
  std::string d = default_name.empty() ? std::string() : path_Prepare(default_name);
  PathParts pn = path_Split(n);
  PathParts pd = path_Split(d);

  std::string out(Part(n, pn.node_start, pn.node_len));
  if (out.empty()) out = Part(d, pd.node_start, pd.node_len);

  std::string_view drive = Part(n, pn.drive_start, pn.drive_len);
  if (drive.empty()) drive = Part(d, pd.drive_start, pd.drive_len);
  out += drive.empty() ? path_CurrentDrive() : std::string(drive);

  std::string_view base_name = Part(n, pn.name_start, pn.name_len);
  std::string_view extension = Part(n, pn.ext_start, pn.ext_len);
  std::string directory(Part(n, pn.dir_start, pn.dir_len));
  // A last component "." or ".." names a directory, not a file.
  std::string last = std::string(base_name) + std::string(extension);
  bool names_directory = last == "." || last == "..";
  if (names_directory) {
    directory += last + "/";
    base_name = extension = {};
  }
  if (!path_IsAbsoluteDir(directory)) {
    std::string_view default_dir = Part(d, pd.dir_start, pd.dir_len);
    std::string base = path_IsAbsoluteDir(default_dir) ? std::string(default_dir) : CurrentDirWithSeparator();
    directory = base + directory;
  }
  if (!NormalizeDirectory(directory)) {
    error = -1;
    directory.clear();
  }
  out += directory;

  if (!names_directory) {
    if (base_name.empty()) base_name = Part(d, pd.name_start, pd.name_len);
    if (extension.empty()) extension = Part(d, pd.ext_start, pd.ext_len);
  }
  out += base_name;
  if (!extension.empty())
    out += extension;
  else if (!base_name.empty() && trailing_dot)
    out += '.';
  return out;
}

}  // namespace

std::string path_ExpandLogical(std::string_view name) {
  // The colon and the name before it are characters, not escapes' code
  // bytes (U+043A is ESC 0x04 0x3A).
  const std::string mask = esc_Masked(name);
  size_t colon = mask.find(':');
  if (colon == std::string_view::npos || colon < 2) return std::string(name);
  std::string_view logical = std::string_view(mask).substr(0, colon);
  if (HasLowerCase(logical) || HasSeparator(logical) || logical.find(' ') != std::string_view::npos)
    return std::string(name);
  std::string value;
  if (!env_Get(name.substr(0, colon), value) || value.empty()) return std::string(name);
  return path_JoinLogical(std::move(value), name.substr(colon + 1));
}

std::string path_JoinLogical(std::string value, std::string_view rest) {
  if (rest.empty() || value.empty()) return value + std::string(rest);
  // A value ending in ':' is a drive or another logical name, which the
  // rest follows directly; any other value names a directory.
  const char last = esc_Masked(value).back();
  if (last == ':') return value + std::string(rest);
  if (!path_IsSeparator(last)) value += '/';
  return value + std::string(DropLeadingSeparators(rest));
}

std::string& path_Expand(std::string& path, std::string_view drive) {
  if (path.size() >= 2 && path[0] == '~' && path_IsSeparator(path[1])) {
    std::string home = rafcc_HomeDir();
    if (home.empty() || !path_IsSeparator(home.back())) home += '/';
    path.replace(0, 2, home);
  } else if (path.size() >= 2 && path[0] == '.' && path_IsSeparator(path[1])) {
    path.replace(0, 2, std::string(drive) + CurrentDirWithSeparator());
  }
  // One pass: each "/./" collapses onto the separator already written. The
  // dots and separators are characters, looked for with the code bytes of
  // escapes masked.
  const std::string mask = esc_Masked(path);
  std::string out;
  out.reserve(path.size());
  char written = 0;  // the masked form of out.back()
  for (size_t i = 0; i < path.size(); ++i) {
    if (mask[i] == '.' && !out.empty() && path_IsSeparator(written) && i + 1 < path.size() &&
        path_IsSeparator(mask[i + 1])) {
      ++i;
      continue;
    }
    out += path[i];
    written = mask[i];
  }
  path = std::move(out);
  return path;
}

std::string path_CurrentDrive() { return {}; }

std::string path_Prepare(std::string_view name) {
  std::string text = path_ExpandLogical(name);
  convert_Global().Convert(text);
  path_ToSlashes(text);
  return path_Expand(text, path_CurrentDrive());
}

std::string path_SelectParts(std::string_view name, int flags) {
  std::string_view trimmed = name;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  VersionSpec spec;
  if (!trimmed.empty() && trimmed.front() == '(' && spec.Parse(trimmed) == 0) {
    std::string out;
    if (flags & (PATH_PRODUCT | PATH_VERSION)) {
      out = "(";
      if (flags & PATH_PRODUCT) out += spec.product;
      if (flags & PATH_VERSION) out += ";" + spec.version;
      out += ")";
    }
    if ((flags & PATH_NAME) && (flags & PATH_EXTENSION))
      out += spec.path;
    else if (flags & PATH_NAME)
      out += spec.PathStem();
    else if (flags & PATH_EXTENSION)
      out += "." + spec.PathExtension();
    if (flags & PATH_IDENTITY) out += ";" + spec.id;
    return out;
  }
  std::string text = path_Prepare(name);
  PathParts p = path_Split(text);
  std::string out;
  if (flags & PATH_NODE) out += Part(text, p.node_start, p.node_len);
  if (flags & PATH_DRIVE) out += Part(text, p.drive_start, p.drive_len);
  if (flags & PATH_DIRECTORY) out += Part(text, p.dir_start, p.dir_len);
  if (flags & PATH_NAME) out += Part(text, p.name_start, p.name_len);
  if (flags & PATH_EXTENSION) out += Part(text, p.ext_start, p.ext_len);
  return out;
}

std::string path_FullName(std::string_view name, std::string_view default_name, int& error) {
  return FullName(name, default_name, error, true);
}

std::string path_FullShortName(std::string_view name, std::string_view default_name, int& error) {
  return FullName(name, default_name, error, false);
}

std::string path_FindFile(std::string_view name, std::string_view root_variable, std::string_view subdirectory) {
  std::vector<std::string> candidates;
  candidates.push_back(rafcc_HomeFile(name));
  std::string value;
  if (env_Get("ORVA_PROJ", value)) candidates.push_back("ORVA_PROJ:" + std::string(name));
  if (env_Get("ORVA_COMPANY", value)) candidates.push_back("ORVA_COMPANY:" + std::string(name));
  if (!root_variable.empty() && env_Get(root_variable, value)) {
    std::string root = std::string(root_variable) + ":/";
    if (!subdirectory.empty()) root += std::string(subdirectory) + "/";
    candidates.push_back(root + std::string(name));
  }
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    int error = 0;
    std::string full = path_FullName(candidate, "", error);
    if (error != 0) return {};
    if (rafcc_Exists(full)) return full;
  }
  return {};
}
