/*
 * Works out a file name's MIME type, the installed program that opens a type, and that program's
 * command line, by reading the desktop's text files afresh on each call. Environment variables
 * give the directory lists, ForEachLine feeds trimmed lines to lambdas, and these keep the parse
 * state in locals of the calling function. The longest path is xdg_OpenCommand: the mimeapps lists
 * name entry ids, FindDesktopFile turns an id into a path, ReadEntry takes out the Exec line,
 * SplitExec cuts it into words, and xdg_ExecArguments fills in the field codes. A step that finds
 * nothing gives an empty string or list, which the next one takes as no answer.
 */
#include "toolkit/shell/tk_desktop_apps.h"

#include <fnmatch.h>

#include <cctype>
#include <functional>

#include "base/doc/managed_source.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"

namespace {

std::string Env(const char* name) {
  std::string value;
  sys_GetEnvironment(name, value);
  return value;
}

// The directory named by the variable, else the one under the home.
std::string HomeDir(const char* variable, const char* under_home) {
  std::string value = Env(variable);
  // Only an absolute path counts: a relative one would follow the client's
  // working directory.
  if (!value.empty() && value.front() == '/') return value;
  // Without HOME the result is empty, and the callers leave the directory out instead of building
  // a path such as "/.config" from the root.
  std::string home = Env("HOME");
  return home.empty() ? std::string() : home + "/" + under_home;
}

// Keeps the absolute parts of a colon list in their order. The fallback replaces only an empty
// variable: one that holds nothing but relative parts gives an empty list.
std::vector<std::string> DirList(const char* variable, const char* fallback) {
  std::string value = Env(variable);
  if (value.empty()) value = fallback;
  std::vector<std::string> dirs;
  size_t start = 0;
  // For "/a:/b" (size 5) start goes 0, 3, 6 and the loop ends. A trailing ':' brings one more turn
  // with an empty part, which the test below drops.
  while (start <= value.size()) {
    size_t end = value.find(':', start);
    if (end == std::string::npos) end = value.size();
    std::string dir = value.substr(start, end - start);
    if (!dir.empty() && dir.front() == '/') dirs.push_back(dir);
    start = end + 1;
  }
  return dirs;
}

// The data directories, the user's first.
std::vector<std::string> DataDirs() {
  std::vector<std::string> dirs;
  if (std::string home = HomeDir("XDG_DATA_HOME", ".local/share"); !home.empty()) dirs.push_back(home);
  for (std::string& dir : DirList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) dirs.push_back(std::move(dir));
  return dirs;
}

// Calls line() for every line of the file, "\r" and outer blanks dropped.
void ForEachLine(const std::string& file, const std::function<void(std::string_view)>& line) {
  SysFile in;
  std::string message;
  int not_found = 0;
  // Desktop settings are regular files: a device or FIFO under the name is
  // not read.
  if (file.empty() || rafcc_OpenReadRegular(in, file, message, not_found) != 0) return;
  std::string text;
  while (rafcc_Read(in, text) == 0) {
    std::string_view view = text;
    while (!view.empty() && (view.back() == '\r' || view.back() == '\n' || view.back() == ' ' || view.back() == '\t'))
      view.remove_suffix(1);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    // The view points into text and holds only until the next read, so a callback must copy what
    // it keeps. Reading cannot be stopped early: a callback that has its answer has to ignore the
    // lines that follow, as the one in FirstInstalled does.
    line(view);
  }
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: a byte above 127 may be negative as a plain char, and tolower is undefined
  // for that.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The best glob so far, carried through all files of one question. The weight of -1 lets the first
// match of weight 0 or more replace it.
struct GlobMatch {
  int weight = -1;
  size_t length = 0;
  std::string type;
};

// Weighs one glob line ("weight:type:glob[:flags]", or "type:glob" of the
// older file) against the name.
void WeighGlob(std::string_view line, bool weighted, std::string_view name, GlobMatch& best) {
  if (line.empty() || line.front() == '#') return;
  // Lines of the older file carry no weight; counting them as 50 makes them comparable with the
  // weighted lines of another directory.
  int weight = 50;
  if (weighted) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    weight = std::atoi(std::string(line.substr(0, colon)).c_str());
    line.remove_prefix(colon + 1);
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string type(line.substr(0, colon));
  std::string_view glob = line.substr(colon + 1);
  bool case_sensitive = false;
  // "60:text/x-foo:*.foo:cs" has by now lost its "60:" and its type, so glob is "*.foo:cs": the
  // part after the colon makes the match case-sensitive, and "*.foo" remains as the pattern.
  if (weighted) {
    if (size_t flags = glob.find(':'); flags != std::string_view::npos) {
      case_sensitive = glob.substr(flags + 1).find("cs") != std::string_view::npos;
      glob = glob.substr(0, flags);
    }
  }
  if (glob.empty() || type.empty()) return;
  const std::string pattern = case_sensitive ? std::string(glob) : Lower(glob);
  const std::string subject = case_sensitive ? std::string(name) : Lower(name);
  if (fnmatch(pattern.c_str(), subject.c_str(), 0) != 0) return;
  // At equal weight "*.tar.gz" (8 characters) replaces "*.gz" (4) for "a.tar.gz". On a full tie
  // the earlier match stays, and since the user's directory is read first, its line wins.
  if (weight > best.weight || (weight == best.weight && glob.size() > best.length)) {
    best.weight = weight;
    best.length = glob.size();
    best.type = std::move(type);
  }
}

// The entry's file under "applications/" of the data directories; an id
// "vendor-app.desktop" may stand in "applications/vendor/app.desktop".
std::string FindDesktopFile(std::string_view id) {
  // An id with a slash could lead to a path outside "applications/", and "." or ".." would name a
  // directory that exists.
  if (id.empty() || id.find('/') != std::string_view::npos || id == "." || id == "..") return {};
  for (const std::string& dir : DataDirs()) {
    std::string path = dir + "/applications/" + std::string(id);
    if (rafcc_Exists(path)) return path;
    // Only the first dash is tried as a directory break: "a-b-c.desktop" is looked for as
    // "a/b-c.desktop", not as "a/b/c.desktop". Both forms are tried in one directory before the
    // next directory's turn.
    if (size_t dash = id.find('-'); dash != std::string_view::npos) {
      path = dir + "/applications/" + std::string(id.substr(0, dash)) + "/" + std::string(id.substr(dash + 1));
      if (rafcc_Exists(path)) return path;
    }
  }
  return {};
}

// The keys of the entry's "[Desktop Entry]" group that a launch needs.
struct DesktopEntry {
  std::string exec;
  std::string name;
  std::string icon;
  // FirstInstalled passes over an entry with this set. Unlike the texts, the last Hidden line
  // decides, and only the exact value "true" sets it.
  bool hidden = false;
};

// A value of the entry with its escapes (\s \n \t \r \\) resolved.
std::string Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    // Any other character stands for itself, which also covers the doubled backslash. Exec values
    // are unescaped twice: four backslashes in the file are two after this and one after the
    // quotes of SplitExec.
    out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

DesktopEntry ReadEntry(const std::string& file) {
  DesktopEntry entry;
  bool in_entry = false;
  ForEachLine(file, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    if (line.front() == '[') {
      // Other groups, such as the actions of an entry, can have Exec and Name keys of their own,
      // which must not be taken for the entry's.
      in_entry = line == "[Desktop Entry]";
      return;
    }
    if (!in_entry) return;
    // Only the first '=' separates, so "Exec=env A=1 app" keeps "env A=1 app" as its value.
    size_t equal = line.find('=');
    if (equal == std::string_view::npos) return;
    std::string_view key = line.substr(0, equal);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string_view value = line.substr(equal + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // The first of a key counts; localised keys ("Name[de]") are others.
    if (key == "Exec" && entry.exec.empty()) entry.exec = Unescape(value);
    else if (key == "Name" && entry.name.empty()) entry.name = Unescape(value);
    else if (key == "Icon" && entry.icon.empty()) entry.icon = Unescape(value);
    else if (key == "Hidden") entry.hidden = value == "true";
  });
  return entry;
}

// The Exec line's words: blanks separate, double quotes group, and inside
// them a backslash keeps the next of " ` $ \ literally.
std::vector<std::string> SplitExec(std::string_view exec) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i >= exec.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < exec.size(); ++i) {
      char c = exec[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else if (!quoted && (c == ' ' || c == '\t')) {
        break;
      } else {
        word += c;
      }
    }
    // A word is kept even when empty, so "" in the line remains an argument. Quotes may open
    // inside a word: --t="a b" gives the one word --t=a b. An unclosed quote runs to the end of
    // the line.
    words.push_back(std::move(word));
  }
  return words;
}

// The mimeapps.list files in the order they count.
std::vector<std::string> MimeappsLists() {
  std::vector<std::string> desktops;
  // The list files are looked for under lower-case names: "One:Two" gives "one-mimeapps.list" and
  // then "two-mimeapps.list" in each directory.
  std::string current = Lower(Env("XDG_CURRENT_DESKTOP"));
  for (size_t start = 0; start < current.size();) {
    size_t end = current.find(':', start);
    if (end == std::string::npos) end = current.size();
    if (end > start) desktops.push_back(current.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> dirs;
  if (std::string home = HomeDir("XDG_CONFIG_HOME", ".config"); !home.empty()) dirs.push_back(home);
  for (std::string& dir : DirList("XDG_CONFIG_DIRS", "/etc/xdg")) dirs.push_back(std::move(dir));
  for (const std::string& dir : DataDirs()) dirs.push_back(dir + "/applications");
  std::vector<std::string> lists;
  // The directory outranks the desktop: a plain list in the user's directory comes before a
  // desktop's own list in a system directory.
  for (const std::string& dir : dirs) {
    for (const std::string& desktop : desktops) lists.push_back(dir + "/" + desktop + "-mimeapps.list");
    lists.push_back(dir + "/mimeapps.list");
  }
  return lists;
}

// The first installed entry that one group of the lists names for the type.
std::string FirstInstalled(const std::vector<std::string>& lists, std::string_view group, std::string_view mime_type) {
  for (const std::string& list : lists) {
    std::string found;
    bool in_group = false;
    ForEachLine(list, [&](std::string_view line) {
      if (!found.empty() || line.empty() || line.front() == '#') return;
      if (line.front() == '[') {
        // For a lone "[" the count wraps round, but substr cuts it to the empty rest, so no group
        // matches.
        in_group = line.substr(1, line.size() - 2) == group && line.back() == ']';
        return;
      }
      size_t equal = line.find('=');
      if (!in_group || equal == std::string_view::npos) return;
      std::string_view key = line.substr(0, equal);
      while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
      if (key != mime_type) return;
      std::string_view ids = line.substr(equal + 1);
      // With "a.desktop;b.desktop;" and only b installed, the first turn finds nothing and the
      // second takes b's file.
      while (!ids.empty() && !found.size()) {
        size_t semi = ids.find(';');
        std::string_view id = ids.substr(0, semi);
        while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
        while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
        std::string file = FindDesktopFile(id);
        // FindDesktopFile stops at the first directory that has the id, so a hidden entry of the
        // user's also masks a system entry with the same id.
        if (!file.empty() && !ReadEntry(file).hidden) found = file;
        if (semi == std::string_view::npos) break;
        ids.remove_prefix(semi + 1);
      }
    });
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

std::string xdg_MimeTypeOfName(std::string_view file_name) {
  if (file_name.empty()) return {};
  // Shared by all directories: a heavier glob of a system directory beats a lighter one of the
  // user's.
  GlobMatch best;
  for (const std::string& dir : DataDirs()) {
    const std::string globs2 = dir + "/mime/globs2";
    // The older file is read only where globs2 is absent. Reading both would count a glob of
    // weight 40 a second time at 50.
    if (rafcc_Exists(globs2)) {
      ForEachLine(globs2, [&](std::string_view line) { WeighGlob(line, true, file_name, best); });
    } else {
      ForEachLine(dir + "/mime/globs", [&](std::string_view line) { WeighGlob(line, false, file_name, best); });
    }
  }
  return best.type;
}

std::string xdg_DefaultApplication(std::string_view mime_type) {
  if (mime_type.empty()) return {};
  const std::vector<std::string> lists = MimeappsLists();
  // All lists are asked for a default before any is asked for an added association, so a
  // system-wide default beats an association the user merely added.
  std::string found = FirstInstalled(lists, "Default Applications", mime_type);
  if (found.empty()) found = FirstInstalled(lists, "Added Associations", mime_type);
  return found;
}

std::vector<std::string> xdg_ExecArguments(const std::string& desktop_file) {
  DesktopEntry entry = ReadEntry(desktop_file);
  std::vector<std::string> arguments;
  // The line is split before the codes are filled in, so a name or path with blanks from %c or %k
  // stays inside one argument.
  for (const std::string& word : SplitExec(entry.exec)) {
    // As a word of its own %i becomes two arguments, or none without an icon. Inside a longer word
    // it falls to the default case below and adds nothing.
    if (word == "%i") {
      if (!entry.icon.empty()) arguments.insert(arguments.end(), {"--icon", entry.icon});
      continue;
    }
    std::string argument;
    bool dropped = false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%' || i + 1 == word.size()) {
        argument += word[i];
        continue;
      }
      switch (char code = word[++i]) {
        case '%': argument += '%'; break;
        // The list codes %F and %U get the same single place as %f and %u, so the command takes
        // one file at a time.
        case 'f': case 'F': case 'u': case 'U': argument += "%1"; break;
        case 'c': argument += entry.name; break;
        case 'k': argument += desktop_file; break;
        default:
          // Deprecated and unknown codes stand for nothing; a word of one
          // alone is no argument.
          (void)code;
          if (word.size() == 2) dropped = true;
          break;
      }
    }
    if (!dropped) arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string xdg_UserMimeappsList() {
  // Only the path is put together; whether the file exists is not looked at.
  std::string home = HomeDir("XDG_CONFIG_HOME", ".config");
  return home.empty() ? std::string() : home + "/mimeapps.list";
}

std::string xdg_OpenCommand(std::string_view mime_type) {
  std::string desktop_file = xdg_DefaultApplication(mime_type);
  if (desktop_file.empty()) return {};
  std::string command;
  // An entry without an Exec line has no arguments, so the command stays "" as if there were no
  // program. Quoting each argument by itself keeps one with blanks whole when
  // ftype_DesktopTemplate splits the line again.
  for (const std::string& argument : xdg_ExecArguments(desktop_file)) {
    if (!command.empty()) command += ' ';
    command += doc_QuoteArgument(argument);
  }
  return command;
}
