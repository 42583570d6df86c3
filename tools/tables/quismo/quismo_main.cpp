// The parser-table generator as a program: quismo [options] grammar-file.
// The grammar is read through the document layer, checked, and written as
// C tables; a grammar with an error writes nothing.
#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/doc/doc_handle.h"
#include "base/doc/typed_names.h"
#include "base/names/path_names.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "tools/tables/quismo.h"
#include "tools/tables/quismo/quismo_options.h"

namespace {
#include "quismo_options.inc"
}

int QuismoOptions::HandleOption(int id, int value, const std::string&, int, const std::string& text) {
  return quismo_option_handler(*this, id, value, text);
}

int quismo_option_handler(QuismoOptions& options, int id, int value, const std::string& text) {
  switch (id) {
    case QUISMO_OPT_INPUT:
      if (options.Slot(id).given) {
        msg_Report("More than one input file.", MSG_ERROR);
        return -1;
      }
      options.SetOptionString(id, text);
      return 0;
    case QUISMO_OPT_OUTPUT:
    case QUISMO_OPT_VERBOSE:
      options.SetOptionString(id, text);
      return 0;
    case QUISMO_OPT_TYPE:
      options.Slot(id).value = value;
      return 0;
    default:
      return 0;
  }
}

int quismo_make_names(const QuismoOptions& options, std::string& input_path, std::string& output_path,
                      std::vector<SysTypedName>& typed) {
  std::unique_ptr<DocHandle> input = doc_Open(options.GetOptionString(QUISMO_OPT_INPUT));
  if (!input) return -1;
  input_path = input->PathName();
  if (input_path.empty()) return -1;
  doc_KeepTypedName(*input, input_path, typed);
  std::string default_name;
  input->GetNameParts(PATH_NAME | PATH_EXTENSION, default_name);

  std::string output = options.GetOptionString(QUISMO_OPT_OUTPUT);
  if (doc_RefuseDottedName(output, "output file")) return -1;
  if (output.empty()) output = ".cc";
  int error = 0;
  std::string full = path_FullName(output, default_name, error);
  if (error != 0 || full.empty()) return -1;
  // An output named without an extension for a grammar without one ends
  // in the inner dot here; the file written has none.
  doc_DropNoExtensionDot(full);
  std::unique_ptr<DocHandle> output_doc = doc_Open(full);
  if (!output_doc) return -1;
  output_path = output_doc->PathName();
  return output_path.empty() ? -1 : 0;
}

namespace {

// The grammar document's text, its lines joined by LF; 0 or the failure of
// opening or reading it.
int ReadDocument(const std::string& path, std::string& text) {
  std::unique_ptr<DocHandle> document = doc_Open(path);
  if (!document) return -1;
  // Only a regular file: a FIFO would block the open, a device never end.
  int opened = 0;
  std::unique_ptr<UncDocReader> reader = document->OpenRegularForReading(0, opened);
  if (!reader) {
    // A file of another kind was named; for a regular or missing one the
    // reader keeps its reason to itself, and opening the file plainly
    // reports it ("Open file: %s: %s").
    struct stat status {};
    if (sys_Stat(path, status) != 0 || S_ISREG(status.st_mode)) {
      SysFile probe;
      if (rafcc_Open(probe, path, 0, 0, 0, 0) == 0) msg_ReportF(MSG_ERROR, "Open file: %s: cannot be read", path);
    }
    return opened != 0 ? opened : -1;
  }
  std::string line;
  int result = 0;
  while ((result = reader->ReadLine8(line)) == 0) {
    text += line;
    text += '\n';
  }
  reader->Close();
  return result == -2 ? 0 : result;
}

}  // namespace

namespace {

int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

}  // namespace

int quismo_main(int argc, const char* const* argv) {
  // Messages name files as the console shows names, in its encoding.
  ReportSinkScope native_reports(PrintNative);
  // The arguments come in the locale's encoding: names outside ASCII, and
  // names that are no text of it at all, are taken into the system's form
  // (whose escapes may hold zero bytes), so that they name the same files
  // again.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(sys_FromNative(argv[i]));
  QuismoOptions options;
  if (int parsed = options.ParseArguments(arguments, quismo_options); parsed != 0) return parsed;
  if (!options.Slot(QUISMO_OPT_INPUT).given) {
    msg_Report("Supply filename", MSG_ERROR);
    return -1;
  }
  if (options.Slot(QUISMO_OPT_VERBOSE).given) {
    msg_SetLevelMask(genpcqual_VerboseMask(options.GetOptionString(QUISMO_OPT_VERBOSE)));
  }
  msg_Report("Quismo R3B - parser-table generator", MSG_INFO);

  // The grammar typed with a blank at an end is the file of that name.
  DocTypedBlanks blanks({options.GetOptionString(QUISMO_OPT_INPUT)});
  std::string input_path;
  std::string output_path;
  std::vector<SysTypedName> typed;
  if (quismo_make_names(options, input_path, output_path, typed) != 0) return -1;
  // The grammar is read by its local path, which keeps that blank too.
  if (doc_IsTypedWithBlanks(options.GetOptionString(QUISMO_OPT_INPUT))) blanks.Hold(input_path);
  // An output named without an extension takes the grammar's, so
  // "-output=g" for g.grm names the grammar itself: writing the table there
  // would destroy the grammar.
  if (output_path == input_path) {
    msg_Report("Error: input and outputfile are identical", MSG_ERROR);
    return -1;
  }
  // A directory opens, and reads as nothing the reader can name.
  if (int error = 0; rafcc_IsDir(input_path, error) == 1) {
    msg_ReportF(MSG_ERROR, "Open file: %s: Is a directory", input_path);
    return -1;
  }
  std::string document;
  if (int read = ReadDocument(input_path, document); read != 0) return read;
  QuismoGrammar grammar;
  if (quismo_read_grammar(grammar, document) != 0) return -1;
  if (quismo_check(grammar) != 0) return -1;
  // A grammar that stops before its TABEND may be cut short: tables made
  // from it would lack states without a word.
  if (!grammar.tabEnd) {
    quismo_report("", 0, kQuismoTabendMissing);
    return -1;
  }
  if (options.Slot(QUISMO_OPT_TYPE).value != kQuismoTypeCxx) return 0;
  // An output name in another case than the file there writes that file:
  // its old text is kept first.
  if (doc_KeepOtherCaseFile("quismo", std::string(output_path), output_path) != 0) return -1;
  return quismo_write_tables(output_path, grammar);
}

int main(int argc, char** argv) {
  sys_IgnoreFileSizeSignal();
  return quismo_main(argc, argv) == 0 ? 0 : 1;
}
