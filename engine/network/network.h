// What the rest of the library asks of the network side, and the calls that bring the network up,
// open connections and make HTTP requests. Library-internal; Windows builds only.
#pragma once
#include <windows.h>

// The socket notification message the network side registers with its sockets.
constexpr UINT kSocketMessage = WM_USER + 5;
// The answer to a host name looked up for an HTTP request.
constexpr UINT kHostNameMessage = WM_USER + 6;

// Empties the table of HTTP transfers; part of start-up.
void ClearHttpRequests();
// Dispatches the network window's messages; with closeFlag 1, first closes broken connections
// and accepted ones whose peer went before the program took them, and serves another receive
// turn to those whose last turn ended on its bound.
int PumpNetWorkMessages(int closeFlag);
// Number of HTTP transfers in progress, and one step of each.
int CountHttpRequests();
int ProcessHttpRequests();
// The looked-up address of an HTTP request's host (error 0) opens its connection; else the
// request fails.
int HandleHostNameMessage(WPARAM task, int error);
int DeleteAllHttpRequests();
int EndNetWork();
// The window procedure's handler of the socket notification.
int HandleSocketMessage(int eventWord, WPARAM socket, int error);

// Bringing the network up: WinSock, the hidden network window the socket events go to, the
// ready flag. 0, or -1 with a log line; 0 at once when it is up already. The first listen,
// connection or HTTP request brings it up; EndSystem takes it down (EndNetWork).
int StartNetWork();
// Settings for connections made from now on: 1 = plain byte streams, 0 (the default) = messages
// with a 4-byte length prefix; 1 = a connection whose peer closed is closed on the next pump
// once GetNetWorkAcceptState has reported it (0, the default, leaves it to CloseConnection).
int SetNetWorkPlainStreamBody(int flag);
int SetNetWorkAutoCloseBody(int flag);
// Listens on the port (0: a free port the system picks), on every interface or with localOnly on
// 127.0.0.1 alone, and accepts connections as they come. 0, or -1. The port actually listened
// on, or -1 when not listening.
int PreparationListenNetWorkBody(int port, int localOnly);
int GetListenNetWorkPortBody();
int StopListeningBody();
// The oldest accepted connection not yet handed out, or -1; those whose peer has gone already are
// freed on the way.
int TakeNewConnectionBody();
// Starts a connection to an IPv4 address (4 bytes, most significant first) and port; it is
// connected once GetNetWorkAcceptState says 1. The handle, or -1.
int ConnectNetWorkBody(const unsigned char address[4], int port);

int NetWorkRecvBody(int handle, void* buffer, int size);
int NetWorkRecvToPeekBody(int handle, void* buffer, int size);
int NetWorkSendBody(int handle, const void* data, int length);
int GetNetWorkDataLengthBody(int handle);
int GetNetWorkAcceptStateBody(int handle);
// The peer's IPv4 address (most significant first) and port.
int GetNetWorkPeerBody(int handle, unsigned char address[4], int* port);
int AcceptNetWork();
// Closes a connection; its handle is refused from then on. Bytes NetWorkSend queued that the
// socket has not taken yet still go out, on the socket's write events and the pumps with the
// close flag, for up to 10 seconds (EndNetWork gives them a second, for all connections
// together). 0, or -1.
int CloseConnectionBody(int handle);
int RecvSocket(int handle);
int SendSocket(int handle);

// HTTP/1.0 requests to "http://host[:port]/path". The body goes to the file when fileName is
// given (written beside it under a temporary name, it replaces the file once the request has
// succeeded; a failed request leaves the file as it was), else into a tracked block stored
// through buffer (the caller frees it with FreeTracked once the request is done) or, without a
// buffer pointer, kept by the request (GetHttpResponseBody) until it is deleted. A host name is
// looked up while the program goes on; one that is not found fails the request then. The
// request's number (0 to 99), or -1.
int HttpGetBody(const char* url, const char* fileName, void** buffer);
int HttpPostBody(const char* url, const void* data, int length, const char* fileName,
                 void** buffer);
int HttpHeadBody(const char* url);
// How long a request made from now on may go without moving a byte before it fails (result 2,
// detail 4); 0 for ever. 0, or -1 (logged) for a negative time.
constexpr unsigned int kHttpDefaultTimeoutMs = 30000;
int SetHttpTimeoutBody(int milliseconds);
// A request's result (-1 running, 0 done, 2 failed; the detail of a failure: 1 HTTP 404, 0 other,
// 2 out of memory, 3 cut short, 4 timed out), with its detail, Content-Length and bytes
// received where the pointers are given; -2 for a number that names no request.
int GetHttpRequestResultBody(int request, int* detail, int* contentLength, int* received);
// Copies up to size bytes of the body a finished request kept into buffer: the body's whole
// length, or -1 when the request is not done or did not keep its body.
int GetHttpResponseBody(int request, void* buffer, int size);
// Frees a request; one still running is first finished as cut short (result 2, detail 3), which
// frees its partial memory body. 0, or -1.
int DeleteHttpRequestBody(int request);
