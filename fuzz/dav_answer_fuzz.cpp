// The WebDAV answer readers on any text: multistatus and lock answers end,
// and every resource they keep has an absolute href or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/names/temp_file.h"
#include "base/text/message.h"
#include "web/dav_answer.h"
#include "web/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  FileCollector collector;
  FileCollectorScope scope(&collector);
  XmlDocument document;
  XmlElement* root = document.ParseText(std::string(reinterpret_cast<const char*>(data), size));
  DavResourceList list;
  dav_ParseMultistatus(root, "http://127.0.0.1:8080/dav/dir/", list);
  for (const DavResource& resource : list) {
    // A response without an href keeps an empty one.
    if (!resource.href.empty() && resource.href.find("://") == std::string::npos) std::abort();
    int state = dav_LockState(resource, "opaquelocktoken:1");
    if (state < 0 || state > 6) std::abort();
  }
  dav_FindResource(list, "http://127.0.0.1:8080/dav/dir/a%20b");
  std::string token;
  long long seconds = 0;
  dav_ParseLockAnswer(root, token, seconds);
  if (seconds < -1) std::abort();
  return 0;
}
