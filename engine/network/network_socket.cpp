// Connections: bringing the network up and down, the network window and its socket events,
// listening, accepting, connecting and closing, and the connection records behind the handles.
#include "network/network_state.h"
// network_state.h brings in WinSock before windows.h.
#include <cstring>

#include "core/clock.h"
#include "core/handle.h"
#include "core/log.h"
#include "network/network.h"

NetWorkState g_netWork{0, nullptr, INVALID_SOCKET, 0, 0, 0, 0, 0};
NetWorkSocketData g_netWorkSockets[kNetWorkSocketCount];

namespace {

constexpr const char* kNetWorkWindowClass = "PeltoNetWork";
// How long a connection closed with sends still queued goes on sending them, and how long
// EndNetWork gives all connections together.
constexpr DWORD kClosingSendMs = 10000;
constexpr DWORD kEndFlushMs = 1000;

LRESULT CALLBACK NetWorkWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSocketMessage) return HandleSocketMessage(LOWORD(lParam), wParam, HIWORD(lParam));
  if (message == kHostNameMessage) return HandleHostNameMessage(wParam, WSAGETASYNCERROR(lParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

NetWorkSocketData* FreeRecord() {
  for (NetWorkSocketData& record : g_netWorkSockets)
    if (!record.inUse) return &record;
  return nullptr;
}

// A record just taken: in use, with empty rings, framing and auto-close from the settings.
void OpenRecord(NetWorkSocketData* record, SOCKET socket) {
  *record = NetWorkSocketData{};
  record->inUse = 1;
  record->socket = socket;
  record->framed = g_netWork.plainStream == 0;
  record->autoClose = g_netWork.autoClose;
}

void ReleaseRecord(NetWorkSocketData* record) {
  RingRelease(&record->receive.ring);
  RingRelease(&record->send.ring);
  *record = NetWorkSocketData{};
  record->socket = INVALID_SOCKET;
  record->closedSeen = 1;
}

// Gives a record that now has a working socket its check number and returns its handle.
int NameRecord(NetWorkSocketData* record) {
  record->check = g_netWork.nextCheck;
  g_netWork.nextCheck = (g_netWork.nextCheck + 1) % kHandleCheckCount;
  return NetWorkHandleOf(record);
}

// Logs the socket error first: closing the socket resets it.
int FailOpen(NetWorkSocketData* record, const char* message) {
  WriteNetworkLog("%s", message);
  closesocket(record->socket);
  ReleaseRecord(record);
  return -1;
}

bool SendsLeft(const NetWorkSocketData* record) {
  return record->framed && !record->error && record->connected &&
         (record->send.ring.count > 0 || record->send.prefixRemaining > 0);
}

// Closes the socket and frees the record. Events posted before the selection is cancelled are
// handled first, while the socket still names this record (which ignores them now); after the
// close, a new socket given the same value would take them for its own.
void FinishClose(NetWorkSocketData* record) {
  record->closing = 2;
  WSAAsyncSelect(record->socket, g_netWork.window, 0, 0);
  PumpNetWorkMessages(0);
  closesocket(record->socket);
  ReleaseRecord(record);
  if (g_netWork.acceptPending) {
    g_netWork.acceptPending = 0;
    AcceptNetWork();
  }
}

// A connection closed with sends still queued: sends what the socket takes, and is closed once
// all went out, the peer went, the stream broke or kClosingSendMs passed.
void ContinueClosing(NetWorkSocketData* record) {
  if (GetTimeMs() - record->closeStart < kClosingSendMs && ServeSend(record) != kFrameClosed &&
      SendsLeft(record))
    return;
  FinishClose(record);
}

}  // namespace

NetWorkSocketData* GetNetWorkSocket(int handle) {
  if (handle < 0 || HandleType(handle) != HANDLE_NETWORK) return nullptr;
  const int slot = HandleSlot(handle);
  if (slot >= kNetWorkSocketCount) return nullptr;
  NetWorkSocketData* record = &g_netWorkSockets[slot];
  if (!record->inUse || record->closing || record->check != HandleCheckNumber(handle))
    return nullptr;
  return record;
}

int NetWorkHandleOf(const NetWorkSocketData* record) {
  return MakeHandle(static_cast<int>(record - g_netWorkSockets), record->check, HANDLE_NETWORK);
}

int StartNetWork() {
  if (g_netWork.ready) return 0;
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return WriteLog("WinSockの初期化に失敗しました\n");

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = NetWorkWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kNetWorkWindowClass;
  if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    WSACleanup();
    return WriteLog("ネットワーク用ウインドウクラスの登録に失敗しました\n");
  }
  HWND window = CreateWindowExA(0, kNetWorkWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) {
    WSACleanup();
    return WriteLog("ネットワーク用ウインドウの作成に失敗しました\n");
  }
  for (NetWorkSocketData& record : g_netWorkSockets) ReleaseRecord(&record);
  g_netWork.window = window;
  g_netWork.listenSocket = INVALID_SOCKET;
  g_netWork.accepting = 0;
  g_netWork.ready = 1;
  return 0;
}

int SetNetWorkPlainStreamBody(int flag) {
  g_netWork.plainStream = flag != 0;
  return 0;
}

int SetNetWorkAutoCloseBody(int flag) {
  g_netWork.autoClose = flag != 0;
  return 0;
}

int PreparationListenNetWorkBody(int port, int localOnly) {
  if (port < 0 || port > 65535 || StartNetWork() == -1) return -1;
  StopListeningBody();
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET)
    return WriteNetworkLog("socketの作成に失敗しました in PreparationListenNetWork");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(localOnly ? INADDR_LOOPBACK : INADDR_ANY);
  const char* failure = nullptr;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR)
    failure = "bindに失敗しました in PreparationListenNetWork";
  else if (listen(listener, SOMAXCONN) == SOCKET_ERROR)
    failure = "listenに失敗しました in PreparationListenNetWork";
  else if (WSAAsyncSelect(listener, g_netWork.window, kSocketMessage, FD_ACCEPT) == SOCKET_ERROR)
    failure = "WSAAsyncSelectのエラー in PreparationListenNetWork";
  if (failure) {
    WriteNetworkLog("%s", failure);
    closesocket(listener);
    return -1;
  }
  g_netWork.listenSocket = listener;
  g_netWork.accepting = 1;
  return 0;
}

int GetListenNetWorkPortBody() {
  if (!g_netWork.ready || g_netWork.listenSocket == INVALID_SOCKET) return -1;
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(g_netWork.listenSocket, reinterpret_cast<sockaddr*>(&address), &length) ==
      SOCKET_ERROR)
    return -1;
  return ntohs(address.sin_port);
}

int StopListeningBody() {
  if (!g_netWork.ready || g_netWork.listenSocket == INVALID_SOCKET) return -1;
  WSAAsyncSelect(g_netWork.listenSocket, g_netWork.window, 0, 0);
  closesocket(g_netWork.listenSocket);
  g_netWork.listenSocket = INVALID_SOCKET;
  g_netWork.accepting = 0;
  g_netWork.acceptPending = 0;
  return 0;
}

int AcceptNetWork() {
  if (!g_netWork.ready || !g_netWork.accepting) return -1;
  NetWorkSocketData* record = FreeRecord();
  if (!record) {
    // The listener reports no more connections until one is accepted: CloseConnection retries.
    g_netWork.acceptPending = 1;
    return WriteLog("空きソケットデータがなかったので accept を拒否しました \n");
  }

  sockaddr_in peer{};
  int length = sizeof peer;
  OpenRecord(record, accept(g_netWork.listenSocket, reinterpret_cast<sockaddr*>(&peer), &length));
  record->connected = 1;
  record->acceptedNew = 1;
  if (record->socket == INVALID_SOCKET) {
    WriteNetworkLog("acceptに失敗しました");
    ReleaseRecord(record);
    return -1;
  }
  record->address = peer.sin_addr;
  record->port = peer.sin_port;
  if (WSAAsyncSelect(record->socket, g_netWork.window, kSocketMessage,
                     FD_READ | FD_WRITE | FD_CLOSE) == SOCKET_ERROR)
    return FailOpen(record, "WSAAsyncSelectのエラー in AcceptNetWork");
  NameRecord(record);
  return 1;
}

int TakeNewConnectionBody() {
  if (!g_netWork.ready) return -1;
  PumpNetWorkMessages(0);
  for (NetWorkSocketData& record : g_netWorkSockets) {
    if (!record.inUse || !record.acceptedNew || record.closing) continue;
    // One whose peer has gone already, or that was cut off, is nobody's to take.
    if (!record.connected || record.error) {
      FinishClose(&record);
      continue;
    }
    record.acceptedNew = 0;
    return NetWorkHandleOf(&record);
  }
  return -1;
}

int OpenNetWorkConnection(in_addr address, std::uint16_t port, int framed, int autoClose) {
  if (StartNetWork() == -1) return -1;
  NetWorkSocketData* record = FreeRecord();
  if (!record) return WriteLog("空きソケットデータがなかったので接続できませんでした\n");
  OpenRecord(record, socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (record->socket == INVALID_SOCKET) {
    WriteNetworkLog("socketの作成に失敗しました in ConnectNetWork");
    ReleaseRecord(record);
    return -1;
  }
  record->framed = framed;
  record->autoClose = autoClose;
  record->address = address;
  record->port = port;
  // The select makes the socket non-blocking, so the connect returns at once.
  if (WSAAsyncSelect(record->socket, g_netWork.window, kSocketMessage,
                     FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) == SOCKET_ERROR)
    return FailOpen(record, "WSAAsyncSelectのエラー in ConnectNetWork");
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr = address;
  peer.sin_port = port;
  if (connect(record->socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
    record->connected = 1;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
    record->connecting = 1;
  } else {
    return FailOpen(record, "connectに失敗しました in ConnectNetWork");
  }
  return NameRecord(record);
}

int ConnectNetWorkBody(const unsigned char address[4], int port) {
  if (!address || port < 1 || port > 65535) return -1;
  in_addr peer{};
  std::memcpy(&peer, address, 4);
  return OpenNetWorkConnection(peer, htons(static_cast<u_short>(port)), g_netWork.plainStream == 0,
                               g_netWork.autoClose);
}

int CloseConnectionBody(int handle) {
  if (!g_netWork.ready) return -1;
  NetWorkSocketData* record = GetNetWorkSocket(handle);
  if (!record) return -1;
  PumpNetWorkMessages(0);
  ServeSend(record);
  if (!SendsLeft(record)) {
    FinishClose(record);
    return 0;
  }
  // The handle is gone now; the queued bytes go out as the socket takes them, on its write events
  // and the pumps with the close flag.
  record->closing = 1;
  record->closeStart = GetTimeMs();
  return 0;
}

int PumpNetWorkMessages(int closeFlag) {
  if (!g_netWork.ready) return -1;
  if (closeFlag) {
    for (NetWorkSocketData& record : g_netWorkSockets) {
      if (!record.inUse) continue;
      if (record.closing == 1)
        ContinueClosing(&record);
      else if (record.acceptedNew && (!record.connected || record.error))
        FinishClose(&record);  // gone, or cut off, before the program took it
      else if (record.error ||
               (!record.connected && !record.connecting && record.closedSeen && record.autoClose))
        CloseConnectionBody(NetWorkHandleOf(&record));
      else if (record.receiveMore)
        ServeReceive(&record);
    }
  }
  MSG message;
  while (PeekMessageA(&message, g_netWork.window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

int HandleSocketMessage(int eventWord, WPARAM socket, int error) {
  if (!g_netWork.ready) return 1;
  if (eventWord == FD_ACCEPT) return AcceptNetWork();
  NetWorkSocketData* record = nullptr;
  for (NetWorkSocketData& candidate : g_netWorkSockets) {
    if (candidate.inUse && candidate.socket == static_cast<SOCKET>(socket)) {
      record = &candidate;
      break;
    }
  }
  if (!record) return 1;
  if (record->closing) {
    // Being closed: only what lets the queued bytes out, or shows they never will, matters.
    if (record->closing == 1 && (eventWord == FD_WRITE || eventWord == FD_CLOSE)) {
      if (eventWord == FD_CLOSE) record->connected = 0;
      // From within a send turn of this record, the turn's caller goes on.
      if (!record->sending) ContinueClosing(record);
    }
    return 1;
  }
  const int handle = NetWorkHandleOf(record);
  switch (eventWord) {
    case FD_READ:
      if (record->framed) RecvSocket(handle);
      break;
    case FD_WRITE:
      if (record->framed) SendSocket(handle);
      break;
    case FD_CONNECT:
      record->connecting = 0;
      if (error == 0) record->connected = 1;
      break;
    case FD_CLOSE:
      // What the peer sent before it closed still goes into the ring, as far as it has room; that
      // is bounded, since nothing more comes.
      if (record->framed && !record->error)
        while (ServeReceive(record) == kFrameMoved) {
        }
      record->connected = 0;
      record->closedSeen = 0;
      break;
    default:
      break;
  }
  return 1;
}

int EndNetWork() {
  if (!g_netWork.ready) return 0;
  WriteLog("ネットワーク関連の終了処理を行います \n");
  // Listening stops first, so that no connection is accepted into a record closed already.
  StopListeningBody();
  // What is still queued goes out for kEndFlushMs at the most, for all connections together.
  const DWORD start = GetTimeMs();
  for (bool left = true; left && GetTimeMs() - start < kEndFlushMs;) {
    left = false;
    for (NetWorkSocketData& record : g_netWorkSockets) {
      if (record.inUse && SendsLeft(&record) && ServeSend(&record) != kFrameClosed)
        left = left || SendsLeft(&record);
    }
    if (left) Sleep(1);
  }
  for (NetWorkSocketData& record : g_netWorkSockets)
    if (record.inUse) FinishClose(&record);
  // The window belongs to the thread that brought the network up; from any other, it is asked.
  if (!DestroyWindow(g_netWork.window)) PostMessageA(g_netWork.window, WM_CLOSE, 0, 0);
  // The settings and the check counter outlive the network, so old handles stay refused.
  g_netWork.ready = 0;
  g_netWork.window = nullptr;
  WSACleanup();
  WriteLog("ネットワーク関連の終了処理は完了しました\n");
  return 0;
}
