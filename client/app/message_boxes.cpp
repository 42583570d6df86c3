/*
 * Prints messages and shows them in boxes; compile messages gather in one static record, which the
 * installed sink fills and CompileMessages clears, shows and resets.
 */
#include "client/app/message_boxes.h"

#include <cstdio>
#include <string>

#include "base/text/message.h"
#include "script/lexing/compile_messages.h"
#include "script/running/message_routing.h"
#include "toolkit/windows/tk_debug.h"

namespace {

struct Collected {
  std::string text;
  ReportSink previous = nullptr;
};

Collected& TheCollected() {
  static Collected collected;
  return collected;
}

int PrintAndCollect(std::string_view text, int level) {
  Collected& c = TheCollected();
  // The break goes in only once text is there, so "a" then "b" gives two lines with no empty one
  // at either end.
  if (!c.text.empty()) c.text += '\n';
  c.text += text;
  return msg_PrintStderr(text, level);
}

}  // namespace

void client_ShowMessageByKind(std::string_view text, int kind) {
  msg_PrintByKindOnConsole(text, kind);
  const int level = kind == MESSAGE_ERROR ? MSG_ERROR : kind == MESSAGE_WARNING ? MSG_WARNING : MSG_INFO;
  util_ShowMessage(kind == MESSAGE_INFO ? stdout : stderr, text, level);
}

// Only one object may live at a time: a second would clear the shared text and overwrite the saved
// sink.
CompileMessages::CompileMessages() {
  TheCollected().text.clear();
  TheCollected().previous = script_SetCompileSink(PrintAndCollect);
}

CompileMessages::~CompileMessages() {
  // Must come before the reset, which forgets the saved sink.
  script_SetCompileSink(TheCollected().previous);
  TheCollected() = Collected{};
}

void CompileMessages::ShowInBox() const {
  if (!TheCollected().text.empty()) util_ShowMessage(stderr, TheCollected().text, MSG_ERROR);
}
