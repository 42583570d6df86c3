/*
 * Serves scripts that ask about or change the product base as a whole, not one product or
 * document. Requests that change something, and the checks, become one command line handed to
 * ExecuteCommand, whose result FailureFromResult turns into the caller's flag. Listings instead
 * read the records themselves, with a CilSearch filling a collector or a CilCursor stepped until
 * it stops answering 0, and wrap what they find in bindings the caller then owns. No method leaves
 * data in the object for another, so the calls can come in any order; what they share is the
 * message sink and the CILBASE setting.
 */
#include "objects/model/kv_database.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/text/cstr.h"
#include "base/text/silence_scope.h"
#include "engine/dispatch/execute_command.h"
#include "engine/name_rules.h"
#include "engine/cil/product_checks.h"
#include "objects/model/cmd_line.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"
#include "objects/model/result_lines.h"
#include "script/values/text_compare.h"

namespace {

// The flag must already be 1 here: a result of -1 counts as failure and other results clear it.
int RunLine(const std::string& line, int& flag) { return FailureFromResult(ExecuteCommand(line), flag); }

}  // namespace

void KVDatabase::TraceCall(std::string_view method, std::string_view a1, std::string_view a2) const {
  if (GetMessageSink() == nullptr) return;
  // Every command line of a session passes here: the text is put together
  // in one string, without a string per piece.
  constexpr std::string_view kClass = "KVDatabase::";
  std::string text;
  // The 6 is room for the decoration of two arguments, a space and a pair of angle brackets each.
  // Command with the line "check all" traces as "KVDatabase::Command <check all>"; an empty
  // argument adds nothing, not even brackets.
  text.reserve(kClass.size() + method.size() + a1.size() + a2.size() + 6);
  text.append(kClass).append(method);
  if (!a1.empty()) text.append(" <").append(a1).append(">");
  if (!a2.empty()) text.append(" <").append(a2).append(">");
  Trace(text);
}

void KVDatabase::Command(std::string_view line, int& flag) {
  flag = 1;
  TraceCall("Command", line);
  FailureFromResult(ExecuteCommand(line), flag);
}

void KVDatabase::CheckAll(int& flag) {
  flag = 1;
  TraceCall("CheckAll");
  RunLine("check all", flag);
}

void KVDatabase::CheckView(int& flag) {
  flag = 1;
  TraceCall("CheckView");
  RunLine("check view", flag);
}

BindingList KVDatabase::ShowAll(int& flag) {
  flag = 1;
  TraceCall("ShowAll");
  BindingList list;
  RecordPathCollector collector;
  CilSearch search;
  search.SearchAll(collector);
  // The product is what stands before the first comma, so "abc,xyz" gives "abc". Without a comma
  // find returns npos and substr keeps the whole text.
  for (const std::string& text : collector.TakeResult()) {
    std::string product = text.substr(0, text.find(','));
    list.push_back(std::make_unique<KVProductBinding>(product, GetMessageSink()));
  }
  flag = 0;
  return list;
}

BindingList KVDatabase::ShowView(int& flag) {
  flag = 1;
  TraceCall("ShowView");
  BindingList list;
  CilCursor cursor;
  cursor.SetMode(0);
  cursor.SetFollowPaths(1);
  int status = 0;
  // The status has three meanings: 0 is another product, -1 a failed walk, and any other value the
  // normal end. The test after the loop relies on this, as do the walks over base records below.
  while ((status = cursor.NextProduct()) == 0) {
    const CilRecord& entry = cursor.ProductEntry();
    list.push_back(std::make_unique<KVVersionBinding>(entry.ProductName(), entry.ProductVersion(), GetMessageSink()));
  }
  if (status != -1) flag = 0;
  return list;
}

// Common walk of ShowBase and ShowOverride. It only ever clears the flag, so the caller sets it to
// 1 first. Records that are not entries, such as path values, are passed over, and overrides_only
// narrows the rest to flagged ones.
BindingList KVDatabase::BaseVersions(bool overrides_only, int& flag) {
  BindingList list;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int status = 0;
  while ((status = cursor.NextBaseRecord()) == 0) {
    const CilRecord& record = cursor.Entry();
    if (!record.IsEntry()) continue;
    if (overrides_only && !record.IsFlagged()) continue;
    list.push_back(std::make_unique<KVVersionBinding>(record.ProductName(), cursor.EntryVersion(), GetMessageSink()));
  }
  if (status != -1) flag = 0;
  return list;
}

BindingList KVDatabase::ShowBase(int& flag) {
  flag = 1;
  TraceCall("ShowBase");
  return BaseVersions(false, flag);
}

BindingList KVDatabase::ShowOverride(int& flag) {
  flag = 1;
  TraceCall("ShowOverride");
  return BaseVersions(true, flag);
}

std::string KVDatabase::ShowPath(std::string_view path_name, int& flag) {
  flag = 1;
  TraceCall("ShowPath");
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int status = 0;
  while ((status = cursor.NextBaseRecord()) == 0) {
    const CilRecord& record = cursor.Entry();
    // The first value whose name matches wins and ends the walk at once.
    if (record.IsValue() && ScriptTextEqual(record.ValueName(), path_name)) {
      flag = 0;
      return std::string(record.Value());
    }
  }
  // A name that is not found after a complete walk is no error: the text is empty and the flag 0.
  // Only a walk that broke off leaves the flag at 1.
  if (status != -1) flag = 0;
  return {};
}

BindingList KVDatabase::ShowAllPaths(int& flag) {
  flag = 1;
  TraceCall("ShowAllPaths");
  BindingList list;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int status = 0;
  while ((status = cursor.NextBaseRecord()) == 0) {
    const CilRecord& record = cursor.Entry();
    if (record.IsValue()) list.push_back(std::make_unique<KVPathBinding>(record.ValueName(), record.Value()));
  }
  if (status != -1) flag = 0;
  return list;
}

std::string KVDatabase::ShowRootpath(std::string_view product, int& flag) {
  flag = 1;
  TraceCall("ShowRootpath", product);
  RecordPathFinder finder(product);
  CilSearch search;
  search.SearchAll(finder);
  // A product that was not found gives an empty text with the flag cleared, so callers test the
  // text, not the flag.
  flag = 0;
  return finder.Found() ? finder.Location() : std::string();
}

void KVDatabase::RestoreProduct(std::string_view directory, int& flag) {
  flag = 1;
  TraceCall("RestoreProduct", directory);
  RunLine(CmdLine("restore product").Arg(directory), flag);
}

void KVDatabase::SetPath(std::string_view name, std::string_view value, int& flag) {
  flag = 1;
  TraceCall("SetPath");
  RunLine(CmdLine("set path").Arg(name).Arg(value), flag);
}

void KVDatabase::SetVersion(std::string_view product, std::string_view version, int& flag) {
  flag = 1;
  TraceCall("SetVersion");
  RunLine(CmdLine("set version").Arg(product).Arg(version), flag);
}

int KVDatabase::Exists(std::string_view product, int& flag) {
  // The flag is settled before the lookup: whatever keeps the product from being found, the caller
  // gets 0 as an answer and no error.
  flag = 0;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  // A missing product is an answer here, not an error: keep the lookup's
  // report away from the script.
  SilenceScope quiet;
  return cmd_FindProduct("exists", product, cursor, true) == 0 ? 1 : 0;
}

int KVDatabase::ExistOnDisk(std::string_view product, std::string_view version, int& flag) {
  flag = 0;
  std::string file;
  // The name is tried as given, then in lower case: for "ABC" the file of "ABC" is looked for
  // first and that of "abc" next. The version is used as given both times.
  if (cil_ProductCilFile(product, version, file) == 0 && rafcc_Exists(file)) return 1;
  std::string lower(product);
  cstr_ToLower(lower);
  if (cil_ProductCilFile(lower, version, file) == 0 && rafcc_Exists(file)) return 1;
  return 0;
}

int KVDatabase::IsValidProductName(std::string_view name) { return cmd_IsValidProductName(name, false); }
// Version and branch names go through the same check; the last argument alone tells the two kinds
// apart.
int KVDatabase::IsValidVersionName(std::string_view name) { return cmd_IsValidVersionName(name, true); }
int KVDatabase::IsValidDocumentName(std::string_view name) {
  // A document name follows the product name check in its document form, with one extra rule:
  // "a.b." is refused for its last dot. The empty test must come first, as back() needs a
  // character.
  if (!name.empty() && name.back() == '.') return 0;
  return cmd_IsValidProductName(name, true);
}
int KVDatabase::IsValidBranchName(std::string_view name) { return cmd_IsValidVersionName(name, false); }

std::vector<std::string> KVDatabase::ShowUniqueRootpath(int& flag) {
  flag = 1;
  PathCollector collector;
  CilSearch search;
  search.SearchAll(collector);
  std::vector<std::string> roots;
  std::unordered_set<std::string> seen;
  for (std::string path : collector.TakeResult()) {
    // The closing slash is added before the set is asked, so "/a" and "/a/" count as one root. An
    // empty path becomes "/".
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    // insert copies the path into the set, which leaves the original free to be moved into the
    // result.
    if (seen.insert(path).second) roots.push_back(std::move(path));
  }
  std::sort(roots.begin(), roots.end(),
            [](const std::string& a, const std::string& b) { return ScriptTextCompare(a, b) < 0; });
  flag = 0;
  return roots;
}

void KVDatabase::SetCilbase(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("SetCilbase");
  env_Set("CILBASE", name);
  flag = 0;
}

std::string KVDatabase::GetCilbase(int& flag) {
  flag = 1;
  std::string value;
  env_Get("CILBASE", value);
  flag = 0;
  return value;
}

std::string KVDatabase::ShowFilespec(std::string_view identity, int& flag) {
  flag = 1;
  TraceCall("ShowFilespec", identity);
  int result = 0;
  std::string first;
  {
    ResultLineCollector collector;
    result = ExecuteCommand(CmdLine("show filespec").Arg(identity).Word("All").Text());
    if (!collector.Lines().empty()) first = collector.Lines().front();
  }
  // Stricter than RunLine: any result but 0 fails here, and a line already collected is dropped. A
  // successful command without output gives an empty text and a cleared flag.
  if (result != 0) return {};
  flag = 0;
  return first;
}
