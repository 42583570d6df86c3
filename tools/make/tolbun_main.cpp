// The program's steps around the line converter: options, the two
// documents, reading the input and replacing the output.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/typed_names.h"
#include "base/names/path_names.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/wstring.h"
#include "tools/make/tolbun.h"

namespace {
#include "tolbun_options.inc"
}  // namespace

int TolbunOptions::HandleOption(int id, int, const std::string&, int, const std::string& text) {
  SetOptionString(id, text);
  return 0;
}

int tolbun_open_files(const TolbunOptions& options, std::unique_ptr<DocHandle>& output,
                      std::unique_ptr<DocHandle>& input, std::vector<SysTypedName>& typed) {
  std::string input_name = options.GetOptionString(TOLBUN_OPT_MAKEFILE);
  // The default is the system's own name of "Xakefile", without extension;
  // only a name the user typed keeps its dots.
  const bool typed_input = !input_name.empty();
  if (input_name.empty()) input_name = "Xakefile.";
  input = doc_Open(input_name);
  if (input && typed_input) doc_KeepTypedName(*input, input->PathName(), typed);
  if (!input || input->ExistsOnDisk() != 1) {
    // Said with the reason: a missing file, a directory on the way that
    // cannot be searched, a name that is none.
    std::string cause = "illegal file name";
    if (input && !input->PathName().empty()) {
      int error = 0;
      sys_FileMode(input->PathName(), error);
      cause = sys_StrError(error != 0 ? error : ENOENT);
    }
    msg_ReportF(MSG_ERROR, "%s: cannot open %s: %s", kTolbunContext, input_name, cause);
    return -1;
  }
  // A make file is only ever a regular file: a device under its name would
  // be read without end.
  int error = 0;
  if (const unsigned mode = sys_FileMode(input->PathName(), error); error == 0 && !S_ISREG(mode)) {
    msg_ReportF(MSG_ERROR, "%s: cannot open %s: %s", kTolbunContext, input_name,
                sys_OpenError(EINVAL, true));
    return -1;
  }
  std::string input_file;
  input->GetNameParts(PATH_NAME | PATH_EXTENSION, input_file);
  std::string output_name = options.GetOptionString(TOLBUN_OPT_OUTPUT);
  if (doc_RefuseDottedName(output_name, "output file")) return -1;
  if (output_name.empty()) output_name = "Makefile.";
  output = doc_Open(output_name, input_file);
  if (!output || output->PathName().empty()) {
    msg_ReportF(MSG_ERROR, "%s: cannot open %s: %s", kTolbunContext, output_name,
                output ? "not a local file" : "illegal file name");
    return -1;
  }
  return 0;
}

int tolbun_read_lines(DocHandle& input, std::vector<std::string>& lines) {
  // By its name in the system's form: a 16-bit copy would keep only the
  // characters of Latin-1, and open another file for any other name.
  std::unique_ptr<UncDocReader> reader = doc_NewRegularFileReader(&input, input.PathName(), ENC_LATIN1);
  errno = 0;
  int result = reader->Open();
  if (result != 0) {
    // Said with the reason, as a file that is not there is: a make file the
    // user may not read is no empty one.
    const int error = errno;
    msg_ReportF(MSG_ERROR, "%s: cannot open %s: %s", kTolbunContext, input.PathName(),
                error != 0 ? sys_StrError(error) : "the open failed");
    return -1;
  }
  std::string line;
  while (result == 0 && (result = reader->ReadLine8(line)) == 0) tolbun_add_line(lines, std::move(line));
  reader->Close();
  if (result == -2) return 0;
  msg_ReportF(MSG_ERROR, "%s: cannot read %s", kTolbunContext, input.PathName());
  return -1;
}

int tolbun_convert(DocHandle& output, const std::vector<std::string>& lines, const TolbunRules& rules,
                   bool made_up_name) {
  TolbunCache cache;
  TolbunWriter writer;
  const int unresolved = tolbun_convert_lines(writer, lines, rules, cache);

  // The old output is kept as its backup, and the new one takes its place
  // only once it is written whole. A full name without an extension ends in
  // the inner dot here ("Makefile."); the file written has none, also when
  // a typed input holds that very name with its dot.
  std::string path = output.PathName();
  doc_DropNoExtensionDot(path);
  path = rafcc_TrimmedName(path);
  // A name in another case than the file there writes that file, named.
  if (doc_KeepOtherCaseFile(kTolbunContext, std::string(path), path) != 0) return -1;
  // Under the name tolbun makes up itself it writes only a regular file of
  // its own, as fensil does: a link there would carry the make file into a
  // file nobody named, and a device or a FIFO would swallow it. A name the
  // user gave may be any of these.
  if (struct stat seen {}; made_up_name && sys_Stat(path, seen, false) == 0 && !S_ISREG(seen.st_mode)) {
    msg_ReportF(MSG_ERROR, "%s: cannot write %s: not a regular file", kTolbunContext, path);
    return -1;
  }
  // A write-protected make file stays as it is, as it would if it were
  // written in place.
  const bool exists = rafcc_Exists(path) != 0;
  FileReplacement replacement;
  // The make file may go to a terminal or a pipe, written in place; under
  // the made-up name a link that appeared since the look above is refused.
  if (made_up_name) {
    replacement.RefuseLinks();
  } else {
    replacement.WritesOutput();
  }
  std::string cause;
  const bool write_protected = exists && rafcc_NoWriteAccess(0, path);
  // Said here: nothing below is tried that would say why.
  if (write_protected) cause = ": the file is write-protected";
  bool written = !write_protected && replacement.Open(path) == 0;
  if (written) {
    const std::string& text = writer.Text();
    written = std::fwrite(text.data(), 1, text.size(), replacement.File().get()) == text.size();
  }
  if (written && exists && !replacement.InPlace()) {
    // Only the make file's own earlier backup is replaced, so that runs do
    // not pile up backups; a user's file, another file's backup, a link or
    // a node at the name stays, and the next free "<stem>.<n>.BAK" takes it.
    std::string backup;
    if (rafcc_KeepBackup(path, backup, ProtectedBackup::Replace) != 0) {
      cause = ": its backup " + backup + " cannot be made";
      written = false;
    }
  }
  if (written) written = replacement.Commit() == 0;
  if (!written) {
    msg_ReportF(MSG_ERROR, "%s: cannot write %s%s", kTolbunContext, path, cause);
    return -1;
  }
  // The make file is written for the references that did resolve, but a
  // run that left some as written has not done its job: make would fail
  // on them later, far from the cause.
  if (unresolved > 0) {
    msg_ReportF(MSG_ERROR, "%s: %s written, but %d reference%s not resolved (see above)", kTolbunContext,
                path, unresolved, unresolved == 1 ? " was" : "s were");
    return -1;
  }
  msg_ReportF(MSG_INFO, "%s: %s written", kTolbunContext, path);
  return 0;
}

namespace {

int PrintNative(std::string_view text, int level) { return msg_PrintStderr(sys_ToNativeText(text), level); }

}  // namespace

int tolbun_main(int argc, const char* const* argv) {
  // Messages name files as the console shows names, in its encoding.
  ReportSinkScope native_reports(PrintNative);
  // The arguments come in the locale's encoding: names outside ASCII, and
  // names that are no text of it at all, are taken into the system's form
  // (whose escapes may hold zero bytes), so that they name the same files
  // again.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(sys_FromNative(argv[i]));
  TolbunOptions options;
  if (options.ParseArguments(arguments, tolbun_options) != 0) return 1;
  if (options.Slot(TOLBUN_OPT_VERBOSE).given) {
    msg_SetLevelMask(genpcqual_VerboseMask(options.GetOptionString(TOLBUN_OPT_VERBOSE)));
  }
  msg_Report("Tolbun R6D14 - make-file generator", MSG_INFO);

  // The make file typed with a blank at an end is the file of that name.
  DocTypedBlanks blanks({options.GetOptionString(TOLBUN_OPT_MAKEFILE)});
  std::unique_ptr<DocHandle> output;
  std::unique_ptr<DocHandle> input;
  std::vector<SysTypedName> typed;
  if (tolbun_open_files(options, output, input, typed) != 0) return 1;
  std::vector<std::string> lines;
  if (tolbun_read_lines(*input, lines) != 0) return 1;
  TolbunRules rules;
  tolbun_collect_rules(lines, rules);
  return tolbun_convert(*output, lines, rules, options.GetOptionString(TOLBUN_OPT_OUTPUT).empty()) == 0 ? 0 : 1;
}
