/*
 * Finds the icons, the type name and the opening command of a file. Each look-up first asks
 * ftype_FindRow for the file's row in the process-wide table and takes its answer from a fixed
 * column of that row's texts. The command and the type name go on to the associations and then to
 * the bare extension when the table does not settle them. Commands come back as templates in which
 * "$FILE" marks the file's place, to be filled in by shell_RunTool. The out parameters are cleared
 * first, so an empty one means no answer.
 */
#include "toolkit/shell/tk_file_types.h"

#include <cctype>

#include "base/doc/managed_source.h"
#include "base/names/file_type_table.h"
#include "base/names/magic_table.h"
#include "base/text/cstr.h"
#include "toolkit/shell/tk_assoc.h"
#include "toolkit/shell/tk_launch.h"
#include "toolkit/windows/tk_debug.h"

namespace {

// ".txt" of "a.txt"; "" without a '.'.
std::string Extension(const std::string& name) {
  // The last dot counts: "a.tar.gz" gives ".gz", ".profile" gives the whole name and "a." gives
  // just ".".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> list) {
  for (const char* candidate : list)
    if (cstr_CompareNoCase(extension, candidate) == 0) return true;
  return false;
}

bool IsProgramExtension(const std::string& extension) {
  return IsOneOf(extension, {".exe", ".bat", ".cmd", ".com"});
}

}  // namespace

const FileTypeRecord* ftype_FindRow(const std::string& file_path, const std::string& file_name) {
  std::string path = file_path;
  // The dot is cut for the description only; the patterns below see file_name as it was given.
  if (!path.empty() && path.back() == '.') path.pop_back();
  const auto& records = ftype_GlobalFileTypes().records;
  // Two passes, so a pattern row wins over a description row even when it stands later in the
  // table. The row returned belongs to the table.
  for (const FileTypeRecord& record : records)
    if (record.pattern && cstr_WildMatch(file_name, record.texts[0])) return &record;
  std::string description = ftype_DescribeGlobal(path);
  // Without this return an empty description would match a row whose key is empty.
  if (description.empty()) return nullptr;
  for (const FileTypeRecord& record : records)
    if (!record.pattern && record.texts[0] == description) return &record;
  return nullptr;
}

void ftype_IconForFile(const std::string& file_path, const std::string& file_name, std::string& out) {
  out.clear();
  const FileTypeRecord* row = ftype_FindRow(file_path, file_name);
  // Only a missing row brings in the default: a row with an empty icon text leaves out empty.
  if (row == nullptr) {
    for (const FileTypeRecord& record : ftype_GlobalFileTypes().records) {
      if (record.pattern && cstr_WildMatch("default-doc", record.texts[0])) {
        row = &record;
        break;
      }
    }
  }
  if (row != nullptr) out = row->texts[2];
}

void ftype_SelectedIconForFile(const std::string& file_path, const std::string& file_name, std::string& out) {
  out.clear();
  if (const FileTypeRecord* row = ftype_FindRow(file_path, file_name)) out = row->texts[3];
}

std::string ftype_AssociationProgram(const std::string& command) {
  size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  size_t end;
  if (command[start] == '"') {
    size_t close = command.find('"', start + 1);
    end = close == std::string::npos ? command.size() : close + 1;
  } else {
    end = command.find_first_of(" \t", start);
    if (end == std::string::npos) end = command.size();
  }
  std::string program = command.substr(start, end - start);
  // The file's own place ("%1", "%L"...) is no program: what stands before
  // it is, and a quoted "%1" alone leaves nothing.
  for (size_t i = 0; i + 1 < program.size(); ++i) {
    // A command of just "%1" in quotes is cut here to a single quote mark, which the test after
    // the loop turns into "".
    if (program[i] == '%' && std::isdigit(static_cast<unsigned char>(program[i + 1]))) {
      program.erase(i);
      break;
    }
  }
  if (program == "\"") return {};
  // The cut may have taken the closing quote: "/x/ed%1" in quotes is now "/x/ed with only the
  // opening one. A command whose quote was never closed is completed here too.
  if (program.size() > 1 && program.front() == '"' && program.back() != '"') program += '"';
  return program;
}

std::string ftype_DesktopTemplate(const std::string& command) {
  std::vector<std::string> arguments = shell_SplitCommand(command);
  bool placed = false;
  for (std::string& argument : arguments) {
    // The search goes on 5 characters further, the length of "$FILE", and so behind the text just
    // put in.
    for (size_t at = argument.find("%1"); at != std::string::npos; at = argument.find("%1", at + 5)) {
      argument.replace(at, 2, "$FILE");
      placed = true;
    }
  }
  // Tested before the append: an empty command would otherwise become a lone "$FILE", which runs
  // the file itself.
  if (arguments.empty()) return {};
  if (!placed) arguments.push_back("$FILE");
  return shell_JoinCommand(arguments);
}

void ftype_OpenCommandForFile(const std::string& file_path, const std::string& file_name, std::string& out) {
  out.clear();
  const FileTypeRecord* row = ftype_FindRow(file_path, file_name);
  // A row without a command does not end the search; the associations are asked next.
  if (row != nullptr && !row->texts[6].empty()) {
    out = row->texts[6];
    return;
  }
  std::string extension = Extension(file_name);
  std::string type_class;
  std::string command;
  bool from_desktop = false;
  // The flag comes from the second question alone: if the user's file maps ".foo" to "text/plain",
  // the desktop can still supply the command for that class.
  if (!extension.empty() && assoc_QueryValue(extension, "", type_class) && !type_class.empty() &&
      assoc_QueryValue(type_class + "\\shell\\open\\command", "", command, &from_desktop) && !command.empty()) {
    if (from_desktop) {
      out = ftype_DesktopTemplate(command);
      return;
    }
    // Only the program of the user's own association is kept: ed -n "%1" becomes "ed $FILE ",
    // without the option.
    std::string program = ftype_AssociationProgram(command);
    out = program.empty() ? "$FILE " : program + " $FILE ";
    return;
  }
  if (IsProgramExtension(extension)) {
    out = file_path.empty() ? "$FILE" : doc_QuoteArgument(file_path) + " $FILE";
  }
}

void ftype_TypeNameForFile(const std::string& file_path, const std::string& file_name, std::string& out) {
  out.clear();
  // Unlike the command, the name is settled by any row found, even one whose name text is empty.
  if (const FileTypeRecord* row = ftype_FindRow(file_path, file_name)) {
    out = row->texts[1];
    return;
  }
  std::string extension = Extension(file_name);
  if (!extension.empty()) {
    std::string type_class;
    if (assoc_QueryValue(extension, "Content Type", out)) {
      // Cuts the value at its first '%'. Without one, find gives npos, on which erase would throw;
      // min turns it into the size, and nothing is cut.
      out.erase(std::min(out.find('%'), out.size()));
      if (!out.empty()) return;
    } else if (assoc_QueryValue(extension, "", type_class)) {
      // The extension is known but says nothing of its content.
      dbg_DebugWindow("Cannot get value from hkey1,err=%d, trying default", 2);
    }
  }
  // Here out is empty, since assoc_QueryValue clears it on a miss, so other extensions end with
  // "".
  if (IsOneOf(extension, {".exe"})) out = "exeutable file";
  else if (IsOneOf(extension, {".bat", ".cmd", ".com"})) out = "script file";
}
