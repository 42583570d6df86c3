// The requests of the local-server line protocol.
//
// Life of a request: built on a connection with its arguments -> Send
// (header, lines, flush) -> ReceiveReply (reads the whole reply; the data
// lines are dropped, an ERROR's text is reported) -> destroyed. A peer
// builds the request of the number it read with proto_NewRequest and calls
// ReadFields, which reads the lines in the order Send wrote them.
//
// Every line of a request is formed and checked before the header goes
// out: a line over 127 characters, a field holding CR, LF or NUL (which
// would end the line early in plain mode), or a '+' in a LocalKVCommand
// line (the '+' stands for a blank on the wire) is refused with a level-8
// report, and nothing at all is sent (NothingSent).
//
// Results: 0 ok, 1 an unexpected line, 2 a connection or format failure,
// 3 the server answered ERROR. A reply that is not one (a line count that is
// not a decimal number within net_MaxReplyLines, a NUL in a line) is a
// format failure, never success; failure() then says what was wrong.
//
// A list read by ReadFields holds at most kMaxListElements elements: a
// peer announcing more is refused before anything of the list is kept.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/server/protocol_message.h"

// The request numbers, as they travel in a request's header.
enum RequestNumber : int {
  REQUEST_SESAM_OPEN = 1,
  REQUEST_PING_PONG = 2,
  REQUEST_IMPORT = 3,
  REQUEST_GET_STRUC = 4,
  REQUEST_GET_KV_DOCS = 5,
  REQUEST_GET_KV_DOC_VERS = 6,
  REQUEST_GET_FILE = 7,
  REQUEST_LOCAL_KV_COMMAND = 20,
  REQUEST_LOCAL_CFG_COMMAND = 21,
  REQUEST_LOCAL_MS_COMMAND = 22,
  REQUEST_REMOTE_MS_COMMAND = 40,
  REQUEST_INTRODUCE = 80,
  REQUEST_UNINTRODUCE = 81,
  REQUEST_KILL = 99,
};

// Which member a field line carries.
enum class RequestSlot { kText1, kText2, kText3 };

struct RequestField {
  int code;
  RequestSlot slot;
};

// A request kind: its number, name, field lines in order, and whether a
// list of pairs (2) or triples (3) follows them (0: none).
struct RequestKind {
  int number;
  std::string_view name;
  std::array<RequestField, 3> fields;
  int field_count;
  int list_items;
};

// List elements: items each followed by a comma.
std::string proto_JoinPair(std::string_view a, std::string_view b);
std::string proto_JoinTriple(std::string_view a, std::string_view b, std::string_view c);
void proto_SplitPair(std::string_view text, std::string& a, std::string& b);
void proto_SplitTriple(std::string_view text, std::string& a, std::string& b, std::string& c);

class ProtocolRequest {
 public:
  // The most elements a list read from the wire may hold (a client sends
  // at most 128).
  static constexpr int kMaxListElements = 128;

  virtual ~ProtocolRequest() = default;
  ProtocolRequest(const ProtocolRequest&) = delete;
  ProtocolRequest& operator=(const ProtocolRequest&) = delete;

  // Reads the field lines (and list) into the members: 0, or the first
  // ReadField result that was not 0.
  virtual int ReadFields();
  // Header and every line, not flushed: 0, or 2 (writing stops at the
  // first failure; nothing is written when a line is refused).
  virtual int WriteRequest();
  int NumberDiffers(int n) const { return n != kind_.number ? 1 : 0; }

  // WriteRequest, then flush: 0 or 2.
  int Send();
  // Reads the reply: 0, 1, 2 or 3.
  int ReceiveReply();

  int Number() const { return kind_.number; }
  std::string_view Name() const { return kind_.name; }
  const RequestKind& kind() const { return kind_; }
  const std::string& FirstText() const { return texts_[0]; }
  const std::string& SecondText() const { return texts_[1]; }
  const std::string& ThirdText() const { return texts_[2]; }
  const std::vector<std::string>& List() const { return list_; }
  int ListCount() const { return static_cast<int>(list_.size()); }
  // After ERROR: the server's number and text.
  int error_number() const { return error_number_; }
  const std::string& error_text() const { return error_text_; }
  // Set when WriteRequest refused a line: not one byte went out.
  bool NothingSent() const { return nothing_sent_; }
  // Why Send, ReceiveReply or ReadFields failed; "" when nothing did.
  const std::string& failure() const { return failure_; }

 protected:
  ProtocolRequest(BufferedSocket& connection, const RequestKind& kind) : connection_(connection), kind_(kind) {}
  void SetText(RequestSlot slot, std::string_view text) { texts_[static_cast<size_t>(slot)] = text; }
  void SetList(std::vector<std::string> list) { list_ = std::move(list); }
  // The wire text of a field and back (LocalKVCommand turns blanks into '+').
  virtual std::string Encode(std::string_view text) const { return std::string(text); }
  virtual std::string Decode(std::string_view text) const { return std::string(text); }
  // False when the text cannot travel in a field; reports why.
  virtual bool Sendable(std::string_view text) const;

 private:
  // The data lines in their order, or false when one is refused.
  bool FormLines(std::vector<std::string>& lines) const;
  // Notes the cause (the first one stays) and answers the result.
  int Fail(int result, std::string cause);

  BufferedSocket& connection_;
  const RequestKind& kind_;
  std::array<std::string, 3> texts_;
  std::vector<std::string> list_;
  int error_number_ = 0;
  std::string error_text_;
  bool nothing_sent_ = false;
  std::string failure_;
};

// The request of a number read from the wire, with empty members; null for
// a number no request has.
std::unique_ptr<ProtocolRequest> proto_NewRequest(int number, BufferedSocket& connection);

// The request classes, one per kind. The constructor with only the
// connection builds a request to read with ReadFields.

class SesamOpen final : public ProtocolRequest {
 public:
  explicit SesamOpen(BufferedSocket& connection);
  // The login identity "g:<session user>,u:<user>," is the process's own.
  SesamOpen(BufferedSocket& connection, std::string_view login_name);
};

class CPingPong final : public ProtocolRequest {
 public:
  explicit CPingPong(BufferedSocket& connection, std::string_view text = {});
};

class Import final : public ProtocolRequest {
 public:
  explicit Import(BufferedSocket& connection, std::string_view site = {}, std::string_view product = {},
                  std::string_view directory = {});
};

class CGetStruc final : public ProtocolRequest {
 public:
  explicit CGetStruc(BufferedSocket& connection, std::string_view product = {});
};

class CGetKVDocs final : public ProtocolRequest {
 public:
  explicit CGetKVDocs(BufferedSocket& connection, std::string_view product = {}, std::vector<std::string> pairs = {});
};

class CGetKVDocVers final : public ProtocolRequest {
 public:
  explicit CGetKVDocVers(BufferedSocket& connection, std::string_view product = {},
                         std::vector<std::string> triples = {});
};

class CGetFile final : public ProtocolRequest {
 public:
  explicit CGetFile(BufferedSocket& connection, std::string_view site = {}, std::string_view remote = {},
                    std::string_view local = {});
};

class LocalKVCommand final : public ProtocolRequest {
 public:
  explicit LocalKVCommand(BufferedSocket& connection, std::string_view line = {});

 protected:
  std::string Encode(std::string_view text) const override;
  std::string Decode(std::string_view text) const override;
  bool Sendable(std::string_view text) const override;
};

class LocalCFGCommand final : public ProtocolRequest {
 public:
  explicit LocalCFGCommand(BufferedSocket& connection, std::string_view text = {});
};

class LocalMSCommand final : public ProtocolRequest {
 public:
  explicit LocalMSCommand(BufferedSocket& connection, std::string_view text = {});
};

class CRemoteMSCommand final : public ProtocolRequest {
 public:
  explicit CRemoteMSCommand(BufferedSocket& connection, std::string_view site = {}, std::string_view text = {});
};

class Introduce final : public ProtocolRequest {
 public:
  explicit Introduce(BufferedSocket& connection, std::string_view product = {}, std::string_view directory = {});
};

class Unintroduce final : public ProtocolRequest {
 public:
  explicit Unintroduce(BufferedSocket& connection, std::string_view product = {});
};

class Kill final : public ProtocolRequest {
 public:
  explicit Kill(BufferedSocket& connection, std::string_view text = {});
};
