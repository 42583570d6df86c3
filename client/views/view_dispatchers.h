// The built-in view objects of the client's script: SVProductView,
// SVVersionView and SVLogView. The script language hands each member call
// to the object's provider with the member code and the value stack; these
// dispatchers pop the arguments, call the view (through its script
// interface, view_providers.h) or the log panel, and push the result.
//
// Life: the application embeds the three, unattached; until the start-up
// attaches them (after the coordinator has started) the two view objects
// fail every member and the log object accepts and drops everything. At
// shut-down the log dispatcher detaches its panel, freeing its lines.
//
// Statuses as the script language counts them: 0 failure, 1 done, 2 done
// with one result pushed.
#pragma once

#include <deque>
#include <memory>

#include "script/host/builtin_objects.h"

class CanvasView;
class ProductViewProvider;
class TextPanel;
class ToolkitWindow;
class VersionViewProvider;
class ViewCoordinatorHandle;

class ProductViewDispatcher final : public ViewProvider {
 public:
  int Attach(ViewCoordinatorHandle* handle, ProductViewProvider* provider);
  void Detach();
  int CallMember(int member_code, ValueStack& stack) override;

 private:
  ViewCoordinatorHandle* handle_ = nullptr;
  ProductViewProvider* provider_ = nullptr;
};

class VersionViewDispatcher final : public ViewProvider {
 public:
  int Attach(VersionViewProvider* provider);
  void Detach();
  int CallMember(int member_code, ValueStack& stack) override;

 private:
  VersionViewProvider* provider_ = nullptr;
};

class LogViewDispatcher final : public ViewProvider {
 public:
  // The lines the log window keeps.
  static constexpr int kLineLimit = 200;

  LogViewDispatcher();
  ~LogViewDispatcher() override;
  // The panel's answer to being bound to the window and canvas (0 when it
  // is); attached only then.
  int Attach(ToolkitWindow* window, CanvasView* canvas);
  void Detach();
  // Gives the attached panel the lines logged before it was attached; once
  // its window shows, so that they are laid out in its real size.
  void TakePending();
  void Refresh();
  // Adds a line to the log window (kept until the panel is attached).
  void LogMess(std::string text);
  // The wait cursor on the log canvas while busy; the end puts the normal
  // cursor back whatever the nesting.
  void BeginBusy();
  void EndBusy();
  int CallMember(int member_code, ValueStack& stack) override;
  int IsAttached() const { return attached_ ? 1 : 0; }
  TextPanel& panel() { return *panel_; }

 private:
  std::unique_ptr<TextPanel> panel_;
  CanvasView* canvas_ = nullptr;
  int busy_ = 0;
  bool attached_ = false;
  // Lines logged before the panel is attached (while the script builds its
  // interface), the newest kLineLimit of them; the panel takes them first.
  std::deque<std::string> pending_;
};
