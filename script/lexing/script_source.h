// Where the lines of a script come from.
//
// OpenScriptSource is the one place that knows how a script file is read:
// the logical name at the start of its path is expanded, the file's entries
// pass the entry filters (IF and DEFINE conditions on os and arch, comment
// directives), and lines that start with "%" never reach the language. Line numbers in the compiler's
// messages count the lines this source delivers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/lexing/script_lexer.h"

// The lines of a text held in memory (split at LF; a CR before it is cut).
class TextLineSource : public ScriptLineSource {
 public:
  explicit TextLineSource(std::string_view text);
  explicit TextLineSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int NextLine(std::string& line) override;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The script of the path as lines for the lexer; null when it cannot be
// read, after "File not found: %s" with the path on standard error (or, for
// a file that is there but cannot be opened, the open's message with its
// reason).
std::unique_ptr<ScriptLineSource> OpenScriptSource(std::string_view path);
