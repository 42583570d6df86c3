// TCP/IP calls of the platform, for the network layer (base/net).
//
// Every call here retries when a signal interrupts it, never raises SIGPIPE
// (a peer that went away is an error answer, not the end of the program),
// and answers -1 with errno set on failure. Waits are bounded where a
// time-out is given: a wait that runs out answers -1 with errno ETIMEDOUT,
// so callers treat it as any other receive or connect error.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <string_view>

// A new socket descriptor (close-on-exec), or -1.
int sys_SocketOpen(int family, int type, int protocol);
// Closes a descriptor; 0 or -1.
int sys_SocketClose(int fd);
// Fills the IPv4 address of a host: a dotted address as it is, else the
// first IPv4 address of a name lookup; an empty host is the any-address.
// 0, or -1 when the host is unknown (the address is then zero).
int sys_ResolveIPv4(std::string_view host, in_addr& out);
// A dotted IPv4 address only (no lookup); 0, or -1 when it does not parse.
int sys_ParseIPv4(std::string_view host, in_addr& out);
// Connects within timeout_ms (< 0 waits as long as the system does).
int sys_SocketConnect(int fd, const sockaddr_in& address, int timeout_ms);
int sys_SocketBind(int fd, const sockaddr_in& address);
int sys_SocketListen(int fd, int backlog);
// Sets an integer socket option at SOL_SOCKET.
int sys_SocketOption(int fd, int option, int value);
// Waits up to timeout_ms (< 0 for ever) until the socket is readable (a
// listening socket: a connection waits). 1 ready, 0 time-out, -1 error.
int sys_SocketWait(int fd, int timeout_ms);
// Accepts a connection, blocking until one comes; the new descriptor
// (close-on-exec) with the peer's address, or -1.
int sys_SocketAccept(int fd, sockaddr_in* peer);
// Receives once: waits up to timeout_ms (< 0 for ever) for data. The byte
// count, 0 at the end of the stream, -1 on error or time-out.
ssize_t sys_SocketReceive(int fd, void* buffer, size_t size, int timeout_ms);
// Sends once (it may move fewer bytes than asked); the count or -1.
ssize_t sys_SocketSend(int fd, const void* data, size_t length);
// Waits up to timeout_ms (< 0 for ever) until the socket takes more bytes.
// 1 ready, 0 time-out, -1 error (EINTR when a signal asks to stop).
int sys_SocketWaitWritable(int fd, int timeout_ms);
// Sends what the socket takes at once, never waiting for room; the count,
// or -1 (EAGAIN when it takes nothing now).
ssize_t sys_SocketSendNow(int fd, const void* data, size_t length);
int sys_SocketShutdown(int fd, int how);
// The port a bound socket listens on, in host order; -1 on error.
int sys_SocketLocalPort(int fd);
// The bytes sent on a stream socket that the peer has not acknowledged yet
// (still queued in the kernel or on the way); -1 on error.
long sys_SocketUnsent(int fd);
