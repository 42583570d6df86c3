// Room script/console: the console program's application around the language:
// its prompt input, its GUI host that shows nothing, and its start-up.
//
// ConsoleApplication: the script application of the console program.
//
// It answers the user-interface operations with ConsoleGuiHost (every
// creator succeeds, every query is empty) and its views with providers
// whose member calls all fail. ConsoleRunLoop drives it: options, compile,
// StartUp, then one command from the command line or the prompt loop, then
// ShutDown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/console/console_gui_host.h"
#include "script/running/script_application.h"
#include "script/values/sv_value_provider.h"
#include "script/values/value_factory.h"

class ConsoleApplication final : public ScriptApplication {
 public:
  explicit ConsoleApplication(std::unique_ptr<DatabaseTarget> database)
      : ScriptApplication(std::move(database)) {}
  // The provider is installed process-wide by Initialize: it must not
  // outlive the application there.
  ~ConsoleApplication() override {
    if (::GetSvProvider() == &sv_provider_) SetSvProvider(nullptr);
  }

  GuiHost* GetProductViewHost() override { return &hosts_[0]; }
  GuiHost* GetVersionViewHost() override { return &hosts_[1]; }
  GuiHost* GetLogViewHost() override { return &hosts_[2]; }
  ViewProvider* GetProductViewProvider() override { return &providers_[0]; }
  ViewProvider* GetVersionViewProvider() override { return &providers_[1]; }
  ViewProvider* GetLogViewProvider() override { return &providers_[2]; }
  SvValueProvider* GetSvProvider() override { return &sv_provider_; }
  // Interactive only: the lines of standard input up to its end.
  void ReadStdIn(std::vector<std::string>& out) override;
  // Throws the whole item cache away.
  void GlobalRefresh() override;

  // checking as for ScriptApplication::Initialize.
  int Initialize(int checking) { return ScriptApplication::Initialize(checking); }
  // Session, view providers, the application class, then the script's
  // StartUp: -1 only when StartUp exists and failed.
  int StartUp(int interactive);
  // Runs one command line through the script's Command: 0 failure (also
  // for a line that does not parse and for a script without Command),
  // 1 done, 3 quit. The value stack is empty afterwards.
  int RunCommand(std::string_view line);
  int ShutDown();
  void Terminate() { Cleanup(); }
  int Interactive() const { return interactive_; }

 private:
  ConsoleGuiHost hosts_[3];
  ConsoleViewProvider providers_[3];
  ConsoleSvProvider sv_provider_;
  int interactive_ = 0;
};

// The longest command line the prompt loop takes.
inline constexpr size_t kMaxConsoleLine = 300;

// The whole run of the console program on one application; the command
// line is the program's joined arguments. 0, a start-up error, or -1.
// input_fd: where command lines come from (standard input).
int ConsoleRunLoop(ConsoleApplication& application, std::string_view command_line, int input_fd = 0);
