#include "toolkit/shell/tk_launch.h"

#include <sys/types.h>

#include <thread>

#include "base/doc/managed_source.h"
#include "base/names/identity_text.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/proc/sys_process.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "toolkit/shell/tk_assoc.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/shell/tk_file_types.h"

namespace {

// The desktop's own way to open a file, where it is installed.
constexpr char kDesktopOpener[] = "xdg-open";
// How often a wait for a program looks whether the client is asked to end.
constexpr int kStopLookMs = 100;

// Keeps the reports of a start, so that a failure shows its reason once,
// in the box, instead of a second box per report.
class ReportKeeper : public ReportCatcher {
 public:
  void Catch(std::string_view text, int) override {
    if (!text_.empty()) text_ += "\n";
    text_ += text;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Every occurrence, scanning on after each inserted text, so a replacement
// that holds the placeholder itself does not loop.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), value);
    at += value.size();
  }
}

// Starts the program; with report, a failure shows the "Orva - Error" box.
int Start(const std::vector<std::string>& arguments, pid_t& pid, bool report) {
  ReportKeeper keeper;
  int result;
  {
    CatcherScope scope(&keeper);
    result = arguments.empty() ? -1 : sys_StartProgram(arguments, pid);
  }
  if (result != 0 && report)
    dbg_ApiErrorBox(keeper.text().empty() ? std::string("Start program: no program given") : keeper.text());
  return result;
}

// Started programs are not waited for, but each is reaped as it ends.
int StartDetached(const std::vector<std::string>& arguments, bool report) {
  pid_t pid = 0;
  if (Start(arguments, pid, report) != 0) return 0;
  std::thread([pid] {
    int status = 0;
    sys_WaitProgram(pid, status);
  }).detach();
  return 1;
}

}  // namespace

bool shell_ProgramInstalled(std::string_view program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string_view::npos) return rafcc_Exists(program) != 0;
  std::string path;
  if (!env_Get("PATH", path)) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry is the working directory, as the program start takes it.
    std::string dir = end > start ? path.substr(start, end - start) : std::string(".");
    int error = 0;
    const std::string candidate = dir + "/" + std::string(program);
    if (rafcc_Exists(candidate) && rafcc_IsDir(candidate, error) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::vector<std::string> shell_SplitCommand(std::string_view command) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    if (i >= command.size()) break;
    std::string argument;
    bool quoted = false;
    for (; i < command.size(); ++i) {
      char c = command[i];
      if (c == '"') {
        if (quoted && i + 1 < command.size() && command[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
      } else if (!quoted && (c == ' ' || c == '\t')) {
        break;
      } else {
        argument += c;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string shell_JoinCommand(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += doc_QuoteArgument(argument);
  }
  return line;
}

int shell_ShellOpen(const std::string& file) {
  std::string type_class;
  std::string command;
  std::string name = file.substr(file.find_last_of('/') + 1);
  size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  std::vector<std::string> arguments;
  if (!extension.empty() && assoc_QueryValue(extension, "", type_class) && !type_class.empty() &&
      assoc_QueryValue(type_class + "\\shell\\open\\command", "", command)) {
    arguments = shell_SplitCommand(command);
    bool placed = false;
    for (std::string& argument : arguments) {
      for (const char* place : {"%1", "%L", "%l"}) {
        if (argument.find(place) != std::string::npos) {
          ReplaceAll(argument, place, file);
          placed = true;
        }
      }
    }
    if (!arguments.empty() && !placed) arguments.push_back(file);
  }
  if (arguments.empty()) {
    if (!shell_ProgramInstalled(kDesktopOpener)) return 0;
    arguments = {kDesktopOpener, file};
  }
  // Refused is only an answer here: the caller goes on with the file's
  // open command.
  return StartDetached(arguments, false);
}

int shell_RunProgram(std::string_view command, bool /*minimised*/) {
  std::string value;
  if (command.substr(0, 8) == "harnfold" && env_Get("ORVA_ROOT", value) && value.empty()) {
    // An empty ORVA_ROOT would send the tool to the root directory; without
    // one it finds its own. The client does not need it back.
    env_Remove("ORVA_ROOT");
  }
  return StartDetached(shell_SplitCommand(command), true);
}

int shell_RunTool(const std::string& program, const std::string& identity, const std::string& file_path,
                  const std::string& file_name, int copy_flag, std::string& working_file, std::string& command) {
  // Whether the template names one of the system's own tools is decided
  // before anything is put in: an identity such as "(orvalib;w)a.txt" must
  // not make another maker's program one of them.
  bool own_tool = cstr_WildMatch(command, "*orva*") || cstr_WildMatch(command, "*harn*");
  std::vector<std::string> arguments = shell_SplitCommand(command);
  const std::string& docid = identity.empty() ? file_path : identity;
  for (std::string& argument : arguments) ReplaceAll(argument, "$DOCID", docid);
  std::string file_value = docid;
  if (!own_tool) {
    VersionSpec spec;
    if (!identity.empty()) spec.Parse(identity);
    // The lock is looked at, not taken: the program is never waited for,
    // so nothing would give a lock back, and a lasting one would block
    // the version's release and hand the user's next open a copy.
    if (doc_WorkingFile(program.c_str(), file_path, file_name, "", false, copy_flag != 0, working_file, spec.product,
                        spec.version, "") != 1) {
      return 0;
    }
    file_value = working_file;
  }
  for (std::string& argument : arguments) ReplaceAll(argument, "$FILE", file_value);
  command = shell_JoinCommand(arguments);
  return shell_RunProgram(command, false);
}

int shell_OpenDocument(const std::string& program, const std::string& identity, const std::string& file_path,
                       const std::string& file_name, int copy_flag, std::string& working_file,
                       std::string& command) {
  if (identity.empty() && shell_ShellOpen(file_path) == 1) return 1;
  ftype_OpenCommandForFile(file_path, file_name, command);
  // What the desktop's opener finds is the last word before nothing.
  if (command.empty() && shell_ProgramInstalled(kDesktopOpener)) command = std::string(kDesktopOpener) + " $FILE";
  if (command.empty()) return 0;
  return shell_RunTool(program, identity, file_path, file_name, copy_flag, working_file, command);
}

int util_RunProgramAndWait(std::string_view command, std::vector<std::string>& /*output*/) {
  std::vector<std::string> arguments = shell_SplitCommand(command);
  if (arguments.empty()) return 0;
  pid_t pid = 0;
  if (Start(arguments, pid, true) != 0) return -1;
  int status = 0;
  // The wait looks now and then whether the program is asked to end (a
  // session end, a close of the main window): then the command is ended
  // with it instead of holding the end off until it finishes. The looks
  // are taken at every turn: sys_StopRequested takes them only every so
  // many questions, seconds apart at this pace.
  for (;;) {
    const int waited = sys_WaitProgramFor(pid, kStopLookMs, status);
    if (waited != 1) break;
    sys_LookForStop();
    if (sys_StopRequested()) {
      sys_StopProgram(pid);
      break;
    }
  }
  return 0;
}
