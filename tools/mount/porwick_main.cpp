// The mount tool: porwick [-level=level] [-add from to] [-delete from [to]].
// Lists the mount tables of the three levels, or of one, on standard
// error, and adds or deletes an entry of one level's file. The listing
// shows the tables as they were when the program started.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/web_source.h"
#include "base/names/convert_table.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/names/table_lines.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "tools/mount/mount_levels.h"
#include "tools/mount/porwick_options.h"
#include "web/dav_connection.h"
#include "web/http_settings.h"

namespace {
#include "porwick_options.inc"

constexpr std::string_view kBanner = "Porwick R6F4 - mount tool";
constexpr int kLevelLockSeconds = 30;

// The listing goes to standard error whatever the message mask: scripts
// that call the tool read it there, and standard output stays empty. The
// tables hold names in the system's form; the console shows them in the
// locale's encoding, as the level files spell them.
void ListLine(const std::string& text) { msg_PrintStderr(sys_ToNativeText(text), MSG_INFO); }

int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

// Refuses a level file holding a byte no text file holds, naming it and
// its line, and names the first line holding a GS or US byte: the table is
// read as every program reads it, so that such an entry can be deleted.
// The lines are cut and numbered as every reader cuts them; a UTF-16 file
// is looked at unit by unit (its ASCII letters hold zero bytes). `shown`
// names the file, a level on a server by its URL.
int CheckLevelText(std::string_view shown, SysFile& file) {
  std::string bytes;
  std::vector<char> block(64 << 10);
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file.get())) > 0;) {
    // A signal ends the look as it ends the run.
    if (sys_StopRequested()) return -1;
    bytes.append(block.data(), got);
  }
  if (std::ferror(file.get())) {
    msg_ReportF(MSG_ERROR, "Read mount file: %s: %s", std::string(shown), sys_StrError(errno));
    return -1;
  }
  int line = 0;
  // The first line holding a GS or US byte, and that byte.
  int separator_line = 0;
  unsigned separator = 0;
  auto look = [&](auto rest) {
    decltype(rest) text;
    decltype(rest) end;
    while (!rest.empty()) {
      names_CutTableLine(rest, text, end);
      ++line;
      for (const auto unit : text) {
        const auto code = static_cast<unsigned>(unit);
        if (code > 0x7F || !mount_is_control_byte(static_cast<unsigned char>(code))) continue;
        if (!mount_is_flat_separator(static_cast<unsigned char>(code))) {
          msg_ReportF(MSG_ERROR, "Read mount file: %s: not a text file (control byte \\x%02X in line %d)",
                      std::string(shown), code, line);
          return -1;
        }
        if (separator_line == 0) {
          separator_line = line;
          separator = code;
        }
      }
    }
    return 0;
  };
  if (const int wide = names_Utf16Mark(bytes); wide != 0) {
    if (look(std::u16string_view(names_Utf16Units(bytes, wide))) != 0) return -1;
  } else if (look(std::string_view(bytes)) != 0) {
    return -1;
  }
  if (separator_line != 0)
    msg_ReportF(MSG_WARNING, "Read mount file: %s: line %d holds control byte \\x%02X", std::string(shown),
                separator_line, separator);
  return 0;
}

// A level file that is there but cannot be read (a directory, no read
// permission) or is no text reads as no lines or as refused ones: listed
// as empty, it would hide that the tables were never read.
int CheckLevelFile(int level) {
  const std::string name = ConvertTable::FileName(level);
  if (name.empty()) return 0;
  const std::string path = path_ExpandLogical(name);
  if (names_IsUrl(path)) return 0;
  int error = 0;
  if (rafcc_IsDir(path, error) == 1) {
    msg_ReportF(MSG_ERROR, "Open mount file: %s: Is a directory", path);
    return -1;
  }
  // The file standard output or standard error writes (a link to
  // /proc/self/fd/1 or 2 under the level's name) is a shell's log: its lines
  // would be listed as the table, and the warnings about them read back.
  if (std::string stream = sys_StandardStreamFile(path); !stream.empty()) {
    msg_ReportF(MSG_ERROR, "Open mount file: %s: %s", path, stream);
    return -1;
  }
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadRegular(file, path, message, not_found) != 0) {
    if (not_found != 0) return 0;  // a level without its file is an empty level
    // The open's own message names the file and the cause: said as the
    // mount file's.
    constexpr std::string_view kOpen = "Open file: ";
    if (message.starts_with(kOpen)) message.erase(0, kOpen.size());
    msg_ReportF(MSG_ERROR, "Open mount file: %s", message);
    return -1;
  }
  // Past the bounds of a file written by hand: said before the file is
  // looked through.
  if (names_CheckSettingsBounds(path, path) != 0) return -1;
  return CheckLevelText(path, file);
}

void ListLevel(const ConvertTable& table, int level) {
  ListLine(msg_Format("%s (%s):", mount_level_name(level), ConvertTable::FileName(level)));
  mount_visit_level(
      table,
      [](const FileSpec& from, const FileSpec& to) {
        // Short names get a second TAB so that the column lines up.
        ListLine("\t\t\t" + from.Text() + (from.Text().size() <= 7 ? "\t" : "") + "\t" + to.Text());
        return 0;
      },
      level);
}

}  // namespace

void porwick_usage() { msg_Report("Usage: porwick [-level=level] [-add from to] [-delete from [to]]", MSG_ERROR); }

int PorwickOptions::HandleOption(int id, int value, const std::string&, int, const std::string& text) {
  return porwick_option_handler(*this, id, value, text);
}

int porwick_option_handler(PorwickOptions& options, int id, int value, const std::string& text) {
  switch (id) {
    case PORWICK_OPT_FROM:
      if (!options.Slot(PORWICK_OPT_FROM).given) {
        options.SetOptionString(PORWICK_OPT_FROM, text);
      } else if (!options.Slot(PORWICK_OPT_TO).given) {
        options.SetOptionString(PORWICK_OPT_TO, text);
      } else {
        porwick_usage();
        return -1;
      }
      return 0;
    case PORWICK_OPT_LEVEL:
      options.Slot(id).value = value;
      return 0;
    case PORWICK_OPT_ADD:
    case PORWICK_OPT_DELETE:
      if (options.Slot(PORWICK_OPT_ADD).flag || options.Slot(PORWICK_OPT_DELETE).flag) {
        porwick_usage();
        return -1;
      }
      options.Slot(id).flag = 1;
      return 0;
    default:
      return 0;
  }
}

int porwick_main(int argc, const char* const* argv) {
  // The words of an entry are looked at as typed, before the arguments are
  // joined into one command text that is parted at blanks again: a name
  // holding a blank would otherwise come out as two words.
  bool adding = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with('-')) words.emplace_back(argument);
    else if (cstr_CompareNoCase(argument, "-add") == 0) adding = true;
  }
  if (adding) {
    if (std::string refusal = mount_entry_refusal(words); !refusal.empty()) {
      msg_Report(kBanner, MSG_INFO);
      msg_Report(refusal, MSG_ERROR);
      return -1;
    }
  }
  PorwickOptions options;
  if (int parsed = options.Parse(util_JoinArguments(argc, argv), porwick_options); parsed != 0) return -1;
  // From here on a message names files in the system's form (a level's
  // file, a home folder outside ASCII): the console shows them in its
  // encoding, whole. A name typed on the command line is taken into that
  // form where a message quotes it.
  ReportSinkScope native_reports(PrintNative);
  bool add = options.Slot(PORWICK_OPT_ADD).flag != 0;
  bool remove = options.Slot(PORWICK_OPT_DELETE).flag != 0;
  bool has_from = options.Slot(PORWICK_OPT_FROM).given;
  bool has_to = options.Slot(PORWICK_OPT_TO).given;
  if ((add && !(has_from && has_to)) || (remove && !has_from) || (!add && !remove && has_from)) {
    porwick_usage();
    return -1;
  }
  msg_Report(kBanner, MSG_INFO);
  const int selected = options.Slot(PORWICK_OPT_LEVEL).value;
  for (int checked = 1; checked <= 3; ++checked) {
    if ((selected == 0 || selected == checked) && CheckLevelFile(checked) != 0) return -1;
  }
  // A level on a server is held to the rule a local one is: its copy is
  // looked at as it is fetched for the tables, before they read it.
  names_SetTableCheck([selected](std::string_view shown, std::string_view local) {
    for (int level = 1; level <= 3; ++level) {
      if ((selected != 0 && selected != level) || path_ExpandLogical(ConvertTable::FileName(level)) != shown) continue;
      SysFile file;
      std::string message;
      int not_found = 0;
      if (rafcc_OpenReadRegular(file, local, message, not_found) != 0) {
        msg_Report(message, MSG_ERROR);
        return -1;
      }
      return CheckLevelText(shown, file);
    }
    return 0;
  });

  // The process-wide tables first: opening a level file named by URL loads
  // them, and a level that fails is then read, reported and asked a
  // password for once, not once inside the other load.
  // They are the tables as the program started: the listing shows them,
  // and a level on a server is fetched once for both.
  const ConvertTable& listed = convert_Global();
  // A level on a server that failed, or a level file that could not be read,
  // has been reported: listed as empty, or edited from nothing, it would
  // pass for a level without entries. A signal during the loads ends the
  // run before anything is changed.
  if (names_ReadFailures() != 0 || sys_StopRequested()) return -1;
  int level = options.Slot(PORWICK_OPT_LEVEL).value;
  if (add || remove) {
    if (level == 0) level = 1;
    std::string from = options.GetOptionString(PORWICK_OPT_FROM);
    std::string to = options.GetOptionString(PORWICK_OPT_TO);
    int changed = add ? mount_add(from + " " + to, level) : mount_delete(from, to, level);
    if (changed != 0) return -1;
  }

  const std::string rule(52, '-');
  ListLine(rule);
  ListLine("Level\t\t\tMounted\t\tMounted over");
  ListLine(rule);
  for (int listed_level = 1; listed_level <= 3; ++listed_level) {
    if (level == 0 || listed_level == level) ListLevel(listed, listed_level);
  }
  return 0;
}

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  // Mount files named by URL are reached through the web client, with
  // neither the stored cookies nor the page cache.
  web_InstallSession();
  // A level's change takes milliseconds: its lock on a server is asked for
  // a short time (renewed before the store), so that one a killed run left
  // on a server that does not say who holds it lapses soon.
  HttpSettings& http = HttpSettings::Get();
  http.lock_seconds = std::min(http.lock_seconds, kLevelLockSeconds);
  // A signal ends the run through its failure path: a download or table
  // change stops at its next safe point and its locks go.
  InterruptScope interrupts;
  // A level file on a server is fetched once for the tables; the edit
  // reads it again under its lock.
  WebRunScope once;
  int rc = porwick_main(argc, argv);
  interrupts.EndIfInterrupted();
  // The listing is the result: one that did not reach its file is a failure
  // (which cannot be said where the listing went).
  if (std::ferror(stderr) != 0) return 1;
  return rc == 0 ? 0 : 1;
}
