#include "base/db/cil_stream.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_record.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/held_file.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

// The product base and the few files a session goes between, and what
// they may hold together. A product's list of tens of thousands of
// documents is kept too: every command reads it at least twice (the look-up
// of the product, then its load), and each read of it from the disk is
// checked record by record again.
constexpr size_t kKeptFiles = 4;
constexpr off_t kKeptBytes = 16 << 20;
// Longer than the tick of any file system's times the store lives on.
constexpr long long kTickNs = 50'000'000;

struct KeptFile {
  std::string name;
  struct stat status {};
  std::shared_ptr<const std::string> bytes;
  UniqueFd held;
  unsigned long long used = 0;
  CilListKind list = CilListKind::kAny;
};

struct KeptFiles {
  std::vector<KeptFile> files;
  unsigned long long clock = 0;
  unsigned long long reads = 0;
};

KeptFiles& TheKeptFiles() {
  static KeptFiles kept;
  return kept;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

// Whether a later change of the file must give it other times than these.
bool Settled(const struct stat& status) {
  const auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
  return sys_NowNs() - std::max(ns(status.st_mtim), ns(status.st_ctim)) >= kTickNs;
}

// The rest of the file from the descriptor's start; false on a failed read.
bool ReadAll(int fd, const struct stat& status, std::string& bytes) {
  // One byte more than the size, to see the end in the first read.
  bytes.resize(static_cast<size_t>(status.st_size) + 1);
  size_t used = 0;
  for (;;) {
    const ssize_t got = sys_ReadFull(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) return false;
    used += static_cast<size_t>(got);
    if (used < bytes.size()) break;
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(used);
  return true;
}

void Keep(KeptFiles& kept, const std::string& name, CilListKind list, const struct stat& status,
          std::shared_ptr<const std::string> bytes, UniqueFd fd) {
  std::erase_if(kept.files, [&](const KeptFile& file) { return file.name == name; });
  // The least used files make room, by their count and by their bytes.
  const auto held = [&] {
    off_t total = status.st_size;
    for (const KeptFile& file : kept.files) total += file.status.st_size;
    return total;
  };
  while (!kept.files.empty() && (kept.files.size() >= kKeptFiles || held() > kKeptBytes)) {
    kept.files.erase(std::min_element(kept.files.begin(), kept.files.end(),
                                      [](const KeptFile& a, const KeptFile& b) { return a.used < b.used; }));
  }
  kept.files.push_back(KeptFile{name, status, std::move(bytes), std::move(fd), ++kept.clock, list});
}

// The kept file of that (trimmed) name when it is still unchanged under the
// name, or null; a hit counts as a kept read and records the look.
KeptFile* KeptUnchanged(KeptFiles& kept, const std::string& trimmed, CilListKind list) {
  for (KeptFile& file : kept.files) {
    struct stat now {};
    if (file.name != trimmed || file.list != list || sys_HeldFileUnchanged(trimmed, file.held.get(), file.status, now) != 1) continue;
    sys_OpenRecordKeep(trimmed, now, true);
    file.used = ++kept.clock;
    ++kept.reads;
    return &file;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const std::string> cil_KeptBytes(const std::string& name, CilListKind list) {
  const KeptFile* file = KeptUnchanged(TheKeptFiles(), rafcc_TrimmedName(name), list);
  return file ? file->bytes : nullptr;
}

int cil_KeptCopy(const std::string& name, CilListKind list, std::shared_ptr<const std::string>& bytes,
                 struct stat& status) {
  const KeptFile* file = KeptUnchanged(TheKeptFiles(), rafcc_TrimmedName(name), list);
  if (!file || file->bytes->empty()) return -1;
  const int copy = fcntl(file->held.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return -1;
  bytes = file->bytes;
  status = file->status;
  return copy;
}

unsigned long long cil_KeptReads() { return TheKeptFiles().reads; }

void cil_ResetKeptFiles() {
  TheKeptFiles().files.clear();
  TheKeptFiles().reads = 0;
}

struct CilStream::Impl {
  SysFile file;
  // What a stream over memory reads; held while the stream is open.
  std::shared_ptr<const std::string> bytes;
  // Where the next line of the bytes starts. Lines are taken from the bytes
  // directly: a product file has a line for each of thousands of documents,
  // and the memory stream's line reading costs several times the search
  // for the line end.
  std::size_t at = 0;
  // Whether the file's bytes are whole (cil_BytesWhole).
  bool whole = true;

  // A line read from the disk, which the view ReadLine gives stands in
  // until the next read.
  std::string buffer;

  // As rafcc_Read, from the bytes: a view of the line in them.
  int ReadKeptLine(std::string_view& line) {
    const std::string& text = *bytes;
    if (at >= text.size()) return -2;
    const char* start = text.data() + at;
    const std::size_t left = text.size() - at;
    const void* end = std::memchr(start, '\n', left);
    const std::size_t size = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - start) : left;
    at += end != nullptr ? size + 1 : size;
    line = std::string_view(start, size);
    return 0;
  }
};

CilStream::CilStream() = default;
CilStream::~CilStream() = default;
CilStream::CilStream(CilStream&&) noexcept = default;
CilStream& CilStream::operator=(CilStream&&) noexcept = default;

int CilStream::OpenRead(const std::string& name, std::string* message, bool* not_found, CilListKind list) {
  Close();
  auto impl = std::make_unique<Impl>();
  if (not_found) *not_found = false;
  const std::string trimmed = rafcc_TrimmedName(name);
  KeptFiles& kept = TheKeptFiles();
  // A kept file still under its name, unchanged, is read from memory after
  // one look at the name: the kept descriptor holds its number, and it was
  // kept only once its times had settled (held_file.h).
  if (const KeptFile* file = KeptUnchanged(kept, trimmed, list);
      file && !file->bytes->empty() && rafcc_OpenMemory(impl->file, file->bytes->data(), file->bytes->size()) == 0) {
    impl->bytes = file->bytes;
    impl_ = std::move(impl);
    name_ = name;
    return 0;
  }
  bool not_file = false;
  struct stat status {};
  // The product list and the cil files are regular files: a device under
  // the name (CILBASE=/dev/zero) would be read without end.
  UniqueFd fd(sys_OpenData(trimmed, O_RDONLY, 0, DataFile::Regular, not_file, &status));
  if (!fd) {
    const int error = errno;
    if (not_found) *not_found = error == ENOENT || error == ENOTDIR;
    if (message) *message = msg_Format("Open file: %s: %s", trimmed, sys_OpenError(error, not_file));
    return -1;
  }
  sys_OpenRecordKeep(trimmed, status);
  const auto known = std::find_if(kept.files.begin(), kept.files.end(), [&](const KeptFile& file) {
    return file.name == trimmed && file.list == list && SameFile(file.status, status);
  });
  if (known != kept.files.end()) {
    known->used = ++kept.clock;
    ++kept.reads;
    impl->bytes = known->bytes;
  } else if (S_ISREG(status.st_mode)) {
    // Read whole, also when too large to keep: whether the file ends as
    // written shows only at its end, and a walk must not hand out records
    // of a file it refuses later.
    auto bytes = std::make_shared<std::string>();
    if (!ReadAll(fd.get(), status, *bytes)) {
      if (message) *message = msg_Format("Read file: %s: %s", trimmed, sys_StrError(errno));
      return -1;
    }
    impl->whole = bytes->empty() || cil_BytesWhole(*bytes, list);
    // A file that changed size while read is read again next time.
    const bool complete = bytes->size() == static_cast<size_t>(status.st_size);
    impl->bytes = bytes;
    // Only a whole file is kept: every use of kept bytes takes them as the
    // file's content.
    if (impl->whole && complete && status.st_size > 0 && status.st_size <= kKeptBytes && Settled(status)) {
      Keep(kept, trimmed, list, status, std::move(bytes), std::move(fd));
    }
  }
  if (impl->bytes && !impl->bytes->empty()) {
    if (rafcc_OpenMemory(impl->file, impl->bytes->data(), impl->bytes->size()) != 0) {
      if (message) *message = msg_Format("Open file: %s: %s", trimmed, sys_StrError(errno));
      return -1;
    }
  } else {
    impl->bytes.reset();
    std::string text;
    if (rafcc_FdOpen(trimmed, fd.release(), "rb", impl->file, text) != 0) {
      if (message) *message = text;
      return -1;
    }
  }
  impl_ = std::move(impl);
  name_ = name;
  return 0;
}

int CilStream::ReadLine(std::string_view& line) {
  if (!IsOpen()) return -1;
  if (impl_->bytes) {
    if (const int result = impl_->ReadKeptLine(line); result != 0) return result;
  } else {
    if (const int result = rafcc_Read(impl_->file, impl_->buffer); result != 0) return result;
    line = impl_->buffer;
  }
  line = cil_LineWithoutCr(line);
  // Readers at other sites take at most 300 characters a line; a longer one
  // is no line of this format, and cutting it would invent records.
  if (line.size() > CilRecord::kMaxLine) {
    msg_ReportF(MSG_ERROR, "Line longer than %zu characters in file %s", CilRecord::kMaxLine, name_);
    return -1;
  }
  return 0;
}

int CilStream::ReadLine(std::string& line) {
  std::string_view view;
  const int result = ReadLine(view);
  if (result == 0) line.assign(view);
  return result;
}

int CilStream::Rewind() {
  if (!IsOpen()) return -1;
  if (impl_->bytes) {
    impl_->at = 0;
  } else if (rafcc_Seek(impl_->file, 0) != 0) {
    return -1;
  }
  std::string header;
  return ReadLine(header) == 0 ? 0 : -1;
}

void CilStream::Close() {
  impl_.reset();
  name_.clear();
}

bool CilStream::Whole() const { return impl_ && impl_->whole; }

std::shared_ptr<const std::string> CilStream::Bytes() const { return impl_ ? impl_->bytes : nullptr; }

bool CilStream::IsOpen() const { return impl_ != nullptr && static_cast<bool>(impl_->file); }
