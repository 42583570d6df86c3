// The plain-file entry decoder and encoder: one text line is one entry.
//
// `UncReader` ("UNC_READER") turns each line of a text file into one entry
// in the file's encoding; an 8-bit file is read byte for byte (Latin-1 with
// the euro sign at 0x80) until a line holds an ESC character, from which on
// the file is taken in the escaped 8-bit form. `UncWriter` ("UNC_WRITER")
// does the reverse and starts a UTF-16 file with its byte-order mark.
#pragma once

#include <string>

#include "base/names/stream_node.h"
#include "base/names/text_file_nodes.h"
#include "base/sys/encodings.h"

class UncReader : public READER {
 public:
  // The file reader is not owned; it must outlive the node.
  explicit UncReader(TextFileReader* file) : file_(file) {}
  std::string_view ClassName() const override { return "UNC_READER"; }
  // Takes the encoding the file reader detected.
  int Open() override;
  int Close() override { return 0; }
  int ReadEntry(WString& entry) override;
  int ReadBlock(char* buffer, size_t size, size_t& count) override;
  int ReadLine8(std::string& line) override;
  int encoding() const { return encoding_; }

 private:
  bool EightBit() const { return encoding_ == ENC_UNKNOWN || encoding_ == ENC_LATIN1 || encoding_ == ENC_ESCAPED; }
  TextFileReader* file_;
  int encoding_ = ENC_UNKNOWN;
  std::string line_;
};

class UncWriter : public WRITER {
 public:
  UncWriter(TextFileWriter* file, int encoding) : file_(file), encoding_(encoding) {}
  std::string_view ClassName() const override { return "UNC_WRITER"; }
  // Writes the byte-order mark of a UTF-16 encoding.
  int Open() override;
  int Close() override { return 0; }
  int WriteEntry(const WString& entry) override;
  int WriteBlock(const char* data, size_t length) override;
  int WriteLine8(std::string_view line) override;
  int encoding() const { return encoding_; }

 private:
  TextFileWriter* file_;
  int encoding_;
  std::string line_;
  WString swapped_;
};

// Conversions of one 8-bit line in a file's encoding.
void doc_DecodeLine(int encoding, std::string_view bytes, WString& out);
void doc_EncodeLine(int encoding, const WString& text, std::string& out);
