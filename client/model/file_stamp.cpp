#include "client/model/file_stamp.h"

#include <sys/stat.h>

#include "base/sys/file_tests.h"
#include "base/text/message.h"

std::string model_FileStamp(std::string_view path) {
  struct stat status {};
  if (path.empty() || sys_Stat(path, status) != 0) return {};
  return msg_Format("%llu:%llu:%lld:%lld.%09ld", static_cast<unsigned long long>(status.st_dev),
                    static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
                    static_cast<long long>(status.st_mtim.tv_sec), static_cast<long>(status.st_mtim.tv_nsec));
}
