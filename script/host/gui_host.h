// GuiHost: the user-interface host of one view, behind the UI built-ins
// (Menu, Button, GetString, Confirm, ...) of the predefined classes
// ProductView, VersionView and LogView.
//
// Paths name user-interface objects by "/"-separated parts, relative to the
// host's current position (CD) or complete (as PWD gives them). A callback id
// is the 1-based position of a script function in the application's callback
// table, 0 for none. Operations that change the interface answer 1 for
// success and 0 for failure; queries answer their value. The graphical client
// implements this over its window toolkit; the console program with
// ConsoleGuiHost, so scripts that build an interface run unchanged there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class GuiHost {
 public:
  virtual ~GuiHost() = default;

  virtual int CD(std::string_view path) = 0;
  virtual std::string PWD(std::string_view path) = 0;
  virtual int Remove(std::string_view path) = 0;
  virtual int Menu(std::string_view path, int callback) = 0;
  virtual int BackgroundMenu(std::string_view path, std::string_view text, int callback) = 0;
  virtual int Button(std::string_view path, std::string_view text, int callback) = 0;
  virtual int Static(std::string_view path, std::string_view text, int callback) = 0;
  virtual int Panel(std::string_view path, std::string_view text, int callback) = 0;
  virtual int TabItem(std::string_view path, std::string_view text, int callback) = 0;
  virtual int IconButton(std::string_view path, std::string_view text, int callback) = 0;
  virtual int Group(std::string_view path) = 0;
  virtual int TabControl(std::string_view path) = 0;
  virtual int Toolbar(std::string_view path) = 0;
  virtual int TextField(std::string_view path, int size) = 0;
  virtual int PasswordTextField(std::string_view path, int size) = 0;
  virtual int MultiText(std::string_view path, std::string_view text, int columns, int rows) = 0;
  virtual int AboutMultiText(std::string_view path, int columns, int rows) = 0;
  virtual int ScrollList(std::string_view path, std::string_view text, int number1, int number2, int callback,
                         int double_callback) = 0;
  virtual int ComboBox(std::string_view path, std::string_view text, int number1, int number2, int callback,
                       int double_callback) = 0;
  virtual int PanelShow(std::string_view path, int flag) = 0;
  virtual int BGMenuShow(std::string_view path) = 0;
  virtual int Separator(std::string_view path) = 0;
  virtual int CheckBox(std::string_view path, int callback) = 0;
  virtual int RadioButton(std::string_view path) = 0;
  virtual int FileBrowser(std::string_view path, std::string_view text, int callback) = 0;
  virtual int GetInt(std::string_view path) = 0;
  virtual int SetInt(std::string_view path, int value) = 0;
  virtual std::string GetString(std::string_view path) = 0;
  virtual int SetString(std::string_view path, std::string_view text) = 0;
  virtual int SetList(std::string_view path, const std::vector<std::string>& items) = 0;
  // The list is emptied and filled with the object's items.
  virtual void GetList(std::string_view path, std::vector<std::string>& items) = 0;
  virtual void SetStringList(std::string_view path, const std::vector<std::string>& items) = 0;
  virtual int Front() = 0;
  virtual int Show(int flag) = 0;
  virtual int Label(std::string_view text) = 0;
  virtual int LeftFoot(std::string_view text) = 0;
  virtual int RightFoot(std::string_view text) = 0;
  // 1 when the user confirms.
  virtual int Confirm(std::string_view text) = 0;
  virtual int OKNotice(std::string_view text) = 0;
  virtual void SetIcon(std::string_view resource) = 0;
  virtual void SetIconLabel(std::string_view text) = 0;
  virtual int IsAdjusted(std::string_view path) = 0;
  virtual int Adjust(std::string_view path) = 0;
  virtual int Enable(std::string_view path, int flag) = 0;
  virtual int IsEnable(std::string_view path) = 0;
  virtual int IsVisible(std::string_view path) = 0;
  virtual int Exist(std::string_view path) = 0;
  virtual int Editable(std::string_view path, int flag) = 0;
  // flag 1 horizontal, 0 vertical.
  virtual int SetHorizontal(std::string_view path, int flag) = 0;
  // style: BS_NORMAL 0, BS_STAY 1, BS_DESTRUCTIVE 2, BS_DEFAULT 4.
  virtual int ButtonStyle(std::string_view path, int style) = 0;
};
