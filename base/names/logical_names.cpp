/*
 * Loads a program's settings from up to four levels into one value table and answers questions
 * about them. Open resets the state and runs the level loaders, which pass the lines of their
 * files to StoreAssignment; that parses a line, evaluates its expression against the table so far
 * and appends the result. Order therefore matters, both within a file and between levels. For the
 * files of levels 2 to 4 a ConditionalReader sits in between and is given this object for the
 * condition variables, which are kept apart from the settings.
 */
#include "base/names/logical_names.h"

#include <span>

#include "base/names/entry_readers.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_time.h"
#include "base/text/cstr.h"
#include "base/text/message.h"

namespace {
#include "settings_table.inc"

// Item codes that StoreAssignment looks for in the parse result; they must agree with the parser
// table included above.
enum : int {
  ACTION_NAME = 1,
  ACTION_VALUE = 2,
};

std::string Upper(std::string_view text) {
  std::string out(text);
  cstr_ToUpper(out);
  return out;
}

bool EnvIsSet(const char* name) {
  std::string value;
  return env_Get(name, value) != 0;
}

}  // namespace


ExprPtr ConditionResolver::Lookup(std::string_view name, int, void*&, void*&, ExprArguments) {
  // Stored names are upper case, so raising the sought name makes the search ignore case. The
  // newest variable stands first in its list and wins.
  std::string upper = Upper(name);
  for (const auto* list : {&list1, &list2})
    for (const ConditionVariable& variable : *list)
      if (variable.name == upper) return expr_Copy(variable.value.get());
  msg_Report("Undeclared identifier: " + upper, MSG_ERROR);
  return nullptr;
}

LogicalNames::LogicalNames() {
  condition_evaluator_.SetIgnoreCase(true);
  value_evaluator_.SetIgnoreCase(true);
  ResetConditions();
}

int LogicalNames::Open(std::string_view file_name) {
  file_name_ = file_name;
  Init();
  // A level that fails to load does not fail Open. Flag 1 selects KIVRASTO_ROOT for the last
  // level.
  LoadAll(file_name, 1);
  return 0;
}

void LogicalNames::Close() {
  // The remembered name doubles as the mark for "open", so a second Close does nothing.
  if (file_name_.empty()) return;
  file_name_.clear();
  Free();
}

void LogicalNames::Init() {
  ResetConditions();
  values_.Clear();
  value_evaluator_.SetIgnoreCase(true);
}

void LogicalNames::Free() {
  // Unlike Init, this also drops the built-in os and arch variables; they return with the next
  // ResetConditions.
  values_.Clear();
  conditions_.list1.clear();
  conditions_.list2.clear();
}

int LogicalNames::LoadAll(std::string_view file_name, int product_flag) {
  // The levels share one table, so an expression in a company file is evaluated with the home and
  // project values already in place.
  LoadHome(file_name);
  LoadProject(file_name);
  LoadCompany(file_name);
  if (product_flag == 1)
    LoadKivrastoRoot(file_name);
  else
    LoadOrvaRoot(file_name);
  return 0;
}

int LogicalNames::LoadHome(std::string_view file_name) {
  // HomeName answers an empty string when there is no home copy, and LoadPlainFile turns that into
  // -1.
  return LoadPlainFile(HomeName(file_name, 0), LEVEL_HOME);
}

int LogicalNames::LoadProject(std::string_view file_name) {
  if (!EnvIsSet("ORVA_PROJ")) return -1;
  return LoadFile(ProjectName(file_name), "", LEVEL_PROJECT);
}

int LogicalNames::LoadCompany(std::string_view file_name) {
  if (!EnvIsSet("ORVA_COMPANY")) return -1;
  return LoadFile(CompanyName(file_name), "", LEVEL_COMPANY);
}

int LogicalNames::LoadKivrastoRoot(std::string_view file_name) {
  if (!EnvIsSet("KIVRASTO_ROOT")) return -1;
  return LoadFile(RootName(1, file_name), "", LEVEL_ROOT);
}

int LogicalNames::LoadOrvaRoot(std::string_view file_name) {
  if (!EnvIsSet("ORVA_ROOT")) return -1;
  return LoadFile(RootName(0, file_name), "", LEVEL_ROOT);
}

int LogicalNames::LoadPlainFile(std::string_view path, int level) {
  if (path.empty()) return -1;
  std::unique_ptr<EntryHandler> source = names_OpenEntries(path_Prepare(path), NamesFile::Settings);
  if (!source) return -1;
  EntryLineAdapter lines(*source);
  std::string line;
  for (;;) {
    // A signal ends the read as it ends the run.
    if (sys_StopRequested()) return -1;
    int rc = lines.ReadLine(line);
    // -2 is the normal end of the entries and counts as success.
    if (rc == -2) return 0;
    if (rc != 0) return rc;
    if (int stored = StoreAssignment(line, level)) return stored;
  }
}

int LogicalNames::LoadFile(std::string_view path, std::string_view keyword, int level) {
  if (path.empty()) return -1;
  std::unique_ptr<EntryHandler> source = names_OpenEntries(path_Prepare(path), NamesFile::Settings);
  if (!source) return -1;
  KeywordBlockReader block;
  std::string message;
  {
    // A settings file without the keyword is no error worth a message.
    ReportSinkScope silence(nullptr);
    if (int rc = block.Find(*source, keyword, message)) return rc;
  }
  // The readers are stacked: `block` over the file, `conditional` over `block`, `lines` over
  // `conditional`. Keep this order of declaration, so that a reader is destroyed before the one it
  // reads from. The silence above covers just the search, so messages about directives still
  // appear.
  ConditionalReader conditional(block, *this);
  EntryLineAdapter lines(conditional);
  std::string line;
  for (;;) {
    if (sys_StopRequested()) return -1;
    int rc = lines.ReadLine(line);
    if (rc == -2) return 0;
    if (rc != 0) return rc;
    // The result is dropped, so a line that does not parse is passed over and reading goes on.
    StoreAssignment(line, level);
  }
}

int LogicalNames::StoreAssignment(std::string_view line, int level) {
  Parser parser;
  parser.Init(true, true, std::span<parsstate_t>(settings_table));
  size_t pos = 0;
  if (int rc = parser.Parse(line, pos)) return rc;
  std::string name;
  ExprPtr expression;
  for (size_t i = 0; !parser.AtEnd(i); ++i) {
    if (parser.ItemCode(i) == ACTION_NAME) name = parser.TakeText(i);
    if (parser.ItemCode(i) == ACTION_VALUE) expression = parser.ItemValue(i);
  }
  // A line that parses without yielding a name stores nothing and is no error.
  if (name.empty()) return 0;
  // The expression is evaluated now, not when the value is asked for, so it cannot see names
  // assigned further down. A failed evaluation still adds the name, with a null value.
  ExprPtr value = expression ? value_evaluator_.Evaluate(expression.get(), values_) : nullptr;
  values_.Add(name, std::move(value), level);
  return 0;
}

int LogicalNames::GetValue(std::string_view name, std::string& text, int& level, int next) {
  return values_.GetNext(name, text, level, next != 0);
}

int LogicalNames::StoreHomeValue(std::string_view file_name, std::string_view name, std::string_view value) {
  // Flag 1 asks for the preferred home path even when no file is there yet, so the value does not
  // go to the fallback copy.
  return RewriteAssignment(HomeName(file_name, 1), name, value, LEVEL_HOME);
}

void LogicalNames::ResetConditions() {
  condition_error_ = 0;
  conditions_.list1.clear();
  conditions_.list2.clear();
  // Settings test the platform with os = 'linux' (the operating system's
  // name for scripts is "LINUX").
  AddVariable("os", expr_NewString("linux"), 0);
  AddVariable("arch", expr_NewString(sys_ArchName()), 0);
  condition_evaluator_.SetIgnoreCase(true);
}

void LogicalNames::AddVariable(std::string_view name, ExprPtr value, int list_flag) {
  auto& list = list_flag == 1 ? conditions_.list1 : conditions_.list2;
  list.push_front({Upper(name), std::move(value)});
}

int LogicalNames::DefineVariable(std::string_view name, const ExprNode& expression, int list_flag) {
  // Evaluation comes before the variable is added, so a definition may use the earlier value of
  // its own name.
  ExprPtr value = condition_evaluator_.Evaluate(const_cast<ExprNode*>(&expression), conditions_);
  if (!value) {
    condition_error_ = -1;
    return -1;
  }
  AddVariable(name, std::move(value), list_flag);
  return 0;
}

int LogicalNames::EvalCondition(const ExprNode& expression) {
  ExprPtr value = condition_evaluator_.Evaluate(const_cast<ExprNode*>(&expression), conditions_);
  if (!value) {
    // The flag stays set until ResetConditions. As 0 also means a false condition, a caller has to
    // ask ConditionError to tell the two apart.
    condition_error_ = -1;
    return 0;
  }
  if (value->kind != EXPR_BOOLEAN) {
    msg_Report("Error in condition. Result must be boolean", MSG_ERROR);
    condition_error_ = -1;
    return 0;
  }
  return value->integer != 0 ? 1 : 0;
}

std::string LogicalNames::HomeName(std::string_view file_name, int no_retry) {
  std::string name = rafcc_HomeFile(file_name);
  if (no_retry || rafcc_Exists(path_Prepare(name))) return name;
  // A personal directory named by ORVA_HOME that lacks the file: fall back
  // to the account's home directory.
  std::string value;
  if (!sys_GetEnvironment("ORVA_HOME", value)) return {};
  // The name is appended directly, so any separator has to come from rafcc_HomeDir.
  name = rafcc_HomeDir() + std::string(file_name);
  return rafcc_Exists(name) ? name : std::string();
}

std::string LogicalNames::ProjectName(std::string_view file_name) { return "ORVA_PROJ:" + std::string(file_name); }

std::string LogicalNames::CompanyName(std::string_view file_name) {
  return "ORVA_COMPANY:" + std::string(file_name);
}

std::string LogicalNames::RootName(int product_flag, std::string_view file_name) {
  // For "kvr5.cfg" and flag 1 this gives "KIVRASTO_ROOT:/dosp/kvr5.cfg"; LoadFile passes it
  // through path_Prepare before opening.
  return std::string(product_flag ? "KIVRASTO_ROOT:" : "ORVA_ROOT:") + "/dosp/" + std::string(file_name);
}
