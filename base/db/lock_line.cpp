// Lock lines and the names of the files beside a locked file.
#include "base/db/lock.h"

#include <algorithm>
#include <vector>

#include "base/names/path_parts.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/sys_time.h"

namespace {

// The last component's extension starts at its last '.', if any.
std::size_t ExtensionDot(std::string_view file) {
  // One look from the back, which stops at the last component's start.
  for (std::size_t at = file.size(); at > 0; --at) {
    const char c = file[at - 1];
    // The loop variable stays one above the index it looks at, so the unsigned count ends at 0
    // without wrapping. In "a.b/doc" the '/' is met before the '.', so the directory's dot is not
    // taken for an extension.
    if (c == '.') return at - 1;
    if (c == '/' || c == '\\') break;
  }
  return std::string_view::npos;
}

}  // namespace

// One double quote anywhere in the line chooses the quoted form. A quoted line that ends before
// the wanted field gives "", so a line of six quotes has an empty stamp.
std::string lock_Field(std::string_view line, int n, bool* old, const std::string* default_name) {
  if (line.find('"') != std::string_view::npos) {
    if (old) *old = false;
    // Index 0 is the kind. Field n starts after quote number 2n+1: for the name (n = 2) that is
    // the fifth, past both quotes of the user and of the date.
    std::size_t at = 1;
    for (int quotes = 0; quotes < 2 * n + 1; ++quotes) {
      at = line.find('"', at);
      if (at == std::string_view::npos) return {};
      ++at;
    }
    std::size_t end = line.find('"', at);
    if (end == std::string_view::npos) return {};
    return std::string(line.substr(at, end - at));
  }
  if (old) *old = true;
  std::string_view rest = line.empty() ? line : line.substr(1);
  std::size_t blank = rest.find(' ');
  switch (n) {
    case 0:
      return std::string(rest.substr(0, blank));
    case 1:
      // Without a blank there is no date to cut out, so the whole line stands in for it.
      return blank == std::string_view::npos ? std::string(line) : std::string(rest.substr(blank + 1));
    case 2:
      return default_name ? *default_name : std::string(line);
    default:
      return std::string(line);
  }
}

std::string lock_FormatEntry(std::string_view name, char kind, std::string_view user, std::string* stamp) {
  // Writing the stamp back lets the caller know the exact value its line bears.
  if (stamp && stamp->empty()) *stamp = std::to_string(static_cast<unsigned>(sys_Now()));
  const std::string_view who = user.empty() ? std::string_view(sys_UserId()) : user;
  const std::string when = sys_DateTimeText();
  std::string line;
  // The kind, eight quotes and three blanks make 12 fixed characters, so 16 leaves the line room
  // to be built without growing.
  line.reserve(16 + who.size() + when.size() + name.size() + (stamp ? stamp->size() : 0));
  line.push_back(kind);
  line.append("\"").append(who);
  line.append("\" \"").append(when);
  line.append("\" \"").append(name).append("\" \"");
  // With a null stamp the quotes around the field are still written, so a new line has eight
  // quotes either way.
  if (stamp) line.append(*stamp);
  line.append("\"");
  return line;
}

std::string lock_EntryFileName(std::string_view file, int which) {
  const char mark = which == 0 ? '_' : '$';
  std::size_t dot = ExtensionDot(file);
  std::string name;
  // A name without an extension gets three marks, which lock_GuardOfList relies on to turn
  // "doc.___" into "doc.$$$" rather than change the last character only.
  if (dot == std::string_view::npos) {
    name.reserve(file.size() + 4);
    name.append(file).push_back('.');
    name.append(3, mark);
    return name;
  }
  // Extensions that share their first two characters share one list; every
  // line names its file for that reason.
  const std::string_view extension = file.substr(dot + 1, 2);
  // The extension may be shorter than two characters: "a.c" gives "a.c_" and "doc." gives "doc._".
  name.reserve(dot + 2 + extension.size());
  name.append(file.substr(0, dot + 1)).append(extension).push_back(mark);
  return name;
}

std::string lock_Pattern(std::string_view directory) { return path_Join(directory, "*.??_"); }

int lock_MatchesPattern(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  std::size_t length = name.size() - dot - 1;
  // Lengths below three count too, because short extensions make lists such as "a.c_" and "doc._".
  return length >= 1 && length <= 3 && name.back() == '_' ? 1 : 0;
}

bool lock_IsLockFileName(std::string_view name) {
  // A temporary file beside a list or a guard bears that one's name first.
  TempNameParts temporary;
  // "a.tx$_12.3" is judged by the "a.tx$" in front of its suffix.
  if (sys_SplitTempName(name, temporary)) name = temporary.file;
  // An extension of one to three characters ending in a lock mark.
  for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
    for (std::size_t length = 1; length <= 3 && dot + length < name.size(); ++length) {
      const char mark = name[dot + length];
      if (mark == '.') break;
      if (mark != '_' && mark != '$') continue;
      // A mark decides only as the last character of the name. In "a.___" the first two marks are
      // passed over and the third ends the name; a name that starts with its only dot is refused.
      if (dot + length + 1 == name.size()) return dot > 0;
    }
  }
  return false;
}

void lock_StateText(std::string_view line, std::string* out, int state) {
  if (out == nullptr) return;
  // A transient lock goes by itself shortly, so its holder is not named and the caller is told to
  // try again.
  if (state == 2 && !line.empty() && line[0] == 'd') state = 1;
  switch (state) {
    case 0:
    case 4:
      *out = "not locked";
      break;
    case 1:
      *out = "locked by another process, try again";
      break;
    case 2: {
      std::string user = lock_Field(line, 0);
      *out = "locked by " + (user.empty() ? std::string("unknown user") : user) + " " + lock_Field(line, 1);
      break;
    }
    case 5:
      *out = "not free from locked documents";
      break;
    default:
      out->clear();
      break;
  }
}

// The split goes by the number of words alone, so the text must be one that lock_StateText made
// for state 2. With any count but five or six all three results are emptied.
void lock_ParseOwner(std::string_view state_text, std::string* user, std::string* date, std::string* time) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < state_text.size()) {
    std::size_t blank = state_text.find(' ', start);
    if (blank == std::string_view::npos) blank = state_text.size();
    // Blanks in a row make no empty words, which would upset the count.
    if (blank > start) words.push_back(state_text.substr(start, blank - start));
    start = blank + 1;
  }
  std::string u, d, t;
  if (words.size() == 5) {
    u = words[2];
    d = words[3];
    t = words[4];
  } else if (words.size() == 6) {
    // Six words mean a user of two: "locked by unknown user <date> <time>" gives "unknown user".
    u = std::string(words[2]) + " " + std::string(words[3]);
    d = words[4];
    t = words[5];
  }
  if (user) *user = u;
  if (date) *date = d;
  if (time) *time = t;
}

bool lock_IsLockText(const std::vector<std::string>& lines) {
  // Lines written without the stamp field hold six quotes.
  for (const std::string& line : lines) {
    const auto quotes = std::count(line.begin(), line.end(), '"');
    // An empty line has no quotes, so a single one makes the whole text count as something else.
    if (quotes != 8 && quotes != 6) return false;
  }
  return !lines.empty();
}

int lock_IsLockFile(std::string_view file) {
  SysFile stream;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(stream, file, message, not_found) != 0) return 0;
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    int result = rafcc_Read(stream, line);
    if (result == -2) break;
    // A read error answers 0 even if every line so far was a lock line, since the rest is not
    // known.
    if (result != 0) return 0;
    lines.push_back(line);
  }
  return lock_IsLockText(lines) ? 1 : 0;
}

std::string lock_LineFault(std::string_view line) {
  const auto quotes = std::count(line.begin(), line.end(), '"');
  if (quotes != 0) {
    if (quotes != 8 && quotes != 6) return "a lock line holds its fields in 8 double quotes (6 without its stamp)";
    // The kind must be exactly one character before the first quote, because lock_Field starts its
    // search for quotes at index 1.
    if (line.size() < 2 || line[0] == '"' || line[1] != '"') return "a lock line starts with its kind";
    if (lock_Field(line, 2).empty()) return "it names no file";
    return {};
  }
  // The older unquoted form: the kind, the user, a blank, date and time.
  if (line.empty() || std::string_view("wDd").find(line[0]) == std::string_view::npos)
    return "no lock line: its kind is none of w, D and d";
  const std::size_t blank = line.find(' ');
  // The blank must leave a user after the kind and a date behind it: "w 2024" has its blank at
  // index 1 and names no user, while "wann " has nothing after it.
  if (blank == std::string_view::npos || blank < 2 || blank + 1 == line.size())
    return "no lock line: it names no user, date and time";
  return {};
}

std::string lock_DamagedMessage(std::string_view lock_list, std::size_t number, std::string_view line,
                                std::string_view fault) {
  // A line longer than any lock line may be a whole file: its start finds it.
  constexpr std::size_t kLongest = 200;
  constexpr std::size_t kShownStart = 40;
  // A line of 200 characters is shown whole; one of 201 is cut to its first 40 and "...".
  const bool cut = line.size() > kLongest;
  std::string message = "damaged lock list: ";
  message.append(lock_list).append(": line ").append(std::to_string(number)).append(" ('");
  message.append(cut ? line.substr(0, kShownStart) : line).append(cut ? "...')" : "')");
  return message.append(": ").append(fault);
}
