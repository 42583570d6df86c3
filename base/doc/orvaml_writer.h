// Writing ORVAML: the text writer that turns items into lines and the
// encoder node that owns it.
//
// Life: the encoder sits on a writer node; `TextWriter` makes its text writer
// on first request; producers put items through it; closing the encoder ends
// the pending line, deletes the text writer and answers its status. The
// first failing line write becomes the status and drops every later line,
// so a producer learns of a failure once, at the close.
#pragma once

#include <memory>
#include <string>

#include "base/doc/orvaml_item.h"
#include "base/names/stream_node.h"

inline constexpr char kOrvamlHeader[] = "#ORVAML 1.0";

class OrvamlTextWriter : public OrvamlSink {
 public:
  explicit OrvamlTextWriter(WRITER* output);

  void Start() override;
  void Finish() override;
  void PutN(int flag) override;
  void PutB(int flag, int number, int value) override;
  void PutC(int flag, int number, const WString& text) override;
  void PutA() override;
  void PutP() override;
  void PutT(int flag, const WString& text) override;
  void PutEnd(int count) override;
  void PutD(int flag, const WString& name, const WString& file) override;

  int status() const { return status_; }

 private:
  bool Full() const { return line_.size() >= kLimit; }
  void EndLine();
  void EndPending();
  int WriteLine(std::u16string_view line);
  void PutLetter(char letter);
  void PutContinued(std::u16string_view text);
  int WriteAttachment(const WString& file);

  static constexpr size_t kLimit = 128;
  WRITER* output_;
  std::u16string line_;
  WString entry_;
  int status_ = 0;
};

class OrvamlEncoder : public WRITER {
 public:
  explicit OrvamlEncoder(StreamNode* next = nullptr) : WRITER(next) {}
  ~OrvamlEncoder() override;
  std::string_view ClassName() const override { return "ORVAML_ENCODER"; }
  int Open() override { return next() ? 0 : -1; }
  int Close() override;
  // All text goes through the text writer.
  int WriteEntry(const WString& entry) override {
    (void)entry;
    return -1;
  }
  int WriteBlock(const char* data, size_t length) override {
    (void)data;
    (void)length;
    return -1;
  }
  // Made on first request over the node below; owned by the encoder.
  OrvamlTextWriter* TextWriter();

 private:
  std::unique_ptr<OrvamlTextWriter> writer_;
};
