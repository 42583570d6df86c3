// A whole client run in this process on the headless window layer: a store
// of its own, the test's start script, and ClientProgram::Run with the
// test's steps queued into the loop's waits (the last one ends the loop).
#pragma once

#include <png.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/program_runner.h"
#include "base/sys/tests/tool_run.h"
#include "client/app/client_program.h"
#include "client/views/view_dispatchers.h"
#include "toolkit/frames/tk_text_panel.h"
#include "objects/session/kv_database_binding.h"
#include "objects/dispatch/object_values.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "script/builtins/console_builtins.h"
#include "script/builtins/general_builtins.h"
#include "script/builtins/ui_builtins.h"
#include "script/compile/body_compiler.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace clientrun {

using tooltest::WriteFile;

// An RGB picture read back from a PNG snapshot.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline bool ReadPicture(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

class RunningClientTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    InstallScriptInterpreter();
    InstallObjectModelValues();
    InstallGeneralBuiltins();
    InstallUiBuiltins();
    InstallConsoleBuiltins();
    for (const char* name : {"HOME", "ORVA_PROJ", "CILBASE"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? value : "");
    }
    WriteFile(tree_.Path("cilbase.cil"), "!Kivrasto=3,group\r\n");
    WriteFile(tree_.Path("proj/kvr5.cfg"), "");
    env_Set("CILBASE", tree_.Path("cilbase.cil"));
    env_Set("HOME", tree_.Dir("home"));
    env_Set("ORVA_PROJ", tree_.Dir("proj"));
    sys_ResetForTests();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) env_Set(name, value);
    sys_ResetForTests();
    ToolkitTest::TearDown();
  }

  // Each step runs 600 ms of the loop's time after the one before (two
  // clicks of two steps never make a double click); the
  // loop ends after the last. The run's answer.
  int RunClient(const std::string& script, std::vector<std::function<void(ClientProgram&)>> steps) {
    WriteFile(tree_.Path("t.svx"), script);
    int flag = 1;
    KVDatabaseBinding::OpenSession(flag);
    EXPECT_EQ(flag, 0);
    ClientProgram program(std::make_unique<KVDatabaseBinding>());
    tk_SetProgram(&program);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const bool last = i + 1 == steps.size();
      headless_->QueueStep(600, [&program, step = std::move(steps[i]), last] {
        step(program);
        if (last) pw::PostQuitMessage(0);
      });
    }
    int result = program.Run("-xprogram=" + tree_.Path("t.svx"));
    tk_SetProgram(nullptr);
    KVDatabaseBinding::CloseSession(flag);
    return result;
  }

  // A snapshot of the window as it shows, read back.
  Picture Snap(pw::HWND window, const std::string& name) {
    Picture picture;
    const std::string shot = tree_.Path(name + ".png");
    EXPECT_EQ(pw::Snapshot(window, shot), 0);
    EXPECT_TRUE(ReadPicture(shot, picture)) << shot;
    return picture;
  }

  // The lines the log window holds, oldest first.
  static std::vector<std::string> LogLines(ClientProgram& program) {
    auto* log = static_cast<LogViewDispatcher*>(program.application().GetLogViewProvider());
    std::vector<std::string> lines;
    for (const auto& line : log->panel().lines()) lines.push_back(line.text);
    return lines;
  }

  static void Call(ClientProgram& program, const char* function) {
    int found = 0;
    program.application().CallFunction(function, found);
    EXPECT_EQ(found, 1) << function;
  }

  consoletest::TempTree tree_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace clientrun
