// The process-wide database session.
//
// Life: Init once before the application is built (file collector
// installed, file-type tables prepared for KIVRASTO_ROOT, one socket use
// taken) -> InstallCatcher
// once from the application's StartUp (from then on every report and result
// line of the program passes through Catch to the application's
// MessageCatcher) -> Exit once after the run, which takes the catchers,
// the collector and the socket use down again. Temporary files handed to the collector are
// deleted when the session ends.
#pragma once

#include <memory>
#include <string_view>

#include "base/names/temp_file.h"
#include "base/text/message.h"

class MessageCatcher;

class DatabaseSession final : public ReportCatcher {
 public:
  // flag = 0 on success.
  void Init(int& flag);
  // flag = 0; answers the result of giving the socket use back.
  int Exit(int& flag);
  void InstallCatcher(MessageCatcher* catcher);
  // Level 8 and 16 are errors (kind 2), 4 warnings (1), anything else
  // information (0; result lines arrive at level 2).
  void Catch(std::string_view text, int level) override;
  bool IsOpen() const { return open_; }

 private:
  MessageCatcher* catcher_ = nullptr;
  std::unique_ptr<FileCollector> collector_;
  FileCollector* previous_collector_ = nullptr;
  ReportCatcher* previous_catcher_ = nullptr;
  ReportCatcher* previous_output_ = nullptr;
  bool catching_ = false;
  bool open_ = false;
};

// The one session of the process.
DatabaseSession& db_Session();
// Closes the session if open and starts afresh; for tests.
void db_ResetSessionForTests();

// Maps a report level to a message kind.
int db_MessageKind(int level);
