/*
 * Turns signals into bytes that ordinary code reads later. Open publishes the pipe's write end in
 * a global and then installs the handler, which writes the signal number there; Take empties the
 * read end. Since the handler's state and the former actions are global, Close puts the actions
 * back before it withdraws and closes the descriptor.
 */
#include "base/sys/proc/sys_signal_pipe.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/proc/sys_wait.h"

namespace {

// The handler's only state: written before the handlers go in, cleared
// after they are gone.
volatile sig_atomic_t g_write_end = -1;
volatile sig_atomic_t g_request_stop = 0;

constexpr int kMaxSignal = 65;
struct sigaction g_former[kMaxSignal];

extern "C" void WriteSignalByte(int number) {
  int saved = errno;
  if (g_request_stop != 0) sys_RequestStop();
  int fd = g_write_end;
  if (fd >= 0) {
    unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up; the byte may be dropped.
    (void)!::write(fd, &byte, 1);
  }
  // The interrupted code may be about to test errno, so the write must leave it unchanged.
  errno = saved;
}

}  // namespace

int SignalPipe::Open(std::initializer_list<int> signals, bool request_stop) {
  if (g_write_end >= 0 || is_open()) {
    errno = EBUSY;
    return -1;
  }
  if (sys_MakeWakePipe(read_, write_) != 0) return -1;
  g_write_end = write_.get();
  g_request_stop = request_stop ? 1 : 0;
  for (int number : signals) {
    if (number <= 0 || number >= kMaxSignal) continue;
    struct sigaction former {};
    if (::sigaction(number, nullptr, &former) != 0) continue;
    if (former.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(number, &action, &g_former[number]) != 0) {
      // signals_ lists just the handlers installed so far, which Close undoes; its calls may
      // change errno, hence the copy.
      int error = errno;
      Close();
      errno = error;
      return -1;
    }
    signals_.push_back(number);
  }
  sys_SignalHandlingChanged();
  return 0;
}

void SignalPipe::Close() {
  for (int number : signals_) ::sigaction(number, &g_former[number], nullptr);
  if (!signals_.empty()) sys_SignalHandlingChanged();
  signals_.clear();
  // A pipe that never opened must not clear the state of the one that did.
  if (write_ && g_write_end == write_.get()) {
    g_write_end = -1;
    g_request_stop = 0;
  }
  write_.reset();
  read_.reset();
}

std::vector<int> SignalPipe::Take() {
  std::vector<int> out;
  if (!read_) return out;
  unsigned char buffer[64];
  for (;;) {
    ssize_t n = ::read(read_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The read end is non-blocking: an empty pipe gives -1 with EAGAIN, which ends the loop.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) out.push_back(buffer[i]);
  }
  return out;
}
