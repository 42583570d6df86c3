// An ORVAML document held in memory or in a temporary file, written once and
// then read back.
//
// Life: OpenWriter -> items through the returned text writer -> CloseWriter
// -> OpenReader -> ReadEntry... -> CloseReader; destroying the buffer closes
// both chains and deletes its temporary document. In memory the lines live in
// a `JBuff`; otherwise in a temporary file written and read as UTF-8, so that
// every character comes back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/doc/orvaml_writer.h"
#include "base/names/stream_chain.h"
#include "base/names/temp_file.h"

// Lines in memory with a read position.
struct JBuff {
  std::vector<WString> lines;
  size_t read = 0;
};

class JBuffReader : public READER {
 public:
  explicit JBuffReader(JBuff* buffer) : buffer_(buffer) {}
  std::string_view ClassName() const override { return "JBUFF_READER"; }
  int Open() override;
  int ReadEntry(WString& entry) override;

 private:
  JBuff* buffer_;
};

class JBuffWriter : public WRITER {
 public:
  explicit JBuffWriter(JBuff* buffer) : buffer_(buffer) {}
  std::string_view ClassName() const override { return "JBUFF_WRITER"; }
  int Open() override;
  int WriteEntry(const WString& entry) override;

 private:
  JBuff* buffer_;
};

class OrvamlBuffer {
 public:
  OrvamlBuffer() = default;
  ~OrvamlBuffer();
  OrvamlBuffer(const OrvamlBuffer&) = delete;
  OrvamlBuffer& operator=(const OrvamlBuffer&) = delete;

  void SetInMemory(int flag) { in_memory_ = flag != 0; }
  // An empty base name selects memory mode. None when a writer exists
  // already or a step fails. The text writer belongs to the buffer.
  OrvamlTextWriter* OpenWriter(std::string_view temp_base);
  OrvamlTextWriter* TextWriter() const { return encoder_ ? encoder_->TextWriter() : nullptr; }
  int CloseWriter();
  int OpenReader();
  int ReadEntry(WString& line);
  int CloseReader();
  bool in_memory() const { return in_memory_; }
  const JBuff& jbuff() const { return jbuff_; }

 private:
  std::unique_ptr<StreamChain> writer_chain_;
  std::unique_ptr<StreamChain> reader_chain_;
  OrvamlEncoder* encoder_ = nullptr;
  bool in_memory_ = false;
  JBuff jbuff_;
  std::unique_ptr<TempFile> temp_document_;
};

// A reader node over a buffer (not owned).
class OrvamlBufferBridge : public READER {
 public:
  explicit OrvamlBufferBridge(OrvamlBuffer* buffer) : buffer_(buffer) {}
  std::string_view ClassName() const override { return "ORVAML_BUFFER_BRIDGE"; }
  int Open() override { return buffer_ ? buffer_->OpenReader() : -1; }
  int Close() override { return buffer_ ? buffer_->CloseReader() : 0; }
  int ReadEntry(WString& entry) override { return buffer_ ? buffer_->ReadEntry(entry) : -1; }

 private:
  OrvamlBuffer* buffer_;
};

// Reads an ORVAML document from a reader node below a decoder and hands
// every item but 'd' to the sink (flags are not passed on). Answers the
// read result that ended it (-2 at the normal end).
int orvaml_Replay(READER* lines, OrvamlSink& sink);
