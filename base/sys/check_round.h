// A round of checks: one command's look at the directories it works in.
//
// A command asks the kernel about the same few directories again and again:
// whether one is write-protected before each change in it, whether the
// index of its names still holds before and after each file it makes,
// renames or removes. While a round lives, what the command learned of a
// directory holds for the rest of the round: the protection it found, and
// the index it checked once, which its own changes keep exact. The store's
// directories do not change under a command that holds its product. When
// the outermost round ends, each index the command changed takes the
// directory's time once, so the next command sees any later change.
//
// Life of a CheckRound: made around one command; rounds nest and the
// outermost one counts. Without a round everything is asked every time.
// The outermost round also knows the command it is made for: what the
// command takes over on its way (a file a killed process left) is said in
// its name.
#pragma once

class CheckRound {
 public:
  // `command`, the command's words, outlives the round.
  explicit CheckRound(const char* command = nullptr);
  ~CheckRound();
  CheckRound(const CheckRound&) = delete;
  CheckRound& operator=(const CheckRound&) = delete;
};

// The number of the round now running (counting from 1), 0 when none.
unsigned long long sys_CheckRound();
// The command the round now running was made for; null when none runs or
// it was made for none.
const char* sys_CheckRoundCommand();
