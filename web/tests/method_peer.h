// A scripted WebDAV peer on loopback that answers by method, each
// connection in a thread of its own, and reports every request it gets as
// one line: "METHOD target" and, after " | ", its If and Lock-Token header
// lines. A PROPFIND is answered by the key "PROPFIND <depth>". Methods named
// to stall have their header read and then nothing more: the peer stops
// reading and holds the connection. "@PORT" in an answer becomes the peer's
// port. Every wait is bounded.
#pragma once

#include <map>
#include <set>
#include <string>

#include "base/net/tests/python_peer.h"
#include "web/tests/scripted_peer.h"

namespace webtest {

class MethodPeer {
 public:
  // `setup` is Python run after the answers are set (for answers too large
  // to pass on a command line).
  MethodPeer(const std::map<std::string, std::string>& answers, const std::set<std::string>& stalled = {},
             const std::string& setup = "")
      : peer_(Script(answers, stalled, setup)) {
    port_ = peer_.Port();
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // The next request line the peer reported; "" when none came in time.
  std::string Request(int timeout_ms = 10000) { return peer_.Line(timeout_ms); }

 private:
  static std::string Script(const std::map<std::string, std::string>& answers, const std::set<std::string>& stalled,
                            const std::string& setup) {
    std::string table = "{";
    for (const auto& [key, answer] : answers) table += "'" + key + "': " + PythonBytes(answer) + ",";
    table += "}";
    std::string stall = "{";
    for (const std::string& method : stalled) stall += "'" + method + "',";
    stall += "''}";
    return "import socket, threading, time\n"
           "answers = " + table + "\n"
           "stalled = " + stall + "\n" + setup +
           "s = socket.socket()\n"
           "s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)\n"
           "s.bind(('127.0.0.1', 0))\n"
           "s.listen(16)\n"
           "port = s.getsockname()[1]\n"
           "print(port, flush=True)\n"
           "out = threading.Lock()\n"
           "def serve(c):\n"
           "    c.settimeout(20)\n"
           "    try:\n"
           "        req = b''\n"
           "        while b'\\r\\n\\r\\n' not in req:\n"
           "            d = c.recv(4096)\n"
           "            if not d: return\n"
           "            req += d\n"
           "        head, _, got = req.partition(b'\\r\\n\\r\\n')\n"
           "        lines = head.decode('latin-1').split('\\r\\n')\n"
           "        method = lines[0].split(' ')[0]\n"
           "        fields = [l for l in lines[1:] if l.lower().startswith(('if:', 'lock-token:'))]\n"
           "        depth = [l.split(':', 1)[1].strip() for l in lines[1:] if l.lower().startswith('depth:')]\n"
           "        with out: print(' '.join(lines[0].split(' ')[:2]) + ' | ' + ' | '.join(fields), flush=True)\n"
           "        if method in stalled:\n"
           "            time.sleep(20)\n"
           "            return\n"
           "        length = [int(l.split(':')[1]) for l in lines[1:] if l.lower().startswith('content-length:')]\n"
           "        left = (length[0] if length else 0) - len(got)\n"
           "        while left > 0:\n"
           "            d = c.recv(min(left, 1 << 20))\n"
           "            if not d: break\n"
           "            left -= len(d)\n"
           "        key = method + (' ' + depth[0] if depth and method == 'PROPFIND' else '')\n"
           "        answer = answers.get(key, answers.get(method, b'HTTP/1.1 405 Not Allowed\\r\\nContent-Length: 0\\r\\n\\r\\n'))\n"
           "        c.sendall(answer.replace(b'@PORT', str(port).encode()))\n"
           "    except OSError:\n"
           "        pass\n"
           "    finally:\n"
           "        c.close()\n"
           "s.settimeout(60)\n"
           "while True:\n"
           "    c, _ = s.accept()\n"
           "    threading.Thread(target=serve, args=(c,), daemon=True).start()\n";
  }

  nettest::PythonPeer peer_;
  int port_ = -1;
};

// An answer with a body and its length.
inline std::string Answer(const std::string& status, const std::string& body, const std::string& fields = "") {
  return "HTTP/1.1 " + status + "\r\n" + fields + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The answer of a granted lock: the token in the header and the body.
inline std::string LockAnswer(const std::string& token) {
  return Answer("200 OK",
                "<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock>"
                "<D:timeout>Second-600</D:timeout><D:locktoken><D:href>" + token +
                    "</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>",
                "Lock-Token: <" + token + ">\r\nContent-Type: text/xml\r\n");
}

}  // namespace webtest
