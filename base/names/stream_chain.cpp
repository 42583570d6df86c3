/*
 * Runs a stack of stream nodes through one open, transfer and close cycle, and gives readers and
 * writers default 8-bit line calls built on their wide entries. Each link's state decides whether
 * its node is called, while the chain's top pointer decides whether items can pass.
 */
#include "base/names/stream_chain.h"

#include "base/names/line_entry_io.h"
#include "base/text/wstring.h"

int READER::ReadLine8(std::string& line) {
  WString entry;
  int result = ReadEntry(entry);
  if (result == 0 || result == -1) {
    lfmt_LineBytes(entry, line);
  } else {
    line.clear();
  }
  return result;
}

int WRITER::WriteLine8(std::string_view line) {
  WString entry;
  entry.AssignBytes(line);
  if (!entry.HasText()) entry.SetWide(u"");
  return WriteEntry(entry);
}

int StreamLink::Open() {
  // A closed link answers -2 here, so OpenAll after CloseAll fails instead of reopening the nodes.
  if (state_ != -1) return state_;
  int result = node_->Open();
  state_ = result == -2 ? 0 : result;
  return state_;
}

int StreamLink::Close() {
  if (state_ != 0) return 0;
  // Marked before the node is called, so a failed close is not repeated by the destructor.
  state_ = -2;
  int result = node_->Close();
  return result == -2 ? 0 : result;
}

StreamChain::~StreamChain() {
  CloseAll();
  // Top down, so that no node outlives the one above it that refers to it.
  while (!owned_.empty()) owned_.pop_back();
}

void StreamChain::Link(StreamNode* node) {
  node->set_next(top_);
  top_ = node;
  links_.emplace_back(node);
}

void StreamChain::Push(std::unique_ptr<StreamNode> node) {
  if (!node) return;
  Link(node.get());
  owned_.push_back(std::move(node));
}

void StreamChain::PushBorrowed(StreamNode* node) {
  if (node) Link(node);
}

int StreamChain::OpenAll() {
  for (StreamLink& link : links_) {
    int result = link.Open();
    if (result != 0) {
      first_error_ = result;
      // Nodes opened before the failure stay open until CloseAll.
      top_ = nullptr;
      return result;
    }
  }
  first_error_ = 0;
  return 0;
}

int StreamChain::Transfer(WString& item) {
  if (!top_) return -2;
  return top_->Transfer(item);
}

int StreamChain::CloseAll() {
  int answer = 0;
  for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
    int result = it->Close();
    // Closing continues past a failure; of several, the one nearest the bottom is answered.
    if (result != 0) answer = result;
  }
  return answer;
}
