/*
 * Turns the whole markup into a list of text lines up front and then hands them out one at a time.
 * Open feeds the node's lines through NodeLines and a CharStream into orvalp_parse, whose
 * collector appends to lines_. NextLine reads only that list, so a call to Open has to succeed
 * first. Each Open starts again at the first line, and Close releases the node but leaves the
 * lines readable.
 */
#include "compiler/inputs/orvalp_reader.h"

#include "base/doc/doc_handle.h"
#include "base/names/logical_names.h"
#include "base/sys/encodings.h"
#include "base/names/char_stream.h"

namespace {

// The node's entries as the lines of a character stream. It lives on the
// stack of one read, so it is never released through its count.
class NodeLines : public InStream {
 public:
  explicit NodeLines(READER& node) : node_(node) {}
  ~NodeLines() override = default;
  int ReadLine(std::string& line) override { return node_.ReadLine8(line); }

 private:
  READER& node_;
};

}  // namespace

void OrvalpLineCollector::StartElement(std::string_view name, int) {
  output_ = true;
  elements_.emplace_back(name);
}

void OrvalpLineCollector::EndElement(std::string_view, int) {
  if (!elements_.empty()) elements_.pop_back();
}

int OrvalpLineCollector::LineDone() {
  output_ = false;
  return 1;
}

int OrvalpReader::Open() {
  ready_ = false;
  lines_.clear();
  next_ = 0;
  node_ = document_.OpenRead(ENC_ESCAPED);
  if (!node_) return -1;
  if (int rc = node_->Open()) return rc;
  NodeLines source(*node_);
  CharStream in(&source, false);
  OrvalpLineCollector collector(lines_);
  int rc = orvalp_parse(in, collector, &names_);
  // A result of -2 is let through like 0 and keeps the collected lines; any other failure discards
  // them, so no partial text is handed out.
  if (rc != 0 && rc != -2) {
    lines_.clear();
    return rc;
  }
  ready_ = true;
  return 0;
}

int OrvalpReader::NextLine(WString& line) {
  if (!ready_) return -1;
  if (next_ >= lines_.size()) return -2;
  line = lines_[next_++];
  return 0;
}

int OrvalpReader::Close() {
  if (!node_) return 0;
  int rc = node_->Close();
  node_.reset();
  return rc;
}
