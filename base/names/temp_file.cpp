/*
 * Ties the life of files on disk to the life of objects. A TempFile holds a path and a stream, and
 * its destructor removes what stands at the path; a FileCollector is a list of such objects,
 * reached through one static pointer that filecollector_Install swaps. An ExclusiveTempFile
 * deletes its own file until Keep turns that off and passes the name on to the collector.
 */
#include "base/names/temp_file.h"

#include <cstdio>

#include "base/names/path_names.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

namespace {

FileCollector*& Installed() {
  static FileCollector* collector = nullptr;
  return collector;
}

}  // namespace

TempFile::~TempFile() {
  stream_.Close();
  if (path_.Length() > 0) {
    std::string name = Path8();
    if (rafcc_Exists(name)) rafcc_DeleteFile(name, 0);
  }
}

int TempFile::Create(std::string_view prefix, std::string_view extension) {
  std::string name = rafcc_TempName("", prefix, extension);
  if (name.empty()) return -1;
  path_.AssignBytes(name);
  return 0;
}

// When no full name can be made, the name is stored as given, so the path is set either way.
void TempFile::SetPath(const WString& name) {
  int error = 0;
  std::string full = path_FullShortName(name.ToEscaped(), "", error);
  if (error != 0 || full.empty()) {
    path_.Assign(name);
  } else {
    path_.AssignEscaped(full);
  }
}

void FileCollector::Add(const WString& name) { files_.push_back(std::make_unique<TempFile>(name)); }

void FileCollector::DeleteAll() {
  // Resetting one by one fixes the order of deletion; clear() alone would leave it to the library.
  for (auto& file : files_) file.reset();
  files_.clear();
}

FileCollector* filecollector_Install(FileCollector* collector) {
  FileCollector* previous = Installed();
  Installed() = collector;
  return previous;
}

void filecollector_Add(const WString& name) {
  if (!Installed()) {
    msg_Report("Warning: No filecollector installed", MSG_WARNING);
    return;
  }
  Installed()->Add(name);
}

void filecollector_Add(std::string_view name) {
  WString wide;
  wide.AssignBytes(name);
  filecollector_Add(wide);
}

ExclusiveTempFile::ExclusiveTempFile(std::string_view base, std::string_view extension) {
  UniqueFd fd;
  name_ = rafcc_CreateTempFile(fd, "", base, extension);
  if (name_.empty()) return;
  std::string message;
  // The file exists by now, so a failed open must delete it; the emptied name then tells Close and
  // the destructor that there is none.
  if (rafcc_FdOpen(name_, fd.release(), "wb", file_, message) != 0) {
    msg_Report(message, MSG_ERROR);
    rafcc_DeleteFile(name_, 0);
    name_.clear();
  }
}

ExclusiveTempFile::~ExclusiveTempFile() {
  if (kept_ || name_.empty()) return;
  file_ = SysFile();
  rafcc_DeleteFile(name_, 0);
}

int ExclusiveTempFile::Write(const void* data, size_t length) {
  if (!file_) return -1;
  if (length == 0) return 0;
  return std::fwrite(data, 1, length, file_.get()) == length ? 0 : -1;
}

int ExclusiveTempFile::Close() {
  // With no stream open the name decides: empty after a failed creation gives -1, otherwise 0.
  if (!file_) return name_.empty() ? -1 : 0;
  return rafcc_Close(file_) == 0 ? 0 : -1;
}

std::string ExclusiveTempFile::Keep() {
  kept_ = true;
  if (!name_.empty()) filecollector_Add(std::string_view(name_));
  return name_;
}
