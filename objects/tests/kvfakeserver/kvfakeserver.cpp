// kvfakeserver: the local-server peer of the tests. It listens on
// 127.0.0.1 at a port the system chooses, writes that port to a file, and
// serves one connection at a time: it reads each request with the line
// protocol's own readers, logs it as one line and answers by its rules
// (fake_rules.h). A Kill request is logged and ends the program.
//
//   kvfakeserver --port-file FILE --log FILE [--rules FILE] [--idle SECONDS]
//                [--exec-root DIR [--site-dir DIR]]
//
// With --exec-root, requests that no rule names are served by fake_exec.h:
// command lines run on that store, answering OK or ERROR with the engine's
// messages.
//
// Log lines: "connect", then per request its number, its name and its
// fields in wire order, separated by tabs (control bytes as \xNN); "bad
// request <number>: <result>" when a request cannot be read. Without a
// connection for --idle seconds (default 60) the program ends, so a test
// that dies never leaves it behind. Exit code 0, or 2 on a usage error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/net/sockets.h"
#include "base/net/stream_buffer.h"
#include "base/sys/proc/sys_socket.h"
#include "base/sys/sys_time.h"
#include "objects/server/protocol_request.h"
#include "objects/tests/kvfakeserver/fake_exec.h"
#include "objects/tests/kvfakeserver/fake_rules.h"

namespace {

struct Options {
  std::string port_file;
  std::string log_file;
  std::string rules_file;
  int idle_seconds = 60;
  std::string exec_root;
  std::string site_dir;
};

std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 || c == 127 || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

class Log {
 public:
  explicit Log(const std::string& path) : out_(path, std::ios::app) {}
  void Line(const std::string& line) { out_ << line << '\n' << std::flush; }

 private:
  std::ofstream out_;
};

std::string Describe(const ProtocolRequest& request) {
  std::string line = std::to_string(request.Number()) + "\t" + std::string(request.Name());
  const RequestKind& kind = request.kind();
  const std::string* texts[] = {&request.FirstText(), &request.SecondText(), &request.ThirdText()};
  for (int i = 0; i < kind.field_count; ++i) line += "\t" + Printable(*texts[static_cast<int>(kind.fields[i].slot)]);
  if (kind.list_items > 0) {
    line += "\t" + std::to_string(request.ListCount());
    for (const std::string& element : request.List()) line += "\t" + Printable(element);
  }
  return line;
}

// The reply of a rule; false when the connection is to be closed.
bool Answer(BufferedSocket& connection, const FakeRule& rule) {
  sys_SleepMs(rule.delay_ms);
  switch (rule.answer) {
    case FakeAnswer::kClose: return false;
    case FakeAnswer::kNever: return true;
    case FakeAnswer::kRaw:
      connection.WriteBlock(rule.text.data(), static_cast<int>(rule.text.size()));
      return connection.Flush() == 0;
    case FakeAnswer::kOk:
    case FakeAnswer::kError: break;
  }
  connection.set_mode(rule.plain ? 0 : 1);
  FieldMessage data(connection, FIELD_DATA);
  if (rule.answer == FakeAnswer::kOk) {
    ProtocolStatus status(connection, STATUS_OK, "OK");
    status.set_text(std::to_string(rule.number));
    if (status.SendHeader() != PROTO_OK) return false;
    for (int i = 1; i <= rule.number; ++i)
      if (data.WriteField("line" + std::to_string(i)) != PROTO_OK) return false;
  } else {
    ProtocolStatus status(connection, STATUS_ERROR, "ERROR");
    if (status.SendHeader() != PROTO_OK || data.WriteIntField(rule.number) != PROTO_OK ||
        data.WriteField(rule.text) != PROTO_OK)
      return false;
  }
  return connection.Flush() == 0;
}

enum class Served { kNext, kKilled };

// Requests until the client closes, a request cannot be read, or a rule
// closes the connection.
// 1 when a rule names the request itself (not "*").
bool RuleNames(const std::vector<FakeRule>& rules, std::string_view request) {
  for (const FakeRule& rule : rules) {
    if (rule.request == request) return true;
  }
  return false;
}

Served Serve(BufferedSocket& connection, const std::vector<FakeRule>& rules, const FakeExecutor* executor,
             Log& log) {
  log.Line("connect");
  for (;;) {
    ProtocolStatus header(connection, 0, "");
    int number = 0;
    int result = header.ReadHeader(number);
    if (result == PROTO_OK && number == 0) return Served::kNext;
    std::unique_ptr<ProtocolRequest> request = result == PROTO_OK ? proto_NewRequest(number, connection) : nullptr;
    if (request != nullptr) result = request->ReadFields();
    if (request == nullptr || result != PROTO_OK) {
      log.Line("bad request " + std::to_string(number) + ": " + std::to_string(result));
      return Served::kNext;
    }
    log.Line(Describe(*request));
    if (request->Number() == REQUEST_KILL) return Served::kKilled;
    FakeRule rule = fake_Match(rules, request->Name());
    FakeReply reply;
    if (executor != nullptr && !RuleNames(rules, request->Name()) && executor->Serve(*request, reply)) {
      rule = FakeRule{};
      if (!reply.ok) {
        rule.answer = FakeAnswer::kError;
        rule.number = 1;
        rule.text = reply.text;
      }
    }
    if (!Answer(connection, rule)) return Served::kNext;
  }
}

bool ReadRules(const std::string& path, std::vector<FakeRule>& rules) {
  if (path.empty()) return true;
  std::ifstream in(path);
  if (!in) {
    std::cerr << "kvfakeserver: can not read " << path << "\n";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string error;
    auto rule = fake_ParseRule(line, error);
    if (!rule) {
      std::cerr << "kvfakeserver: " << path << ":" << number << ": " << error << "\n";
      return false;
    }
    rules.push_back(*rule);
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    std::string value = argv[i + 1];
    if (name == "--port-file") {
      options.port_file = value;
    } else if (name == "--log") {
      options.log_file = value;
    } else if (name == "--rules") {
      options.rules_file = value;
    } else if (name == "--exec-root") {
      options.exec_root = value;
    } else if (name == "--site-dir") {
      options.site_dir = value;
    } else if (name == "--idle") {
      options.idle_seconds = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.port_file.empty() && !options.log_file.empty() && options.idle_seconds > 0;
}

// Written beside and renamed, so that a reader never sees half a number.
bool WritePort(const std::string& path, int port) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << "\n";
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: kvfakeserver --port-file FILE --log FILE [--rules FILE] [--idle SECONDS]"
                 " [--exec-root DIR [--site-dir DIR]]\n";
    return 2;
  }
  std::vector<FakeRule> rules;
  if (!ReadRules(options.rules_file, rules)) return 2;
  Socket listener;
  if (listener.Create() != 0 || listener.Bind("127.0.0.1", 0) != 0 || listener.Listen(4) != 0 ||
      !WritePort(options.port_file, listener.LocalPort())) {
    std::cerr << "kvfakeserver: can not listen on 127.0.0.1\n";
    return 1;
  }
  Log log(options.log_file);
  std::unique_ptr<FakeExecutor> executor;
  if (!options.exec_root.empty()) executor = std::make_unique<FakeExecutor>(options.exec_root, options.site_dir);
  while (sys_SocketWait(listener.handle(), options.idle_seconds * 1000) == 1) {
    SocketAddress peer = SocketAddress::ForAccept();
    int handle = listener.AcceptHandle(peer);
    if (handle < 0) continue;
    BufferedSocket connection;
    connection.Attach(handle);
    if (Serve(connection, rules, executor.get(), log) == Served::kKilled) return 0;
  }
  return 0;
}
