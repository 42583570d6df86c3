/*
 * Turns a request's texts and list into checked protocol lines, sends them, and reads either the
 * lines of a request or the reply to one. A constant table entry per kind drives both directions:
 * FormLines walks its field order to write and ReadFields walks the same order to read, so
 * changing an entry changes both ends. WriteRequest forms all the lines before the header leaves,
 * Send flushes them, and ReceiveReply then consumes the answer on the same connection. The small
 * classes at the end mostly fill text slots; LocalKVCommand also changes how its text travels.
 */
#include "objects/server/protocol_request.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/sys/sys_time.h"
#include "base/text/cstr.h"
#include "base/text/excerpt.h"
#include "base/text/message.h"
#include "base/text/strlist.h"

namespace {

using S = RequestSlot;

// The request kinds in the order of their numbers, with the field lines
// each one writes.
constexpr RequestKind kSesamOpen{REQUEST_SESAM_OPEN, "SesamOpen",
                                 {{{FIELD_LOGIN_IDENTITY, S::kText2}, {FIELD_LOGIN_NAME, S::kText1}}}, 2, 0};
// The last two values are the number of fields used and the items per list element. Fields left
// out of the array are zeroed, so a count one too high here would add a line "0000 " carrying the
// first text again.
constexpr RequestKind kPingPong{REQUEST_PING_PONG, "CPingPong", {{{FIELD_PING, S::kText1}}}, 1, 0};
constexpr RequestKind kImport{REQUEST_IMPORT, "Import",
                              {{{FIELD_SITE, S::kText1}, {FIELD_PRODUCT, S::kText2}, {FIELD_DIRECTORY, S::kText3}}},
                              3, 0};
constexpr RequestKind kGetStruc{REQUEST_GET_STRUC, "CGetStruc", {{{FIELD_PRODUCT, S::kText1}}}, 1, 0};
// With one pair in the list the lines after the name are 1006, then 1011 with the text 1, then
// 1007 and 1008.
constexpr RequestKind kGetKVDocs{REQUEST_GET_KV_DOCS, "CGetKVDocs", {{{FIELD_PRODUCT, S::kText1}}}, 1, 2};
constexpr RequestKind kGetKVDocVers{REQUEST_GET_KV_DOC_VERS, "CGetKVDocVers",
                                    {{{FIELD_PRODUCT, S::kText1}}}, 1, 3};
// Both file names travel as 1008, the remote one first.
constexpr RequestKind kGetFile{REQUEST_GET_FILE, "CGetFile",
                               {{{FIELD_SITE, S::kText1}, {FIELD_ITEM2, S::kText2}, {FIELD_ITEM2, S::kText3}}},
                               3, 0};
// The three local command kinds write the same single 1012 line; only the request number (20, 21
// or 22) tells them apart.
constexpr RequestKind kLocalKVCommand{REQUEST_LOCAL_KV_COMMAND, "LocalKVCommand",
                                      {{{FIELD_COMMAND, S::kText1}}}, 1, 0};
constexpr RequestKind kLocalCFGCommand{REQUEST_LOCAL_CFG_COMMAND, "LocalCFGCommand",
                                       {{{FIELD_COMMAND, S::kText1}}}, 1, 0};
constexpr RequestKind kLocalMSCommand{REQUEST_LOCAL_MS_COMMAND, "LocalMSCommand",
                                      {{{FIELD_COMMAND, S::kText1}}}, 1, 0};
constexpr RequestKind kRemoteMSCommand{REQUEST_REMOTE_MS_COMMAND, "CRemoteMSCommand",
                                       {{{FIELD_SITE, S::kText1}, {FIELD_COMMAND, S::kText2}}}, 2, 0};
constexpr RequestKind kIntroduce{REQUEST_INTRODUCE, "Introduce",
                                 {{{FIELD_PRODUCT, S::kText1}, {FIELD_DIRECTORY, S::kText2}}}, 2, 0};
constexpr RequestKind kUnintroduce{REQUEST_UNINTRODUCE, "Unintroduce", {{{FIELD_PRODUCT, S::kText1}}}, 1, 0};
constexpr RequestKind kKill{REQUEST_KILL, "Kill", {{{FIELD_COMMAND, S::kText1}}}, 1, 0};

// Indexed by an item's position in its element. The codes are not consecutive (1007, 1008, 1013;
// 1009 is the directory), so they can not be computed from the first one.
constexpr int kItemCodes[] = {FIELD_ITEM1, FIELD_ITEM2, FIELD_ITEM3};

std::string Item(const SepList& list, int n) { return list.Get(n); }

// The server's text as it came, but no control byte (other than TAB)
// reaches a terminal or log through it.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, a byte from 128 up would compare as negative and be replaced as a
    // control byte; the cast keeps such text intact.
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) c = '?';
  }
  return out;
}

// A sign or a digit first, digits after: meant as a number.
bool LooksNumeric(std::string_view text) {
  // A lone sign leaves no digits and is no number. "-5" does count as one, so ReceiveReply refuses
  // it as a line count instead of taking it for a text that announces no lines.
  size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (at >= text.size()) return false;
  return std::all_of(text.begin() + static_cast<long>(at), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What became of the connection when a read or write failed.
std::string ConnectionCause(const BufferedSocket& connection, int error) {
  // The end flag is tested before the error number, because a peer closing the connection in the
  // normal way sets no errno.
  if (connection.state() & STREAMBUF_END) return "the connection was closed";
  // A socket receive time-out is reported as EAGAIN, so it gets the same wording as ETIMEDOUT.
  if (error == ETIMEDOUT || error == EAGAIN) return "no reply within the time-out";
  return error != 0 ? std::strerror(error) : "the connection failed";
}

}  // namespace

// Hands the result back so that a caller can note the cause and return in one statement. Nothing
// clears the cause, so one noted by Send is still there after a later ReceiveReply.
int ProtocolRequest::Fail(int result, std::string cause) {
  if (failure_.empty()) failure_ = std::move(cause);
  return result;
}

// The comma is the only separator and is not escaped, so an item must not hold one: "a,b" joined
// with "c" gives "a,b,c,", which no longer splits into the same two items.
std::string proto_JoinPair(std::string_view a, std::string_view b) {
  return std::string(a) + "," + std::string(b) + ",";
}

std::string proto_JoinTriple(std::string_view a, std::string_view b, std::string_view c) {
  return std::string(a) + "," + std::string(b) + "," + std::string(c) + ",";
}

// Items are counted from 1: "x,y," gives a = "x" and b = "y".
void proto_SplitPair(std::string_view text, std::string& a, std::string& b) {
  SepList list;
  list.Set(text, ',');
  a = Item(list, 1);
  b = Item(list, 2);
}

void proto_SplitTriple(std::string_view text, std::string& a, std::string& b, std::string& c) {
  SepList list;
  list.Set(text, ',');
  a = Item(list, 1);
  b = Item(list, 2);
  c = Item(list, 3);
}

bool ProtocolRequest::Sendable(std::string_view text) const {
  // The explicit length 3 is what puts the NUL into the searched set; built from the literal
  // alone, the view would end before it.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) return true;
  // Passing data() to %s relies on the kind's name being a string literal, which ends in a NUL; a
  // view into the middle of a string would not do.
  msg_ReportF(MSG_ERROR, "%s: a field holds a line break or NUL, the request was not sent", kind_.name.data());
  return false;
}

// Sending is all or nothing, so the lines are only collected here. After false the vector may hold
// some of them, even the refused one, and must not be written.
bool ProtocolRequest::FormLines(std::vector<std::string>& lines) const {
  auto add = [&](int code, std::string_view text) {
    // The check sees the text before Encode. For LocalKVCommand the order matters: after encoding,
    // each blank would be a '+' and the line would be refused.
    if (!Sendable(text)) return false;
    lines.push_back(proto_FieldLine(code, Encode(text)));
    // The size includes the code and its blank, five characters, which leaves 122 for the encoded
    // text.
    if (lines.back().size() <= kProtoMaxLine) return true;
    // A cut line would make the server run another command than was meant.
    msg_ReportF(MSG_ERROR, "%s: a line is longer than %zu characters, the request was not sent", kind_.name.data(),
                kProtoMaxLine);
    return false;
  };
  for (int i = 0; i < kind_.field_count; ++i)
    if (!add(kind_.fields[i].code, texts_[static_cast<size_t>(kind_.fields[i].slot)])) return false;
  if (kind_.list_items == 0) return true;
  // The count line goes out even for an empty list, as "1011 0", since ReadFields expects it for
  // each kind with a list. It skips the checks because a few digits always pass them.
  lines.push_back(proto_FieldLine(FIELD_COUNT, std::to_string(list_.size())));
  for (const std::string& element : list_) {
    std::string items[3];
    if (kind_.list_items == 2) {
      proto_SplitPair(element, items[0], items[1]);
    } else {
      proto_SplitTriple(element, items[0], items[1], items[2]);
    }
    for (int i = 0; i < kind_.list_items; ++i)
      if (!add(kItemCodes[i], items[i])) return false;
  }
  return true;
}

int ProtocolRequest::WriteRequest() {
  nothing_sent_ = false;
  ProtocolStatus status(connection_, kind_.number, kind_.name);
  std::vector<std::string> lines;
  if (!FormLines(lines)) {
    nothing_sent_ = true;
    return PROTO_FAILED;
  }
  // The header must come before the lines: it turns mode -1 into 1, and WriteLine looks at the
  // mode to decide whether to scramble. With no text set, its first line carries the kind's number
  // and name, such as "0007 CGetFile".
  if (status.SendHeader() != PROTO_OK) return PROTO_FAILED;
  // The lines already start with their codes, so they go through WriteLine; WriteField would put a
  // second code in front.
  ProtocolMessage writer(connection_);
  for (const std::string& line : lines)
    if (!writer.WriteLine(line)) return PROTO_FAILED;
  return PROTO_OK;
}

int ProtocolRequest::Send() {
  // Cleared so that an error left by some earlier call is not named as the cause.
  errno = 0;
  if (WriteRequest() != PROTO_OK || connection_.Flush() != 0) {
    // A refused line has already been reported and says nothing about the connection, so no
    // connection cause is noted.
    if (nothing_sent_) return PROTO_FAILED;
    return Fail(PROTO_FAILED, "sending the request failed: " + ConnectionCause(connection_, errno));
  }
  return PROTO_OK;
}

// The counterpart of FormLines. Lines must come in the kind's order: one with another code ends
// the reading with 1, and texts stored before it stay in place.
int ProtocolRequest::ReadFields() {
  for (int i = 0; i < kind_.field_count; ++i) {
    std::string text;
    int result = FieldMessage(connection_, kind_.fields[i].code).ReadField(text);
    if (result != PROTO_OK) return result;
    texts_[static_cast<size_t>(kind_.fields[i].slot)] = Decode(text);
  }
  if (kind_.list_items == 0) return PROTO_OK;
  std::string count_text;
  int result = FieldMessage(connection_, FIELD_COUNT).ReadField(count_text);
  if (result != PROTO_OK) return result;
  int count = 0;
  // Emptied before the count is checked, so a refused count leaves no elements of an earlier
  // reading behind.
  list_.clear();
  // The count comes from the peer: the list is never grown past what a
  // client may send, whatever number it names.
  if (!cstr_ToInt(count_text, count) || count < 0 || count > kMaxListElements)
    return Fail(PROTO_FAILED, "a list of " + cstr_Excerpt(count_text, 20) + " elements, more than " +
                                  std::to_string(kMaxListElements) + " or no number");
  for (int n = 0; n < count; ++n) {
    std::string items[3];
    // An element is added only once all its items are read, so a failure halfway leaves whole
    // elements only. Items are not passed through Decode; the one kind that overrides it has no
    // list.
    for (int i = 0; i < kind_.list_items; ++i) {
      result = FieldMessage(connection_, kItemCodes[i]).ReadField(items[i]);
      if (result != PROTO_OK) return result;
    }
    // Rebuilt in the comma form that proto_SplitPair and proto_SplitTriple take apart.
    list_.push_back(kind_.list_items == 2 ? proto_JoinPair(items[0], items[1])
                                          : proto_JoinTriple(items[0], items[1], items[2]));
  }
  return PROTO_OK;
}

int ProtocolRequest::ReceiveReply() {
  ProtocolStatus status(connection_, 0, "");
  int code = 0;
  errno = 0;
  // Code 0 with an ok result means that nothing came or that the first line could not be read;
  // neither is a reply.
  if (status.ReadHeader(code) != PROTO_OK || code == 0) {
    // Tested before the connection state, since an overlong status line is the peer's format error
    // even if the connection has ended too.
    if (status.line_cut()) return Fail(PROTO_FAILED, "a malformed reply: a status line over 127 characters");
    if (connection_.state() != 0) return Fail(PROTO_FAILED, "no reply: " + ConnectionCause(connection_, errno));
    return Fail(PROTO_FAILED, "a malformed reply header");
  }
  // Words the failure of a line after the status line: a wrong code, a lost connection, or else a
  // line that arrived but could not be used.
  auto lost = [&](int result, const char* what) {
    if (result == PROTO_UNEXPECTED) return Fail(result, "an unexpected line in the reply");
    if (connection_.state() != 0) return Fail(result, std::string(what) + ": " + ConnectionCause(connection_, errno));
    return Fail(result, std::string(what) + ": a malformed line");
  };
  FieldMessage data(connection_, FIELD_DATA);
  if (code == STATUS_OK) {
    // The count of data lines that follow; a text that is no number (the
    // name "OK") announces none, but a number out of range or a NUL makes
    // it no reply.
    int lines = 0;
    // "3" makes three data lines follow, "OK" none, and "-1" is refused.
    if (LooksNumeric(status.text()) || status.text().find('\0') != std::string::npos) {
      if (!cstr_ToInt(status.text(), lines) || lines < 0 || lines > net_MaxReplyLines())
        return Fail(PROTO_FAILED, "a malformed reply: the line count " + cstr_Excerpt(status.text()) +
                                      " is not a number from 0 to " + std::to_string(net_MaxReplyLines()));
    }
    std::string ignored;
    // The lines are read although their text is dropped: any left over would be taken for the
    // header of the next reply on this connection.
    for (int i = 0; i < lines; ++i) {
      int result = data.ReadField(ignored);
      if (result == PROTO_OK && ignored.find('\0') != std::string::npos) result = PROTO_FAILED;
      if (result != PROTO_OK) return lost(result, "the reply was cut");
    }
    return PROTO_OK;
  }
  if (code == STATUS_ERROR) {
    // The number is converted with atoi, so a text without leading digits gives 0 and is still
    // accepted.
    int number_result = data.ReadIntField(error_number_);
    if (number_result != PROTO_OK) return lost(number_result, "the error reply was cut");
    std::string text;
    // The text is optional: if its line is missing or empty, the result is still the server's
    // error, with the number already stored.
    if (data.ReadField(text) == PROTO_OK && !text.empty()) {
      // Kept as it came; only the reported copy goes through Printable, so whoever prints
      // error_text() has to filter it.
      error_text_ = text;
      msg_Report(Printable(text), MSG_ERROR);
    }
    return PROTO_SERVER_ERROR;
  }
  return Fail(PROTO_UNEXPECTED, "an unexpected reply code " + std::to_string(code));
}

SesamOpen::SesamOpen(BufferedSocket& connection) : ProtocolRequest(connection, kSesamOpen) {}

SesamOpen::SesamOpen(BufferedSocket& connection, std::string_view login_name)
    : ProtocolRequest(connection, kSesamOpen) {
  SetText(S::kText1, login_name);
  // The identity sits in the second slot although its line (1005) travels first; the kind's field
  // list sets the wire order, not the slot numbers.
  SetText(S::kText2, "g:" + sys_SessionUserId() + ",u:" + sys_UserId() + ",");
}

// The default arguments in the header let this one constructor also build the empty request that
// ReadFields fills; the classes below do the same.
CPingPong::CPingPong(BufferedSocket& connection, std::string_view text) : ProtocolRequest(connection, kPingPong) {
  SetText(S::kText1, text);
}

Import::Import(BufferedSocket& connection, std::string_view site, std::string_view product, std::string_view directory)
    : ProtocolRequest(connection, kImport) {
  SetText(S::kText1, site);
  SetText(S::kText2, product);
  SetText(S::kText3, directory);
}

CGetStruc::CGetStruc(BufferedSocket& connection, std::string_view product) : ProtocolRequest(connection, kGetStruc) {
  SetText(S::kText1, product);
}

// Each element must already have the form proto_JoinPair gives, because FormLines splits it again
// to write its lines.
CGetKVDocs::CGetKVDocs(BufferedSocket& connection, std::string_view product, std::vector<std::string> pairs)
    : ProtocolRequest(connection, kGetKVDocs) {
  SetText(S::kText1, product);
  SetList(std::move(pairs));
}

CGetKVDocVers::CGetKVDocVers(BufferedSocket& connection, std::string_view product, std::vector<std::string> triples)
    : ProtocolRequest(connection, kGetKVDocVers) {
  SetText(S::kText1, product);
  SetList(std::move(triples));
}

CGetFile::CGetFile(BufferedSocket& connection, std::string_view site, std::string_view remote, std::string_view local)
    : ProtocolRequest(connection, kGetFile) {
  SetText(S::kText1, site);
  // Both names travel under 1008, so the peer's code check can not notice them swapped; only the
  // slot order keeps remote and local apart.
  SetText(S::kText2, remote);
  SetText(S::kText3, local);
}

LocalKVCommand::LocalKVCommand(BufferedSocket& connection, std::string_view line)
    : ProtocolRequest(connection, kLocalKVCommand) {
  SetText(S::kText1, line);
}

// "get a b" travels as "get+a+b". The length stays the same, so encoding can not push a line over
// the limit.
std::string LocalKVCommand::Encode(std::string_view text) const {
  std::string out(text);
  std::replace(out.begin(), out.end(), ' ', '+');
  return out;
}

// Undoes Encode exactly only because Sendable refuses a text that already holds a '+'.
std::string LocalKVCommand::Decode(std::string_view text) const {
  std::string out(text);
  std::replace(out.begin(), out.end(), '+', ' ');
  return out;
}

bool LocalKVCommand::Sendable(std::string_view text) const {
  // The base check comes first, so line breaks and NUL are refused here as for the other kinds.
  if (!ProtocolRequest::Sendable(text)) return false;
  if (text.find('+') == std::string_view::npos) return true;
  // The server reads every '+' as a blank: the line would name another path.
  msg_Report("LocalKVCommand: a command line holding '+' can not be sent, the request was not sent", MSG_ERROR);
  return false;
}

LocalCFGCommand::LocalCFGCommand(BufferedSocket& connection, std::string_view text)
    : ProtocolRequest(connection, kLocalCFGCommand) {
  SetText(S::kText1, text);
}

LocalMSCommand::LocalMSCommand(BufferedSocket& connection, std::string_view text)
    : ProtocolRequest(connection, kLocalMSCommand) {
  SetText(S::kText1, text);
}

CRemoteMSCommand::CRemoteMSCommand(BufferedSocket& connection, std::string_view site, std::string_view text)
    : ProtocolRequest(connection, kRemoteMSCommand) {
  // The site takes the first slot, so the command is in SecondText() here, while the local
  // commands have it in FirstText().
  SetText(S::kText1, site);
  SetText(S::kText2, text);
}

Introduce::Introduce(BufferedSocket& connection, std::string_view product, std::string_view directory)
    : ProtocolRequest(connection, kIntroduce) {
  SetText(S::kText1, product);
  SetText(S::kText2, directory);
}

Unintroduce::Unintroduce(BufferedSocket& connection, std::string_view product)
    : ProtocolRequest(connection, kUnintroduce) {
  SetText(S::kText1, product);
}

Kill::Kill(BufferedSocket& connection, std::string_view text) : ProtocolRequest(connection, kKill) {
  SetText(S::kText1, text);
}

// A new kind needs a case here as well as its table entry; without it a peer gets null for the
// number and can not read the request.
std::unique_ptr<ProtocolRequest> proto_NewRequest(int number, BufferedSocket& connection) {
  switch (number) {
    case REQUEST_SESAM_OPEN: return std::make_unique<SesamOpen>(connection);
    case REQUEST_PING_PONG: return std::make_unique<CPingPong>(connection);
    case REQUEST_IMPORT: return std::make_unique<Import>(connection);
    case REQUEST_GET_STRUC: return std::make_unique<CGetStruc>(connection);
    case REQUEST_GET_KV_DOCS: return std::make_unique<CGetKVDocs>(connection);
    case REQUEST_GET_KV_DOC_VERS: return std::make_unique<CGetKVDocVers>(connection);
    case REQUEST_GET_FILE: return std::make_unique<CGetFile>(connection);
    case REQUEST_LOCAL_KV_COMMAND: return std::make_unique<LocalKVCommand>(connection);
    case REQUEST_LOCAL_CFG_COMMAND: return std::make_unique<LocalCFGCommand>(connection);
    case REQUEST_LOCAL_MS_COMMAND: return std::make_unique<LocalMSCommand>(connection);
    case REQUEST_REMOTE_MS_COMMAND: return std::make_unique<CRemoteMSCommand>(connection);
    case REQUEST_INTRODUCE: return std::make_unique<Introduce>(connection);
    case REQUEST_UNINTRODUCE: return std::make_unique<Unintroduce>(connection);
    case REQUEST_KILL: return std::make_unique<Kill>(connection);
    default: return nullptr;
  }
}
