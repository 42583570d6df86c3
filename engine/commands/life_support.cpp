// Services the life-cycle commands share: identities, entry files, copies,
// and the attribute hooks.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <unistd.h>

#include "base/db/cil_files.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/doc/typed_names.h"
#include "base/names/line_entry_io.h"
#include "base/names/path_names.h"
#include "base/names/line_format.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_limits.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/attributes/attribute_set.h"
#include "engine/commands/life.h"
#include "engine/cil/identity_filter.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

int life_ParseIdentity(const char* context, std::string_view text, VersionSpec& spec) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  if (start >= text.size() || text[start] != '(' || spec.Parse(text) != 0) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context,
                std::string(text));
    return -1;
  }
  if (spec.product.empty() || spec.path.empty()) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", context);
    return -1;
  }
  // The path becomes a file name in the store: it may not climb out of it.
  if (!cil_IsSafeName(spec.path) || !cil_IsSafeName(spec.product)) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context,
                std::string(text));
    return -1;
  }
  return 0;
}

namespace {

// The canonical identity of an opened managed document. The source reports
// every failed resolution but a missing document; that one is named here,
// so that no refusal goes without a word.
int CanonicalIdentity(const char* context, std::string_view typed, DocHandle& handle,
                      ManagedSource& managed, std::string& url) {
  const int resolved = managed.ResolveResult();
  if (resolved == MANAGED_NO_DOCUMENT) {
    msg_ReportF(MSG_ERROR, "%s: unknown document: %s", context, std::string(typed));
  }
  if (resolved != MANAGED_RESOLVED || handle.GetUrl(url) != 0) return -1;
  return 0;
}

}  // namespace

int life_OpenIdentity(const char* context, std::string_view text, VersionSpec& spec) {
  const std::string typed(text);
  // The path becomes a file name in the store: a name that could climb out
  // of it is refused before anything is looked up under it.
  VersionSpec given;
  if (given.Parse(text) == 0 && (!cil_IsSafeName(given.path) || !cil_IsSafeName(given.product))) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context, typed);
    return -1;
  }
  const std::unique_ptr<DocHandle> handle = doc_Open(text);
  ManagedSource* managed = handle ? handle->source().AsManaged() : nullptr;
  if (!managed) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context, typed);
    return -1;
  }
  std::string url;
  if (CanonicalIdentity(context, text, *handle, *managed, url) != 0) return -1;
  if (spec.Parse(url) != 0 || spec.product.empty() || spec.path.empty()) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", context);
    return -1;
  }
  if (!cil_IsSafeName(spec.path) || !cil_IsSafeName(spec.product)) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context, typed);
    return -1;
  }
  return 0;
}

std::string life_VersionOr(const VersionSpec& spec) {
  return spec.version.empty() ? std::string("#default") : spec.version;
}

int life_EntryPath(CilModel& model, std::string& path) {
  path = model.EntryPath();
  return path.empty() ? -1 : 0;
}

int life_FindNoLineVersion(CilModel& model) {
  if (model.FirstVersion() != 0) return -1;
  do {
    if (model.VersionLine().empty() && model.VersionName().empty()) return 0;
  } while (model.NextVersion() == 0);
  return -1;
}

void life_SelectVersionText(CilModel& model, std::string_view text) {
  if (model.FirstVersion() != 0) return;
  do {
    if (model.VersionText() == text) return;
  } while (model.NextVersion() == 0);
}

bool life_VersionHolds(const CilModel::Version& version, std::string_view doc, std::string_view id) {
  for (std::string_view line : version.entries) {
    CilRecord record;
    record.Parse(line);
    if (record.IsDocVersion() && record.DocName() == doc &&
        std::string(record.DocBranch()) + std::string(record.DocNumber()) == id) {
      return true;
    }
  }
  return false;
}

bool life_RefuseTypedTarget(const char* context, const std::string& typed) {
  const size_t start = typed.find_first_not_of(' ');
  if (start != std::string::npos && typed[start] == '(') return false;
  return doc_RefuseDottedName(typed, "file", context);
}

bool life_RefuseTypedFolder(const char* context, const std::string& typed) {
  const std::string folder = rafcc_StripSeparator(typed);
  return doc_RefuseBlankName(folder, "directory", context) || doc_RefuseDottedName(folder, "directory", context);
}

int life_ResolveDocument(const char* context, std::string_view name, ResolvedDocument& out) {
  out = ResolvedDocument();
  const size_t start = name.find_first_not_of(' ');
  const bool identity = start != std::string_view::npos && name[start] == '(';
  if (identity && life_ParseIdentity(context, name, out.spec) != 0) return -1;
  const std::unique_ptr<DocHandle> handle = doc_Open(name);
  if (!handle) {
    msg_ReportF(MSG_ERROR, "%s: illegal %s: %s", context, identity ? "document identity" : "file name", name);
    return -1;
  }
  ManagedSource* managed = handle->source().AsManaged();
  if (!managed) {
    if (identity || handle->GetPath(out.path) != 0 || out.path.empty()) {
      msg_ReportF(MSG_ERROR, "%s: illegal file name: %s", context, std::string(name));
      return -1;
    }
    return 0;
  }
  out.managed = true;
  std::string url;
  if (CanonicalIdentity(context, name, *handle, *managed, url) != 0) return -1;
  // The canonical identity names the version and the document version.
  if (out.spec.Parse(url) != 0) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", context);
    return -1;
  }
  out.version = out.spec.version;
  out.location = managed->location();
  out.path = managed->document_path();
  out.released = !managed->writable();
  return out.path.empty() ? -1 : 0;
}

namespace {

// Why the last copy could not write its target (a full disk, a quota), 0
// when it did or failed for another reason: the copy's own messages name
// its temporary file and are silenced, so the cause is kept for the
// command's message.
int& LastWriteError() {
  static int error = 0;
  return error;
}

int QuietCopy(std::string_view from, std::string_view to, CopyFilter* filter) {
  LastWriteError() = 0;
  SilenceScope quiet;
  errno = 0;
  if (doc_Copy(from, to, filter, 1) == 0) return 0;
  const int error = errno;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS) LastWriteError() = error;
  return -1;
}

}  // namespace

int life_CopyFile(std::string_view from, std::string_view to) {
  return QuietCopy(from, to, nullptr);
}

int life_CopyThrough(std::string_view from, std::string_view to, CopyFilter& filter) {
  return QuietCopy(from, to, &filter);
}

int life_CopyWithIdentity(std::string_view from, std::string_view to, std::string_view identity) {
  IdentityFilter filter;
  filter.Init(lfmt_DetectKind(from), std::string(identity));
  return QuietCopy(from, to, &filter);
}

namespace {

// The first line of a file's first bytes as a line reader gives it: without
// its line end, CR LF or LF.
std::string_view FirstLine(std::string_view head) {
  const size_t end = head.find('\n');
  if (end == std::string_view::npos) return head;
  std::string_view line = head.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Sources up to this size are read whole by the release in one call.
constexpr off_t kReadWhole = 64 * 1024;

// The released copy of a document that is no line-format document: the
// source is opened and read once (its first block says its kind), and the
// copy gets the source's modification time and loses its write bits before
// it takes its name. 0 copied, -1 failed, 1 the source is a line-format
// document (nothing done), -2 the source is not a regular file (nothing
// done, nothing reported).
int CopyPlainReleased(const std::string& from, const std::string& to) {
  bool not_file = false;
  struct stat status {};
  UniqueFd in;
  std::string head;
  bool head_is_all = false;
  {
    // A source this cannot open or read goes to the entry-by-entry copy,
    // which says why it fails; the copy below reports its own failures.
    // A work file is only ever a regular file: a device linked under its
    // name is refused here, since the entry copy would read it without end.
    SilenceScope quiet;
    in.reset(sys_OpenData(from, O_RDONLY, 0, DataFile::Regular, not_file, &status));
    if (!in && not_file) return -2;
    if (!in) return 1;
    if (S_ISREG(status.st_mode) && status.st_size >= 0 && status.st_size < kReadWhole) {
      // A small file whole, in one read that asks one byte more than its
      // size. A regular file gives fewer bytes than asked only where it
      // ends, so exactly its size back is all of it, and a read that would
      // only confirm the end is spared. More than its size (it grew since
      // the status was taken) or less (it shrank, or a read failed part
      // way) and the copy reads on as for any file, and sees what it is.
      const size_t size = static_cast<size_t>(status.st_size);
      head.assign(size + 1, '\0');
      const ssize_t got = sys_ReadOnce(in.get(), head.data(), head.size());
      if (got < 0) return 1;
      head.resize(static_cast<size_t>(got));
      head_is_all = head.size() == size;
    } else {
      // Longer than any signature line.
      head.assign(4096, '\0');
      const ssize_t got = sys_ReadFull(in.get(), head.data(), head.size());
      if (got < 0) return 1;
      head.resize(static_cast<size_t>(got));
    }
  }
  const int kind = lfmt_KindOfSignature(FirstLine(head));
  if (kind == LFMT_R5 || kind == LFMT_R6) return 1;
  // A file left at the new name by an earlier release that did not finish
  // is replaced, write-protected as it is.
  CopyFinish finish;
  finish.mod_time = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  finish.read_only = true;
  return rafcc_CopyOpenFile(in.get(), status, head, from, to, finish, head_is_all) == 1 ? 0 : -1;
}

}  // namespace

std::string life_CopyFailureCause(const std::string& from, const std::string& to, int error) {
  int dir_error = 0;
  if (!rafcc_Exists(from)) return "no such file: " + from;
  if (rafcc_IsDir(from, dir_error) == 1) return "not a file but a directory: " + from;
  struct stat status {};
  if (sys_Stat(from, status) == 0) {
    if (S_ISFIFO(status.st_mode)) return "a FIFO, not a regular file: " + from;
    if (!S_ISREG(status.st_mode)) return "not a regular file: " + from;
    const std::int64_t limit = sys_FileSizeLimit();
    if (limit >= 0 && status.st_size > limit) {
      return "file too large: " + std::to_string(status.st_size) + " bytes, over the file size limit of " +
             std::to_string(limit);
    }
  }
  {
    SysFile source;
    std::string message;
    int not_found = 0;
    if (rafcc_OpenReadRegular(source, from, message, not_found) != 0) {
      // The open's message ends with the system's reason.
      const size_t colon = message.rfind(": ");
      return "cannot read it: " + (colon == std::string::npos ? message : message.substr(colon + 2));
    }
  }
  if (LastWriteError() != 0) return "cannot write the copy " + to + ": " + sys_StrError(LastWriteError());
  // A copy only ever replaces a regular file: a link is not written
  // through, and a device, FIFO or socket under the target's name is
  // refused.
  struct stat target {};
  if (sys_Stat(to, target, false) == 0 && S_ISLNK(target.st_mode)) {
    return "the target is a link, which a copy does not write through: " + to;
  }
  // Nor the file this program's messages go to: the copy would overwrite
  // them, and the copy's own refusal was silenced.
  if (sys_Stat(to, target) == 0 && S_ISREG(target.st_mode) && sys_IsFileOfStream(STDERR_FILENO, target)) {
    return "the target is the file standard error writes: " + to;
  }
  if (sys_Stat(to, target) == 0 && !S_ISREG(target.st_mode)) {
    return std::string(S_ISDIR(target.st_mode) ? "the target is a directory: " : "the target is not a regular file: ") +
           to;
  }
  const std::string directory = path_SelectParts(to, PATH_DRIVE | PATH_DIRECTORY);
  if (!directory.empty() && rafcc_IsDir(directory, dir_error) != 1) return "no directory for the copy: " + directory;
  if (rafcc_Exists(to) && rafcc_NoWriteAccess(0, to)) {
    return "the target is write-protected (a released document's stored copy is): " + to;
  }
  if (rafcc_NoWriteAccess(1, to)) return "the target's directory is write-protected: " + directory;
  return error != 0 ? sys_StrError(error) : std::string();
}

void life_ReportKeptInWorkFolder(const char* context, const std::string& path) {
  msg_ReportF(MSG_WARNING, "%s: kept in the work folder: %s", context, path);
}

int life_ClearWorkFolder(const char* context, const std::string& folder, const std::vector<std::string>& documents) {
  std::vector<std::string> kept;
  cmd_DeleteVersionFiles(folder, documents, context, kept);
  for (const std::string& path : kept) life_ReportKeptInWorkFolder(context, path);
  if (kept.empty()) return 0;
  msg_ReportF(MSG_WARNING, "%s: the work folder stays: %s", context, folder);
  return 1;
}

void life_ReportCopyFailure(const char* context, const std::string& from, const std::string& to,
                            const std::string* shown) {
  // What the failed copy left in errno, before the looks below change it.
  const int error = errno;
  const std::string cause = life_CopyFailureCause(from, to, error);
  const std::string& name = shown != nullptr ? *shown : from;
  if (cause.empty()) {
    msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", context, name);
  } else {
    msg_ReportF(MSG_ERROR, "%s: could not copy file: %s: %s", context, name, cause);
  }
}

int life_StoreReleasedCopy(const char* context, const std::string& from, const std::string& to,
                           std::string_view identity) {
  int copied = CopyPlainReleased(from, to);
  if (copied == -2) {
    msg_ReportF(MSG_ERROR, "%s: %s", sys_OpenError(EINVAL, true), from);
    copied = -1;
  }
  if (copied == 1) {
    // A line-format document (or a source the plain copy cannot take) goes
    // entry by entry, with its identity entry naming the new version.
    StoreFile target(to, context);
    if (target.Delete() != 0) return -1;
    copied = life_CopyWithIdentity(from, to, identity);
    if (copied == 0) cmd_FileAction(context, to, FILE_ACTION_READ_ONLY);
  }
  if (copied != 0) {
    life_ReportCopyFailure(context, from, to);
    return -1;
  }
  return 0;
}

namespace {

std::string ProductDirectoryOf(const CilLocation& place, const char* context) {
  return ProductDirectory(place, context).Directory();
}

std::string VersionDirectoryOf(const CilLocation& place, std::string_view line, const char* context) {
  return VersionDirectory(place, line, context).Directory();
}

}  // namespace

int life_CreateProductAttributes(const char* context, std::string_view product,
                                 std::string_view product_directory) {
  return AttributeSet(std::string(product), context).CreateProductFile(product_directory);
}

int life_CreateVersionAttributes(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line) {
  return AttributeSet(std::string(product), context)
      .CreateVersionFile(line, VersionDirectoryOf(place, line, context));
}

int life_DeleteVersionAttributes(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line) {
  return AttributeSet(std::string(product), context)
      .DeleteVersionFile(line, VersionDirectoryOf(place, line, context));
}

int life_DeleteProductAttributes(const char* context, std::string_view product,
                                 std::string_view product_directory) {
  return AttributeSet(std::string(product), context).DeleteProductFile(product_directory);
}

int life_ForgetStoredAttributes(const char* context, std::string_view product, const CilLocation& place,
                                const DocumentPairs& documents) {
  if (documents.empty()) return 0;
  return AttributeSet(std::string(product), context)
      .RemoveDocumentsFromProduct(ProductDirectoryOf(place, context), documents);
}

int life_ForgetWorkingAttributes(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line, std::string_view name,
                                 std::string_view id) {
  return AttributeSet(std::string(product), context)
      .RemoveDocumentFromVersion(line, VersionDirectoryOf(place, line, context), name, id);
}

int life_MoveAttributesToProduct(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line, const DocumentPairs& documents) {
  if (documents.empty()) return 0;
  return AttributeSet(std::string(product), context)
      .MoveDocumentsToProduct(ProductDirectoryOf(place, context), line,
                              VersionDirectoryOf(place, line, context), documents);
}

int life_CopyAttributesToVersion(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line,
                                 const std::pair<std::string, std::string>& from,
                                 const std::pair<std::string, std::string>& to) {
  return AttributeSet(std::string(product), context)
      .CopyProductToVersion(ProductDirectoryOf(place, context), line,
                            VersionDirectoryOf(place, line, context), from, to);
}
