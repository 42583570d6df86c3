// The document compiler fensil: its options, the choice of the direction,
// the names of its files and the steps around one conversion.
//
// A run: the options are parsed, the FORMAT and DEFINEFILE documents read,
// the input's, output's, reference's and xtr file's names worked out, the
// direction chosen (from the file times when it is automatic), and the
// conversion run. Every message goes to standard error through the
// program's catcher; fensil_main answers 0 or non-zero, which the program
// turns into its exit code 0 or 1.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/typed_names.h"
#include "base/sys/sys_path.h"
#include "compiler/options/genpcqual.h"

class FormatSettings;
class LogicalNames;

enum : int {
  FENSIL_OPT_INPUT = 1,
  FENSIL_OPT_OUTPUT = 2,
  FENSIL_OPT_XTRFILE = 3,
  FENSIL_OPT_FORMAT = 4,
  FENSIL_OPT_DEFINE = 5,
  FENSIL_OPT_DEFINEFILE = 6,
  FENSIL_OPT_NOOPTIMIZE = 7,
  FENSIL_OPT_VERBOSE = 8,
  FENSIL_OPT_BEGINCOMMENT = 9,
  FENSIL_OPT_ENDCOMMENT = 10,
  FENSIL_OPT_DIRECTION = 11,
  FENSIL_OPT_REFFILE = 12,
  FENSIL_OPT_SILENT = 13,
  FENSIL_OPT_R5 = 14,
  FENSIL_OPTION_COUNT = 14,
};

class FensilOptions : public genpcqual {
 public:
  explicit FensilOptions(LogicalNames& names)
      : genpcqual(FENSIL_OPTION_COUNT, {FENSIL_OPT_INPUT, FENSIL_OPT_OUTPUT, FENSIL_OPT_XTRFILE, FENSIL_OPT_FORMAT,
                                        FENSIL_OPT_DEFINEFILE, FENSIL_OPT_REFFILE}),
        names_(names) {
    Slot(FENSIL_OPT_DIRECTION).value = 1;
  }
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override;

 private:
  LogicalNames& names_;
};

// The files of one run.
struct FensilNames {
  std::string canonical;  // the input's URL
  std::string input;      // local paths
  std::string output;
  std::string reference;  // "" without REFFILE
  std::string xtr;
  bool xtr_given = false;
  // Whether the output's name was given (-output, or the document a text
  // is read back into): one the run made up is written only as a regular
  // file of its own.
  bool output_given = false;
  // The xtr file is one this run made under a fresh name (LOWEST without
  // XTRFILE) and removes at its end; a `<name>.xtr` beside the output is
  // then never touched.
  bool xtr_made = false;
  int input_kind = 0;  // 0 missing, else lfmt_DetectKind of the input
  // What stat(2) said of the files when their names were made (links
  // followed), for the checks that tell them apart; unset for one that was
  // not there. The input and the xtr file as a read finds them; the output
  // as its write finds it, under its name as spelled (sys_StatAsWritten).
  std::optional<struct stat> input_status;
  std::optional<struct stat> output_status;
  std::optional<struct stat> xtr_status;
  // The local names the user typed that the run reads (the input, the
  // reference), kept with their trailing dots for the whole run.
  std::vector<SysTypedName> typed;
  // The input's URL and local path, when its name was typed with a blank
  // at an end, for the reads that open it again by them.
  DocTypedBlanks typed_blanks;
};

// Installs the web client for web document names and sets up its cookie
// store and page cache in ORVA_CACHE, else in ORVA_HOME, else in its
// default (web_DefaultHomeDir), which is not put into the environment: the
// program's personal files stay those of every other program. Nothing here
// fails the run.
void fensil_web_setup();
void fensil_add_definition(LogicalNames& names, std::string_view name, int kind, std::string_view text);
// Reads the definitions file; its local file goes to local when given, and
// its name as typed is kept in typed for the rest of the run when given.
int fensil_read_define_file(LogicalNames& names, std::string_view name, std::string* local = nullptr,
                            std::vector<SysTypedName>* typed = nullptr);
void fensil_comment_markers(const FensilOptions& options, const FormatSettings& settings, std::string& begin,
                            std::string& end);
int fensil_make_names(int direction, const FensilOptions& options, FensilNames& names);
// The case 1 to 6 of three modification times: input a, output b and
// reference c.
int fensil_time_order(std::int64_t a, std::int64_t b, std::int64_t c);
// The direction the file times choose (5: nothing to do), or -1 after
// "Error: Both files updated"; swaps the names when the text is newer.
int fensil_automatic_direction(FensilNames& names);
int fensil_convert(int direction, const FensilNames& names, std::string_view begin, std::string_view end,
                   LogicalNames& environment, FormatSettings& settings, bool optimise, bool r5);
int fensil_main(int argc, const char* const* argv);
// The same on the arguments (without the program's name), in the system's
// form; each file name is one argument, whatever it holds.
int fensil_main(const std::vector<std::string>& arguments);
