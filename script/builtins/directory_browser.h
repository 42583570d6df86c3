// The directory browser dialog that the UI built-in DirectoryBrowser places
// into a view: a panel with a text field holding a directory, Apply and Home
// buttons, a list of the directory's entries and Ok and Cancel buttons.
//
// Life of a browser: Setup makes the panel and registers the map callback
// -> the host calls it when the panel is shown, and Build makes the content
// once (unless the host reports the panel laid out) -> the select, expand,
// apply and home callbacks change the directory shown -> the Ok button calls
// the script's own function, which reads the text field. The callback
// objects are owned by the dialog; their ids stay in the application's
// callback table for the whole run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/running/symbol.h"

class GuiHost;
class ScriptApplication;
class ScriptDialog;

// The codes a dialog's callbacks carry.
enum DialogCallbackCode : int {
  DIRBROWSER_MAP = 1,
  DIRBROWSER_SELECT = 2,
  DIRBROWSER_EXPAND = 3,
  DIRBROWSER_APPLY = 4,
  DIRBROWSER_HOME = 5,
};

// A callback-table target that hands its code to its dialog.
class DialogCallback final : public Symbol {
 public:
  DialogCallback(ScriptDialog& dialog, int code) : Symbol(nullptr, 0), dialog_(dialog), code_(code) {}
  int IsFunction() const override { return 1; }
  int IsSet(std::string_view) override { return 1; }
  // Ignores its arguments; 1.
  int Invoke(std::string_view member, ScriptApplication& app, std::string_view called, int arg_count) override;

 private:
  ScriptDialog& dialog_;
  int code_;
};

class ScriptDialog {
 public:
  ScriptDialog(ScriptApplication& app, GuiHost& host) : app_(app), host_(host) {}
  virtual ~ScriptDialog() = default;
  virtual void OnCallback(int code) { (void)code; }

 protected:
  // Every action starts at the dialog's panel, so element paths are relative
  // to it.
  void EnterPath();
  // Makes a callback object with the code and enters it under the name;
  // answers its id.
  int AddCallback(const char* name, int code);

  ScriptApplication& app_;
  GuiHost& host_;
  std::string path_;

 private:
  std::vector<std::unique_ptr<DialogCallback>> callbacks_;
};

class DirectoryBrowserDialog final : public ScriptDialog {
 public:
  using ScriptDialog::ScriptDialog;

  // Keeps the callback id of the Ok button, the panel path and the title
  // (the text field's path); answers the host's Panel answer.
  int Setup(std::string_view path, std::string_view text, std::string_view title, int ok_callback);
  void OnCallback(int code) override;
  // Shows and lists the directory (the home directory for "").
  void ShowDirectory(std::string_view directory);
  const std::string& Current() const { return current_; }

 private:
  int Build();
  void Select();
  void Expand();
  void Apply();
  // The directory an entry names, "" when it names none; drive entries
  // do not exist on this system.
  std::string Resolve(const std::string& entry) const;

  int ok_callback_ = 0;
  std::string current_;
  std::string title_;
};
