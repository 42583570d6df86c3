// Descriptors the layer's waits look at besides input and timers (a signal
// pipe, say): when one can be read, its callback runs inside the wait, on
// the thread that waits, and the wait answers so that its caller looks at
// the queues again. A callback must read what made its descriptor readable
// and should only post messages: it runs in the middle of GetMessage.
//
// The watches belong to the installed backend's state and go with it.
#pragma once

#include <functional>
#include <vector>

namespace pw {

// Watching a descriptor again replaces its callback.
void WatchDescriptor(int fd, std::function<void()> on_readable);
void UnwatchDescriptor(int fd);
std::vector<int> WatchedDescriptors();
// Runs the callbacks of the descriptors readable now (no waiting); true
// when any ran.
bool RunReadyWatches();

}  // namespace pw
