#include "script/console/console_application.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "base/text/byte_words.h"
#include "base/text/message.h"
#include "script/console/console_input.h"
#include "script/values/item_cache.h"

void ConsoleApplication::ReadStdIn(std::vector<std::string>& out) {
  out.clear();
  if (interactive_ == 0) return;
  ConsoleInput input(0);
  std::string line;
  // A script's lines have no length limit: a cut line would hand the
  // script a different text than the user typed.
  constexpr size_t kWholeLine = std::numeric_limits<size_t>::max() / 8;
  while (input.ReadLine(line, kWholeLine) != ConsoleInput::Result::End) out.push_back(line);
}

void ConsoleApplication::GlobalRefresh() { ItemCache_Free(); }

int ConsoleApplication::StartUp(int interactive) {
  interactive_ = interactive;
  int status = StartSession();
  if (status != 0) return status;
  EnterApplicationClass();
  for (ViewProvider& provider : providers_) {
    status = provider.Start();
    if (status != 0) return status;
  }
  MarkStarted();
  int found = 0;
  int result = CallFunction("StartUp", found);
  return found != 0 && result == 0 ? -1 : 0;
}

int ConsoleApplication::RunCommand(std::string_view line) {
  // A line that does not parse has been reported; its fragments must not
  // run as a command.
  if (GetArgumentList().Parse(line, false) != 0) return 0;
  int found = 0;
  int status = CallFunction("Command", found);
  if (found != 0 && status == 2) status = 1;
  // The line fails, as without a script; the user has to learn why.
  if (found == 0) {
    msg_ReportF(MSG_ERROR, "kivrasto: the start script %s has no function Command: the line is not run",
                GetStartScriptPath());
  }
  vstack_Clear(GetValueStack());
  return status;
}

int ConsoleApplication::ShutDown() {
  int found = 0;
  CallFunction("ShutDown", found);
  for (ViewProvider& provider : providers_) provider.Stop();
  LeaveApplicationClass();
  EndSession();
  return 0;
}

namespace {

// The first control character of a line, or npos. TAB is text, and so is
// the escape of the 8-bit form with the two code bytes of its character.
std::size_t ControlCharacterAt(const std::string& line) {
  // Eight bytes at a time while none is below 0x20 or 0x7F (the test may
  // stop early, never late); the bytes from there are looked at one by one.
  const std::size_t start = bytewords_Skip(
      line, [](std::uint64_t word) { return bytewords_HasBelow(word, 0x20) || bytewords_HasByte(word, 0x7F); });
  for (std::size_t i = start; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == 0x1B) {
      i += 2;
      continue;
    }
    if ((c < 0x20 && c != '\t') || c == 0x7F) return i;
  }
  return std::string::npos;
}

int PromptLoop(ConsoleApplication& application, int input_fd) {
  std::string prompt = "Kivrasto> ";
  if (application.GetArgumentList().HasOption("xprompt")) {
    prompt = application.GetArgumentList().GetOptionValue("xprompt");
  }
  ConsoleInput input(input_fd);
  std::string line;
  for (;;) {
    if (application.Interactive() != 0) console_Write(prompt);
    ConsoleInput::Result read = input.ReadLine(line, kMaxConsoleLine);
    if (read == ConsoleInput::Result::End) break;
    int status = 0;
    if (read == ConsoleInput::Result::TooLong) {
      msg_ReportF(MSG_ERROR, "kivrasto: Line too long: more than %zu characters", kMaxConsoleLine);
    } else if (line.empty()) {
      continue;
    } else if (const std::size_t at = ControlCharacterAt(line); at != std::string::npos) {
      // The command grammar ends a word at a control character and would run
      // the line cut there; the words given as arguments are refused alike.
      msg_ReportF(MSG_ERROR, "kivrasto: illegal character (code %d) in line: %s", static_cast<unsigned char>(line[at]),
                  line.substr(0, at));
    } else {
      status = application.RunCommand(line);
    }
    if (status == 3) break;
    if (status == 0 && application.Interactive() == 0) return -1;
  }
  return 0;
}

}  // namespace

int ConsoleRunLoop(ConsoleApplication& application, std::string_view command_line, int input_fd) {
  int interactive = ::isatty(input_fd) ? 1 : 0;
  std::string command;
  if (application.ParseProgramArguments(command_line, command) != 0) return -1;
  int status = application.Initialize(0);
  if (status == 0) status = application.LoadScripts("KIVRASTO_ROOT:/svx/kivrasto.svx", "kivrasto.svx");
  if (status == 0) status = application.StartUp(interactive);
  if (status != 0) {
    // ShutDown belongs to a started run only; what was built is freed.
    application.Terminate();
    return status;
  }
  int result = 0;
  if (!command.empty()) {
    result = application.RunCommand(command) != 0 ? 0 : -1;
  } else {
    result = PromptLoop(application, input_fd);
  }
  application.ShutDown();
  application.Terminate();
  return result;
}
