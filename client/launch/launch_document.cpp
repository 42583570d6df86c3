#include "client/launch/launch_document.h"

#include <memory>

#include "base/doc/doc_handle.h"
#include "toolkit/shell/tk_file_types.h"
#include "toolkit/shell/tk_launch.h"

namespace {

// The program on whose behalf working files are made.
constexpr char kProgram[] = "sorvelain";
constexpr char kDefaultEditor[] = "worva.exe $FILE";

// The document's local file and its name; 0, -1 for an identity that
// names no document, or the path question's answer.
int LocateDocument(const std::string& identity, std::string& path, std::string& name) {
  std::unique_ptr<DocHandle> document = doc_Open(identity, "", false, "");
  if (!document) return -1;
  if (int status = document->GetPath(path); status != 0) return status;
  document->GetFileName(name);
  return 0;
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
  if (shell_RunTool(kProgram, identity, path, name, copyFlag, working, command) != 1) return -1;
  message = "Edit: " + command;
  return 0;
}

int launch_OpenDocument(const std::string& identity, int copyFlag, std::string& message) {
  std::string path;
  std::string name;
  if (int status = LocateDocument(identity, path, name); status != 0) return status;
  std::string command;
  std::string working;
  if (shell_OpenDocument(kProgram, identity, path, name, copyFlag, working, command) == 1) {
    message = "Open: " + command;
    return 0;
  }
  return launch_EditDocument(identity, copyFlag, message, "");
}
