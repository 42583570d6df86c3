#include "client/bridges/window_services.h"

#include <string>

#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/printable_text.h"
#include "platform/core/window.h"
#include "script/running/message_routing.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/icon/icon_file.h"
#include "toolkit/windows/tk_dialogs.h"
#include "toolkit/windows/tk_window.h"

namespace {

// An empty footer text would leave the part as it was; one blank clears it.
// Control bytes (a damaged list's line quoted) show as the console writes
// them: a NUL would end the text there, an ESC be drawn as a box.
WString FooterText(std::string_view text) {
  return ui_Wide(text.empty() ? std::string(" ") : msg_Printable(text, true));
}

// Texts for list items: an empty one shows as one blank, so that the row
// is still there to be chosen.
std::vector<std::string> ListItems(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const std::string& item : items) out.push_back(item.empty() ? std::string(" ") : item);
  return out;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

long& FooterTexts() {
  static long count = 0;
  return count;
}

}  // namespace

long sv_FooterTextsShown() { return FooterTexts(); }

WindowServices::WindowServices() = default;

// The windows are gone by now (Unbind came before them): only the record
// is ours to free.
WindowServices::~WindowServices() {
  if (icon_ != nullptr) tk_FreeIconRecord(icon_);
}

void WindowServices::Unbind() {
  if (ui_.root() != nullptr) ui_.Remove("/");
  if (icon_ != nullptr && window_ != nullptr && window_->icon() == icon_) window_->SetIcon(nullptr);
  ui_.SetFrame(nullptr);
  window_ = nullptr;
  pane_ = nullptr;
  delegate_ = nullptr;
  bound_ = 0;
}

FrameWindow* WindowServices::Bind(FrameWindow* window, ToolkitWindow* pane, WindowServices* delegate) {
  window_ = window;
  pane_ = pane;
  delegate_ = delegate;
  ui_.SetFrame(window);
  bound_ = 1;
  return window;
}

WindowServices& WindowServices::Tree() {
  WindowServices* at = this;
  while (at->delegate_ != nullptr) at = at->delegate_;
  return *at;
}

WindowServices* WindowServices::BoundChainEnd() {
  WindowServices* at = this;
  for (;;) {
    if (at->bound_ == 0) return nullptr;
    if (at->delegate_ == nullptr) return at;
    at = at->delegate_;
  }
}

IconRecord* WindowServices::EnsureIcon() {
  WindowServices& last = Tree();
  if (last.icon_ != nullptr) return last.icon_;
  IconRecord* record = tk_LoadIcon(last.window_, WString(DefaultIcon()));
  if (record == nullptr) return nullptr;
  last.icon_ = record;
  tk_SetWindowIcon(last.window_, record);
  // The window manager shows the label for the iconic window: the title a
  // person knows the window by, and it follows the title until the script
  // sets a label of its own.
  if (last.window_ != nullptr && last.window_->label().Length() != 0) {
    tk_SetIconLabel(record, last.window_->label());
    last.icon_follows_title_ = true;
  } else {
    tk_SetIconLabel(record, WString(std::string_view(sys_UserId())));
  }
  return record;
}

// --- The UI tree ----------------------------------------------------------------------
// Each operation: unbound, its fixed answer; with a delegate, the delegate's;
// else the window's own UI context.

#define KV_DELEGATE(unbound, call) \
  if (bound_ == 0) return unbound;   \
  if (delegate_ != nullptr) return delegate_->call;

int WindowServices::CD(std::string_view path) {
  KV_DELEGATE(1, CD(path));
  return ui_.ChangePath(path) != 0 ? 1 : 0;
}

std::string WindowServices::PWD(std::string_view path) {
  KV_DELEGATE(std::string(), PWD(path));
  std::string out;
  ui_.ResolvePath(path, out);
  return out;
}

int WindowServices::Remove(std::string_view path) {
  KV_DELEGATE(1, Remove(path));
  return ui_.Remove(path) != 0 ? 1 : 0;
}

int WindowServices::Menu(std::string_view path, int callback) {
  KV_DELEGATE(1, Menu(path, callback));
  return ui_.CreateMenu(path, "", callback) != 0 ? 1 : 0;
}

int WindowServices::BackgroundMenu(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, BackgroundMenu(path, text, callback));
  return ui_.CreatePopup(path, text, callback) != 0 ? 1 : 0;
}

int WindowServices::Button(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, Button(path, text, callback));
  return ui_.CreateButton(path, text, callback) != 0 ? 1 : 0;
}

int WindowServices::Static(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, Static(path, text, callback));
  return ui_.CreateStatic(path, text, callback) != 0 ? 1 : 0;
}

int WindowServices::Panel(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, Panel(path, text, callback));
  return ui_.CreatePanel(path, text, callback) != 0 ? 1 : 0;
}

int WindowServices::TabItem(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, TabItem(path, text, callback));
  return ui_.CreateTabItem(path, text, callback) != 0 ? 1 : 0;
}

int WindowServices::IconButton(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, IconButton(path, text, callback));
  return ui_.CreateIconButton(path, text, callback) != 0 ? 1 : 0;
}

int WindowServices::Group(std::string_view path) {
  KV_DELEGATE(1, Group(path));
  return ui_.CreateGroup(path) != 0 ? 1 : 0;
}

int WindowServices::TabControl(std::string_view path) {
  KV_DELEGATE(1, TabControl(path));
  return ui_.CreateTabControl(path) != 0 ? 1 : 0;
}

int WindowServices::Toolbar(std::string_view path) {
  KV_DELEGATE(1, Toolbar(path));
  return ui_.CreateToolbar(path) != 0 ? 1 : 0;
}

int WindowServices::TextField(std::string_view path, int size) {
  KV_DELEGATE(1, TextField(path, size));
  return ui_.CreateTextField(path, size) != 0 ? 1 : 0;
}

int WindowServices::PasswordTextField(std::string_view path, int size) {
  KV_DELEGATE(1, PasswordTextField(path, size));
  return ui_.CreatePasswordTextField(path, size) != 0 ? 1 : 0;
}

int WindowServices::MultiText(std::string_view path, std::string_view text, int columns, int rows) {
  KV_DELEGATE(1, MultiText(path, text, columns, rows));
  return ui_.CreateMultiText(path, text, columns, rows) != 0 ? 1 : 0;
}

int WindowServices::AboutMultiText(std::string_view path, int columns, int rows) {
  KV_DELEGATE(1, AboutMultiText(path, columns, rows));
  if (ui_.CreateMultiText(path, "", columns, rows) == 0) return 0;
  ui_.SetEditable(path, 0);
  return 1;
}

// The two numbers and both callbacks go to the UI layer unchanged: it gives
// the numbers their meaning.
int WindowServices::ScrollList(std::string_view path, std::string_view text, int number1, int number2, int callback,
                               int double_callback) {
  KV_DELEGATE(1, ScrollList(path, text, number1, number2, callback, double_callback));
  return ui_.CreateScrollList(path, text, number1, number2, callback, double_callback) != 0 ? 1 : 0;
}

int WindowServices::ComboBox(std::string_view path, std::string_view text, int number1, int number2, int callback,
                             int double_callback) {
  KV_DELEGATE(1, ComboBox(path, text, number1, number2, callback, double_callback));
  return ui_.CreateComboBox(path, text, number1, number2, callback, double_callback) != 0 ? 1 : 0;
}

int WindowServices::Separator(std::string_view path) {
  KV_DELEGATE(1, Separator(path));
  return ui_.CreateSeparator(path) != 0 ? 1 : 0;
}

int WindowServices::CheckBox(std::string_view path, int callback) {
  KV_DELEGATE(1, CheckBox(path, callback));
  return ui_.CreateCheckBox(path, callback) != 0 ? 1 : 0;
}

int WindowServices::RadioButton(std::string_view path) {
  KV_DELEGATE(1, RadioButton(path));
  return ui_.CreateRadioButton(path) != 0 ? 1 : 0;
}

int WindowServices::FileBrowser(std::string_view path, std::string_view text, int callback) {
  KV_DELEGATE(1, FileBrowser(path, text, callback));
  return ui_.CreateDialog(path, text, "", "filepanel-open", callback, 0) != 0 ? 1 : 0;
}

int WindowServices::GetInt(std::string_view path) {
  KV_DELEGATE(0, GetInt(path));
  return ui_.GetInt(path);
}

int WindowServices::SetInt(std::string_view path, int value) {
  KV_DELEGATE(1, SetInt(path, value));
  return ui_.SetInt(path, value) != 0 ? 1 : 0;
}

std::string WindowServices::GetString(std::string_view path) {
  KV_DELEGATE(std::string(), GetString(path));
  std::string text;
  ui_.GetString(path, text);
  while (!text.empty() && IsWhite(text.back())) text.pop_back();
  // Only a text that begins with a blank loses its leading white space: a
  // leading tab is the script's own indentation of a value.
  if (!text.empty() && text.front() == ' ') {
    std::size_t first = 0;
    while (first < text.size() && IsWhite(text[first])) ++first;
    text.erase(0, first);
  }
  return text;
}

int WindowServices::SetString(std::string_view path, std::string_view text) {
  KV_DELEGATE(1, SetString(path, text));
  return ui_.SetString(path, std::string(text)) != 0 ? 1 : 0;
}

int WindowServices::SetList(std::string_view path, const std::vector<std::string>& items) {
  KV_DELEGATE(1, SetList(path, items));
  return ui_.SetList(path, ListItems(items));
}

void WindowServices::GetList(std::string_view path, std::vector<std::string>& items) {
  items.clear();
  if (bound_ == 0) return;
  if (delegate_ != nullptr) {
    delegate_->GetList(path, items);
    return;
  }
  if (std::optional<std::vector<std::string>> list = ui_.GetList(path)) items = std::move(*list);
}

void WindowServices::SetStringList(std::string_view path, const std::vector<std::string>& items) {
  if (bound_ == 0) return;
  if (delegate_ != nullptr) {
    delegate_->SetStringList(path, items);
    return;
  }
  ui_.SetList(path, ListItems(items));
}

int WindowServices::IsAdjusted(std::string_view path) {
  KV_DELEGATE(0, IsAdjusted(path));
  return ui_.IsAdjusted(path);
}

int WindowServices::Adjust(std::string_view path) {
  KV_DELEGATE(1, Adjust(path));
  return ui_.Adjust(path) != 0 ? 1 : 0;
}

int WindowServices::Enable(std::string_view path, int flag) {
  KV_DELEGATE(1, Enable(path, flag));
  // The UI layer's flag says enabled; a missing object is reported there.
  return ui_.SetEnable(path, flag != 0 ? 1 : 0) != 0 ? 1 : 0;
}

int WindowServices::IsEnable(std::string_view path) {
  KV_DELEGATE(0, IsEnable(path));
  return ui_.IsEnable(path);
}

int WindowServices::IsVisible(std::string_view path) {
  KV_DELEGATE(0, IsVisible(path));
  return ui_.IsVisible(path);
}

int WindowServices::Exist(std::string_view path) {
  KV_DELEGATE(0, Exist(path));
  return ui_.Exists(path);
}

int WindowServices::Editable(std::string_view path, int flag) {
  KV_DELEGATE(1, Editable(path, flag));
  return ui_.SetEditable(path, flag) != 0 ? 1 : 0;
}

int WindowServices::SetHorizontal(std::string_view path, int flag) {
  KV_DELEGATE(1, SetHorizontal(path, flag));
  return ui_.SetHorizontal(path, flag) != 0 ? 1 : 0;
}

int WindowServices::ButtonStyle(std::string_view path, int style) {
  KV_DELEGATE(1, ButtonStyle(path, style));
  int s = style;
  if (s >= 4) {
    s -= 4;
    if (ui_.SetDefaultButton(path, 1) == 0) return 0;
  }
  if (s >= 2) {
    s -= 2;
    if (ui_.SetDestructive(path, 1) == 0) return 0;
  }
  if (s >= 1) return ui_.SetStay(path, 1) != 0 ? 1 : 0;
  return 1;
}

#undef KV_DELEGATE

// --- Showing panels and background menus ------------------------------------------------

int WindowServices::PanelShow(std::string_view path, int flag) {
  if (bound_ == 0) return 1;
  WindowServices* target = BoundChainEnd();
  if (target == nullptr) return 1;
  if (flag == 0) {
    target->ui_.Hide(0, path);
  } else {
    target->ui_.ShowAt(0, path, 0, 0);
  }
  return target->ui_.Exists(path);
}

int WindowServices::BGMenuShow(std::string_view path) {
  if (bound_ == 0) return 1;
  WindowServices* target = BoundChainEnd();
  if (target == nullptr) return 1;
  // The pointer in this pane, 6 pixels up and left; the tree's popups open
  // relative to the tree's window, so the point moves into its coordinates.
  pw::POINT at{tk_GetCursorX(pane_) - 6, tk_GetCursorY(pane_) - 6};
  if (pane_ != nullptr && pane_->window() != nullptr && target->window_ != nullptr &&
      target->window_->window() != nullptr) {
    pw::MapWindowPoints(pane_->window(), target->window_->window(), &at, 1);
  }
  target->ui_.ShowAt(0, path, at.x, at.y);
  return target->ui_.Exists(path);
}

// --- The own window -----------------------------------------------------------------------

int WindowServices::Front() {
  if (bound_ != 0) tk_BringToFront(window_);
  return 1;
}

int WindowServices::Show(int flag) {
  if (bound_ != 0) tk_ShowWindow(window_, flag);
  return 1;
}

int WindowServices::Label(std::string_view text) {
  // With a delegate the window is the product window: its title is not the
  // version script's.
  if (bound_ != 0 && delegate_ == nullptr) {
    tk_SetWindowLabel(window_, ui_Wide(text));
    if (icon_ != nullptr && icon_follows_title_) tk_SetIconLabel(icon_, ui_Wide(text));
  }
  return 1;
}

int WindowServices::LeftFoot(std::string_view text) {
  if (bound_ != 0) tk_SetFooterTexts(window_, FooterText(text), WString());
  if (bound_ != 0 && !text.empty()) ++FooterTexts();
  return 1;
}

int WindowServices::RightFoot(std::string_view text) {
  if (bound_ != 0) tk_SetFooterTexts(window_, WString(), FooterText(text));
  return 1;
}

int WindowServices::Confirm(std::string_view text) {
  if (bound_ == 0) return 0;
  return tk_ConfirmBox(window_, "Sorvelain", text) == 1 ? 1 : 0;
}

int WindowServices::OKNotice(std::string_view text) {
  if (bound_ == 0) return 1;
  // A notice the script's message handler shows tells that message: an
  // error looks like every other error box of the program.
  const int handled = msg_HandledKind();
  tk_NoticeBox(window_, text, handled == MESSAGE_ERROR ? MSG_ERROR : handled == MESSAGE_WARNING ? MSG_WARNING : MSG_INFO);
  return 1;
}

// --- The icon -------------------------------------------------------------------------------

void WindowServices::SetIcon(std::string_view name) {
  if (delegate_ != nullptr) {
    delegate_->SetIcon(name);
    return;
  }
  if (icon_ != nullptr || name.empty() || window_ == nullptr) return;
  IconImage image;
  if (tk_ReadIconFile(WString(name), image) != 0) return;
  // The picture read becomes the window's icon and its record, which
  // EnsureIcon then leaves alone.
  IconRecord* record = tk_LoadIcon(window_, WString(name));
  if (record == nullptr) return;
  if (tk_SetIconImage(record, image) != 0) {
    tk_FreeIconRecord(record);
    return;
  }
  icon_ = record;
  tk_SetWindowIcon(window_, record);
}

void WindowServices::SetIconLabel(std::string_view text) { SetIconLabelResult(text); }

int WindowServices::SetIconLabelResult(std::string_view text) {
  if (delegate_ != nullptr) return delegate_->SetIconLabelResult(text);
  if (icon_ == nullptr) return 0;
  icon_follows_title_ = false;
  tk_SetIconLabel(icon_, ui_Wide(text));
  return 1;
}
