// A scripted HTTP peer on loopback: for each connection in turn it reads the
// request header (and, when told, the body), reports the first 4 KiB it
// read (more would fill the pipe that the test reads only afterwards), and
// sends the given pieces of answer (50 ms apart, so that each arrives in a
// receive of its own), then closes, or
// stays silent when told to. "@PORT" in a piece becomes the peer's own port
// (five digits, as the system's ephemeral ports are), so that an answer can
// name the peer's URL. Every wait is bounded.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/net/tests/python_peer.h"

namespace webtest {

struct PeerAnswer {
  std::vector<std::string> pieces;
  bool silent_after = false;  // hold the connection open without a word
  bool read_body = false;     // take the request's Content-Length bytes first
  // The pieces are Python expressions of bytes, not the bytes: an answer
  // larger than a command line holds is made by the peer
  // ("b'X: ' + b'x' * 100000").
  bool python = false;
};

inline std::string PythonBytes(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return "bytes.fromhex('" + hex + "')";
}

class ScriptedPeer {
 public:
  explicit ScriptedPeer(const std::vector<PeerAnswer>& answers, const std::string& host = "127.0.0.1")
      : peer_(Script(answers, host)), host_(host) {
    port_ = peer_.Port();
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://" + host_ + ":" + std::to_string(port_) + path; }
  // The next request header the peer received; "" when none came in time.
  std::string Request() {
    std::string hex = peer_.Line(10000);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
  }

 private:
  static std::string Script(const std::vector<PeerAnswer>& answers, const std::string& host) {
    std::string list = "[";
    for (const PeerAnswer& answer : answers) {
      list += "([";
      for (const std::string& piece : answer.pieces) list += (answer.python ? "(" + piece + ")" : PythonBytes(piece)) + ",";
      list += answer.silent_after ? "], True, " : "], False, ";
      list += answer.read_body ? "True)," : "False),";
    }
    list += "]";
    return "import socket, time\n"
           "s = socket.socket()\n"
           "s.bind(('" + host + "', 0))\n"
           "s.listen(4)\n"
           "print(s.getsockname()[1], flush=True)\n"
           "s.settimeout(20)\n"
           "for pieces, silent, whole in " + list + ":\n"
           "    c, _ = s.accept()\n"
           "    c.settimeout(10)\n"
           "    req = b''\n"
           "    while b'\\r\\n\\r\\n' not in req:\n"
           "        d = c.recv(65536)\n"
           "        if not d: break\n"
           "        req += d\n"
           "    if whole:\n"
           "        head, _, got = req.partition(b'\\r\\n\\r\\n')\n"
           "        length = [int(l.split(b':')[1]) for l in head.split(b'\\r\\n') if l.lower().startswith(b'content-length:')]\n"
           "        left = (length[0] if length else 0) - len(got)\n"
           "        while left > 0:\n"
           "            d = c.recv(min(left, 1 << 20))\n"
           "            if not d: break\n"
           "            left -= len(d)\n"
           "    print(req[:4096].hex(), flush=True)\n"
           "    try:\n"
           "        for piece in pieces:\n"
           "            c.sendall(piece.replace(b'@PORT', str(s.getsockname()[1]).encode()))\n"
           "            time.sleep(0.05)\n"
           "        if silent: time.sleep(15)\n"
           "    except OSError:\n"
           "        pass\n"
           "    c.close()\n";
  }

  nettest::PythonPeer peer_;
  std::string host_;
  int port_ = -1;
};

}  // namespace webtest
