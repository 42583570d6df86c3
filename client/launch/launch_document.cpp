#include "client/launch/launch_document.h"

#include <memory>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/sys_env.h"
#include "toolkit/shell/tk_desktop_apps.h"
#include "toolkit/shell/tk_file_types.h"
#include "toolkit/shell/tk_launch.h"
#include "toolkit/windows/tk_debug.h"

namespace {

// The program on whose behalf working files are made.
constexpr char kProgram[] = "sorvelain";
constexpr char kDefaultEditor[] = "worva.exe $FILE";
constexpr char kDefaultEditorProgram[] = "worva.exe";

void ReportNoProgram(const std::string& name) {
  std::string type = xdg_MimeTypeOfName(name);
  std::string home;
  sys_GetEnvironment("HOME", home);
  std::string text = std::string("Start program: ") + kDefaultEditorProgram + ": not installed\n" + "No program opens " +
                     name + (type.empty() ? std::string() : " (" + type + ")") +
                     ": set the default application of its type in " + xdg_UserMimeappsList() + ", or an association in " +
                     (home.empty() ? std::string("assoc.cfg") : home + "/assoc.cfg") + ".";
  dbg_ApiErrorBox(text);
}

// The document's local file and its name; 0, -1 for an identity that
// names no document, or the path question's answer.
int LocateDocument(const std::string& identity, std::string& path, std::string& name) {
  std::unique_ptr<DocHandle> document = doc_Open(identity, "", false, "");
  if (!document) return -1;
  if (int status = document->GetPath(path); status != 0) return status;
  document->GetFileName(name);
  return 0;
}

// Whether the program started gets a copy of a read-only file rather than
// the file. A stored release is protected by its mode alone: a client
// whose writes pass over modes (root) would start a program that can
// change the release for good, so it always hands out a copy.
int CopyFlag(int asked) { return asked != 0 || sys_WritesPastModes() != 0 ? 1 : 0; }

// The read-only copies handed to programs in this run: nothing else knows
// of them, so they go when the client ends.
std::vector<std::string>& Copies() {
  static std::vector<std::string> copies;
  return copies;
}

void NoteCopy(const std::string& working, const std::string& path) {
  if (!working.empty() && working != path) Copies().push_back(working);
}

}  // namespace

int launch_FileTypeName(const std::string& filePath, const std::string& fileName, std::string& out) {
  ftype_TypeNameForFile(filePath, fileName, out);
  return 0;
}

int launch_IconForFile(const std::string& filePath, const std::string& fileName, std::string& out) {
  ftype_IconForFile(filePath, fileName, out);
  return 0;
}

int launch_SelectedIconForFile(const std::string& filePath, const std::string& fileName, std::string& out) {
  ftype_SelectedIconForFile(filePath, fileName, out);
  return 0;
}

int launch_EditDocument(const std::string& identity, int copyFlag, std::string& message,
                        const std::string& program) {
  std::string path;
  std::string name;
  if (int status = LocateDocument(identity, path, name); status != 0) return status;
  std::string command = program.empty() ? kDefaultEditor : program;
  std::string working;
  const int started = shell_RunTool(kProgram, identity, path, name, CopyFlag(copyFlag), working, command);
  NoteCopy(working, path);
  if (started != 1) return -1;
  message = "Edit: " + command;
  return 0;
}

int launch_OpenDocument(const std::string& identity, int copyFlag, std::string& message) {
  std::string path;
  std::string name;
  if (int status = LocateDocument(identity, path, name); status != 0) return status;
  std::string command;
  std::string working;
  const int opened = shell_OpenDocument(kProgram, identity, path, name, CopyFlag(copyFlag), working, command);
  NoteCopy(working, path);
  if (opened == 1) {
    message = "Open: " + command;
    return 0;
  }
  if (command.empty() && !shell_ProgramInstalled(kDefaultEditorProgram)) {
    // Nothing on this desktop opens the file and the editor to fall back
    // on is not there: one box says both, and where a user sets a program.
    ReportNoProgram(name);
    return -1;
  }
  return launch_EditDocument(identity, copyFlag, message, "");
}

void launch_RemoveCopies() {
  // They were made read-only, which keeps no one from removing the names.
  for (const std::string& copy : Copies()) rafcc_RemoveSpelled(copy);
  Copies().clear();
}
