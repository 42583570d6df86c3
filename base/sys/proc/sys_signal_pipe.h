// Signals a program takes at a safe point of its own instead of in a
// handler: each signal only writes its number as one byte to a pipe, which
// the program's wait watches and reads.
//
// Life: at most one SignalPipe is open at a time; Open installs the
// handlers, Close (and the destructor) puts the former ones back. Signals
// the program ignored when it opened stay ignored.
#pragma once

#include <initializer_list>
#include <vector>

#include "base/sys/sys_fd.h"

class SignalPipe {
 public:
  SignalPipe() = default;
  ~SignalPipe() { Close(); }
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // 0, or -1 with errno (another pipe is open: EBUSY). With request_stop
  // each signal also asks whatever runs until the program reads the pipe to
  // stop (sys_RequestStop).
  int Open(std::initializer_list<int> signals, bool request_stop = false);
  void Close();
  bool is_open() const { return static_cast<bool>(read_); }
  // The descriptor to wait on; -1 when closed.
  int read_end() const { return read_.get(); }
  // The signals that came since the last call, oldest first.
  std::vector<int> Take();

 private:
  UniqueFd read_;
  UniqueFd write_;
  std::vector<int> signals_;
};
