// Runs single lock and owner-marker operations for the tests that need
// another user: prints every report and the result.
//   db_probe lock FILE KIND | unlock FILE KIND | owner FILE
#include <cstdio>
#include <string>

#include "base/db/lock.h"
#include "base/db/owner_file.h"
#include "base/text/message.h"

namespace {

int PrintReport(std::string_view text, int) {
  std::printf("report: %.*s\n", static_cast<int>(text.size()), text.data());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  msg_SetReportSink(PrintReport);
  if (argc < 3) return 2;
  std::string command = argv[1];
  std::string file = argv[2];
  char kind = argc > 3 ? argv[3][0] : 'w';
  std::string state;
  int result = 0;
  if (command == "lock") {
    result = lock_Lock(file, kind, true, &state);
  } else if (command == "unlock") {
    result = lock_Unlock(file, kind, &state);
  } else if (command == "owner") {
    OwnerFile owner;
    result = owner.Acquire(file);
    std::printf("created: %d\n", owner.Created() ? 1 : 0);
  } else {
    return 2;
  }
  std::printf("result: %d\n", result);
  if (!state.empty()) std::printf("state: %s\n", state.c_str());
  return 0;
}
