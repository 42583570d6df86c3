// Running a list of statements as a block, and the list walkers of the
// compile-time passes.
#pragma once

#include "script/syntax/syntax_tree.h"

class ScriptApplication;
class Symbol;

// Runs the statements in a new scope while they answer kNormal; the scope
// and its local variables die at the end. Answers the last status (kNormal
// for none).
StatementStatus nodelist_ExecuteBlock(const NodeList& list, ScriptApplication& app);
// In order while the nodes answer 1; the last answer (1 for none).
int nodelist_Declare(const NodeList& list, ScriptApplication& app, Symbol* owner);
int nodelist_Initialize(const NodeList& list, ScriptApplication& app);
void nodelist_Check(const NodeList& list, ScriptApplication& app);
void nodelist_CheckPass2(const NodeList& list, ScriptApplication& app);
// Says why an expression of the statement at the line failed at run time
// when the script itself is at fault (an undeclared call, name or member,
// a variable read before it was set), with the line, in the checker's
// words; true then. Called only once a statement has failed.
bool nodelist_ReportFailure(ScriptApplication& app, int line, const ExprNode* expression);

// The status of an expression statement whose evaluation answered
// evaluation (0 failure, 1 no value, 2 a value, dropped by then, 3 quit).
inline StatementStatus nodelist_ExpressionStatementStatus(int evaluation) {
  switch (evaluation) {
    case 1:
    case 2:
      return StatementStatus::kNormal;
    case 3:
      return StatementStatus::kQuit;
    default:
      return StatementStatus::kFailed;
  }
}
