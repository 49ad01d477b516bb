// The network side's state: the connection records and the helpers the network files share.
// Windows builds only.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "core/handle.h"
#include "network/http_text.h"
#include "network/net_frame.h"

constexpr int kNetWorkSocketCount = HandleSlotCount(HANDLE_NETWORK);
// The most the receive rings of all connections together may hold (taken or not, read or not):
// a message that would take them past it cuts off the connection that holds the most.
constexpr std::int64_t kNetWorkMaxTotalQueuedBytes = 2 * std::int64_t{kNetWorkMaxQueuedBytes};
constexpr int kHttpRequestCount = 100;

struct NetWorkState {
  int ready;
  HWND window;          // hidden window the socket events go to
  SOCKET listenSocket;  // INVALID_SOCKET when not listening
  int accepting;
  int plainStream;    // 1 = new connections are plain byte streams
  int autoClose;      // copied into each new connection
  int nextCheck;      // check number of the next connection, 0 to 2047
  int acceptPending;  // a connection was left unaccepted for want of a free record
};

// One connection. The two receive fields and the three send fields of the record are the
// framing states; the receive state also keeps a partly read length prefix, and the record ends
// with the re-entry guards of RecvSocket and SendSocket, one pair a connection.
struct NetWorkSocketData {
  int inUse;
  int error;        // 1 = broken: every later call on the handle fails
  int connected;    // cleared by FD_CLOSE
  int closedSeen;   // GetNetWorkAcceptState has reported the close
  int connecting;   // made by ConnectNetWork and waiting for FD_CONNECT; 0 at accept
  int acceptedNew;  // accepted and not yet handed out by TakeNewConnection; 1 at accept
  int framed;       // 1 = length-prefixed messages through the rings
  int autoClose;
  int check;
  SOCKET socket;
  FrameReceiveState receive;
  FrameSendState send;
  in_addr address;     // peer, as in sockaddr_in
  std::uint16_t port;  // peer, network byte order
  int receiving;       // RecvSocket is running for this connection
  int sending;         // SendSocket is running for this connection
  int receiveMore;     // the last receive turn ended on its bound: the next pump serves another
  // 1 = closed by its owner while sends were queued: the handle is gone, the bytes still go out;
  // 2 = its socket is being closed.
  int closing;
  DWORD closeStart;  // when CloseConnection was called
};

extern NetWorkState g_netWork;
extern NetWorkSocketData g_netWorkSockets[kNetWorkSocketCount];

// The record a handle names when it is in use and its check number matches; else null.
NetWorkSocketData* GetNetWorkSocket(int handle);
// The handle of a record of the table.
int NetWorkHandleOf(const NetWorkSocketData* socket);
// Connects to address:port (network byte order) as a connection of the given framing and
// auto-close. The handle, or -1.
int OpenNetWorkConnection(in_addr address, std::uint16_t port, int framed, int autoClose);
// The work of RecvSocket and SendSocket on a framed connection, skipped (kFrameWaiting) while it
// is already running for it: steps until nothing more moves (receiving: at most a bounded number
// of steps a turn, and the next pump with the close flag serves another), pumping the network
// window between steps. The last step's result; a refused length marks the connection broken.
int ServeReceive(NetWorkSocketData* record);
int ServeSend(NetWorkSocketData* record);
// The bytes the receive rings of all connections hold or have made room for.
std::int64_t NetWorkBytesHeld();
// recv and send on a socket, in the terms of a StreamReadFn and a StreamWriteFn (net_frame.h).
int ReadFromSocket(SOCKET socket, void* buffer, int length, int flags);
int WriteToSocket(SOCKET socket, const void* data, int length);
