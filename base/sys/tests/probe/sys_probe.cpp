// A small program that runs one operation of the system layer and prints
// what it reported and answered, so that tests can run it as another user.
//
//   sys_probe userid                 prints the user id
//   sys_probe pastmodes              prints sys_WritesPastModes
//   sys_probe write NAME             rafcc_Open for writing
//   sys_probe append NAME            rafcc_Open for appending
//   sys_probe delete NAME            rafcc_DeleteFile
//   sys_probe mkdir NAME             rafcc_MakeDir
//   sys_probe rename FROM TO         rafcc_RenameFile
//   sys_probe copy FROM TO [BYTES]   rafcc_CopyFile, with files limited to
//                                    BYTES when given
//   sys_probe temp DIR               rafcc_TempName
//   sys_probe protect NAME MODE      rafcc_SetProtection
//   sys_probe private                sys_PrivateDir, printed as "dir: DIR",
//                                    with a file "copy" made in it
//   sys_probe lock NAME              LockFile::Take, what holds a lock that
//                                    stayed printed as "held by: TEXT"
//
// Every report is printed as "report: TEXT", the answer as "result: N".
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/lock_file.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/private_dir.h"
#include "base/sys/sys_time.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

namespace {

int PrintReport(std::string_view text, int) {
  std::printf("report: %.*s\n", static_cast<int>(text.size()), text.data());
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) return -100;
  std::string_view op = argv[1];
  auto arg = [&](int i) { return std::string_view(i < argc ? argv[i] : ""); };
  if (op == "userid") {
    std::printf("user: %s\n", sys_UserId().c_str());
    return 0;
  }
  if (op == "pastmodes") {
    std::printf("past modes: %d\n", sys_WritesPastModes());
    return 0;
  }
  if (op == "write" || op == "append") {
    SysFile file;
    int result = rafcc_Open(file, arg(2), 0, op == "write", op == "append", 0);
    if (result == 0) result = rafcc_Write(file, "probe");
    if (result == 0) result = rafcc_Close(file);
    return result;
  }
  if (op == "delete") return rafcc_DeleteFile(arg(2), 0);
  if (op == "mkdir") return rafcc_MakeDir(arg(2));
  if (op == "copy") {
    if (!arg(4).empty()) {
      // A write past the limit then fails with EFBIG instead of ending the
      // program.
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = std::strtoul(std::string(arg(4)).c_str(), nullptr, 10);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return -100;
    }
    return rafcc_CopyFile(arg(2), arg(3));
  }
  if (op == "rename") {
    int error = 0;
    return rafcc_RenameFile(arg(2), arg(3), error);
  }
  if (op == "temp") return rafcc_TempName(arg(2), "probe", "tmp").empty() ? -1 : 0;
  if (op == "private") {
    std::string dir = sys_PrivateDir();
    if (dir.empty()) return -1;
    std::printf("dir: %s\n", dir.c_str());
    return rafcc_CopyFile(argv[0], dir + "/copy") == 1 ? 0 : -1;
  }
  if (op == "lock") {
    LockFile lock;
    if (lock.Take(arg(2)) == 1) return 0;
    std::printf("held by: %s\n", lock.held_by().c_str());
    return -1;
  }
  if (op == "protect") return rafcc_SetProtection(arg(2), std::atoi(std::string(arg(3)).c_str()), 0);
  return -100;
}

}  // namespace

int main(int argc, char** argv) {
  msg_SetReportSink(PrintReport);
  int result = Run(argc, argv);
  std::printf("result: %d\n", result);
  return result == -100 ? 2 : 0;
}
