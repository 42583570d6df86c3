// The parse step of ExecuteCommand on the command grammar: any line either
// fails (with its reports) or names a row of the command table with its
// arguments, and the arguments together never hold more than the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/command_table.h"
#include "engine/dispatch/execute_command.h"
#include "fuzz/fuzz_support.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReportSinkScope quiet(QuietSink);
  std::string_view line(reinterpret_cast<const char*>(data), size);
  int index = -1;
  CommandArgs args;
  if (ParseCommandLine(line, index, args) != 0) {
    Check(index == -1);
    return 0;
  }
  Check(index >= -1 && index < kCommandCount);
  if (index == -1) Check(args.empty());
  std::size_t total = 0;
  for (const std::string& arg : args) total += arg.size();
  Check(total <= size);
  return 0;
}
