/*
 * Makes short texts that identify the state of a file, so that comparing two of them shows whether
 * it changed without reading it. The version and product functions first find the cil file and
 * then stamp that; failure gives an empty stamp.
 */
#include "client/views/view_stamps.h"

#include <sys/stat.h>

#include "base/db/cil_files.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "objects/model/kv_version.h"

std::string view_FileStamp(std::string_view path) {
  struct stat status {};
  if (path.empty() || sys_Stat(path, status) != 0) return {};
  // Device and inode help to notice a file replaced under its old name, nanoseconds a second write
  // within one second. Ten bytes written 42 ns after second 1000 end in "10:1000.000000042".
  return msg_Format("%llu:%llu:%lld:%lld.%09ld", static_cast<unsigned long long>(status.st_dev),
                    static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
                    static_cast<long long>(status.st_mtim.tv_sec), static_cast<long>(status.st_mtim.tv_nsec));
}

std::string view_BaseStamp() { return view_FileStamp(cil_BaseFileName()); }

std::string view_VersionStamp(std::string_view product, std::string_view version) {
  // A question, not a command: a version that went away answers "".
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVVersion handle(product, version, nullptr);
  int flag = 0;
  if (handle.Exists(flag) == 0) return {};
  const std::string file = handle.ShowCil(flag);
  if (flag != 0) return {};
  return view_FileStamp(file);
}

std::string view_ProductStamp(std::string_view product, std::string_view directory) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  std::string file;
  if (cil_ProductCilFile(product, directory, file) != 0) return {};
  return view_FileStamp(file);
}
