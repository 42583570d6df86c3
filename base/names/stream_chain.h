// A stack of reader or writer nodes opened, driven and closed together.
//
// Life: nodes are pushed bottom first (each new node reads from or writes to
// the one below it); `OpenAll` opens them bottom up and stops at the first
// failure, after which nothing can be transferred; `Transfer` passes one item
// to the top node; `CloseAll` closes every open node top down. Destroying the
// chain closes it and deletes the nodes it owns, top down.
#pragma once

#include <memory>
#include <vector>

#include "base/names/stream_node.h"

class StreamLink {
 public:
  explicit StreamLink(StreamNode* node) : node_(node) {}
  // Opens once; later calls answer the kept state (-2 counts as 0).
  int Open();
  // Closes an open link only; -2 counts as 0.
  int Close();
  int state() const { return state_; }
  StreamNode* node() const { return node_; }

 private:
  StreamNode* node_;
  int state_ = -1;  // -1 not opened, 0 open, -2 closed, else the open error
};

class StreamChain {
 public:
  StreamChain() = default;
  ~StreamChain();
  StreamChain(const StreamChain&) = delete;
  StreamChain& operator=(const StreamChain&) = delete;

  // The chain owns the node.
  void Push(std::unique_ptr<StreamNode> node);
  // The caller keeps the node; it must outlive the chain's use of it.
  void PushBorrowed(StreamNode* node);
  int OpenAll();
  int Transfer(WString& item);
  int CloseAll();
  StreamNode* top() const { return top_; }
  int first_error() const { return first_error_; }

 private:
  void Link(StreamNode* node);

  StreamNode* top_ = nullptr;
  std::vector<StreamLink> links_;
  std::vector<std::unique_ptr<StreamNode>> owned_;
  int first_error_ = -1;
};
