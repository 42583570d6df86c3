/*
 * Turns script text into a syntax tree that has been through the host's passes. A syntax error
 * ends the run at once, because the passes need a tree to work on; the later stages collect their
 * failures and decide at the end.
 */
#include "script/syntax/compile_script.h"

#include "script/syntax/script_parser.h"
#include "script/lexing/script_source.h"

std::unique_ptr<ProgramNode> CompileScriptLines(ScriptCompileHost& host,
                                                ScriptLineSource& source) {
  host.ShowProgress("Compiling...");
  ScriptParser parser;
  parser.Begin(&source);
  std::unique_ptr<ProgramNode> program = parser.Parse();
  host.ShowProgress("...Ready");
  parser.End();
  if (program == nullptr) return nullptr;

  int status = 0;
  // The failure is kept in status rather than returned, so the check passes still run when
  // checking is on.
  if (host.DeclareProgram(*program) != 1) status = -1;
  if (host.CheckingEnabled() != 0) {
    if (host.CheckErrorsFound() != 0) status = -1;
    host.ShowProgress("Semantic check...");
    host.CheckProgram(*program);
    host.ShowProgress("...Ready");
    if (host.CheckErrorsFound() != 0) status = -1;
  }
  if (status != 0) return nullptr;
  return program;
}

std::unique_ptr<ProgramNode> CompileScript(ScriptCompileHost& host, std::string_view path) {
  if (path.empty()) return nullptr;
  std::unique_ptr<ScriptLineSource> source = OpenScriptSource(path);
  if (source == nullptr) return nullptr;
  return CompileScriptLines(host, *source);
}
