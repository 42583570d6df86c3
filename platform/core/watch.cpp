/*
 * Keeps a list of descriptor and callback pairs in the backend's state, with one entry per
 * descriptor. RunReadyWatches copies the descriptors, asks sys_WaitReadable with a timeout of 0
 * which can be read, and runs their callbacks in list order.
 */
#include "platform/core/watch.h"

#include <algorithm>
#include <utility>

#include "base/sys/proc/sys_wait.h"
#include "platform/core/state.h"

namespace pw {

void WatchDescriptor(int fd, std::function<void()> on_readable) {
  if (fd < 0) return;
  auto& watches = detail::St().watches;
  for (auto& w : watches) {
    if (w.first == fd) {
      w.second = std::move(on_readable);
      return;
    }
  }
  watches.emplace_back(fd, std::move(on_readable));
}

void UnwatchDescriptor(int fd) {
  auto& watches = detail::St().watches;
  watches.erase(std::remove_if(watches.begin(), watches.end(), [fd](const auto& w) { return w.first == fd; }),
                watches.end());
}

std::vector<int> WatchedDescriptors() {
  std::vector<int> fds;
  for (const auto& w : detail::St().watches) fds.push_back(w.first);
  return fds;
}

bool RunReadyWatches() {
  std::vector<int> fds = WatchedDescriptors();
  if (fds.empty()) return false;
  std::vector<bool> ready;
  if (sys_WaitReadable(fds, 0, ready) <= 0) return false;
  bool ran = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (!ready[i]) continue;
    // A callback may change the watches: look its descriptor up again.
    std::function<void()> run;
    for (const auto& w : detail::St().watches)
      if (w.first == fds[i]) run = w.second;
    // Empty when an earlier callback of this pass unwatched the descriptor. As run is a copy, a
    // callback can also unwatch itself while it runs.
    if (run) {
      run();
      ran = true;
    }
  }
  return ran;
}

}  // namespace pw
