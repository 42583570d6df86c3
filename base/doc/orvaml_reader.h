// Reading ORVAML: the decoder node that turns lines into items.
//
// Life: the decoder sits on a reader node that delivers the document's lines.
// `Open` accepts only a document whose first line is exactly "#ORVAML 1.0";
// `ReadItem` then delivers one item per call until the node's end (-2).
// Attachments are read into new temporary files ("xbn") that the caller owns
// and deletes; each is also registered with the installed file collector so
// that none is left behind when the caller forgets.
#pragma once

#include <string>

#include "base/doc/orvaml_item.h"
#include "base/names/stream_node.h"

class OrvamlDecoder : public READER {
 public:
  explicit OrvamlDecoder(StreamNode* next = nullptr) : READER(next) {}
  std::string_view ClassName() const override { return "ORVAML_DECODER"; }
  int Open() override;
  int Close() override { return 0; }
  // Items are read with ReadItem.
  int ReadEntry(WString& entry) override {
    (void)entry;
    return -2;
  }
  int ReadItem(OrvamlItem& item);

 private:
  int NextLine();
  bool AtEnd() const { return cursor_ >= line_.size(); }
  // The text from position on plus every continuation line.
  int ReadContinued(size_t position, WString& text);
  int ReadAttachment(WString& path);
  int ReadNumber();

  WString raw_;
  std::u16string line_;
  size_t cursor_ = 0;
  int pending_ = 0;  // a read result met while looking past an item
};
