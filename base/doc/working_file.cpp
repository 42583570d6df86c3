#include "base/db/lock.h"
#include "base/doc/handed_copies.h"
#include "base/doc/managed_source.h"
#include "base/doc/typed_names.h"
#include "base/names/path_names.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

int doc_WorkingFile(const char* context, const std::string& file, const std::string& alternative,
                    const std::string& given, bool write, bool copy, std::string& out, std::string_view product,
                    std::string_view version, std::string_view location) {
  bool read_only = rafcc_NoWriteAccess(0, file) != 0;
  std::string state;
  int locked = read_only ? 0 : lock_Lock(file, 'w', write, &state, product, version, location);
  if (read_only || locked == 0) {
    if (!(read_only && copy)) {
      out = file;
      return 1;
    }
  } else {
    // Someone else works on the file: the caller gets a copy to read, not
    // the file itself.
    msg_ReportF(MSG_WARNING, "%s: %s: File is %s", context, file, state);
  }
  std::string target = given;
  if (target.empty()) {
    const std::string& pattern = alternative.empty() ? file : alternative;
    std::string stem = path_SelectParts(pattern, PATH_NAME);
    std::string extension = path_SelectParts(pattern, PATH_EXTENSION);
    target = rafcc_TempName("", stem, extension.empty() ? "tmp" : extension);
    if (target.empty()) return 0;
  }
  int error = 0;
  std::string full = path_FullName(target, "", error);
  if (error == 0 && !full.empty()) target = full;
  CopyFinish finish;
  // The copy goes to the name itself, never through a link there: one a
  // stranger planted in a shared folder would have this user's command
  // write (and make read-only) whatever file it names.
  finish.refuse_links = true;
  HandedCopyEntry earlier;
  bool replaces_earlier = false;
  struct stat at;
  // The name given is the file of that spelling: a file there only in
  // another case is the user's, which a read-only copy under its name
  // would replace and put document then could not give back.
  std::string other_case;
  if (!given.empty() && doc_IsOtherCaseFile(target, other_case)) {
    msg_ReportF(MSG_ERROR, "%s: %s is the file %s, in another case: left as it is", context, given,
                other_case);
    return 0;
  }
  if (!given.empty() && sys_Stat(target, at, false) == 0) {
    if (!S_ISREG(at.st_mode)) {
      msg_ReportF(MSG_ERROR, "%s: not a regular file (%s), left as it is: %s", context, doc_FileKind(at.st_mode),
                  given);
      return 0;
    }
    // A copy of this document that get document made there, as it made
    // it, is read-only: it is replaced all the same, as a new copy under
    // the same name is what was asked. Its entry goes before, while it
    // still holds its inode.
    replaces_earlier = earlier.Read(at, file) == HandedCopy::kCopy;
    // Any other file there is the user's: its text is kept first, as
    // update document keeps a file in its way, and named.
    if (!replaces_earlier && doc_KeepFileInTheWay(context, given, target) != 0) return 0;
  }
  if (replaces_earlier) {
    finish.read_only = true;
    earlier.Forget();
  }
  if (rafcc_CopyFile(file, target, finish) != 1) {
    if (replaces_earlier) earlier.Restore();
    return 0;
  }
  rafcc_SetProtection(target, 1, 0);
  // Written down once the copy is as it will be handed out (read-only):
  // put document removes only a copy it finds as made here.
  doc_RecordHandedCopy(context, target, file);
  out = target;
  return 1;
}
