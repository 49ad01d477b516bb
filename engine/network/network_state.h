// The network side's state: the connection records, the HTTP request records, and the helpers the
// network files share. Windows builds only.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "graphics/handle.h"
#include "network/http_text.h"
#include "network/net_frame.h"

constexpr int kNetWorkSocketCount = HandleSlotCount(HANDLE_NETWORK);
constexpr int kHttpRequestCount = 100;

struct NetWorkState {
  int ready;
  HWND window;          // hidden window the socket events go to
  SOCKET listenSocket;  // INVALID_SOCKET when not listening
  int accepting;
  int plainStream;  // 1 = new connections are plain byte streams
  int autoClose;    // copied into each new connection
  int nextCheck;    // check number of the next connection, 0 to 2047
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
  int acceptedNew;  // accepted and not yet handed out by GetNewAcceptNetWork; 1 at accept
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
};

struct HttpRequestData {
  int kind;           // kHttpGet, kHttpPost, kHttpHead
  int step;           // 0 send, 1 status line, 2 headers, 3 body, 4 done
  int result;         // -1 running, 0 done, 2 failed
  int detail;         // -1; for failures 1 = HTTP 404, 0 = other, 2 = out of memory, 3 = lost
  int handle;         // the connection, -1 once closed
  int toMemory;       // destination: 0 file, 1 memory
  HANDLE file;        // INVALID_HANDLE_VALUE when none
  void** buffer;      // the caller's buffer pointer (memory destination)
  int contentLength;  // -1 unknown
  int received;
  char url[kHttpUrlSize];
  char host[kHttpHostSize];
  char path[kHttpPathSize];
  char* postData;  // tracked copy of the data to post
  int postLength;
  int port;
  // The request text (head and data) while it goes out, and the bytes of it sent.
  char* request;
  int requestLength;
  int requestSent;
  // The memory destination: the tracked block stored through buffer, and its size.
  char* body;
  int bodySize;
  // The response line being read: the bytes of it taken from the connection so far.
  char line[kHttpLineWindow + 1];
  int lineHeld;
};

extern NetWorkState g_netWork;
extern NetWorkSocketData g_netWorkSockets[kNetWorkSocketCount];

// The record a handle names when it is in use and its check number matches; else null.
NetWorkSocketData* GetNetWorkSocket(int handle);
// The handle of a record of the table.
int NetWorkHandleOf(const NetWorkSocketData* socket);
// Connects to address:port (network byte order) as a connection of the given framing, without
// auto-close. The handle, or -1.
int OpenNetWorkConnection(in_addr address, std::uint16_t port, int framed);
// The work of RecvSocket and SendSocket on a framed connection, skipped (kFrameWaiting) while it
// is already running for it: steps until nothing more moves, pumping the network window between
// steps. The last step's result; a refused length marks the connection broken.
int ServeReceive(NetWorkSocketData* record);
int ServeSend(NetWorkSocketData* record);
