// The compile driver: from the file of an svx script to its syntax tree.
//
// CompileScript reads the script (script_source.h), lexes and parses it and
// runs the compile-time passes through its host: the declare pass and, when
// checking is on, the two semantic check passes. The host is the script
// application; the passes are its business, the driver only orders them and
// turns their answers into the result. Messages of the compile ("Line %d: "
// texts, "File not found: %s") go to standard error.
#pragma once

#include <memory>
#include <string_view>

#include "script/syntax/syntax_tree.h"

class ScriptLineSource;

class ScriptCompileHost {
 public:
  virtual ~ScriptCompileHost() = default;
  virtual void ShowProgress(std::string_view text) { (void)text; }
  // The declare pass over a new program: 1 on success.
  virtual int DeclareProgram(ProgramNode& program) {
    (void)program;
    return 1;
  }
  virtual int CheckingEnabled() const { return 0; }
  // Both check passes over the program.
  virtual void CheckProgram(ProgramNode& program) { (void)program; }
  // Whether the checker has recorded an error.
  virtual int CheckErrorsFound() const { return 0; }
};

// The program node of the script (owned by the caller), or null when the
// path is empty, the file cannot be read, or a syntax, declare or check
// error was found.
std::unique_ptr<ProgramNode> CompileScript(ScriptCompileHost& host, std::string_view path);
// The same for lines from any source.
std::unique_ptr<ProgramNode> CompileScriptLines(ScriptCompileHost& host, ScriptLineSource& source);
