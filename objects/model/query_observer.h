// QueryObserver: what a user interface learns of a running query: when it
// begins, how many hits it has, when it ends, and whether the user wants it
// stopped. One observer serves the whole process; without one, queries run
// to their end unseen.
#pragma once

#include <string_view>

class QueryObserver {
 public:
  virtual ~QueryObserver() = default;
  // The announcement ("Searching ..." or "Recursive search ...") and the
  // kind of search ("KVQuery").
  virtual void Begin(std::string_view text, std::string_view kind) = 0;
  virtual void End() = 0;
  // The number of distinct hits so far.
  virtual void Step(int hits) = 0;
  // Non-zero when the user asked to stop; polled between records.
  virtual int IsCancelled() = 0;
};

// Installs the process-wide observer (not owned; null removes it, which
// tests use to put the fresh state back); answers the previous one.
QueryObserver* SetQueryProgressHook(QueryObserver* observer);
QueryObserver* GetQueryProgressHook();
