// WindowServices: the GuiHost of one client window (product, version or
// log window) over the window toolkit. The script's UI built-ins (Menu,
// Button, Panel, GetString, Confirm, ...) reach it; it addresses the
// window's UI object tree by "/" paths through its UiContext and acts on the
// window itself for the title, the footers, showing, the boxes and the icon.
//
// Life: constructed unbound (no window, no icon, no delegate; current path
// "/") -> Bind once at start-up, after the windows exist -> Unbind before
// the windows are destroyed (the UI tree's controls live in them, and the
// window lets go of the icon record) -> destroyed with the application
// (the icon record is freed; the window is not touched any more).
//
// Unbound, every operation does nothing and answers its fixed value:
// creators and setters 1, getters 0 or the empty text, Confirm 0 (no).
//
// Delegation: with a delegate (the version window as a pane of the product
// window), the operations on the UI tree go to the delegate, so the
// version script's menus and panels live in the product window's tree. The
// own-window operations (Front, Show, Label, LeftFoot, RightFoot, Confirm,
// OKNotice) always act on this object's window; Label does nothing with a
// delegate (the window's title is the product window's).
//
// Texts are kept whole: PWD, GetString and the lists are not cut at 300
// characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/host/gui_host.h"
#include "toolkit/ui/ui_context.h"

class FrameWindow;
class ToolkitWindow;
struct IconRecord;

class WindowServices final : public GuiHost {
 public:
  WindowServices();
  ~WindowServices() override;
  WindowServices(const WindowServices&) = delete;
  WindowServices& operator=(const WindowServices&) = delete;

  // window: the view's frame (title, footer, show and front act on it);
  // pane: the view's canvas, owner and origin of background menus;
  // delegate: the services that hold the UI tree, or none. Answers window.
  FrameWindow* Bind(FrameWindow* window, ToolkitWindow* pane, WindowServices* delegate);
  // Removes the UI tree, takes the icon record off the window and forgets
  // the window: back to unbound. The icon record stays until destruction.
  void Unbind();
  int IsBound() const { return bound_; }
  FrameWindow* window() const { return window_; }
  ToolkitWindow* pane() const { return pane_; }
  WindowServices* delegate() const { return delegate_; }
  UiContext& ui() { return ui_; }
  IconRecord* icon() const { return icon_; }

  // The icon record of the last services of the delegate chain: made once
  // from the resource "ConfORVA", made the window's icon, labelled with the
  // login name. None when the resource cannot be loaded.
  IconRecord* EnsureIcon();
  static constexpr const char* DefaultIcon() { return "ConfORVA"; }

  int CD(std::string_view path) override;
  std::string PWD(std::string_view path) override;
  int Remove(std::string_view path) override;
  int Menu(std::string_view path, int callback) override;
  int BackgroundMenu(std::string_view path, std::string_view text, int callback) override;
  int Button(std::string_view path, std::string_view text, int callback) override;
  int Static(std::string_view path, std::string_view text, int callback) override;
  int Panel(std::string_view path, std::string_view text, int callback) override;
  int TabItem(std::string_view path, std::string_view text, int callback) override;
  int IconButton(std::string_view path, std::string_view text, int callback) override;
  int Group(std::string_view path) override;
  int TabControl(std::string_view path) override;
  int Toolbar(std::string_view path) override;
  int TextField(std::string_view path, int size) override;
  int PasswordTextField(std::string_view path, int size) override;
  int MultiText(std::string_view path, std::string_view text, int columns, int rows) override;
  int AboutMultiText(std::string_view path, int columns, int rows) override;
  int ScrollList(std::string_view path, std::string_view text, int number1, int number2, int callback,
                 int double_callback) override;
  int ComboBox(std::string_view path, std::string_view text, int number1, int number2, int callback,
               int double_callback) override;
  int PanelShow(std::string_view path, int flag) override;
  // Opens the background menu 6 pixels up and left of the pointer in the
  // pane.
  int BGMenuShow(std::string_view path) override;
  int Separator(std::string_view path) override;
  int CheckBox(std::string_view path, int callback) override;
  int RadioButton(std::string_view path) override;
  int FileBrowser(std::string_view path, std::string_view text, int callback) override;
  int GetInt(std::string_view path) override;
  int SetInt(std::string_view path, int value) override;
  // Trailing white space cut; leading white space cut only when the text
  // begins with a blank.
  std::string GetString(std::string_view path) override;
  int SetString(std::string_view path, std::string_view text) override;
  // An empty text becomes one blank.
  int SetList(std::string_view path, const std::vector<std::string>& items) override;
  void GetList(std::string_view path, std::vector<std::string>& items) override;
  void SetStringList(std::string_view path, const std::vector<std::string>& items) override;
  int Front() override;
  int Show(int flag) override;
  int Label(std::string_view text) override;
  // An empty text shows one blank; the other footer part stays.
  int LeftFoot(std::string_view text) override;
  int RightFoot(std::string_view text) override;
  int Confirm(std::string_view text) override;
  int OKNotice(std::string_view text) override;
  // Before EnsureIcon made the record: the icon file of that name becomes
  // the window's icon (and the record).
  void SetIcon(std::string_view name) override;
  void SetIconLabel(std::string_view text) override;
  int IsAdjusted(std::string_view path) override;
  int Adjust(std::string_view path) override;
  int Enable(std::string_view path, int flag) override;
  int IsEnable(std::string_view path) override;
  int IsVisible(std::string_view path) override;
  int Exist(std::string_view path) override;
  int Editable(std::string_view path, int flag) override;
  int SetHorizontal(std::string_view path, int flag) override;
  // BS_DEFAULT 4, BS_DESTRUCTIVE 2, BS_STAY 1 in this order; stops at the
  // first that fails (0).
  int ButtonStyle(std::string_view path, int style) override;

  // The answer of SetIconLabel (1 when a record took the label).
  int SetIconLabelResult(std::string_view text);

 private:
  // The services that hold the UI tree: the delegate's chain end, or this.
  WindowServices& Tree();
  // The end of the chain from this object, or none when one on the way is
  // unbound.
  WindowServices* BoundChainEnd();

  FrameWindow* window_ = nullptr;
  ToolkitWindow* pane_ = nullptr;
  IconRecord* icon_ = nullptr;
  // The icon's label is the window's title (EnsureIcon), until SetIconLabel.
  bool icon_follows_title_ = false;
  UiContext ui_;
  int bound_ = 0;
  WindowServices* delegate_ = nullptr;
};

// How many texts the start script has put in a window's footer so far
// (LeftFoot): a caller tells by it whether the script said something while
// it ran.
long sv_FooterTextsShown();
