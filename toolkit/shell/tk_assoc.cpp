#include "toolkit/shell/tk_assoc.h"

#include "base/sys/files/file_io.h"
#include "base/sys/sys_env.h"
#include "base/text/cstr.h"
#include "toolkit/shell/tk_desktop_apps.h"

namespace {

std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// Looks the key up in one file; a later line of the same key wins, as it
// would when the registry were written line by line.
void ReadValue(const std::string& file, std::string_view key, std::string& out, bool& found) {
  SysFile in;
  std::string message;
  int not_found = 0;
  // A settings file: a device or FIFO planted under its name is not read.
  if (rafcc_OpenReadRegular(in, file, message, not_found) != 0) return;
  std::string line;
  while (rafcc_Read(in, line) == 0) {
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#' || text.front() == ';') continue;
    size_t equal = text.find('=');
    if (equal == std::string_view::npos) continue;
    if (cstr_CompareNoCase(Trim(text.substr(0, equal)), key) != 0) continue;
    out = std::string(Trim(text.substr(equal + 1)));
    found = true;
  }
}

std::string InDirectory(std::string directory, std::string_view name) {
  if (directory.empty()) return {};
  if (directory.back() != '/') directory += '/';
  return directory + std::string(name);
}

// The desktop's answer to a key of the registry form.
bool DesktopValue(std::string_view key, std::string_view value_name, std::string& out) {
  if (key.size() > 1 && key.front() == '.' && (value_name.empty() || cstr_CompareNoCase(value_name, "Content Type") == 0)) {
    // The globs match whole names: any stem stands for "a file with this
    // extension".
    out = xdg_MimeTypeOfName("file" + std::string(key));
    return !out.empty();
  }
  constexpr std::string_view kOpen = "\\shell\\open\\command";
  if (!value_name.empty() || key.size() <= kOpen.size()) return false;
  std::string_view type = key.substr(0, key.size() - kOpen.size());
  if (cstr_CompareNoCase(key.substr(type.size()), kOpen) != 0 || type.find('/') == std::string_view::npos) return false;
  out = xdg_OpenCommand(type);
  return !out.empty();
}

}  // namespace

int assoc_QueryValue(std::string_view key, std::string_view value_name, std::string& out, bool* from_desktop) {
  out.clear();
  if (from_desktop != nullptr) *from_desktop = false;
  std::string full(Trim(key));
  if (!value_name.empty()) full += "\\" + std::string(value_name);
  bool found = false;
  std::string root;
  if (env_Get("KIVRASTO_ROOT", root)) ReadValue(InDirectory(root, "assoc.cfg"), full, out, found);
  // HOME is read from the environment each time: a program may change it.
  std::string home;
  if (sys_GetEnvironment("HOME", home)) ReadValue(InDirectory(home, "assoc.cfg"), full, out, found);
  if (found) return 1;
  if (!DesktopValue(Trim(key), value_name, out)) return 0;
  if (from_desktop != nullptr) *from_desktop = true;
  return 1;
}
