/*
 * Turns events of the product and version views into calls of script functions named after the
 * view, such as ProductView.ValidateDrag. A callback passes its name and arguments to one of the
 * helpers, which opens a ScriptCall, checks that it is live, pushes the arguments in the script's
 * parameter order, runs the function and reads the answer before the ScriptCall ends. All calls
 * share the application's value stack, so its height has to be restored each time. Where the
 * script lacks a function, foot messages, product changes and the version window's display fall
 * back to the view's GuiHost.
 */
#include "client/bridges/view_callbacks.h"

#include <cstddef>
#include <string>
#include <utility>

#include "base/sys/proc/sys_interrupt.h"
#include "client/bridges/sv_provider.h"
#include "script/host/gui_host.h"
#include "script/running/script_application.h"

namespace {

// One call of a script function from a view. The stack is cut back to its
// height at the start when the call is done: a callback may be raised while
// a script below it has values waiting on the same stack (a view member
// the script called, which calls back), and those must stay.
class ScriptCall {
 public:
  // Once the client is asked to stop (its window closes, its session
  // ends), the views call no script any more: a refresh or a list of items
  // ends at once instead of calling the script for each.
  explicit ScriptCall(ScriptApplication* app)
      : app_(app != nullptr && app->IsStarted() != 0 && !sys_StopRequested() ? app : nullptr),
        base_(app_ != nullptr ? app_->GetValueStack().Height() : 0) {}
  // Removes whatever is left above the starting height: arguments of a function that was not
  // found, or a returned value nobody popped. Answers must therefore be read while the object
  // still exists.
  ~ScriptCall() {
    if (app_ != nullptr) app_->GetValueStack().CutTo(base_);
  }
  // Not copyable, because a copy would cut the same stack a second time when it ends, possibly
  // below values pushed in between.
  ScriptCall(const ScriptCall&) = delete;
  ScriptCall& operator=(const ScriptCall&) = delete;

  // False before the application is started or after a stop request: the
  // callback is inert.
  bool Live() const { return app_ != nullptr; }
  // Only valid after Live() has returned true, since app_ is null otherwise. The same goes for
  // everything that uses the stack.
  ValueStack& stack() { return app_->GetValueStack(); }
  void Text(std::string_view text) { vstack_PushString(stack(), std::string(text)); }
  void Int(int value) { vstack_PushInt(stack(), value); }
  // Each SV argument is a fresh copy: the script may keep or release it
  // without touching the view's own value.
  template <class Binding>
  void Sv(const Binding* binding, int (*push)(ValueStack&, std::unique_ptr<Binding>)) {
    // A null binding is pushed as a null value and not left out, so the argument count and the
    // positions of the other arguments stay right. The push function takes ownership of the clone.
    push(stack(), binding != nullptr ? binding->Clone() : nullptr);
  }
  // Calls the function with the values pushed since the start.
  int Run(std::string_view name) {
    // The count comes from the growth of the stack, not from the caller: with 2 values waiting and
    // 2 pushed, the height is 4, the base 2, and the function gets 2 arguments. Nothing else may
    // be pushed between the start and this call.
    const int arguments = static_cast<int>(stack().Height() - base_);
    status_ = app_->CallDefinedFunction(name, found_, arguments);
    return status_;
  }
  int found() const { return found_; }
  int status() const { return status_; }
  // The integer a question's function returned; 0 unless it returned one.
  int Answer() {
    // Status 2 is the one case with a returned value on the stack. It is tested first because a
    // pop in any other case could take a value that a waiting script still needs. A value that
    // cannot be popped as an integer also gives 0.
    std::int32_t answer = 0;
    if (status_ != 2 || vstack_PopInt(stack(), answer) == 0) return 0;
    return answer;
  }
  std::string TextAnswer() {
    // Follows the rule of Answer for a text. The caller cannot tell a returned empty text from no
    // text at all; both come out empty.
    std::string answer;
    if (status_ != 2 || vstack_PopString(stack(), answer) == 0) return {};
    return answer;
  }
  // An action's default runs when the script has no such function.
  bool Missing() const { return found_ == 0; }

 private:
  // Must stay declared before base_: members are initialized in this order, and the initializer of
  // base_ reads app_.
  ScriptApplication* app_;
  std::size_t base_;
  // Filled in by CallDefinedFunction. Until Run has been called it is 0, so Missing() means
  // something only after Run.
  int found_ = 0;
  int status_ = 0;
};

// The host may be null as well as the application, so the defaults test the result before they use
// it.
GuiHost* ProductHost(ScriptApplication* app) { return app != nullptr ? app->GetProductViewHost() : nullptr; }
GuiHost* VersionHost(ScriptApplication* app) { return app != nullptr ? app->GetVersionViewHost() : nullptr; }

// Asks a yes-or-no or numeric question without arguments. A 0 can mean that the application is not
// ready, that the function is missing, that it returned nothing, or that it returned 0; the view
// treats them alike.
int Question(ScriptApplication* app, std::string_view name) {
  ScriptCall call(app);
  if (!call.Live()) return 0;
  call.Run(name);
  return call.Answer();
}

// As Question, but the flag is pushed first and the target second, matching a script function
// declared as (int flag, SVProduct p). The push function fixes the type the script sees, and the
// template makes it agree with the binding.
template <class Binding>
int QuestionOn(ScriptApplication* app, std::string_view name, int flag, const Binding* target,
               int (*push)(ValueStack&, std::unique_ptr<Binding>)) {
  ScriptCall call(app);
  if (!call.Live()) return 0;
  call.Int(flag);
  call.Sv(target, push);
  call.Run(name);
  return call.Answer();
}

// Runs a function for its effect. Should it return a value, nobody pops it and the end of the
// ScriptCall discards it.
void Action(ScriptApplication* app, std::string_view name) {
  ScriptCall call(app);
  if (call.Live()) call.Run(name);
}

// One object goes to the script as a clone, and a null one still counts as an argument, so the
// function is called in that case too.
template <class Binding>
void ActionOn(ScriptApplication* app, std::string_view name, const Binding* value,
              int (*push)(ValueStack&, std::unique_ptr<Binding>)) {
  ScriptCall call(app);
  if (!call.Live()) return;
  call.Sv(value, push);
  call.Run(name);
}

// The dropped object is pushed first and the target second. Swapping the two lines would hand the
// script its parameters in the wrong order.
template <class First, class Second>
void ActionOnPair(ScriptApplication* app, std::string_view name, const First* first,
                  int (*push_first)(ValueStack&, std::unique_ptr<First>), const Second* second,
                  int (*push_second)(ValueStack&, std::unique_ptr<Second>)) {
  ScriptCall call(app);
  if (!call.Live()) return;
  call.Sv(first, push_first);
  call.Sv(second, push_second);
  call.Run(name);
}

// A drop from elsewhere: what the script made of it (DropOutcome). An
// error reported while the function ran counts as a failure even when the
// script caught it: a drop the script could not carry out must never be
// confirmed to the program it came from (which would delete a moved file).
template <class First, class Second>
int DropOn(ScriptApplication* app, std::string_view name, const First* first,
           int (*push_first)(ValueStack&, std::unique_ptr<First>), const Second* second,
           int (*push_second)(ValueStack&, std::unique_ptr<Second>)) {
  ScriptCall call(app);
  if (!call.Live()) return DROP_IGNORED;
  // The count is taken before the call and compared after it, so errors reported earlier in the
  // session do not turn this drop into a failure.
  const long errors = app->GetMessageSink().ErrorCount();
  call.Sv(first, push_first);
  call.Sv(second, push_second);
  const int status = call.Run(name);
  // Tested before the errors and the status, which say nothing about the drop if no function was
  // there to handle it.
  if (call.Missing()) return DROP_IGNORED;
  if (app->GetMessageSink().ErrorCount() != errors) return DROP_FAILED;
  // Status 2 means a value was returned and 1 is accepted beside it, so the drop function need not
  // return anything. A call that ended in another way without an error is reported as ignored and
  // not as made.
  return status == 1 || status == 2 ? DROP_MADE : DROP_IGNORED;
}

// An action with one text whose default runs when the function is missing.
template <class Default>
void TextAction(ScriptApplication* app, std::string_view name, std::string_view text, Default&& fallback) {
  ScriptCall call(app);
  // Returning here also skips the default, so neither the script nor the footer reacts before the
  // application is ready.
  if (!call.Live()) return;
  call.Text(text);
  call.Run(name);
  // The default is chosen by the missing function alone. If the script has the function and it
  // fails, the built-in behaviour does not step in.
  if (call.Missing()) fallback();
}

// Asks for a text about a pair of names and tells the caller through not_asked whether the
// question was put at all. It stays 1 when a name is empty or the application is not live, so the
// caller can try again later.
void TextQuestion(ScriptApplication* app, std::string_view name, std::string_view first, std::string_view second,
                  std::string& out, int& not_asked) {
  // Cleared before the arguments are looked at, so an early return leaves no old text behind. For
  // the same reason the two names must not be views into out.
  out.clear();
  not_asked = 1;
  if (first.empty() || second.empty()) return;
  ScriptCall call(app);
  if (!call.Live()) return;
  call.Text(first);
  call.Text(second);
  call.Run(name);
  out = call.TextAnswer();
  // Asked: the painter keeps even an empty answer and does not ask again.
  not_asked = 0;
}

}  // namespace

// --- Product view -------------------------------------------------------------------

void ScriptProductViewCallbacks::SelectionChanged() { Action(app_, "ProductView.SelectionChanged"); }

int ScriptProductViewCallbacks::ValidateDrag() { return Question(app_, "ProductView.ValidateDrag"); }

// The flag is passed through to the script as it came. The name has to match the class and member
// in the script, since the function is looked up by this text at the time of the call.
int ScriptProductViewCallbacks::ValidateDropOnDocument(int flag, const SvDocumentBinding* target) {
  return QuestionOn(app_, "ProductView.ValidateDropOnDocument", flag, target, vstack_PushSVDocument);
}

int ScriptProductViewCallbacks::ValidateDropOnProduct(int flag, const SvProductBinding* target) {
  return QuestionOn(app_, "ProductView.ValidateDropOnProduct", flag, target, vstack_PushSVProduct);
}

// Files come from outside the client, so the result is a DropOutcome the view can pass back to the
// source, which the drops of the client's own documents and products do not give.
int ScriptProductViewCallbacks::DropFileOnDocument(const SvExternalFileBinding* file,
                                                    const SvDocumentBinding* target) {
  return DropOn(app_, "ProductView.DropFileOnDocument", file, vstack_PushSVExternalFile, target,
               vstack_PushSVDocument);
}

// Both arguments have the same type, so only their order tells the script which document was
// dragged and which one it landed on.
void ScriptProductViewCallbacks::DropDocumentOnDocument(const SvDocumentBinding* document,
                                                        const SvDocumentBinding* target) {
  ActionOnPair(app_, "ProductView.DropDocumentOnDocument", document, vstack_PushSVDocument, target,
               vstack_PushSVDocument);
}

int ScriptProductViewCallbacks::DropFileOnProduct(const SvExternalFileBinding* file, const SvProductBinding* target) {
  return DropOn(app_, "ProductView.DropFileOnProduct", file, vstack_PushSVExternalFile, target, vstack_PushSVProduct);
}

void ScriptProductViewCallbacks::DropDocumentOnProduct(const SvDocumentBinding* document,
                                                       const SvProductBinding* target) {
  ActionOnPair(app_, "ProductView.DropDocumentOnProduct", document, vstack_PushSVDocument, target,
               vstack_PushSVProduct);
}

void ScriptProductViewCallbacks::DropProductOnProduct(const SvProductBinding* product,
                                                      const SvProductBinding* target) {
  ActionOnPair(app_, "ProductView.DropProductOnProduct", product, vstack_PushSVProduct, target,
               vstack_PushSVProduct);
}

// Follows the path of a dropped file: an error during the call, caught or not, makes the outcome
// DROP_FAILED.
int ScriptProductViewCallbacks::DropExternalProductOnProduct(const SvExternalProductBinding* product,
                                                              const SvProductBinding* target) {
  return DropOn(app_, "ProductView.DropExternalProductOnProduct", product, vstack_PushSVExternalProduct, target,
               vstack_PushSVProduct);
}

void ScriptProductViewCallbacks::DragEnded() {
  // The start is checked here because the refresh below is not a script call, and no ScriptCall
  // would hold it back.
  if (app_ == nullptr || app_->IsStarted() == 0) return;
  app_->RefreshFromDisk();
  // Sent as an ordinary foot message, so a script with its own FootMessage receives the empty text
  // and can clear its own display. Otherwise the default empties the left footer.
  FootMessage("");
}

void ScriptProductViewCallbacks::DragItemsHandled() { DragEnded(); }

void ScriptProductViewCallbacks::DocumentAction(const SvDocumentBinding* document) {
  ActionOn(app_, "ProductView.DocumentAction", document, vstack_PushSVDocument);
}

void ScriptProductViewCallbacks::ProductBGMenuAction(const SvProductBinding* product) {
  ActionOn(app_, "ProductView.ProductBGMenuAction", product, vstack_PushSVProduct);
}

void ScriptProductViewCallbacks::DocumentBGMenuAction(const SvDocumentBinding* document) {
  ActionOn(app_, "ProductView.DocumentBGMenuAction", document, vstack_PushSVDocument);
}

void ScriptProductViewCallbacks::BGMenuAction() { Action(app_, "ProductView.BGMenuAction"); }

// The view asks this while painting. Once not_asked is 0 the answer is to be kept, even an empty
// one, so a script without the function is not consulted again for the same item.
void ScriptProductViewCallbacks::GetProductIcon(std::string_view product, std::string_view version, std::string& out,
                                                int& not_asked) {
  TextQuestion(app_, "ProductView.GetProductIcon", product, version, out, not_asked);
}

void ScriptProductViewCallbacks::GetProductLabel(std::string_view product, std::string_view version,
                                                 std::string& out, int& not_asked) {
  TextQuestion(app_, "ProductView.GetProductLabel", product, version, out, not_asked);
}

void ScriptProductViewCallbacks::FootMessage(std::string_view text) {
  // The lambda holds text by reference, which is sound because TextAction runs it before returning
  // and does not store it.
  TextAction(app_, "ProductView.FootMessage", text, [&] {
    if (GuiHost* host = ProductHost(app_)) host->LeftFoot(text);
  });
}

// --- Version view -------------------------------------------------------------------

void ScriptVersionViewCallbacks::SelectionChanged() { Action(app_, "VersionView.SelectionChanged"); }

// The default writes the product's name into the right footer, while foot messages go to the left
// one, so a later message does not wipe out the name.
void ScriptVersionViewCallbacks::ProductChanged(std::string_view product) {
  TextAction(app_, "VersionView.ProductChanged", product, [&] {
    if (GuiHost* host = VersionHost(app_)) host->RightFoot(product);
  });
}

int ScriptVersionViewCallbacks::ValidateDrag() { return Question(app_, "VersionView.ValidateDrag"); }

int ScriptVersionViewCallbacks::ValidateDropOnVersion(int flag, const SvVersionBinding* target) {
  return QuestionOn(app_, "VersionView.ValidateDropOnVersion", flag, target, vstack_PushSVVersion);
}

int ScriptVersionViewCallbacks::ValidateDropOnDocVers(int flag, const SvDocVersBinding* target) {
  return QuestionOn(app_, "VersionView.ValidateDropOnDocVers", flag, target, vstack_PushSVDocVers);
}

// An alias dropped here is treated as coming from elsewhere: the caller learns whether the script
// made something of it, failed or took no notice.
int ScriptVersionViewCallbacks::DropAliasOnVersion(const SvAliasBinding* alias, const SvVersionBinding* target) {
  return DropOn(app_, "VersionView.DropAliasOnVersion", alias, vstack_PushSVAlias, target, vstack_PushSVVersion);
}

void ScriptVersionViewCallbacks::DropDocVersOnDocVers(const SvDocVersBinding* doc_version,
                                                      const SvDocVersBinding* target) {
  ActionOnPair(app_, "VersionView.DropDocVersOnDocVers", doc_version, vstack_PushSVDocVers, target,
               vstack_PushSVDocVers);
}

void ScriptVersionViewCallbacks::DropDocVersOnVersion(const SvDocVersBinding* doc_version,
                                                      const SvVersionBinding* target) {
  ActionOnPair(app_, "VersionView.DropDocVersOnVersion", doc_version, vstack_PushSVDocVers, target,
               vstack_PushSVVersion);
}

// The outcome must reach the source unchanged, since DROP_MADE is what allows a moved file to be
// given up there.
int ScriptVersionViewCallbacks::DropFileOnDocVers(const SvExternalFileBinding* file,
                                                   const SvDocVersBinding* target) {
  return DropOn(app_, "VersionView.DropFileOnDocVers", file, vstack_PushSVExternalFile, target,
               vstack_PushSVDocVers);
}

void ScriptVersionViewCallbacks::DragEnded() {
  if (app_ == nullptr || app_->IsStarted() == 0) return;
  // The version side refreshes through the view it was given, with flag 0. With no view set, the
  // refresh is skipped and the foot message is still cleared.
  if (view_ != nullptr) view_->RefreshFromDisk(0);
  FootMessage("");
}

void ScriptVersionViewCallbacks::DragItemsHandled() { DragEnded(); }

void ScriptVersionViewCallbacks::FootMessage(std::string_view text) {
  // Works like the product side's foot message but falls back to the version host, so in a layout
  // with two windows the text appears below the view that sent it.
  TextAction(app_, "VersionView.FootMessage", text, [&] {
    if (GuiHost* host = VersionHost(app_)) host->LeftFoot(text);
  });
}

void ScriptVersionViewCallbacks::VersionAction(const SvVersionBinding* version) {
  ActionOn(app_, "VersionView.VersionAction", version, vstack_PushSVVersion);
}

void ScriptVersionViewCallbacks::DocVersAction(const SvDocVersBinding* doc_version) {
  ActionOn(app_, "VersionView.DocVersAction", doc_version, vstack_PushSVDocVers);
}

void ScriptVersionViewCallbacks::AliasAction(const SvAliasBinding* alias) {
  ActionOn(app_, "VersionView.AliasAction", alias, vstack_PushSVAlias);
}

void ScriptVersionViewCallbacks::VersionBGMenuAction(const SvVersionBinding* version) {
  ActionOn(app_, "VersionView.VersionBGMenuAction", version, vstack_PushSVVersion);
}

void ScriptVersionViewCallbacks::DocVersBGMenuAction(const SvDocVersBinding* doc_version) {
  ActionOn(app_, "VersionView.DocVersBGMenuAction", doc_version, vstack_PushSVDocVers);
}

void ScriptVersionViewCallbacks::AliasBGMenuAction(const SvAliasBinding* alias) {
  ActionOn(app_, "VersionView.AliasBGMenuAction", alias, vstack_PushSVAlias);
}

void ScriptVersionViewCallbacks::BGMenuAction() { Action(app_, "VersionView.BGMenuAction"); }

// Does not use ScriptCall, so neither the start state nor a stop request holds it back here. It
// must therefore keep the stack's height by itself.
void ScriptVersionViewCallbacks::DisplayWindow() {
  if (app_ == nullptr) return;
  // Taken before the call, for the same reason as in ScriptCall: a script further down may have
  // values waiting.
  const std::size_t base = app_->GetValueStack().Height();
  int found = 0;
  int status = app_->CallDefinedFunction("VersionView.DisplayWindow", found);
  // Cut before the default runs, so showing the window starts from a stack without leftovers of
  // this call.
  app_->GetValueStack().CutTo(base);
  // The default needs both signs, no function found and a status other than 1. A script with its
  // own DisplayWindow thus decides alone whether the window appears.
  if (found == 0 && status != 1) {
    if (GuiHost* host = VersionHost(app_)) host->Show(1);
  }
}

// Gives an empty text when there is no application, so the caller needs no check of its own.
std::string ViewCallbackSet::LastError() const { return app_ != nullptr ? app_->GetMessageSink().LastError() : ""; }

// Leaves the work to the application, which may do nothing if it has no version window. This is a
// different path from the version callbacks' DisplayWindow and does not look up a script function
// here.
void ViewCallbackSet::DisplayVersionWindow() {
  if (app_ != nullptr) app_->DisplayVersionWindow();
}
