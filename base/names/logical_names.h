// A program's settings environment.
//
// Life of a LogicalNames: constructed empty; Open(file) reads that settings
// file ("kvr5.cfg" for the script programs) from up to four levels, most
// personal first: 1 the user's home copy, 2 the project (ORVA_PROJ), 3 the
// company (ORVA_COMPANY), 4 the root (KIVRASTO_ROOT, or ORVA_ROOT). Values
// are read with GetValue and changed in the home copy with StoreHomeValue
// during the run; Close forgets everything.
//
// A settings file holds lines "name := expression;" (the ';' optional);
// any other line is ignored. The files of levels 2 to 4 may also hold
// %DEFINE and %IF directives, evaluated against the condition variables kept
// here (built in: os = 'linux', arch = 'pc'). Values are expressions over the
// values assigned before them.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "base/expr/expr_eval.h"
#include "base/expr/expr_node.h"
#include "base/names/value_table.h"

// Settings levels.
enum : int {
  LEVEL_HOME = 1,
  LEVEL_PROJECT = 2,
  LEVEL_COMPANY = 3,
  LEVEL_ROOT = 4,
};

struct ConditionVariable {
  std::string name;  // upper case
  ExprPtr value;
};

// Looks condition variables up: list 1 first, then list 2.
class ConditionResolver : public ExprCallbacks {
 public:
  ExprPtr Lookup(std::string_view name, int kind, void*& cacheA, void*& cacheB, ExprArguments arguments) override;

  std::list<ConditionVariable> list1;
  std::list<ConditionVariable> list2;
};

class LogicalNames {
 public:
  LogicalNames();

  // Remembers the file name, Init, and loads the four levels. 0.
  int Open(std::string_view file_name);
  void Close();
  // Resets the conditions and empties the table.
  void Init();
  void Free();

  // Home, project, company, then the root of KIVRASTO_ROOT (product flag 1)
  // or of ORVA_ROOT (0). A level that cannot be read is skipped. 0.
  int LoadAll(std::string_view file_name, int product_flag);
  int LoadHome(std::string_view file_name);
  int LoadProject(std::string_view file_name);
  int LoadCompany(std::string_view file_name);
  int LoadKivrastoRoot(std::string_view file_name);
  int LoadOrvaRoot(std::string_view file_name);
  // A file read without directives; -1 when it cannot be opened.
  int LoadPlainFile(std::string_view path, int level);
  // A file read with directives, limited to a keyword's block when one is
  // given; -1 when it cannot be opened.
  int LoadFile(std::string_view path, std::string_view keyword, int level);

  // Parses one "name := expression;" line and appends its value (an empty
  // one when the expression fails to evaluate). 0, or the parse failure.
  int StoreAssignment(std::string_view line, int level);

  // 1 with the value of the name as text and its level when it has a
  // non-empty value. With `next`, the name's next value in table order (so a
  // caller walks all levels of one name).
  int GetValue(std::string_view name, std::string& text, int& level, int next);

  // Sets the name in the user's home copy of the file and in the table.
  // Every other line of the file stays as it is; the first assignment of
  // the name is replaced, or a new one appended; the old file is kept as
  // ".BAK". A name that is not a symbol, or a value with a line break, is
  // refused with a message. 1 on success, 0 on failure.
  int StoreHomeValue(std::string_view file_name, std::string_view name, std::string_view value);
  int RewriteAssignment(std::string_view path, std::string_view name, std::string_view value, int level);

  // Condition variables.
  void ResetConditions();
  // Links the variable at the front of list 1 (flag 1) or list 2 (flag 0),
  // hiding an earlier one of the same name.
  void AddVariable(std::string_view name, ExprPtr value, int list_flag);
  // Evaluates and adds; 0, or -1 (and the error flag) when it fails.
  int DefineVariable(std::string_view name, const ExprNode& expression, int list_flag);
  // 1 or 0; a failed or non-boolean condition counts as false and sets the
  // error flag.
  int EvalCondition(const ExprNode& expression);
  int ConditionError() const { return condition_error_; }

  // Where the levels' files are.
  static std::string HomeName(std::string_view file_name, int no_retry);
  static std::string ProjectName(std::string_view file_name);
  static std::string CompanyName(std::string_view file_name);
  static std::string RootName(int product_flag, std::string_view file_name);

  ValueTable& Values() { return values_; }
  const std::string& FileName() const { return file_name_; }

 private:
  ConditionResolver conditions_;
  ExprEvaluator condition_evaluator_;
  int condition_error_ = 0;
  ValueTable values_;
  ExprEvaluator value_evaluator_;
  std::string file_name_;
};
