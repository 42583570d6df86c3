// The option store of the mount tool: two file words (from, to), -LEVEL,
// -ADD and -DELETE, filled by the tool option adapter.
#pragma once

#include <string>

#include "compiler/options/genpcqual.h"

enum : int {
  PORWICK_OPT_FROM = 1,
  PORWICK_OPT_TO = 2,
  PORWICK_OPT_LEVEL = 3,
  PORWICK_OPT_ADD = 4,
  PORWICK_OPT_DELETE = 5,
};

class PorwickOptions : public genpcqual {
 public:
  PorwickOptions() : genpcqual(5) {}
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override;
};

// Reports "Usage: porwick [-level=level] [-add from to] [-delete from [to]]"
// at level 8.
void porwick_usage();

// The handler behind PorwickOptions: a third file word, or -add and
// -delete together, report the usage line and stop the parse with -1.
int porwick_option_handler(PorwickOptions& options, int id, int value, const std::string& text);

// The program: 0 or -1 (the exit code is 0 or 1).
int porwick_main(int argc, const char* const* argv);
