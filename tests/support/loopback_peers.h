// Peers for the network tests on threads of their own, over real sockets on 127.0.0.1: a plain
// listening peer that serves connections with a handler, and a small HTTP/1.0 server on it.
// Windows builds only.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame_bytes.h"

inline const unsigned char kLoopback[4] = {127, 0, 0, 1};

inline std::string Pattern(std::size_t size, int seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return out;
}

// Blocking socket helpers of the peers, each bounded by a 10-second receive time-out.
inline bool SendAll(SOCKET s, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const int n = send(s, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

inline bool RecvExactly(SOCKET s, std::size_t size, std::string* out) {
  out->resize(size);
  std::size_t at = 0;
  while (at < size) {
    const int n = recv(s, out->data() + at, static_cast<int>(size - at), 0);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

inline bool RecvFrame(SOCKET s, std::string* payload) {
  std::string prefix;
  if (!RecvExactly(s, 4, &prefix)) return false;
  return RecvExactly(s, PrefixLength(prefix), payload);
}

// Room in the socket for a whole flood, so that it waits there for the client.
inline void GiveRoomToSend(SOCKET s) {
  const int room = 1 << 20;
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&room), sizeof room);
}

// Reads until the peer closes (or the time-out).
inline std::string RecvUntilClosed(SOCKET s) {
  std::string out;
  char buffer[4096];
  int n;
  while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// A peer on its own thread: listens on an ephemeral port of 127.0.0.1 and serves `connections`
// connections one after another with the handler, each socket closed after it.
class Peer {
 public:
  Peer(int connections, std::function<void(SOCKET, int)> handler) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, connections, handler] {
      for (int i = 0; i < connections; ++i) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_, &set);
        timeval wait{10, 0};
        if (select(0, &set, nullptr, nullptr, &wait) != 1) return;
        SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        const DWORD timeout = 10000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                   sizeof timeout);
        handler(s, i);
        closesocket(s);
      }
    });
  }
  ~Peer() {
    Join();
    closesocket(listener_);
    WSACleanup();
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  SOCKET listener_;
  int port_ = 0;
  std::thread thread_;
};

// A small HTTP/1.0 server: each connection's request (head, and as many body bytes as its
// Content-Length says) is kept, and the next canned response is sent; the connection is closed
// after it unless the response is marked to be held open until the client closes.
struct HttpExchange {
  std::string response;
  bool holdOpen = false;
  int closeDelayMs = 0;  // a pause between the last byte and the close
};

class HttpServer {
 public:
  explicit HttpServer(std::vector<HttpExchange> exchanges)
      : exchanges_(std::move(exchanges)),
        peer_(static_cast<int>(exchanges_.size()), [this](SOCKET s, int i) { Serve(s, i); }) {}
  int port() const { return peer_.port(); }
  std::vector<std::string> requests;
  std::atomic<int> requestsRead{0};   // requests read whole, counted before the answer goes
  std::atomic<int> responsesSent{0};  // responses handed to the socket whole

 private:
  void Serve(SOCKET s, int i) {
    std::string request;
    char c;
    while (request.find("\r\n\r\n") == std::string::npos &&
           request.find("\n\n") == std::string::npos && recv(s, &c, 1, 0) == 1)
      request += c;
    const std::size_t at = request.find("Content-Length: ");
    if (at != std::string::npos) {
      std::string body;
      RecvExactly(s, std::stoul(request.substr(at + 16)), &body);
      request += body;
    }
    requests.push_back(request);
    ++requestsRead;
    GiveRoomToSend(s);
    SendAll(s, exchanges_[i].response);
    ++responsesSent;
    if (exchanges_[i].holdOpen) RecvUntilClosed(s);
    Sleep(static_cast<DWORD>(exchanges_[i].closeDelayMs));
  }

  std::vector<HttpExchange> exchanges_;
  Peer peer_;
};
