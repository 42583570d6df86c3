# A hostile HTTP peer on loopback for the web client's tests.
#
# usage: hostile_http.py DOCUMENT [SMALL]
# Listens on 127.0.0.1 (and the same port on 127.0.0.2 for cross-host
# redirects), prints the port, and answers each request by the last part of
# its path. DOCUMENT is served whole, slowly, at /big.r6 with a fixed
# Last-Modified, and "304" when the request carries If-Modified-Since; the
# start of each such download is printed as a line "big". SMALL is served
# at once: dated under names in Cyrillic, without a Last-Modified at
# /undated.r6, and changed in the second of the answer at /fresh.r6. Any
# name under /huge/ (with a length) or /hugechunked/ (chunked) is 2 GiB of
# one line, generated as it goes. A name ending in ".txt" is answered with
# "text of " and the name as asked.
import email.utils
import socket
import struct
import sys
import threading
import time

DOCUMENT = open(sys.argv[1], 'rb').read() if len(sys.argv) > 1 else b''
DATED = b'Last-Modified: Mon, 14 Dec 2026 09:12:40 GMT\r\n'
SMALL = open(sys.argv[2], 'rb').read() if len(sys.argv) > 2 else b''
CYRILLIC = ('%D0%B6.r6', '%D1%8F.r6')


def read_request(conn):
    data = b''
    while b'\r\n\r\n' not in data:
        piece = conn.recv(4096)
        if not piece:
            return None
        data += piece
    return data.decode('latin-1')


def serve(conn, port):
    request = read_request(conn)
    if request is None:
        return
    path = request.split(' ')[1]
    name = path.rsplit('/', 1)[-1]
    host = request.split('Host: ', 1)[-1].split('\r\n', 1)[0]
    if path.startswith('/huge/') or path.startswith('/hugechunked/'):
        # A settings or level file of 2 GiB on one line, made as it is sent.
        block = b'x' * 65536
        if path.startswith('/huge/'):
            conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Content-Length: %d\r\n\r\n' % (2 << 30))
            for _ in range((2 << 30) // len(block)):
                conn.sendall(block)
        else:
            conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Transfer-Encoding: chunked\r\n\r\n')
            for _ in range((2 << 30) // len(block)):
                conn.sendall(b'%x\r\n' % len(block) + block + b'\r\n')
            conn.sendall(b'0\r\n\r\n')
    elif name == 'endless.r6':
        conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Transfer-Encoding: chunked\r\n\r\n')
        block = b'%x\r\n' % 65536 + b'e' * 65536 + b'\r\n'
        while True:
            conn.sendall(block)
    elif name == 'trickle.r6':
        conn.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n')
        while True:
            conn.sendall(b't')
            time.sleep(0.3)
    elif name == 'stall.r6':
        conn.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nsome')
        time.sleep(30)
    elif name == 'cut.r6':
        conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Content-Length: 100000\r\n\r\n' + b'c' * 5000)
    elif name == 'reset.r6':
        conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Content-Length: 100000\r\n\r\n' + b'r' * 5000)
        time.sleep(0.1)
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
    elif name == 'notmod.r6':
        conn.sendall(b'HTTP/1.1 304 Not Modified\r\n\r\n')
    elif name == 'loop.r6':
        conn.sendall(b'HTTP/1.1 302 Found\r\nLocation: loop.r6\r\nContent-Length: 0\r\n\r\n')
    elif name == 'elsewhere.r6':
        conn.sendall(b'HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:%d/auth.r6\r\n\r\n' % port)
    elif name == 'auth.r6':
        conn.sendall(b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="inner"\r\n'
                     b'Content-Length: 0\r\n\r\n')
    elif name == 'file.r6':
        conn.sendall(b'HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n')
    elif name == 'badstatus.r6':
        conn.sendall(b'garbage\x01 in place of a status line\r\n\r\n')
    elif name == 'badchunk.r6':
        conn.sendall(b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n')
    elif name in CYRILLIC or name in ('undated.r6', 'fresh.r6'):
        fields = DATED if name in CYRILLIC else b''
        if name == 'fresh.r6':
            now = email.utils.formatdate(usegmt=True).encode()
            fields = b'Last-Modified: ' + now + b'\r\nDate: ' + now + b'\r\n'
        conn.sendall(b'HTTP/1.1 200 OK\r\n' + fields + b'Content-Length: %d\r\n\r\n' % len(SMALL) + SMALL)
    elif name == 'big.r6':
        if 'If-Modified-Since:' in request:
            conn.sendall(b'HTTP/1.1 304 Not Modified\r\n\r\n')
            return
        conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Content-Length: %d\r\n\r\n' % len(DOCUMENT))
        # One write for the whole line: print() writes the text and its end
        # apart, so two downloads starting together could share a line.
        sys.stdout.write('big\n')
        sys.stdout.flush()
        for at in range(0, len(DOCUMENT), 32768):
            conn.sendall(DOCUMENT[at:at + 32768])
            time.sleep(0.002)
    elif name.endswith('.txt'):
        # A text of its own for each name, so that two names that should
        # give two outputs can be told apart.
        body = b'text of ' + name.encode('latin-1') + b'\r\n'
        conn.sendall(b'HTTP/1.1 200 OK\r\n' + DATED + b'Content-Length: %d\r\n\r\n' % len(body) + body)
    else:
        conn.sendall(b'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n')


def handle(conn, port):
    try:
        serve(conn, port)
    except OSError:
        pass
    finally:
        conn.close()


def accept_loop(listener, port):
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, port), daemon=True).start()


first = socket.socket()
first.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
first.bind(('127.0.0.1', 0))
first.listen(64)
port = first.getsockname()[1]
second = socket.socket()
second.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
second.bind(('127.0.0.2', port))
second.listen(64)
threading.Thread(target=accept_loop, args=(second, port), daemon=True).start()
print(port, flush=True)
accept_loop(first, port)
