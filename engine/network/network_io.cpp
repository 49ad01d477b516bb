// Moving bytes: the framed connections' rings filled from and emptied into their sockets, and the
// calls that read, peek, send and ask about a connection.
#include "network/network_state.h"
// network_state.h brings in WinSock before windows.h.
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "network/network.h"

namespace {

// The most receive steps one turn takes, so that a peer that keeps sending cannot hold the caller.
constexpr int kReceiveStepsPerTurn = 256;
// A ring emptied by a read gives its storage back when it is larger than this.
constexpr int kKeptRingCapacity = 64 * 1024;

std::int64_t HeldBy(const NetWorkSocketData& record) {
  return std::int64_t{record.receive.ring.count} + record.receive.remaining;
}

// Cuts a connection off for holding the most when all together would pass the bound: its received
// bytes are thrown away, and the next pump with the close flag closes it as broken.
void CutOff(NetWorkSocketData* record) {
  char address[16];
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record->address);
  std::snprintf(address, sizeof address, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  WriteLogFormat("受信データの合計が上限を超えたので %s:%d との接続を切りました (%lld byte)",
                 address, ntohs(record->port), static_cast<long long>(HeldBy(*record)));
  record->error = 1;
  RingRelease(&record->receive.ring);
  record->receive.remaining = 0;
  record->receive.prefixHeld = 0;
}

// The admit procedure of every framed connection's receive side: a message that would take all the
// rings together past kNetWorkMaxTotalQueuedBytes cuts off the connection holding the most
// (counting the message for its own), until it fits or the asker itself was cut off.
int AdmitWithinTotal(void* context, std::int32_t length) {
  auto* asker = static_cast<NetWorkSocketData*>(context);
  for (;;) {
    if (NetWorkBytesHeld() + length <= kNetWorkMaxTotalQueuedBytes) return 1;
    NetWorkSocketData* largest = asker;
    std::int64_t most = HeldBy(*asker) + length;
    for (NetWorkSocketData& record : g_netWorkSockets) {
      if (record.inUse && !record.error && HeldBy(record) > most) {
        largest = &record;
        most = HeldBy(record);
      }
    }
    CutOff(largest);
    if (largest == asker) return 0;
  }
}

int StreamResultOfSocketError() {
  return WSAGetLastError() == WSAEWOULDBLOCK ? kStreamBlocked : kStreamFailed;
}

int ReadSocket(void* context, void* buffer, int length) {
  return ReadFromSocket(*static_cast<SOCKET*>(context), buffer, length, 0);
}

int WriteSocket(void* context, const void* data, int length) {
  return WriteToSocket(*static_cast<SOCKET*>(context), data, length);
}

int InvalidHandle(const char* call) {
  return WriteLogFormat("有効なネットワークハンドルではありません in %s", call);
}

int BrokenHandle(const char* call) {
  return WriteLogFormat("このネットワークハンドルにはエラーが発生しています in %s", call);
}

// The checks every call on a handle starts with: the network is up, the handle is valid (logged
// as invalid when invalidMessage), the window's messages are pumped once unless the call runs
// from the socket messages themselves, and the connection is not broken (logged). The record, or
// null.
NetWorkSocketData* EnterCall(int handle, const char* call, bool invalidMessage, bool pump = true) {
  if (!g_netWork.ready) return nullptr;
  if (!GetNetWorkSocket(handle)) {
    if (invalidMessage) InvalidHandle(call);
    return nullptr;
  }
  if (pump) PumpNetWorkMessages(0);
  NetWorkSocketData* record = GetNetWorkSocket(handle);
  if (record && record->error) {
    BrokenHandle(call);
    return nullptr;
  }
  return record;
}

int ReceiveOrPeek(int handle, void* buffer, int size, int peek, const char* call) {
  if (size < 0 || (!buffer && size > 0)) return -1;
  NetWorkSocketData* record = EnterCall(handle, call, true);
  if (!record) return -1;
  if (!record->framed)
    return recv(record->socket, static_cast<char*>(buffer), size, peek ? MSG_PEEK : 0);
  if (ServeReceive(record) == kFrameRefused) return -1;
  RingBuffer& ring = record->receive.ring;
  if (RingGet(&ring, size, buffer, peek) == -1) return -1;
  if (ring.count == 0 && record->receive.remaining == 0 && ring.capacity > kKeptRingCapacity)
    RingRelease(&ring);
  ServeReceive(record);
  return 0;
}

// Steps while bytes move, at most maxSteps, pumping the network window between steps; skipped
// while the guard is up, since the pump can dispatch another event for the same connection.
template <typename Step>
int ServeGuarded(int* guard, int maxSteps, Step step) {
  if (*guard) return kFrameWaiting;
  *guard = 1;
  int result;
  int steps = 0;
  do {
    result = step();
  } while (result == kFrameMoved && ++steps < maxSteps && PumpNetWorkMessages(0) == 0);
  *guard = 0;
  return result;
}

}  // namespace

int ReadFromSocket(SOCKET socket, void* buffer, int length, int flags) {
  const int got = recv(socket, static_cast<char*>(buffer), length, flags);
  return got == SOCKET_ERROR ? StreamResultOfSocketError() : got;
}

int WriteToSocket(SOCKET socket, const void* data, int length) {
  const int sent = send(socket, static_cast<const char*>(data), length, 0);
  if (sent == SOCKET_ERROR) return StreamResultOfSocketError();
  return sent == 0 ? kStreamBlocked : sent;
}

std::int64_t NetWorkBytesHeld() {
  std::int64_t total = 0;
  for (const NetWorkSocketData& record : g_netWorkSockets)
    if (record.inUse) total += HeldBy(record);
  return total;
}

int ServeReceive(NetWorkSocketData* record) {
  if (record->receiving) return kFrameWaiting;
  record->receive.admit = AdmitWithinTotal;
  record->receive.admitContext = record;
  // A turn of another connection, run from this one's pump, may cut this one off.
  const int step = ServeGuarded(&record->receiving, kReceiveStepsPerTurn, [record] {
    if (record->error) return kFrameRefused;
    return FrameReceiveStep(&record->receive, ReadSocket, &record->socket);
  });
  if (step == kFrameRefused) record->error = 1;
  // A turn that ended while bytes still moved may have left some behind. The socket's read event
  // for them may have been taken by the turn itself, so the pump asks again.
  record->receiveMore = step == kFrameMoved;
  return step;
}

int ServeSend(NetWorkSocketData* record) {
  // The socket reports room again only after a send was refused, so sending goes on until then.
  return ServeGuarded(&record->sending, INT_MAX, [record] {
    return FrameSendStep(&record->send, WriteSocket, &record->socket);
  });
}

// These two do not pump on entry: they run from the socket messages, and from calls that have
// just pumped.
int RecvSocket(int handle) {
  NetWorkSocketData* record = EnterCall(handle, "RecvSocket", true, false);
  if (!record) return -1;
  return record->framed && ServeReceive(record) == kFrameRefused ? -1 : 0;
}

int SendSocket(int handle) {
  NetWorkSocketData* record = EnterCall(handle, "SendSocket", true, false);
  if (!record) return -1;
  if (record->framed) ServeSend(record);
  return 0;
}

int NetWorkRecvBody(int handle, void* buffer, int size) {
  return ReceiveOrPeek(handle, buffer, size, 0, "NetWorkRecv");
}

int NetWorkRecvToPeekBody(int handle, void* buffer, int size) {
  return ReceiveOrPeek(handle, buffer, size, 1, "NetWorkRecvToPeek");
}

int NetWorkSendBody(int handle, const void* data, int length) {
  if (length < 0 || (!data && length > 0)) return -1;
  NetWorkSocketData* record = EnterCall(handle, "NetWorkSend", true);
  if (!record || !record->connected) return -1;
  if (!record->framed) return send(record->socket, static_cast<const char*>(data), length, 0);
  ServeSend(record);
  if (FrameQueue(&record->send, data, length) == -1)
    return WriteLogFormat("送信データ %d byte の追加に失敗しました in NewWorkSend", length);
  ServeSend(record);
  return 0;
}

int GetNetWorkDataLengthBody(int handle) {
  NetWorkSocketData* record = EnterCall(handle, "GetNetWorkDataLength", false);
  if (!record) return -1;
  if (record->framed) return record->receive.ring.count;
  char byte;
  const int got = recv(record->socket, &byte, 1, MSG_PEEK);
  if (got != SOCKET_ERROR) return got > 0 ? 1 : 0;
  return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

int GetNetWorkPeerBody(int handle, unsigned char address[4], int* port) {
  const NetWorkSocketData* record = GetNetWorkSocket(handle);
  if (!record) return -1;
  if (address) std::memcpy(address, &record->address, 4);
  if (port) *port = ntohs(record->port);
  return 0;
}

int GetNetWorkAcceptStateBody(int handle) {
  NetWorkSocketData* record = EnterCall(handle, "GetNetWorkAcceptStateh", false);
  if (!record) return -1;
  if (record->connected) return 1;
  if (record->connecting) return 0;
  record->closedSeen = 1;
  return 2;
}
