/*
 * Numbers the outermost CheckRound scopes; nested ones only raise the shared depth and keep the
 * outer number and command. When the outermost scope ends, both are cleared and the three cleanup
 * calls run.
 */
#include "base/sys/check_round.h"

#include "base/sys/dir_index.h"
#include "base/sys/dir_lift.h"
#include "base/sys/open_record.h"

namespace {

struct Rounds {
  int depth = 0;
  unsigned long long current = 0;
  unsigned long long last = 0;
  const char* command = nullptr;
};

Rounds& TheRounds() {
  static Rounds rounds;
  return rounds;
}

}  // namespace

CheckRound::CheckRound(const char* command) {
  Rounds& rounds = TheRounds();
  if (rounds.depth++ != 0) return;
  // last never goes back, so a new round does not reuse an earlier number, and 0 means no round is
  // open.
  rounds.current = ++rounds.last;
  // Only the pointer is kept, so the string must outlive the round.
  rounds.command = command;
}

CheckRound::~CheckRound() {
  Rounds& rounds = TheRounds();
  if (--rounds.depth > 0) return;
  rounds.current = 0;
  rounds.command = nullptr;
  sys_ForgetDirectoryChecks();
  sys_OpenRecordForgetAll();
  sys_DirIndexesRoundEnded();
}

unsigned long long sys_CheckRound() { return TheRounds().current; }

const char* sys_CheckRoundCommand() { return TheRounds().command; }
