#include "script/builtins/directory_browser.h"

#include "script/values/app_services.h"
#include "script/host/gui_host.h"
#include "script/running/script_application.h"

namespace {

constexpr char kList[] = "DIRBROWSER_INTERNAL_DIRLIST";

}  // namespace

int DialogCallback::Invoke(std::string_view, ScriptApplication&, std::string_view, int) {
  dialog_.OnCallback(code_);
  return 1;
}

void ScriptDialog::EnterPath() { host_.CD(path_); }

int ScriptDialog::AddCallback(const char* name, int code) {
  callbacks_.push_back(std::make_unique<DialogCallback>(*this, code));
  return app_.GetCallbackTable().Add(name, callbacks_.back().get());
}

int DirectoryBrowserDialog::Setup(std::string_view path, std::string_view text, std::string_view title,
                                  int ok_callback) {
  ok_callback_ = ok_callback;
  path_.assign(path);
  title_.assign(title);
  // The content is made only when the host shows the panel.
  int map = AddCallback("DIRBROWSER_MAP", DIRBROWSER_MAP);
  return host_.Panel(path_, text, map);
}

void DirectoryBrowserDialog::OnCallback(int code) {
  switch (code) {
    case DIRBROWSER_MAP:
      Build();
      break;
    case DIRBROWSER_SELECT:
      Select();
      break;
    case DIRBROWSER_EXPAND:
      Expand();
      break;
    case DIRBROWSER_APPLY:
      Apply();
      break;
    case DIRBROWSER_HOME:
      ShowDirectory("");
      break;
    default:
      break;
  }
}

// The host's answers while building are not looked at: a part that could
// not be made leaves the rest usable.
int DirectoryBrowserDialog::Build() {
  if (int adjusted = host_.IsAdjusted(path_)) return adjusted;
  host_.CD(path_);
  host_.SetHorizontal("", 0);
  host_.TextField(title_, 40);
  int apply = AddCallback("DIRBROWSER_APPLY", DIRBROWSER_APPLY);
  int home = AddCallback("DIRBROWSER_HOME", DIRBROWSER_HOME);
  host_.Button("Apply", "", apply);
  host_.ButtonStyle("Apply", 5);
  host_.SetHorizontal("", 1);
  host_.Button("Home", "", home);
  host_.ButtonStyle("Home", 1);
  host_.SetHorizontal("", 0);
  host_.Separator("DIRBROWSER_INTERNAL_SEP1");
  int select = AddCallback("DIRBROWSER_SELECT", DIRBROWSER_SELECT);
  int expand = AddCallback("DIRBROWSER_EXPAND", DIRBROWSER_EXPAND);
  host_.ScrollList(kList, "", 10, 100, select, expand);
  ShowDirectory("");
  host_.Separator("DIRBROWSER_INTERNAL_SEP2");
  host_.Button("Ok", "", ok_callback_);
  host_.SetHorizontal("", 1);
  host_.Button("Cancel", "", 0);
  host_.ButtonStyle("Cancel", 2);
  return host_.Adjust("");
}

void DirectoryBrowserDialog::ShowDirectory(std::string_view directory) {
  EnterPath();
  std::string text = directory.empty() ? HomeDirText() : std::string(directory);
  if (text.back() != '/' && text.back() != '\\') text += '/';
  current_ = text;
  std::vector<std::string> entries;
  dirbrowser_List(text, entries);
  // The field shows the text as typed, not expanded.
  host_.SetString(title_, text);
  // A list keeps the rows it has when it is given more: the rows of the
  // directory shown before go first (an empty text clears the list).
  host_.SetString(kList, "");
  host_.SetStringList(kList, entries);
}

std::string DirectoryBrowserDialog::Resolve(const std::string& entry) const {
  // No chosen entry names nothing (and must not become the root).
  if (entry.empty()) return {};
  std::string name = entry;
  if (name.front() == '[') {
    if (name == "[.]" || name == "[]") return current_;
    name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
  }
  std::string out;
  if (path_SubdirName(current_, name, out) != 0) return {};
  return out;
}

void DirectoryBrowserDialog::Select() {
  EnterPath();
  std::string directory = Resolve(host_.GetString(kList));
  if (!directory.empty()) host_.SetString(title_, directory);
}

void DirectoryBrowserDialog::Expand() {
  EnterPath();
  std::string entry = host_.GetString(kList);
  if (entry == "[.]" || entry == "[]") return;
  std::string directory = Resolve(entry);
  if (!directory.empty()) ShowDirectory(directory);
}

void DirectoryBrowserDialog::Apply() {
  EnterPath();
  ShowDirectory(host_.GetString(title_));
}
