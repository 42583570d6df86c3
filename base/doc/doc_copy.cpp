// Copying one document onto another, plainly or entry by entry through a
// filter.

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/doc/doc_handle.h"
#include "base/doc/plain_source.h"
#include "base/names/line_entry_io.h"
#include "base/names/line_format.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/wstring.h"

namespace {

// The filter reads the source document's entries through this.
class ReaderEntrySource : public EntryHandler {
 public:
  explicit ReaderEntrySource(LineEntryReader& reader) : reader_(reader) {}
  int NextEntry(DocEntry& entry) override { return reader_.Next(entry); }

 private:
  LineEntryReader& reader_;
};

// Takes the filter's source back on every path out of a copy.
class FilterSourceScope {
 public:
  FilterSourceScope(CopyFilter& filter, EntryHandler* source) : filter_(filter) { filter_.SetEntrySource(source); }
  ~FilterSourceScope() { filter_.SetEntrySource(nullptr); }
  FilterSourceScope(const FilterSourceScope&) = delete;
  FilterSourceScope& operator=(const FilterSourceScope&) = delete;

 private:
  CopyFilter& filter_;
};

int FilteredCopy(DocHandle& source, DocHandle& target, const std::string& source_path,
                 const std::string& write_path, int backup, CopyFilter& filter) {
  int format = lfmt_DetectKind(source_path);
  auto reader = source.OpenRead(0);
  int result = reader->Open();
  if (result != 0) return result;
  LineEntryReader entries(reader.get(), 1);
  entries.SetConversion(100);
  ReaderEntrySource entry_source(entries);
  FilterSourceScope scope(filter, &entry_source);

  WString path;
  path.AssignEscaped(write_path);
  auto writer = doc_NewFileWriter(&target, path, target.line_ends(), 0, backup, 4, target.encoding());
  result = writer->Open();
  if (result != 0) {
    reader->Close();
    return result;
  }
  LineEntryWriter out(writer.get(), 1, format);
  out.SetConversion(100);
  DocEntry entry;
  entry.Reset();
  int loop = 0;
  for (;;) {
    loop = filter.NextEntry(entry);
    if (loop != 0) break;
    loop = out.Put(entry);
    if (loop != 0) break;
  }
  if (loop == -2) loop = 0;
  int closed = writer->Close();
  reader->Close();
  if (loop != 0) return loop;
  return closed;
}

// The backup of a document about to be replaced, as the writer would have
// made it: never over another file's backup or a user's file of that name.
int KeepBackup(const std::string& target) {
  std::string backup;
  return rafcc_KeepBackup(target, backup, ProtectedBackup::Replace);
}

}  // namespace

int doc_Copy(std::string_view from, std::string_view to, CopyFilter* filter, int keep_time) {
  auto source = doc_Open(from);
  auto target = doc_Open(to);
  if (!source || !target) return -1;
  std::string target_path = target->PathName();
  if (!target_path.empty() && rafcc_IsLink(target_path)) {
    std::string name;
    target->GetName(name);
    msg_ReportF(MSG_ERROR, "Can not copy to link: %s", name);
    return -1;
  }
  int time_status = -1;
  std::int64_t time = keep_time ? source->GetModTime(time_status) : 0;

  std::string url;
  bool entry_copy = filter && source->GetUrl(url) == 0 && filter->NeedsEntryCopy(url) != 0;
  std::string source_path = source->PathName();
  if (source_path.empty() || target_path.empty()) return -1;
  {
    // Before any read: the entry copy reads lines, which a device has no
    // end of (the plain copy looks again at what it opens).
    bool not_file = false;
    UniqueFd probe(sys_OpenData(rafcc_TrimmedName(source_path), O_RDONLY, 0, DataFile::Regular, not_file));
    if (!probe && not_file) {
      msg_ReportF(MSG_ERROR, "%s: %s", sys_OpenError(EINVAL, true), source_path);
      errno = EINVAL;
      return -1;
    }
  }

  // A file is written beside the target and renamed over it only when the
  // copy is complete, so a failure leaves an old document as it was (a
  // protected directory is lifted for that time) and a killed copy leaves
  // no cut document. A target written in place is removed again when the
  // copy fails.
  bool plain = dynamic_cast<PlainFileSource*>(&target->source()) != nullptr;
  bool existed = plain ? rafcc_Exists(target_path) != 0 : target->Exists() == 1;
  bool on_disk = rafcc_Exists(target_path) != 0;
  bool beside = plain || (existed && on_disk);
  if (on_disk && rafcc_NoWriteAccess(0, target_path)) {
    // The rename would replace a write-protected document; writing it in
    // place is refused for every account.
    msg_ReportF(MSG_ERROR, "%s: %s", sys_StrError(EACCES), target_path);
    return -1;
  }

  int result;
  if (entry_copy) {
    FileReplacement replacement;
    std::string write_path = target_path;
    if (beside) {
      if (replacement.Open(target_path) != 0) return -1;
      write_path = replacement.TempName();
    }
    result = FilteredCopy(*source, *target, source_path, write_path, beside ? 0 : 1, *filter);
    if (result == 0 && beside && on_disk) result = KeepBackup(target_path);
    if (result == 0 && beside) result = replacement.Commit();
  } else {
    // The file layer's copy replaces an existing target in one rename, its
    // time set before.
    CopyFinish finish;
    if (keep_time && time_status == 0) finish.mod_time = time;
    result = rafcc_CopyFile(source_path, target_path, finish) == 1 ? 0 : -1;
  }

  if (result != 0) {
    if (!existed && !beside) target->Delete();
  } else if (entry_copy && keep_time && time_status == 0) {
    target->SetModTime(time);
  }
  return result;
}

int doc_IsLineDocument(std::string_view name) {
  auto document = doc_Open(name);
  std::string path;
  if (!document || document->GetPath(path) != 0 || path.empty()) return 0;
  const int kind = lfmt_DetectKind(path);
  if (kind == LFMT_R5 || kind == LFMT_R6) return 1;
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(file, path, message, not_found) != 0) return 0;
  char block[4096];
  for (std::size_t seen = 0; seen < 64 * 1024;) {
    std::size_t got = std::fread(block, 1, sizeof block, file.get());
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(block[i]);
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A && c != 0x1B) {
        return 0;
      }
    }
    if (got < sizeof block) break;
    seen += got;
  }
  return 1;
}
