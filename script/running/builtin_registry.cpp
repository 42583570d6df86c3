/*
 * Ties the names a script can use to the C++ code behind them. Makers of built-ins are installed
 * by name in one program-wide registry, and filling a scope runs the makers found there and gives
 * the scope the symbols they return. A maker therefore has to be installed before the scope is
 * filled, since a later one does not reach it. Calls to a built-in function pass through a value
 * stack frame that checks the arguments before the function runs. The signature tables describe
 * the functions expected at application level and in the predefined classes, and MakeTopLevelClass
 * picks the table and GUI host by class name.
 */
#include "script/running/builtin_registry.h"

#include <map>

#include "script/values/scalar_values.h"
#include "script/running/interpreter.h"
#include "script/values/value_stack.h"

// --- Built-in objects ---------------------------------------------------------

int BuiltinObjectSymbol::Invoke(std::string_view member, ScriptApplication& app, std::string_view, int) {
  // The argument count is not passed on: CallMember gets the member name, the stack and a 0, where
  // GetValue passes 1.
  return holder_->CallMember(member, app.GetValueStack(), 0);
}

int BuiltinObjectSymbol::GetValue(std::string_view member, ScriptApplication& app, std::string_view) {
  return holder_->CallMember(member, app.GetValueStack(), 1);
}

// --- Built-in functions -------------------------------------------------------

BuiltinFunction::BuiltinFunction(std::string name, ::TypeCode result, std::span<const ::TypeCode> arguments)
    : Symbol(nullptr, 0), name_(std::move(name)), result_(result), arg_count_(0) {
  for (::TypeCode type : arguments) {
    // At most six argument types are kept. With more, arg_count_ stays at 6, and that is the
    // number Invoke then compares with.
    if (arg_count_ == 6) break;
    args_[arg_count_++] = type;
  }
}

int BuiltinFunction::CanBeCopied(std::string_view) const { return 0; }

int BuiltinFunction::Invoke(std::string_view member, ScriptApplication& app, std::string_view,
                            int arg_count) {
  // Both ways out go through frame.Close, with 0 for a refused call and with the result of Run
  // otherwise, so a new early return has to close the frame too.
  ValueStackFrame frame(app.GetValueStack(), arg_count);
  // A built-in pops exactly its declared arguments: with any other number it
  // would take its caller's values or leave some behind.
  if (!member.empty() || !frame.ArgumentsPresent() || arg_count != arg_count_) return frame.Close(0);
  return frame.Close(Run(app));
}

// Naming the function without calling it does not run it: a function value for this symbol is
// pushed instead.
int BuiltinFunction::GetValue(std::string_view, ScriptApplication& app, std::string_view) {
  return PushFunctionValue(app, *this, name_);
}

::TypeCode BuiltinFunction::TypeOf(std::string_view member) const { return member.empty() ? result_ : 0; }

// A built-in function has no members, so a question about a named member gets 0 whatever the
// count.
int BuiltinFunction::ArgCountIs(std::string_view member, int count) const {
  return member.empty() && count == arg_count_ ? 1 : 0;
}

// Arguments are numbered from 1: index 1 reads args_[0], and for a function of two arguments the
// indexes 0 and 3 both give 0.
int BuiltinFunction::ArgTypeIs(std::string_view member, int index, ::TypeCode type) const {
  if (!member.empty() || index < 1 || index > arg_count_) return 0;
  return args_[index - 1] == type ? 1 : 0;
}

// --- The registry of makers ---------------------------------------------------

namespace {

// This list has two uses: a maker is accepted only for a name in it, and RegisterBuiltins walks it
// to fill a scope. A new general built-in needs its name here as well as a maker.
constexpr const char* kGeneralNames[] = {
    "ArgExists",     "ArgGet",          "ArgGetArgv",      "ArgIsPattern",   "ArgMarkError",
    "AutoRevision",  "BaptizeFile",     "Char",            "Copyright",      "Crypt",
    "DeCrypt",       "Date",            "DiffSiteMatrix",  "EnableInternalLog", "EUserId",
    "ForkApp",       "GetAppVersion",   "GetCFGValue",     "GetEnv",         "GetProgramFilespec",
    "GetTmpFilespec", "GetFileType",    "GlobalEnableIcons", "GlobalRefresh", "Home",
    "IsEqual",       "OS",              "Quit",            "ReadSiteMatrix", "ReadMetadata",
    "RefreshFromDisk", "SaveWindowLayout", "SetCFGValue",  "SmartOpen",      "StdErr",
    "StdIn",         "StdOut",          "Str",             "StringCountIx",  "StringGetIx",
    "StringReplace", "StringSetIx",     "StringToChars",   "StringToInt",    "StrLen",
    "System",        "Time",            "ToLower",         "ToUpper",        "UnPackTab",
    "UserId",
};

// The same double use for the UI built-ins, which PredefinedClass::RegisterBuiltins puts in the
// scope of a class with a GUI.
constexpr const char* kGuiNames[] = {
    "CD",          "PWD",         "Remove",     "Menu",       "BackgroundMenu", "Button",
    "IconButton",  "Static",      "Panel",      "FileBrowser", "DirectoryBrowser", "Group",
    "Separator",   "CheckBox",    "RadioButton", "TextField", "PasswordTextField", "MultiText",
    "AboutMultiText", "ScrollList", "ComboBox",  "TabControl", "TabItem",       "Toolbar",
    "GetString",   "SetString",   "GetList",    "SetList",    "GetInt",         "SetInt",
    "Adjust",      "IsAdjusted",  "IsEnable",   "IsVisible",  "Exist",          "Enable",
    "Editable",    "PanelShow",   "BGMenuShow", "Horizontal", "Vertical",       "ButtonStyle",
    "Front",       "Show",        "Label",      "LeftFoot",   "RightFoot",      "Confirm",
    "OKNotice",
};

// std::less<> lets find take a string_view without building a std::string for each look-up.
struct Registry {
  std::map<std::string, BuiltinMaker, std::less<>> general;
  std::map<std::string, GuiBuiltinMaker, std::less<>> gui;
};

// The registry is built on the first call, so makers can be installed during static initialisation
// in whatever order the files are initialised.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

template <typename Names>
bool Listed(const Names& names, std::string_view name) {
  // name is a string_view, so this compares the characters, not the pointers, and case counts.
  for (const char* listed : names) {
    if (name == listed) return true;
  }
  return false;
}

// Sets, replaces or removes a maker and returns the one that was there, so that a caller can put
// it back. Starting with no entry, installing A returns null, installing B returns A, and
// installing null returns B and removes the entry.
template <typename Map, typename Maker>
Maker Install(Map& map, std::string_view name, Maker maker) {
  auto found = map.find(name);
  // Read before the map is changed, because erase makes found invalid.
  Maker previous = found != map.end() ? found->second : nullptr;
  if (maker == nullptr) {
    if (found != map.end()) map.erase(found);
  } else {
    map[std::string(name)] = maker;
  }
  return previous;
}

// Built-ins belong to the program, not to the script: the check never asks
// a script to use them.
void InsertBuiltin(Scope& scope, std::string_view name, std::unique_ptr<Symbol> symbol) {
  // A maker that returns null adds nothing to the scope, and the name stays unregistered.
  if (symbol == nullptr) return;
  // Has to come before the insertion, which moves the symbol away and leaves the pointer empty.
  symbol->MarkUsed(false);
  scope.Insert(name, std::move(symbol));
}

// The value goes into a holder of type int first, and the constant symbol then takes over the
// holder. The symbol gets 0 as its line.
void InsertIntConstant(Scope& scope, Symbol& owner, std::string_view name, std::int32_t value) {
  auto holder = std::make_unique<ExpressionValueHolder>(TC_INT);
  holder->SetScalar(ScalarValue::Int(value));
  auto symbol = std::make_unique<ConstantSymbol>(&owner, 0, std::move(holder));
  symbol->MarkSet();
  InsertBuiltin(scope, name, std::move(symbol));
}

}  // namespace

// Null comes back both for a name that is not listed and for a listed name without an earlier
// maker, so the result alone does not tell whether the maker was installed.
BuiltinMaker SetGeneralBuiltinMaker(std::string_view name, BuiltinMaker maker) {
  if (!Listed(kGeneralNames, name)) return nullptr;
  return Install(TheRegistry().general, name, maker);
}

GuiBuiltinMaker SetGuiBuiltinMaker(std::string_view name, GuiBuiltinMaker maker) {
  if (!Listed(kGuiNames, name)) return nullptr;
  return Install(TheRegistry().gui, name, maker);
}

// Empties the maps only. Symbols already made belong to their scopes and stay there; a scope
// filled afterwards gets the constants, NULL and the objects, but no general built-ins until
// makers are installed again.
void BuiltinRegistry_ResetForTests() {
  TheRegistry().general.clear();
  TheRegistry().gui.clear();
}


// Fills the scope in a fixed order: button style constants, NULL, the general functions that have
// a maker, then the application's objects.
void RegisterBuiltins(Symbol& application_class, Scope& scope, ScriptApplication& app) {
  // Button styles: 3 is not one of them.
  InsertIntConstant(scope, application_class, "BS_NORMAL", 0);
  InsertIntConstant(scope, application_class, "BS_STAY", 1);
  InsertIntConstant(scope, application_class, "BS_DESTRUCTIVE", 2);
  InsertIntConstant(scope, application_class, "BS_DEFAULT", 4);
  InsertBuiltin(scope, "NULL", std::make_unique<NullBuiltin>());
  const Registry& registry = TheRegistry();
  for (const char* name : kGeneralNames) {
    auto found = registry.general.find(std::string_view(name));
    // A listed name without a maker is skipped silently. The maker runs anew each time a scope is
    // filled, and the scope takes ownership of what it returns.
    if (found != registry.general.end()) InsertBuiltin(scope, name, found->second());
  }
  struct ObjectEntry {
    const char* name;
    ValueHolder* holder;
  };
  // The holders come from app by reference and only their addresses are passed on, so they have to
  // outlive the symbols that use them.
  const ObjectEntry objects[] = {
      {"KVDatabase", &app.GetKVDatabaseHolder()},
      {"SVProductView", &app.GetProductViewHolder()},
      {"SVVersionView", &app.GetVersionViewHolder()},
      {"SVLogView", &app.GetLogViewHolder()},
  };
  for (const ObjectEntry& object : objects) {
    InsertBuiltin(scope, object.name, std::make_unique<BuiltinObjectSymbol>(&application_class, object.holder));
  }
}

// --- Expected signatures ------------------------------------------------------

namespace {

constexpr ::TypeCode S = TC_STRING;
constexpr ::TypeCode I = TC_INT;
constexpr ::TypeCode V = TC_VOID;

// The fields that CheckExpectedSignature compares are the argument count (third), the result type
// and the argument types. StartUp, for example, takes nothing and returns void.
constexpr MemberEntry kApplicationFunctions[] = {
    {"StartUp", 0, 0, V, {}},  {"ShutDown", 0, 0, V, {}}, {"StartUpInterface", 0, 0, V, {}},
    {"Command", 0, 0, V, {}},  {"UserStartUp", 0, 0, V, {}},
};

constexpr MemberEntry kMessageHandlerFunctions[] = {
    {"SystemError", 0, 1, V, {S}},
    {"SystemWarning", 0, 1, V, {S}},
    {"SystemInfo", 0, 1, V, {S}},
    {"InternalMessage", 0, 1, V, {S}},
};

// In the Drop rows the dropped object comes first and its target second, and the result is void.
// The Validate rows return an int, and the two for a drop take an int before the target.
constexpr MemberEntry kProductViewFunctions[] = {
    {"SelectionChanged", 0, 0, V, {}},
    {"ValidateDrag", 0, 0, I, {}},
    {"ValidateDropOnDocument", 0, 2, I, {I, TC_SVDOCUMENT}},
    {"ValidateDropOnProduct", 0, 2, I, {I, TC_SVPRODUCT}},
    {"DropFileOnDocument", 0, 2, V, {TC_SVEXTERNALFILE, TC_SVDOCUMENT}},
    {"DropDocumentOnDocument", 0, 2, V, {TC_SVDOCUMENT, TC_SVDOCUMENT}},
    {"DropFileOnProduct", 0, 2, V, {TC_SVEXTERNALFILE, TC_SVPRODUCT}},
    {"DropDocumentOnProduct", 0, 2, V, {TC_SVDOCUMENT, TC_SVPRODUCT}},
    {"DropProductOnProduct", 0, 2, V, {TC_SVPRODUCT, TC_SVPRODUCT}},
    {"DropExternalProductOnProduct", 0, 2, V, {TC_SVEXTERNALPRODUCT, TC_SVPRODUCT}},
    {"DocumentAction", 0, 1, V, {TC_SVDOCUMENT}},
    {"ProductBGMenuAction", 0, 1, V, {TC_SVPRODUCT}},
    {"DocumentBGMenuAction", 0, 1, V, {TC_SVDOCUMENT}},
    {"BGMenuAction", 0, 0, V, {}},
    {"GetProductIcon", 0, 2, S, {S, S}},
    {"GetProductLabel", 0, 2, S, {S, S}},
    {"FootMessage", 0, 1, V, {S}},
};

// Some names, such as FootMessage and ValidateDrag, are also in the product view table. The tables
// are independent, so a signature changed in one does not change in the other.
constexpr MemberEntry kVersionViewFunctions[] = {
    {"DisplayWindow", 0, 0, V, {}},
    {"SelectionChanged", 0, 0, V, {}},
    {"ProductChanged", 0, 1, V, {S}},
    {"ValidateDrag", 0, 0, I, {}},
    {"ValidateDropOnVersion", 0, 2, I, {I, TC_SVVERSION}},
    {"ValidateDropOnDocVers", 0, 2, I, {I, TC_SVDOCVERS}},
    {"DropAliasOnVersion", 0, 2, V, {TC_SVALIAS, TC_SVVERSION}},
    {"DropDocVersOnDocVers", 0, 2, V, {TC_SVDOCVERS, TC_SVDOCVERS}},
    {"DropDocVersOnVersion", 0, 2, V, {TC_SVDOCVERS, TC_SVVERSION}},
    {"VersionAction", 0, 1, V, {TC_SVVERSION}},
    {"DocVersAction", 0, 1, V, {TC_SVDOCVERS}},
    {"AliasAction", 0, 1, V, {TC_SVALIAS}},
    {"VersionBGMenuAction", 0, 1, V, {TC_SVVERSION}},
    {"DocVersBGMenuAction", 0, 1, V, {TC_SVDOCVERS}},
    {"AliasBGMenuAction", 0, 1, V, {TC_SVALIAS}},
    {"BGMenuAction", 0, 0, V, {}},
    {"FootMessage", 0, 1, V, {S}},
};

// A top-level class with a fixed name: its table of expected functions and,
// for the views, the UI built-ins bound to the view's GUI host.
class PredefinedClass : public ClassSymbol {
 public:
  PredefinedClass(Symbol* owner, int line, std::string name, MemberTable expected, bool has_gui,
                  GuiHost* host)
      : ClassSymbol(owner, line, std::move(name)), expected_(expected), has_gui_(has_gui), host_(host) {}

  int CheckInterface(std::string_view name, const ValueHolder* return_type,
                     const ParameterList& parameters) const override {
    // Checks against the table given to this class, so the same function name can have different
    // rules in two classes.
    return CheckExpectedSignature(name, return_type, parameters, expected_);
  }
  int IsExpectedFunction(std::string_view name) const override { return MemberExists(name, expected_); }
  void RegisterBuiltins(ScriptApplication&) override {
    // The flag decides, not the host pointer: a class made with has_gui false gets no UI
    // built-ins.
    if (!has_gui_) return;
    const Registry& registry = TheRegistry();
    for (const char* name : kGuiNames) {
      auto found = registry.gui.find(std::string_view(name));
      // The symbols go into the member scope of this class and are made with its own host. Button
      // in ProductView and Button in VersionView are thus two symbols, each made for its own view.
      if (found != registry.gui.end()) InsertBuiltin(MemberScope(), name, found->second(host_));
    }
  }

 private:
  MemberTable expected_;
  bool has_gui_;
  GuiHost* host_;  // not owned
};

}  // namespace

// Returns 0 only for a function that is in the table and declared differently. A name the table
// does not have gives 1, so 1 does not mean that the function is expected; IsExpectedFunction
// tells that. A null return type counts as void.
int CheckExpectedSignature(std::string_view name, const ValueHolder* return_type,
                           const ParameterList& parameters, MemberTable table) {
  const MemberEntry* entry = FindMember(name, table);
  if (entry == nullptr) return 1;
  ::TypeCode result = return_type != nullptr ? return_type->TypeCode() : TC_VOID;
  // Comparing the counts first keeps the loop within the arguments the row declares. A
  // ValidateDrag declared void fails here, because its row wants an int.
  if (static_cast<int>(parameters.size()) != entry->arg_count || result != entry->result) return 0;
  // Only the first two parameters are compared.
  for (std::size_t i = 0; i < parameters.size() && i < 2; ++i) {
    if (parameters[i].Type() != entry->args[i]) return 0;
  }
  // No row in the four tables above has more than two arguments, so for them the loop covers every
  // parameter. A longer row would have its later types unchecked.
  return 1;
}

int GlobalBuiltinScope::CheckInterface(std::string_view name, const ValueHolder* return_type,
                                       const ParameterList& parameters) const {
  return CheckExpectedSignature(name, return_type, parameters, kApplicationFunctions);
}

int GlobalBuiltinScope::IsExpectedFunction(std::string_view name) const {
  return MemberExists(name, kApplicationFunctions);
}

// The leading :: in the call is needed: inside this class the plain name finds this member
// function and hides the free function that fills the scope.
void GlobalBuiltinScope::RegisterBuiltins(ScriptApplication& app) {
  ::RegisterBuiltins(*this, MemberScope(), app);
}

// Four exact names give a predefined class; every other name gives a plain ClassSymbol, without a
// signature table or UI built-ins from here.
std::unique_ptr<ClassSymbol> MakeTopLevelClass(Symbol* owner, int line, const std::string& name,
                                               ScriptApplication& app) {
  if (name == "ProductView") {
    return std::make_unique<PredefinedClass>(owner, line, name, kProductViewFunctions, true,
                                             app.GetProductViewHost());
  }
  if (name == "VersionView") {
    return std::make_unique<PredefinedClass>(owner, line, name, kVersionViewFunctions, true,
                                             app.GetVersionViewHost());
  }
  if (name == "LogView") {
    // The empty table means that no function is expected and every signature passes, yet the class
    // still gets the UI built-ins for its host.
    return std::make_unique<PredefinedClass>(owner, line, name, MemberTable{}, true, app.GetLogViewHost());
  }
  if (name == "MessageHandler") {
    // This class has signatures to check but no GUI, hence the false and the null host.
    return std::make_unique<PredefinedClass>(owner, line, name, kMessageHandlerFunctions, false, nullptr);
  }
  return std::make_unique<ClassSymbol>(owner, line, name);
}
