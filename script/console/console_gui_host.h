// The console program's GuiHost: it has no interface to build, so every
// creator and setter succeeds, every query answers "nothing there" (empty
// text, 0; IsAdjusted 1) and Confirm answers no. It keeps no state.
#pragma once

#include "script/host/gui_host.h"

// The application keeps one of these for each of its product, version and log views, and since
// none has a field, a script gets the same answers through all three. It also means that nothing
// set can be read back: SetString returns 1, yet GetString afterwards still gives an empty text. A
// script must not take the 1 as proof that an item exists.
class ConsoleGuiHost final : public GuiHost {
 public:
  // Any path is accepted and none is remembered, so PWD stays empty after a successful CD.
  int CD(std::string_view) override { return 1; }
  std::string PWD(std::string_view) override { return {}; }
  int Remove(std::string_view) override { return 1; }
  int Menu(std::string_view, int) override { return 1; }
  int BackgroundMenu(std::string_view, std::string_view, int) override { return 1; }
  int Button(std::string_view, std::string_view, int) override { return 1; }
  int Static(std::string_view, std::string_view, int) override { return 1; }
  int Panel(std::string_view, std::string_view, int) override { return 1; }
  int TabItem(std::string_view, std::string_view, int) override { return 1; }
  int IconButton(std::string_view, std::string_view, int) override { return 1; }
  int Group(std::string_view) override { return 1; }
  int TabControl(std::string_view) override { return 1; }
  int Toolbar(std::string_view) override { return 1; }
  int TextField(std::string_view, int) override { return 1; }
  int PasswordTextField(std::string_view, int) override { return 1; }
  int MultiText(std::string_view, std::string_view, int, int) override { return 1; }
  int AboutMultiText(std::string_view, int, int) override { return 1; }
  int ScrollList(std::string_view, std::string_view, int, int, int, int) override { return 1; }
  int ComboBox(std::string_view, std::string_view, int, int, int, int) override { return 1; }
  int PanelShow(std::string_view, int) override { return 1; }
  int BGMenuShow(std::string_view) override { return 1; }
  int Separator(std::string_view) override { return 1; }
  int CheckBox(std::string_view, int) override { return 1; }
  int RadioButton(std::string_view) override { return 1; }
  int FileBrowser(std::string_view, std::string_view, int) override { return 1; }
  // The 0 is not a stored number: SetInt with 5 answers 1, and GetInt for the same item still
  // answers 0.
  int GetInt(std::string_view) override { return 0; }
  int SetInt(std::string_view, int) override { return 1; }
  std::string GetString(std::string_view) override { return {}; }
  int SetString(std::string_view, std::string_view) override { return 1; }
  int SetList(std::string_view, const std::vector<std::string>&) override { return 1; }
  // The list is an out parameter and there is no status, so it must be emptied here; otherwise
  // items the caller had in it would pass for the answer.
  void GetList(std::string_view, std::vector<std::string>& items) override { items.clear(); }
  void SetStringList(std::string_view, const std::vector<std::string>&) override {}
  int Front() override { return 1; }
  int Show(int) override { return 1; }
  int Label(std::string_view) override { return 1; }
  int LeftFoot(std::string_view) override { return 1; }
  int RightFoot(std::string_view) override { return 1; }
  // A script that asks before a step is told no, so without a user to answer the step counts as
  // refused.
  int Confirm(std::string_view) override { return 0; }
  int OKNotice(std::string_view) override { return 1; }
  void SetIcon(std::string_view) override {}
  void SetIconLabel(std::string_view) override {}
  // The one query here that answers 1, unlike IsEnable, IsVisible and Exist, which answer 0 even
  // for an item that a creator has just reported as made.
  int IsAdjusted(std::string_view) override { return 1; }
  int Adjust(std::string_view) override { return 1; }
  int Enable(std::string_view, int) override { return 1; }
  int IsEnable(std::string_view) override { return 0; }
  int IsVisible(std::string_view) override { return 0; }
  int Exist(std::string_view) override { return 0; }
  int Editable(std::string_view, int) override { return 1; }
  int SetHorizontal(std::string_view, int) override { return 1; }
  int ButtonStyle(std::string_view, int) override { return 1; }
};
