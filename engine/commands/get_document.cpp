// get document <identity> [<filename>]: the file to work on, printed as one
// result line. A document another user holds gives a read-only copy.
#include "base/db/lock.h"
#include "base/names/path_names.h"
#include "base/names/path_parts.h"
#include "base/sys/file_tests.h"
#include "base/sys/temp_names.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/store_dirs.h"

int cmd_GetDocumentHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::string file_name = ArgumentOr(args, 1);
  size_t start = identity.find_first_not_of(' ');
  if (start == std::string::npos || identity[start] != '(') {
    msg_ReportF(MSG_ERROR, "%s: Specify (product)document", name);
    return -1;
  }
  ResolvedDocument doc;
  if (life_ResolveDocument(name, identity, doc) != 0) return -1;

  std::string working = doc.path;
  if (!rafcc_NoWriteAccess(0, doc.path)) {
    std::string state;
    const int locked =
        lock_Lock(doc.path, 'w', true, &state, doc.spec.product, doc.version, doc.location);
    if (locked == -1) {
      msg_ReportF(MSG_ERROR, "%s: %s: File is %s", name, doc.path.c_str(), state.c_str());
      return -1;
    }
    if (locked == -2) {
      // Another user works on it: a copy to read, never the file itself.
      msg_ReportF(MSG_WARNING, "%s: %s: File is %s", name, doc.path.c_str(), state.c_str());
      if (!file_name.empty()) {
        int error = 0;
        working = path_FullShortName(file_name, "", error);
        if (error != 0 || working.empty()) {
          msg_ReportF(MSG_ERROR, "%s: illegal file name: %s", name, file_name.c_str());
          return -1;
        }
      } else {
        const std::string base = path_Name(doc.spec.path);
        const std::string ext = path_Extension(doc.spec.path);
        working = rafcc_TempName("", base, ext);
        if (working.empty()) return -1;
      }
      if (life_CopyFile(doc.path, working) != 0) {
        msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", name, doc.path.c_str());
        return -1;
      }
      cmd_FileAction(name, working, 1);
    }
  }
  msg_Output(working);
  return 0;
}
