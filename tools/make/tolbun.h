// The make-file generator: turns a make file whose dependency lines name
// documents as "(product)document" into an ordinary make file.
//
// A run: parse the options, open the input (default "Xakefile.") and the
// output (default "Makefile.", named after the input), read the input's
// lines, collect its suffix rules, and convert every line: references are
// replaced by the paths of the documents' files, and a dependency without
// command lines of its own gets the commands of the matching suffix rule.
// The output is assembled whole and only then replaces the old file, so a
// failing run leaves an existing output as it was.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/sys/sys_path.h"
#include "compiler/options/genpcqual.h"

class DocHandle;

enum : int {
  TOLBUN_OPT_MAKEFILE = 1,
  TOLBUN_OPT_OUTPUT = 2,
  TOLBUN_OPT_VERBOSE = 3,
};

// The message prefix of the engine services' reports.
inline constexpr const char* kTolbunContext = "Tolbun";
// An empty input line as it is held among the lines.
inline constexpr char kTolbunEmptyLine = '\x1b';

class TolbunOptions : public genpcqual {
 public:
  TolbunOptions() : genpcqual(3, {TOLBUN_OPT_MAKEFILE, TOLBUN_OPT_OUTPUT}) {}
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override;
};

// One suffix rule: its name upper-cased (".C.OBJ") and its command lines.
struct TolbunRule {
  std::string name;
  std::vector<std::string> commands;
};

// The suffix rules in file order; a name defined twice finds the first.
class TolbunRules {
 public:
  void Add(TolbunRule rule);
  // The rule of that name (compared upper-cased), or none.
  const TolbunRule* Find(std::string_view name) const;
  const std::vector<TolbunRule>& All() const { return rules_; }

 private:
  std::vector<TolbunRule> rules_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The documents of the current version of the first product looked up,
// found by base name; a look-up for another product finds nothing.
class TolbunCache {
 public:
  // True with the entry's path and extension (without its '.') when the
  // product's current version holds a document of that base name (and,
  // when the document is given with an extension, that extension).
  bool Lookup(std::string_view product, std::string_view document, std::string& path, std::string& extension);
  bool Loaded() const { return loaded_; }

 private:
  struct Entry {
    std::string extension;
    std::string path;
  };
  void Load(std::string_view product);

  bool loaded_ = false;
  std::string product_;
  std::unordered_map<std::string, std::vector<Entry>> by_base_;
};

// The output as it is produced: lines, each ended with LF (the make file is
// read only by make).
class TolbunWriter {
 public:
  void Line(std::string_view text) {
    text_.append(text);
    text_.push_back('\n');
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The program; its exit code: 0, or 1 when a step failed.
int tolbun_main(int argc, const char* const* argv);
// The output and the input documents, the input's name as typed kept in
// typed for the run: 0, or -1 (reported) when either cannot be opened, the
// input does not exist or the output is named with a trailing dot.
int tolbun_open_files(const TolbunOptions& options, std::unique_ptr<DocHandle>& output,
                      std::unique_ptr<DocHandle>& input, std::vector<SysTypedName>& typed);
// The input's lines, an empty one held as kTolbunEmptyLine: 0, or -1
// (reported) when the input cannot be read.
int tolbun_read_lines(DocHandle& input, std::vector<std::string>& lines);
// Appends one line as read.
void tolbun_add_line(std::vector<std::string>& lines, std::string line);
// The suffix rules of the lines: every line starting with '.' that names
// a rule, with the command lines that follow it.
void tolbun_collect_rules(const std::vector<std::string>& lines, TolbunRules& rules);
// Converts every line into the writer; the number of references that
// stayed as written because they did not resolve.
int tolbun_convert_lines(TolbunWriter& writer, const std::vector<std::string>& lines, const TolbunRules& rules,
                          TolbunCache& cache);
// Converts the lines and replaces the output with the result (the old file
// kept as its backup): 0, or -1 (reported) when the output cannot be
// written or names a reference that did not resolve. Under a name the
// program made up (`made_up_name`) only a regular file is written: a link,
// a device, a FIFO or a directory there is refused naming it.
int tolbun_convert(DocHandle& output, const std::vector<std::string>& lines, const TolbunRules& rules,
                   bool made_up_name);
// Replaces the references of one line in place; `file` and `extension`
// ('.' and the document's extension) are those of the line's first
// reference, empty when it did not resolve. The number of references of
// the line that did not resolve.
int tolbun_resolve_reference(std::string& line, std::string& file, std::string& extension, TolbunCache& cache);
// Writes the commands of the suffix rule for the target word made from a
// source of that file and extension, "$<" replaced by the file and "$*" by
// the word's stem; nothing when there is no such rule.
void tolbun_apply_rule(TolbunWriter& writer, const TolbunRules& rules, std::string_view word,
                       std::string_view source_file, std::string_view source_extension);
// 1 when the line is a command line: it starts with a blank or a TAB and
// holds something else too.
int tolbun_is_command_line(std::string_view line);
