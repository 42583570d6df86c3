// What running a statement answers: how the statements after it go on.
// The tree walk (SyntaxNode::Execute), the compiled statements and the
// register code all answer these.
#pragma once

enum class StatementStatus {
  kFailed,  // a failure or a throw: the nearest try's catch part runs
  kNormal,  // the next statement runs
  kBreak,   // the innermost loop ends
  kReturn,  // the function returns (its value, if any, on the value stack)
  kQuit,    // the script ends
};
