#include "base/db/owner_file.h"

#include <vector>

#include "base/sys/dir_lift.h"
#include "base/sys/file_io.h"
#include "base/sys/file_ops.h"
#include "base/sys/sys_process.h"
#include "base/sys/sys_time.h"

namespace {

constexpr std::int64_t kWaitMs = 2000;
constexpr int kPauseMs = 10;

std::vector<std::string> SplitAtSlash(std::string_view line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = line.find('/', start);
    parts.emplace_back(line.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// 0 with the first line, 2 when the marker cannot be read; a marker that
// has vanished reads as empty.
int ReadFirstLine(const std::string& name, std::string& line) {
  line.clear();
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(file, name, message, not_found) != 0) return not_found ? 0 : 2;
  int result = rafcc_Read(file, line);
  if (result == -2) line.clear();
  return result == -1 ? 2 : 0;
}

}  // namespace

std::string OwnerFile::OwnerLine() {
  return sys_UserId() + "/" + std::to_string(sys_ProcessId()) + "/" + sys_MachineName() + "/" + sys_DateText() + " " +
         sys_TimeText();
}

int OwnerFile::Acquire(std::string_view name) {
  name_.assign(name);
  int created = 0;
  {
    DirectoryLift lift(name_);
    if (!lift.Ok()) return 2;
    SysFile file;
    created = rafcc_Open(file, name_, 1, 0, 0, 0);
    if (created == 0) {
      int written = rafcc_Write(file, OwnerLine());
      int closed = rafcc_Close(file);
      if (written != 0 || closed != 0) {
        // An empty or cut marker would hold the product for ever.
        rafcc_DeleteFile(name_, 0);
        return 2;
      }
      created_ = true;
      return 0;
    }
  }
  if (created != -2) return 2;

  // The creator writes its line right after creating the file: a marker
  // without text yet is someone else's that is still being written.
  std::string line;
  std::int64_t deadline = sys_MonotonicMs() + kWaitMs;
  for (;;) {
    if (ReadFirstLine(name_, line) != 0) return 2;
    if (!line.empty() || sys_MonotonicMs() >= deadline) break;
    sys_SleepMs(kPauseMs);
  }
  if (line.empty()) return 1;
  std::vector<std::string> parts = SplitAtSlash(line);
  if (parts.size() < 3) return 1;
  bool same_process = parts[0] == sys_UserId() && parts[1] == std::to_string(sys_ProcessId()) &&
                      parts[2] == sys_MachineName();
  return same_process ? 0 : 1;
}

int OwnerFile::Release() {
  if (!created_) return 0;
  created_ = false;
  DirectoryLift lift(name_);
  return rafcc_DeleteFile(name_, 0);
}
