/*
 * Lets scripts build and question the user interface by passing built-in calls on to a GuiHost.
 * Each call wraps the application and the host in a Ui, which takes the arguments off the value
 * stack, last one first, and remembers whether one was missing; the row's run function then calls
 * the host and answers 1 or 0, or pushes what the host answered. Function arguments go through
 * RegisterCallback, which turns them into ids of the application's callback table.
 * DirectoryBrowser differs: its built-in object owns the dialogs it places, because their
 * callbacks are used after the call is over.
 */
#include "script/builtins/ui_builtins.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/running/builtin_registry.h"
#include "script/builtins/directory_browser.h"
#include "script/host/gui_host.h"
#include "script/values/object_list.h"
#include "script/values/scalar_values.h"
#include "script/running/script_application.h"
#include "script/values/value_stack.h"

// Expects the function value on top of the stack and takes one value off in every case, so the
// arguments below it can be popped next whatever the answer. The answer is the id in the callback
// table, or 0 for no callback: a value that is no function, has no name or is named "NULL".
int RegisterCallback(ScriptApplication& app, std::string_view path, GuiHost* host) {
  std::unique_ptr<ValueHolder> value = vstack_Pop(app.GetValueStack());
  auto* function = dynamic_cast<FunctionValueHolder*>(value.get());
  if (function == nullptr || !function->Name().has_value()) return 0;
  // A reference into the popped holder, so value must stay alive until the table has been given
  // the name.
  const std::string& name = *function->Name();
  if (name == "NULL") return 0;
  Symbol* symbol = function->FunctionSymbol();
  // A function without a symbol is not bound but still entered under its name. The empty path and
  // the root "/" do not bind the symbol either.
  if (symbol != nullptr && !path.empty() && path != "/") symbol->BindCallback(host, path);
  return app.GetCallbackTable().Add(name, symbol);
}

namespace {

// The state of one built-in call. Run makes a new one each time, so a failed argument in one call
// has no effect on the next.
struct Ui {
  ScriptApplication& app;
  GuiHost& host;

  ValueStack& stack() { return app.GetValueStack(); }
  std::string Text() {
    std::string text;
    // Once ok is false the && skips the pop: the remaining arguments stay on the stack and the
    // caller gets an empty text. Int works the same way and gives 0.
    ok = ok && vstack_PopString(stack(), text) != 0;
    return text;
  }
  int Int() {
    std::int32_t value = 0;
    ok = ok && vstack_PopInt(stack(), value) != 0;
    return value;
  }
  std::string Here() { return host.PWD(""); }
  // A host status, or 0 when an argument could not be taken.
  int Status(int status) const { return ok ? (status != 0 ? 1 : 0) : 0; }

  // Goes from true to false at the first argument that cannot be taken and never back, so a run
  // function may take all its arguments and test it once, before it calls the host.
  bool ok = true;
};

using UiRun = int (*)(Ui&);

// Same layout as a row of the general built-ins, but with room for six argument types, which
// ScrollList and ComboBox need.
struct UiEntry {
  const char* name;
  ::TypeCode result;
  std::array<::TypeCode, 6> args;
  int arg_count;
  UiRun run;
};

// Runs one row of the table against the host it was made for. It is not final because
// DirectoryBrowserBuiltin adds dialogs to it.
class UiBuiltin : public BuiltinFunction {
 public:
  UiBuiltin(const UiEntry& entry, GuiHost* host)
      : BuiltinFunction(entry.name, entry.result, std::span<const ::TypeCode>(entry.args.data(), entry.arg_count)),
        host_(host),
        run_(entry.run),
        any_list_at_(entry.name == std::string_view("SetList") ? 2 : 0) {}

  int Run(ScriptApplication& app) override {
    // Without a host the call fails before anything is popped.
    if (host_ == nullptr) return 0;
    Ui ui{app, *host_};
    return run_(ui);
  }
  // SetList takes a list of any of the list types.
  int ArgTypeIs(std::string_view member, int index, ::TypeCode type) const override {
    if (member.empty() && index == any_list_at_) return IsListType(type) ? 1 : 0;
    return BuiltinFunction::ArgTypeIs(member, index, type);
  }

 protected:
  GuiHost* host_;  // not owned

 private:
  UiRun run_;
  // Argument positions count from 1: the list of SetList is its argument 2. In the other rows 0
  // stands for no such argument.
  int any_list_at_;
};

// --- Plain forwarders -----------------------------------------------------------

template <int (GuiHost::*Op)(std::string_view)>
int OnName(Ui& ui) {
  // The host method is a template argument, so one body serves every operation that takes just a
  // name and yet gives each table row a plain function.
  std::string name = ui.Text();
  return ui.Status(ui.ok ? (ui.host.*Op)(name) : 0);
}

template <int (GuiHost::*Op)(std::string_view)>
int QueryInt(Ui& ui) {
  std::string name = ui.Text();
  if (!ui.ok) return 0;
  // The host's answer is pushed as it is and not folded by Status: a 0 from IsVisible, say, is a
  // value for the script and not a failed call.
  return vstack_PushInt(ui.stack(), (ui.host.*Op)(name));
}

template <int (GuiHost::*Op)(std::string_view, int)>
int OnNameInt(Ui& ui) {
  // The number is the last script argument and so comes off before the name, although the host
  // takes the name first.
  int value = ui.Int();
  std::string name = ui.Text();
  return ui.Status(ui.ok ? (ui.host.*Op)(name, value) : 0);
}

template <int (GuiHost::*Op)(std::string_view)>
int OnText(Ui& ui) {
  std::string text = ui.Text();
  return ui.Status(ui.ok ? (ui.host.*Op)(text) : 0);
}

// The script names Horizontal and Vertical share this body with flag 1 and 0.
template <int Flag>
int Horizontal(Ui& ui) {
  std::string name = ui.Text();
  return ui.Status(ui.ok ? ui.host.SetHorizontal(name, Flag) : 0);
}

int RunPWD(Ui& ui) {
  std::string name = ui.Text();
  if (!ui.ok) return 0;
  return vstack_PushString(ui.stack(), ui.host.PWD(name));
}

int RunGetString(Ui& ui) {
  std::string name = ui.Text();
  if (!ui.ok) return 0;
  return vstack_PushString(ui.stack(), ui.host.GetString(name));
}

int RunSetString(Ui& ui) {
  std::string text = ui.Text();
  std::string name = ui.Text();
  return ui.Status(ui.ok ? ui.host.SetString(name, text) : 0);
}

int RunGetList(Ui& ui) {
  std::string name = ui.Text();
  if (!ui.ok) return 0;
  std::vector<std::string> items;
  // The host's answer is not looked at; the script gets the items as the host left them, starting
  // from an empty list.
  ui.host.GetList(name, items);
  return vstack_PushStringList(ui.stack(), items);
}

// The host gets the display texts of the elements, whatever the list holds.
int RunSetList(Ui& ui) {
  std::unique_ptr<ValueHolder> holder = vstack_Pop(ui.stack());
  std::string name = ui.Text();
  auto* object_holder = dynamic_cast<ObjectValueHolder*>(holder.get());
  // The cast result is tested before the type code is read, which also covers a missing value: the
  // cast of a null pointer is null, and holder is then not followed.
  if (!ui.ok || object_holder == nullptr || IsListType(holder->TypeCode()) == 0) return 0;
  // The object now belongs to this function, and list below only points into it, so it has to
  // outlive the loop.
  std::unique_ptr<ScriptObject> object = object_holder->TakeObject();
  auto* list = dynamic_cast<ObjectListBinding*>(object.get());
  std::vector<std::string> items;
  // A list object of another class leaves items empty, and the host is still told to set the list.
  if (list != nullptr) {
    for (const auto& element : list->Items()) {
      auto* scalar = AsExpressionHolder(element.get());
      // An element with a scalar value is turned to text from that value; any other element, or
      // one whose scalar is not set, gives its display text.
      items.push_back(scalar != nullptr && scalar->Scalar().has_value() ? ScalarToText(*scalar->Scalar())
                                                                       : element->DisplayText());
    }
  }
  return ui.Status(ui.host.SetList(name, items));
}

// Script order is name, text, columns, rows, so rows comes off first; both numbers are ints, and
// swapping these two lines would compile and exchange the sizes.
int RunMultiText(Ui& ui) {
  int rows = ui.Int();
  int columns = ui.Int();
  std::string text = ui.Text();
  std::string name = ui.Text();
  return ui.Status(ui.ok ? ui.host.MultiText(name, text, columns, rows) : 0);
}

int RunAboutMultiText(Ui& ui) {
  int rows = ui.Int();
  int columns = ui.Int();
  std::string name = ui.Text();
  return ui.Status(ui.ok ? ui.host.AboutMultiText(name, columns, rows) : 0);
}

int RunFront(Ui& ui) { return ui.Status(ui.host.Front()); }

int RunShow(Ui& ui) {
  int flag = ui.Int();
  return ui.Status(ui.ok ? ui.host.Show(flag) : 0);
}

// Dialogs are modal: the application gets ready for them and back.
int RunConfirm(Ui& ui) {
  std::string text = ui.Text();
  if (!ui.ok) return 0;
  // Comes after the argument test, so BeforeDialog is not called without its AfterDialog. The
  // answer waits in a local and is pushed only when the application is back from the dialog.
  ui.app.BeforeDialog();
  int answer = ui.host.Confirm(text);
  ui.app.AfterDialog();
  return vstack_PushInt(ui.stack(), answer);
}

int RunOKNotice(Ui& ui) {
  std::string text = ui.Text();
  if (!ui.ok) return 0;
  ui.app.BeforeDialog();
  int answer = ui.host.OKNotice(text);
  ui.app.AfterDialog();
  // OKNotice gives no value: an answer of 0 from the host fails the call, whereas Confirm hands
  // its 0 to the script.
  return ui.Status(answer);
}

// --- Callbacks bound to the new object's complete path ---------------------------
// The Function value lies above the other arguments: it comes off first and
// goes back on for RegisterCallback once the path is known.

int RunMenu(Ui& ui) {
  std::unique_ptr<ValueHolder> function = vstack_Pop(ui.stack());
  std::string name = ui.Text();
  // On a missing argument the function value has already left the stack and is dropped with its
  // holder; no callback is registered.
  if (!ui.ok) return 0;
  vstack_Push(ui.stack(), std::move(function));
  std::string full = ui.host.PWD(name);
  int callback = RegisterCallback(ui.app, full, &ui.host);
  // The host gets the complete path here, while BoundToFull uses that path only for the binding
  // and passes the name as the script gave it.
  return ui.Status(ui.host.Menu(full, callback));
}

template <int (GuiHost::*Op)(std::string_view, std::string_view, int)>
int BoundToFull(Ui& ui) {
  std::unique_ptr<ValueHolder> function = vstack_Pop(ui.stack());
  std::string text = ui.Text();
  std::string name = ui.Text();
  if (!ui.ok) return 0;
  // RegisterCallback reads its function from the top of the stack, so the holder must go back
  // before the call.
  vstack_Push(ui.stack(), std::move(function));
  std::string full = ui.host.PWD(name);
  int callback = RegisterCallback(ui.app, full, &ui.host);
  return ui.Status((ui.host.*Op)(name, text, callback));
}

// --- Callbacks bound to the host's position at the call -----------------------------

template <int (GuiHost::*Op)(std::string_view, std::string_view, int)>
int BoundHere(Ui& ui) {
  // The function is on top already and the path does not depend on the name, so it can be
  // registered at once. If a text below it is missing, the call fails but the callback stays in
  // the table.
  int callback = RegisterCallback(ui.app, ui.Here(), &ui.host);
  std::string text = ui.Text();
  std::string name = ui.Text();
  return ui.Status(ui.ok ? (ui.host.*Op)(name, text, callback) : 0);
}

int RunCheckBox(Ui& ui) {
  int callback = RegisterCallback(ui.app, ui.Here(), &ui.host);
  std::string name = ui.Text();
  return ui.Status(ui.ok ? ui.host.CheckBox(name, callback) : 0);
}

// A button that does not exist gets no style.
int RunButtonStyle(Ui& ui) {
  int callback = RegisterCallback(ui.app, ui.Here(), &ui.host);
  int style = ui.Int();
  std::string name = ui.Text();
  if (!ui.ok) return 0;
  // The call makes the button itself, with an empty text, and goes on to the style only when the
  // host answers 1.
  if (ui.host.Button(name, "", callback) != 1) return 0;
  return ui.Status(ui.host.ButtonStyle(name, style));
}

// The sixth argument lies on top, so its callback is registered first; the
// host still gets both ids in script order.
template <int (GuiHost::*Op)(std::string_view, std::string_view, int, int, int, int)>
int ListWithCallbacks(Ui& ui) {
  // Read once, so that both callbacks are bound to the same path.
  std::string here = ui.Here();
  int double_callback = RegisterCallback(ui.app, here, &ui.host);
  int callback = RegisterCallback(ui.app, here, &ui.host);
  int rows = ui.Int();
  int columns = ui.Int();
  std::string text = ui.Text();
  std::string name = ui.Text();
  return ui.Status(ui.ok ? (ui.host.*Op)(name, text, columns, rows, callback, double_callback) : 0);
}

int RunNothing(Ui&) { return 0; }  // DirectoryBrowser runs in its own class

}  // namespace

namespace {

constexpr ::TypeCode S = TC_STRING;
constexpr ::TypeCode I = TC_INT;
constexpr ::TypeCode V = TC_VOID;
constexpr ::TypeCode F = TC_FUNCTION;
constexpr ::TypeCode L = TC_STRINGLIST;

// The order of the rows matters because kDirectoryBrowser picks one by position. As in the general
// table, arg_count must match both the types listed and what the run function takes off the stack.
constexpr UiEntry kEntries[] = {
    {"CD", V, {S}, 1, OnName<&GuiHost::CD>},
    {"PWD", S, {S}, 1, RunPWD},
    {"Remove", V, {S}, 1, OnName<&GuiHost::Remove>},
    {"Menu", V, {S, F}, 2, RunMenu},
    {"BackgroundMenu", V, {S, S, F}, 3, BoundToFull<&GuiHost::BackgroundMenu>},
    {"Button", V, {S, S, F}, 3, BoundHere<&GuiHost::Button>},
    {"IconButton", V, {S, S, F}, 3, BoundHere<&GuiHost::IconButton>},
    {"Static", V, {S, S, F}, 3, BoundToFull<&GuiHost::Static>},
    {"Panel", V, {S, S, F}, 3, BoundToFull<&GuiHost::Panel>},
    {"FileBrowser", V, {S, S, F}, 3, BoundHere<&GuiHost::FileBrowser>},
    {"DirectoryBrowser", V, {S, S, S, F}, 4, RunNothing},
    {"Group", V, {S}, 1, OnName<&GuiHost::Group>},
    {"Separator", V, {S}, 1, OnName<&GuiHost::Separator>},
    {"CheckBox", V, {S, F}, 2, RunCheckBox},
    {"RadioButton", V, {S}, 1, OnName<&GuiHost::RadioButton>},
    {"TextField", V, {S, I}, 2, OnNameInt<&GuiHost::TextField>},
    {"PasswordTextField", V, {S, I}, 2, OnNameInt<&GuiHost::PasswordTextField>},
    {"MultiText", V, {S, S, I, I}, 4, RunMultiText},
    {"AboutMultiText", V, {S, I, I}, 3, RunAboutMultiText},
    {"ScrollList", V, {S, S, I, I, F, F}, 6, ListWithCallbacks<&GuiHost::ScrollList>},
    {"ComboBox", V, {S, S, I, I, F, F}, 6, ListWithCallbacks<&GuiHost::ComboBox>},
    {"TabControl", V, {S}, 1, OnName<&GuiHost::TabControl>},
    {"TabItem", V, {S, S, F}, 3, BoundToFull<&GuiHost::TabItem>},
    {"Toolbar", V, {S}, 1, OnName<&GuiHost::Toolbar>},
    {"GetString", S, {S}, 1, RunGetString},
    {"SetString", V, {S, S}, 2, RunSetString},
    {"GetList", L, {S}, 1, RunGetList},
    {"SetList", V, {S, L}, 2, RunSetList},
    {"GetInt", I, {S}, 1, QueryInt<&GuiHost::GetInt>},
    {"SetInt", V, {S, I}, 2, OnNameInt<&GuiHost::SetInt>},
    {"Adjust", V, {S}, 1, OnName<&GuiHost::Adjust>},
    {"IsAdjusted", I, {S}, 1, QueryInt<&GuiHost::IsAdjusted>},
    {"IsEnable", I, {S}, 1, QueryInt<&GuiHost::IsEnable>},
    {"IsVisible", I, {S}, 1, QueryInt<&GuiHost::IsVisible>},
    {"Exist", I, {S}, 1, QueryInt<&GuiHost::Exist>},
    {"Enable", V, {S, I}, 2, OnNameInt<&GuiHost::Enable>},
    {"Editable", V, {S, I}, 2, OnNameInt<&GuiHost::Editable>},
    {"PanelShow", V, {S, I}, 2, OnNameInt<&GuiHost::PanelShow>},
    {"BGMenuShow", V, {S}, 1, OnName<&GuiHost::BGMenuShow>},
    {"Horizontal", V, {S}, 1, Horizontal<1>},
    {"Vertical", V, {S}, 1, Horizontal<0>},
    {"ButtonStyle", V, {S, I, F}, 3, RunButtonStyle},
    {"Front", V, {}, 0, RunFront},
    {"Show", V, {I}, 1, RunShow},
    {"Label", V, {S}, 1, OnText<&GuiHost::Label>},
    {"LeftFoot", V, {S}, 1, OnText<&GuiHost::LeftFoot>},
    {"RightFoot", V, {S}, 1, OnText<&GuiHost::RightFoot>},
    {"Confirm", I, {S}, 1, RunConfirm},
    {"OKNotice", V, {S}, 1, RunOKNotice},
};

// Counted from 0. A row added or removed above DirectoryBrowser shifts it, and the static_assert
// below then stops the build until this number is changed.
constexpr std::size_t kDirectoryBrowser = 10;

// Places one directory browser and hands its ownership to dialogs. Missing texts end the call
// before the first CD, so the host has not been moved by then.
int DirectoryBrowserRun(ScriptApplication& app, GuiHost& host,
                        std::vector<std::unique_ptr<DirectoryBrowserDialog>>& dialogs) {
  ValueStack& stack = app.GetValueStack();
  std::string here = host.PWD("");
  std::unique_ptr<ValueHolder> function = vstack_Pop(stack);
  std::string title, text, name;
  if (vstack_PopString(stack, title) == 0 || vstack_PopString(stack, text) == 0 ||
      vstack_PopString(stack, name) == 0) {
    return 0;
  }
  // The dialog uses the title as the path of its text field, so it needs one that is not empty.
  if (title.empty()) title = "Directory:";
  // Taken before the CD, since the name is relative to where the script stands.
  std::string full = host.PWD(name);
  host.CD(full);
  // Asked after the CD, so ".." is the parent of the panel; the script's Ok function is bound
  // there and not to the panel itself.
  std::string parent = host.PWD("..");
  vstack_Push(stack, std::move(function));
  int callback = RegisterCallback(app, parent, &host);
  auto dialog = std::make_unique<DirectoryBrowserDialog>(app, host);
  // The answer is not looked at: the dialog is kept and the call succeeds either way, as Setup has
  // by then entered a callback that refers to the dialog.
  dialog->Setup(full, text, title, callback);
  // The callbacks hold references to the dialog. It lives on the heap, so neither this move nor a
  // growing vector changes its address.
  dialogs.push_back(std::move(dialog));
  // The script goes on where it was.
  host.CD(here);
  return 1;
}

}  // namespace

namespace {

// Keeps the dialogs it places for as long as the view class lives: their
// callbacks stay in the callback table for the whole run.
class DirectoryBrowserBuiltin final : public UiBuiltin {
 public:
  using UiBuiltin::UiBuiltin;
  int Run(ScriptApplication& app) override {
    return host_ != nullptr ? DirectoryBrowserRun(app, *host_, dialogs_) : 0;
  }

 private:
  // Grows by one dialog with each successful call and is not trimmed; destroying the built-in
  // destroys the dialogs and their callback objects, so it must outlive the use of the callback
  // table.
  std::vector<std::unique_ptr<DirectoryBrowserDialog>> dialogs_;
};

template <std::size_t Index>
std::unique_ptr<Symbol> MakeEntry(GuiHost* host) {
  // Decided at compile time for each row: only the DirectoryBrowser row gets the class that keeps
  // dialogs, the others share UiBuiltin.
  if constexpr (Index == kDirectoryBrowser) {
    return std::make_unique<DirectoryBrowserBuiltin>(kEntries[Index], host);
  } else {
    return std::make_unique<UiBuiltin>(kEntries[Index], host);
  }
}

// Registers the makers in row order. Unlike the general ones they take the host as an argument, so
// the built-ins can be made for whichever host is given.
template <std::size_t... Index>
void InstallAll(std::index_sequence<Index...>) {
  (SetGuiBuiltinMaker(kEntries[Index].name, MakeEntry<Index>), ...);
}

// Ties the position to the name; without it a shifted row would silently get the dialog class, and
// DirectoryBrowser would fall back to RunNothing.
static_assert(std::string_view(kEntries[kDirectoryBrowser].name) == "DirectoryBrowser");

}  // namespace

// The sequence takes its length from the table, so a new row needs no change here.
void InstallUiBuiltins() { InstallAll(std::make_index_sequence<std::size(kEntries)>()); }
