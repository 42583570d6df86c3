// The lines of the local-server line protocol.
//
// Every request and reply starts with a raw header "<mode> <count> " (no
// LF, never scrambled), then lines of at most 127 characters ended by LF,
// each "<four-digit code> <text>". The connection's mode says whether the
// lines are scrambled: -1 until the first request (which makes it 1), then
// whatever flag the last reply header carried. A scrambled line is written
// and read whole, with a fresh scrambler on the line protocol's key.
//
// Results of the field operations: 0 ok, 1 a line with another code, 2 the
// line could not be read or written or is malformed.
#pragma once

#include <string>
#include <string_view>

#include "base/net/stream_buffer.h"

// Field codes and the two status kinds.
enum : int {
  FIELD_DATA = 1000,
  FIELD_SITE = 1001,
  FIELD_PING = 1002,
  FIELD_LOGIN_NAME = 1004,
  FIELD_LOGIN_IDENTITY = 1005,
  FIELD_PRODUCT = 1006,
  FIELD_ITEM1 = 1007,
  FIELD_ITEM2 = 1008,
  FIELD_DIRECTORY = 1009,
  FIELD_COUNT = 1011,
  FIELD_COMMAND = 1012,
  FIELD_ITEM3 = 1013,
  STATUS_OK = 5001,
  STATUS_ERROR = 5009,
};

// Results of the protocol operations.
enum : int {
  PROTO_OK = 0,
  PROTO_UNEXPECTED = 1,
  PROTO_FAILED = 2,
  PROTO_SERVER_ERROR = 3,
};

// The longest line text; the peer reads no more.
inline constexpr size_t kProtoMaxLine = 127;
// The longest scrambled line on the wire that is read (a text of 127
// characters scrambles to at most 257 bytes; more is no protocol line).
inline constexpr size_t kProtoMaxWireLine = 1024;

// "%04d %s".
std::string proto_FieldLine(int code, std::string_view text);

class ProtocolMessage {
 public:
  explicit ProtocolMessage(BufferedSocket& connection) : connection_(connection) {}
  virtual ~ProtocolMessage() = default;

  virtual int Number() const { return 0; }
  virtual std::string_view Name() const { return "UNKNOWN"; }

  // One line without its LF (CRs dropped). Plain: at most 127 characters,
  // a longer line comes in pieces of 127. Scrambled: the whole wire line,
  // unscrambled; a wire line over 1024 bytes or a text over 127 characters
  // fails. 1 ok, 0 when the connection ends or fails or the line is bad.
  // line_cut() then says whether the line went on past 127 characters.
  int ReadLine(std::string& line);
  bool line_cut() const { return line_cut_; }
  // Scrambles in mode 1, then writes the text and LF (not flushed). 1 ok, 0.
  int WriteLine(std::string_view text);
  // "%04d %s" with Number; a line over 127 characters is refused (level-8
  // report, nothing written). 0 ok, 2.
  int WriteField(std::string_view text);
  int WriteIntField(int n) { return WriteField(std::to_string(n)); }
  // A line "<code> <text>" whose code is Number: 0 with the text; 1 when the
  // code differs; 2 when no line came or it holds no blank.
  int ReadField(std::string& text);
  int ReadIntField(int& n);

  BufferedSocket& connection() { return connection_; }

 protected:
  BufferedSocket& connection_;
  bool line_cut_ = false;
};

// A line kind named by its field code.
class FieldMessage : public ProtocolMessage {
 public:
  FieldMessage(BufferedSocket& connection, int code) : ProtocolMessage(connection), code_(code) {}
  int Number() const override { return code_; }

 private:
  int code_;
};

// The header and first line of a request (its number and name) or of a
// reply (5001 OK or 5009 ERROR, and a text).
class ProtocolStatus : public ProtocolMessage {
 public:
  ProtocolStatus(BufferedSocket& connection, int number, std::string_view name)
      : ProtocolMessage(connection), number_(number), name_(name) {}
  int Number() const override { return number_; }
  std::string_view Name() const override { return name_; }

  // The raw header "<mode> <count> " (mode -1 becomes 1 first), then the
  // line of the number and the text, or the name when the text is empty.
  // 0, or 2.
  int SendHeader();
  // Reads a header and its first line: the mode becomes the header's flag
  // (1 unless the flag is "0"), `code` the line's number and text() the
  // rest. 0 (with code 0 when nothing came); 2 for an empty count, a line
  // without a blank, or a first line longer than a protocol line (the rest
  // of it would be read as the next line).
  int ReadHeader(int& code);
  // The line SendHeader writes after the raw header.
  std::string FirstLine() const;

  int count() const { return count_; }
  void set_count(int count) { count_ = count; }
  const std::string& text() const { return text_; }
  void set_text(std::string_view text) { text_ = text; }

 private:
  int number_;
  std::string name_;
  int count_ = 1;
  std::string text_;
};
