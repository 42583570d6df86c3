// The option store of the parser-table generator: the input file, OUTPUT,
// TYPE and VERBOSE, filled by the tool option adapter from the command line.
#pragma once

#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "compiler/options/genpcqual.h"

enum : int {
  QUISMO_OPT_INPUT = 1,
  QUISMO_OPT_OUTPUT = 2,
  QUISMO_OPT_TYPE = 3,
  QUISMO_OPT_VERBOSE = 4,
};

// The only table type there is: C++ source.
constexpr int kQuismoTypeCxx = 1;

class QuismoOptions : public genpcqual {
 public:
  QuismoOptions() : genpcqual(4, {QUISMO_OPT_INPUT, QUISMO_OPT_OUTPUT}) { Slot(QUISMO_OPT_TYPE).value = kQuismoTypeCxx; }
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override;
};

// The handler behind QuismoOptions: a second input file reports "More than
// one input file." and stops the parse with -1.
int quismo_option_handler(QuismoOptions& options, int id, int value, const std::string& text);

// The local paths of the input document and of the output: OUTPUT, or
// ".cc", completed from the input's name and then the current directory.
// The input's name as typed is kept in typed for the run. 0, or -1 when
// either has no local file (nothing reported) or OUTPUT is named with a
// trailing dot (reported).
int quismo_make_names(const QuismoOptions& options, std::string& input_path, std::string& output_path,
                      std::vector<SysTypedName>& typed);

// The program: 0 or non-zero (the exit code is 0 or 1).
int quismo_main(int argc, const char* const* argv);
