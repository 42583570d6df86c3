/*
 * Carries out the general built-ins as plain functions that take their arguments off the
 * application's value stack, last one first, and push their result back. A table ties each script
 * name to its types and its run function, and InstallGeneralBuiltins puts one maker per table row
 * into the registry; the maker builds a GeneralBuiltin that calls the row's function. A run
 * function answers 0 when an argument cannot be taken or the work fails. Some rows also have an
 * unboxed form that reads plain scalars without the stack and answers 2 when the result is
 * written, or -1 to leave the call to the stack form.
 */
#include "script/builtins/general_builtins.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/names/line_format.h"
#include "base/names/path_names.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_time.h"
#include "base/text/cstr.h"
#include "base/text/strlist.h"
#include "script/values/app_services.h"
#include "script/running/builtin_registry.h"
#include "script/builtins/crypt_text.h"
#include "script/host/program_launcher.h"
#include "script/builtins/revision_text.h"
#include "script/running/script_application.h"
#include "script/values/text_compare.h"

namespace {

using RunFunction = int (*)(ScriptApplication&);
// BuiltinFunction::RunUnboxed without the application.
using UnboxedFunction = int (*)(std::span<const ScalarValue>, ScalarValue&);

// One row of the table. The argument types stand in script order, the reverse of the order in
// which the run function pops them; arg_count tells how many of the four slots count.
struct GeneralEntry {
  const char* name;
  ::TypeCode result;
  std::array<::TypeCode, 4> args;
  int arg_count;
  RunFunction run;
  UnboxedFunction unboxed = nullptr;  // for the built-ins of inner loops
};

// Joins a table row to the interpreter's interface. It keeps nothing between calls but the two
// function pointers, so whatever a built-in must remember has to live in the application.
class GeneralBuiltin final : public BuiltinFunction {
 public:
  // The span given to the base points into the entry itself, so the entry must not be a temporary;
  // the rows of kEntries last as long as the program.
  explicit GeneralBuiltin(const GeneralEntry& entry)
      : BuiltinFunction(entry.name, entry.result, std::span<const ::TypeCode>(entry.args.data(), entry.arg_count)),
        run_(entry.run),
        unboxed_(entry.unboxed) {}
  int Run(ScriptApplication& app) override { return run_(app); }
  // A row without an unboxed function answers -1, the same answer an unboxed function gives for
  // arguments it does not handle, so the caller needs no separate test.
  int RunUnboxed(ScriptApplication&, std::span<const ScalarValue> args, ScalarValue& result) override {
    return unboxed_ != nullptr ? unboxed_(args, result) : -1;
  }
  // Each pushes a value of its result type or fails.
  bool AlwaysGivesValue() const override { return true; }

 private:
  RunFunction run_;
  UnboxedFunction unboxed_;
};

// --- Argument and result helpers (arguments come off last first) ------------

int Pop(ScriptApplication& app, std::string& text) { return vstack_PopString(app.GetValueStack(), text); }
// The type of the variable picks the overload, and with it the type of value taken off the stack.
int Pop(ScriptApplication& app, std::int32_t& value) { return vstack_PopInt(app.GetValueStack(), value); }

// Takes the text by value and moves it on, so a caller that is done with its string can hand it
// over without a copy.
int Push(ScriptApplication& app, std::string text) { return vstack_PushString(app.GetValueStack(), std::move(text)); }
int Push(ScriptApplication& app, std::int32_t value) { return vstack_PushInt(app.GetValueStack(), value); }
int Push(ScriptApplication& app, const std::vector<std::string>& list) {
  return vstack_PushStringList(app.GetValueStack(), list);
}

// A built-in of one String argument and a result computed from it.
template <typename Result, Result (*F)(const std::string&)>
int OfText(ScriptApplication& app) {
  // F is a template argument, so each use is a function of its own that fits the plain RunFunction
  // pointer of the table; nothing has to be captured.
  std::string text;
  if (Pop(app, text) == 0) return 0;
  // The return type of F selects the Push overload: a text, a number or a list of texts.
  return Push(app, F(text));
}

// A built-in without arguments whose result is one call.
template <typename Result, Result (*F)()>
int Constant(ScriptApplication& app) {
  return Push(app, F());
}

// --- Texts and numbers ---------------------------------------------------------

int RunChar(ScriptApplication& app) {
  // For example 65 gives "A", and so does -191, whose low byte is 65. 256 and above fail the first
  // test below and give the empty text, as do 0 and -256, whose low byte is 0.
  std::int32_t code = 0;
  if (Pop(app, code) == 0) return 0;
  std::string text;
  // Only the low byte of a code below 256 counts, so negative codes wrap;
  // byte 0 would end the text, so it gives the empty text.
  if (code < 256 && (code & 0xFF) != 0) text.assign(1, static_cast<char>(code & 0xFF));
  return Push(app, std::move(text));
}

int RunStr(ScriptApplication& app) {
  std::int32_t value = 0;
  if (Pop(app, value) == 0) return 0;
  return Push(app, std::to_string(value));
}

// The count and kind of the arguments are tested before the result is touched, so on -1 the result
// is still as the caller left it. The other unboxed functions keep the same order.
int UnboxedStr(std::span<const ScalarValue> args, ScalarValue& result) {
  if (args.size() != 1 || args[0].kind != ScalarValue::Kind::kInt) return -1;
  result.SetDecimalText(args[0].integer);
  return 2;
}

// Counts bytes, not characters: a letter that takes two bytes in UTF-8 adds 2.
std::int32_t TextLength(const std::string& text) { return static_cast<std::int32_t>(text.size()); }

int RunStringToInt(ScriptApplication& app) {
  std::string text;
  if (Pop(app, text) == 0) return 0;
  int value = 0;
  // A text that is no number fails the call with nothing pushed, so a script cannot mistake it for
  // a real 0.
  if (cstr_ToInt(text, value) == 0) return 0;
  return Push(app, static_cast<std::int32_t>(value));
}

// A text that is not a number is left to RunStringToInt: the call fails.
int UnboxedStringToInt(std::span<const ScalarValue> args, ScalarValue& result) {
  if (args.size() != 1 || args[0].kind != ScalarValue::Kind::kString) return -1;
  int value = 0;
  // The number is read into a local first; the result is written only after the conversion has
  // succeeded.
  if (cstr_ToInt(args[0].text, value) == 0) return -1;
  result = ScalarValue::Int(static_cast<std::int32_t>(value));
  return 2;
}

// The rule of equality is left to ScriptTextEqual; here its answer only becomes 1 or 0.
int RunIsEqual(ScriptApplication& app) {
  std::string a, b;
  if (Pop(app, b) == 0 || Pop(app, a) == 0) return 0;
  return Push(app, static_cast<std::int32_t>(ScriptTextEqual(a, b) ? 1 : 0));
}

// OfText needs a function that returns its result, while str_ToCharList fills a list given to it;
// this wrapper, like TabsExpanded and NextRevisions below, turns one form into the other.
std::vector<std::string> CharList(const std::string& text) {
  std::vector<std::string> out;
  str_ToCharList(text, out);
  return out;
}

std::string TabsExpanded(const std::string& text) {
  std::string out;
  lfmt_TabsToBlanks(out, text, std::string::npos);
  return out;
}

std::vector<std::string> NextRevisions(const std::string& text) {
  std::vector<std::string> out;
  RevisionText(text).NextRevisions(out);
  return out;
}

// The number of items of the text as a separated list (a missing last
// separator counted as there), and item n counted from 1: SepList's answers,
// read straight from the text.
std::int32_t ItemCount(std::string_view text, char separator) {
  // The empty text has no items, and it must leave here because back() below needs at least one
  // character.
  if (text.empty()) return 0;
  std::int32_t n = 0;
  for (char c : text) n += c == separator;
  // With ',' as separator, "a,b" holds one separator and does not end in it, so 1 + 1 = 2 items;
  // "a,b," holds two and ends in one, so 2 items as well.
  return text.back() == separator ? n : n + 1;
}

// Answers a view into the caller's text, valid only as long as that text is. An empty view means
// either an empty item or no such item. An n below 1 would act like 1, so both callers test the
// index first.
std::string_view Item(std::string_view text, char separator, std::int32_t n) {
  std::size_t start = 0;
  // Steps over n - 1 separators. For item 2 of "a,b,c" the first separator is at 1, so start
  // becomes 2; the next is at 3, and the item is the one character "b".
  for (std::int32_t i = 1; i < n; ++i) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  // Reached when the text ends in a separator: item 3 of "a,b," would start at 4, the size of the
  // text, and does not exist. This agrees with ItemCount, which answers 2 there.
  if (start >= text.size()) return {};
  const std::size_t end = text.find(separator, start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int RunStringCountIx(ScriptApplication& app) {
  std::string text, separator;
  if (Pop(app, separator) == 0 || Pop(app, text) == 0) return 0;
  // A separator that is not exactly one character is no failure: the script gets a count of 0.
  if (separator.size() != 1) return Push(app, std::int32_t{0});
  return Push(app, ItemCount(text, separator[0]));
}

// Must give the same answers as RunStringCountIx, since either form may serve the same script
// call; a change to one belongs in the other too.
int UnboxedStringCountIx(std::span<const ScalarValue> args, ScalarValue& result) {
  if (args.size() != 2 || args[0].kind != ScalarValue::Kind::kString ||
      args[1].kind != ScalarValue::Kind::kString) {
    return -1;
  }
  result = ScalarValue::Int(args[1].text.size() != 1 ? 0 : ItemCount(args[0].text, args[1].text[0]));
  return 2;
}

int RunStringGetIx(ScriptApplication& app) {
  std::string text, separator;
  std::int32_t index = 0;
  if (Pop(app, index) == 0 || Pop(app, separator) == 0 || Pop(app, text) == 0) return 0;
  // A bad separator or an index below 1 gives the empty text, the same answer as an index past the
  // last item, so a loop over items never fails the call.
  if (separator.size() != 1 || index < 1) return Push(app, std::string());
  return Push(app, std::string(Item(text, separator[0], index)));
}

int UnboxedStringGetIx(std::span<const ScalarValue> args, ScalarValue& result) {
  if (args.size() != 3 || args[0].kind != ScalarValue::Kind::kString ||
      args[1].kind != ScalarValue::Kind::kString || args[2].kind != ScalarValue::Kind::kInt) {
    return -1;
  }
  std::string_view item;
  if (args[1].text.size() == 1 && args[2].integer >= 1) item = Item(args[0].text, args[1].text[0], args[2].integer);
  // The item has been found by now, so clearing the fields cannot disturb the index or the
  // separator even when the result is one of the arguments. The number fields are zeroed so that
  // no earlier value stays behind the text.
  result.kind = ScalarValue::Kind::kString;
  result.integer = 0;
  result.real = 0.0F;
  // The item is read out before the result is written: they may share.
  std::string out(item);
  result.text = std::move(out);
  return 2;
}

// Index 1 to n replaces that item, n + 1 appends, a larger index pads with
// empty items first, and 0 or below puts the value in front.
int RunStringSetIx(ScriptApplication& app) {
  std::string text, separator, value;
  std::int32_t index = 0;
  if (Pop(app, value) == 0 || Pop(app, index) == 0 || Pop(app, separator) == 0 || Pop(app, text) == 0) {
    return 0;
  }
  // Without a one-character separator there are no items to set, and the text goes back unchanged.
  if (separator.size() != 1) return Push(app, std::move(text));
  SepList old_list;
  old_list.Set(text, separator[0]);
  // Count and index are widened to 64 bits so that at + 1 and n + 1 below cannot overflow, even
  // for the largest 32-bit index.
  const std::int64_t n = old_list.Count();
  const std::int64_t at = index;
  SepList result(separator[0]);
  // The steps below copy the items before the index, pad, add the value and copy the items after
  // it. With items a, b, c and value x, index 2 gives a, x, c; index 5 copies all three, pads one
  // empty item and gives a, b, c, empty, x; index 0 copies nothing here and gives x, a, b, c.
  for (std::int64_t i = 1; i < std::min(at, n + 1); ++i) result.Add(old_list.Get(static_cast<int>(i)));
  for (std::int64_t i = n + 1; i < at; ++i) result.Add("");
  result.Add(value);
  // For an index of 0 or below, at + 1 can fall under 1, the first item; the lower bound keeps the
  // loop from asking for items that do not exist.
  for (std::int64_t i = std::max<std::int64_t>(at + 1, 1); i <= n; ++i) result.Add(old_list.Get(static_cast<int>(i)));
  return Push(app, result.Text());
}

int RunStringReplace(ScriptApplication& app) {
  std::string text, old_text, new_text;
  if (Pop(app, new_text) == 0 || Pop(app, old_text) == 0 || Pop(app, text) == 0) return 0;
  // An empty old text occurs nowhere worth replacing.
  if (!old_text.empty()) cstr_ReplaceFirst(text, old_text, new_text);
  return Push(app, std::move(text));
}

// --- Environment and files --------------------------------------------------------

std::string Encrypted(const std::string& text) { return crypt_Encrypt(text); }
// The crypt functions take string views, but OfText accepts only a function of const std::string&,
// so these two wrappers supply that signature.
std::string Decrypted(const std::string& text) { return crypt_Decrypt(text); }

// A fixed text: the running system is not asked.
std::string OsName() { return "LINUX"; }
// Constant accepts only a function without arguments that returns the text by value; this wrapper
// and the next have that shape.
std::string UserIdText() { return sys_UserId(); }
std::string EffectiveUserIdText() { return sys_EffectiveUserId(); }

std::string EnvironmentValue(const std::string& name) {
  std::string value;
  // The answer of env_Get is not looked at, so a failed lookup does not fail the call; the script
  // then gets what value holds, which starts out empty.
  env_Get(name, value);
  return value;
}

int RunBaptizeFile(ScriptApplication& app) {
  std::string name, default_name;
  if (Pop(app, default_name) == 0 || Pop(app, name) == 0) return 0;
  int error = 0;
  std::string full = path_FullShortName(name, default_name, error);
  // On an error the script call fails and the name is not pushed, whatever full holds.
  if (error != 0) return 0;
  return Push(app, std::move(full));
}

int RunGetTmpFilespec(ScriptApplication& app) {
  std::string base, extension;
  if (Pop(app, extension) == 0 || Pop(app, base) == 0) return 0;
  return Push(app, TempFileSpec("", base, extension));
}

// --- Application ------------------------------------------------------------------

int RunCopyright(ScriptApplication& app) { return Push(app, app.GetCopyright()); }
int RunGetAppVersion(ScriptApplication& app) { return Push(app, app.GetAppVersion()); }
int RunGetProgramFilespec(ScriptApplication& app) { return Push(app, app.GetStartScriptPath()); }

int RunGetFileType(ScriptApplication& app) {
  std::string name, type;
  if (Pop(app, name) == 0) return 0;
  app.GetFileType(name, type);
  return Push(app, std::move(type));
}

int RunGetCFGValue(ScriptApplication& app) {
  std::string name;
  if (Pop(app, name) == 0) return 0;
  return Push(app, app.GetConfigValue(name));
}

// A refused name or value, or a rewrite that failed, fails the call: the
// script must not go on as if the setting had been stored.
int RunSetCFGValue(ScriptApplication& app) {
  std::string name, value;
  if (Pop(app, value) == 0 || Pop(app, name) == 0) return 0;
  // Only an answer of exactly 1 counts as stored; any other answer becomes 0.
  return app.SetConfigValue(name, value) == 1 ? 1 : 0;
}

int RunEnableInternalLog(ScriptApplication& app) {
  std::int32_t flag = 0;
  if (Pop(app, flag) == 0) return 0;
  return Push(app, static_cast<std::int32_t>(app.EnableInternalLog(flag)));
}

// The row has result type V, so nothing is pushed and the 1 alone tells success. The refresh,
// layout, ForkApp and SmartOpen functions below work the same way.
int RunGlobalEnableIcons(ScriptApplication& app) {
  std::int32_t flag = 0;
  if (Pop(app, flag) == 0) return 0;
  app.GlobalEnableIcons(flag);
  return 1;
}

int RunGlobalRefresh(ScriptApplication& app) {
  app.GlobalRefresh();
  return 1;
}

int RunRefreshFromDisk(ScriptApplication& app) {
  app.RefreshFromDisk();
  return 1;
}

int RunSaveWindowLayout(ScriptApplication& app) {
  app.SaveWindowLayout();
  return 1;
}

int RunForkApp(ScriptApplication& app) {
  std::string command;
  if (Pop(app, command) == 0) return 0;
  // What the hook achieves is not passed on: the call fails only when the command cannot be taken
  // off the stack. RunSmartOpen treats its hook alike.
  hook_ForkApp(command);
  return 1;
}

int RunSmartOpen(ScriptApplication& app) {
  std::string path;
  if (Pop(app, path) == 0) return 0;
  hook_SmartOpen(path);
  return 1;
}

int RunSystem(ScriptApplication& app) {
  std::string command;
  if (Pop(app, command) == 0) return 0;
  std::vector<std::string> lines;
  // Any status other than 0 fails the call and drops the lines gathered so far; a script sees
  // output only from a run that ended with 0.
  if (app.GetCommandCapture().Run(command, lines) != 0) return 0;
  return Push(app, lines);
}

// --- The table --------------------------------------------------------------------

constexpr ::TypeCode S = TC_STRING;
constexpr ::TypeCode I = TC_INT;
constexpr ::TypeCode V = TC_VOID;
constexpr ::TypeCode L = TC_STRINGLIST;

// In each row arg_count must equal the number of types listed and the number of pops in the run
// function, with the pops in reverse: StringSetIx lists text, separator, index, value and pops
// value first. The compiler does not check this. A new row is installed without any further
// change.
constexpr GeneralEntry kEntries[] = {
    {"AutoRevision", L, {S}, 1, OfText<std::vector<std::string>, NextRevisions>},
    {"BaptizeFile", S, {S, S}, 2, RunBaptizeFile},
    {"Char", S, {I}, 1, RunChar},
    {"Copyright", S, {}, 0, RunCopyright},
    {"Crypt", S, {S}, 1, OfText<std::string, Encrypted>},
    {"DeCrypt", S, {S}, 1, OfText<std::string, Decrypted>},
    {"Date", S, {}, 0, Constant<std::string, sys_DateText>},
    {"EnableInternalLog", I, {I}, 1, RunEnableInternalLog},
    {"EUserId", S, {}, 0, Constant<std::string, EffectiveUserIdText>},
    {"ForkApp", V, {S}, 1, RunForkApp},
    {"GetAppVersion", S, {}, 0, RunGetAppVersion},
    {"GetCFGValue", S, {S}, 1, RunGetCFGValue},
    {"GetEnv", S, {S}, 1, OfText<std::string, EnvironmentValue>},
    {"GetProgramFilespec", S, {}, 0, RunGetProgramFilespec},
    {"GetTmpFilespec", S, {S, S}, 2, RunGetTmpFilespec},
    {"GetFileType", S, {S}, 1, RunGetFileType},
    {"GlobalEnableIcons", V, {I}, 1, RunGlobalEnableIcons},
    {"GlobalRefresh", V, {}, 0, RunGlobalRefresh},
    {"Home", S, {}, 0, Constant<std::string, HomeDirText>},
    {"IsEqual", I, {S, S}, 2, RunIsEqual},
    {"OS", S, {}, 0, Constant<std::string, OsName>},
    {"RefreshFromDisk", V, {}, 0, RunRefreshFromDisk},
    {"SaveWindowLayout", V, {}, 0, RunSaveWindowLayout},
    {"SetCFGValue", V, {S, S}, 2, RunSetCFGValue},
    {"SmartOpen", V, {S}, 1, RunSmartOpen},
    {"Str", S, {I}, 1, RunStr, UnboxedStr},
    {"StringCountIx", I, {S, S}, 2, RunStringCountIx, UnboxedStringCountIx},
    {"StringGetIx", S, {S, S, I}, 3, RunStringGetIx, UnboxedStringGetIx},
    {"StringReplace", S, {S, S, S}, 3, RunStringReplace},
    {"StringSetIx", S, {S, S, I, S}, 4, RunStringSetIx},
    {"StringToChars", L, {S}, 1, OfText<std::vector<std::string>, CharList>},
    {"StringToInt", I, {S}, 1, RunStringToInt, UnboxedStringToInt},
    {"StrLen", I, {S}, 1, OfText<std::int32_t, TextLength>},
    {"System", L, {S}, 1, RunSystem},
    {"Time", S, {}, 0, Constant<std::string, sys_TimeText>},
    {"UnPackTab", S, {S}, 1, OfText<std::string, TabsExpanded>},
    {"UserId", S, {}, 0, Constant<std::string, UserIdText>},
};

// The row number is a template argument, so each row gets its own plain function for the registry.
// Each call makes a new object, which the caller owns.
template <std::size_t Index>
std::unique_ptr<Symbol> MakeEntry() {
  return std::make_unique<GeneralBuiltin>(kEntries[Index]);
}

// The fold runs in row order. Since a later maker replaces an earlier one of the same name, a name
// listed twice would end up with its last row.
template <std::size_t... Index>
void InstallAll(std::index_sequence<Index...>) {
  (SetGeneralBuiltinMaker(kEntries[Index].name, MakeEntry<Index>), ...);
}

}  // namespace

// The sequence is as long as the table, so the row count is kept in one place only.
void InstallGeneralBuiltins() { InstallAll(std::make_index_sequence<std::size(kEntries)>()); }
