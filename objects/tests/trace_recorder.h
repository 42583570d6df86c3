// A message sink that keeps the object model's traces, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/running/message_routing.h"

class TraceRecorder : public MessageSink {
 public:
  int Trace(std::string_view text) override {
    traces.emplace_back(text);
    return 0;
  }
  std::vector<std::string> traces;
};
