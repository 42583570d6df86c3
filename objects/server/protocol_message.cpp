#include "objects/server/protocol_message.h"

#include <cstdlib>

#include "base/text/message.h"
#include "base/text/scrambler.h"

namespace {

// A header word longer than this is no header: the reader stops rather than
// collect whatever a broken peer streams.
constexpr size_t kMaxHeaderWord = 16;

// The first byte always, then bytes up to a blank (taken off) or the end.
// False when the word grows past the bound.
bool ReadHeaderWord(StreamBuffer& stream, std::string& word) {
  word.clear();
  int byte = stream.GetByte();
  if (byte < 0) return true;
  word.push_back(static_cast<char>(byte));
  while ((byte = stream.GetByte()) >= 0 && byte != ' ') {
    if (word.size() >= kMaxHeaderWord) return false;
    word.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

std::string proto_FieldLine(int code, std::string_view text) {
  std::string line = msg_Format("%04d ", code);
  line.append(text);
  return line;
}

int ProtocolMessage::ReadLine(std::string& line) {
  line.clear();
  line_cut_ = false;
  const bool scrambled = connection_.mode() == 1;
  const size_t limit = scrambled ? kProtoMaxWireLine : kProtoMaxLine;
  for (;;) {
    int byte = connection_.GetByte();
    if (byte < 0) return 0;
    if (byte == '\n') break;
    if (byte == '\r') continue;
    if (line.size() >= limit) return 0;
    line.push_back(static_cast<char>(byte));
    if (!scrambled && line.size() == kProtoMaxLine) {
      // The rest of a longer plain line is the next line; an LF right after
      // the 127th character still ends this one.
      int next;
      while ((next = connection_.PeekByte()) == '\r') connection_.GetByte();
      if (next == '\n') {
        connection_.GetByte();
      } else {
        line_cut_ = true;
      }
      return 1;
    }
  }
  if (scrambled) {
    line = scrambler_Unscramble(ScramblerUse::kLineProtocol, line);
    if (line.size() > kProtoMaxLine) return 0;
  }
  return 1;
}

int ProtocolMessage::WriteLine(std::string_view text) {
  if (connection_.mode() == 1) return connection_.WriteLine(scrambler_Scramble(ScramblerUse::kLineProtocol, text)) == 0;
  return connection_.WriteLine(text) == 0;
}

int ProtocolMessage::WriteField(std::string_view text) {
  std::string line = proto_FieldLine(Number(), text);
  if (line.size() > kProtoMaxLine) {
    // A cut line would make the peer act on other text than was meant.
    msg_ReportF(MSG_ERROR, "%04d: protocol line longer than %zu characters, not sent", Number(), kProtoMaxLine);
    return PROTO_FAILED;
  }
  return WriteLine(line) ? PROTO_OK : PROTO_FAILED;
}

int ProtocolMessage::ReadField(std::string& text) {
  text.clear();
  std::string line;
  if (!ReadLine(line)) return PROTO_FAILED;
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return PROTO_FAILED;
  if (std::atoi(line.substr(0, blank).c_str()) != Number()) return PROTO_UNEXPECTED;
  text = line.substr(blank + 1);
  return PROTO_OK;
}

int ProtocolMessage::ReadIntField(int& n) {
  std::string text;
  int result = ReadField(text);
  if (result == PROTO_OK) n = std::atoi(text.c_str());
  return result;
}

std::string ProtocolStatus::FirstLine() const { return proto_FieldLine(number_, text_.empty() ? name_ : text_); }

int ProtocolStatus::SendHeader() {
  if (connection_.mode() == -1) connection_.set_mode(1);
  std::string header = msg_Format("%d %d ", connection_.mode(), count_);
  if (connection_.WriteBlock(header.data(), static_cast<int>(header.size())) != static_cast<int>(header.size()))
    return PROTO_FAILED;
  return WriteField(text_.empty() ? name_ : text_);
}

int ProtocolStatus::ReadHeader(int& code) {
  code = 0;
  connection_.set_mode(1);
  std::string word;
  if (!ReadHeaderWord(connection_, word)) return PROTO_FAILED;
  if (word.empty()) return PROTO_OK;
  if (word == "0") connection_.set_mode(0);
  if (!ReadHeaderWord(connection_, word)) return PROTO_FAILED;
  if (word.empty()) return PROTO_FAILED;
  count_ = std::atoi(word.c_str());
  std::string line;
  if (!ReadLine(line)) return PROTO_OK;
  if (line_cut_) return PROTO_FAILED;
  size_t start = line.find_first_not_of(' ');
  size_t blank = start == std::string::npos ? std::string::npos : line.find(' ', start);
  if (blank == std::string::npos) return PROTO_FAILED;
  code = std::atoi(line.substr(start, blank - start).c_str());
  text_ = line.substr(blank + 1);
  return PROTO_OK;
}
