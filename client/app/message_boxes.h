// Messages that no script handler takes reach a person of the graphical
// client as message boxes: the printer by kind that the client installs
// over the console's (message_routing.h) prints the text as the console
// would, for the record and for whoever started the client from a shell,
// and then shows it in a box of its kind (error, warning, information).
//
// The messages of compiling the start script are printed as they come; a
// CompileMessages object collects them for its life, so that a script that
// does not compile can show all of them in one box before the client ends.
#pragma once

#include <string_view>

void client_ShowMessageByKind(std::string_view text, int kind);

class CompileMessages {
 public:
  // Starts collecting (and printing) the compile messages.
  CompileMessages();
  // Stops collecting; the compile sink before it is back.
  ~CompileMessages();
  CompileMessages(const CompileMessages&) = delete;
  CompileMessages& operator=(const CompileMessages&) = delete;
  // One error box with every message collected so far, one a line;
  // nothing when there is none.
  void ShowInBox() const;
};
