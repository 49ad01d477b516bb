// The steps of an HTTP/1.0 request over its connection, one pass a ProcessMessage: the request
// text goes out, the status line and the headers (a bounded number of bytes a pass), then the
// body into a file or a tracked block. A request that moves no byte for its timeout fails.
// Platform-free: the connection and the file are reached through a table of operations (http.cpp
// binds it to WinSock and Windows files; the fuzz target to a simulation).
#pragma once
#include <cstdint>

#include "network/http_text.h"
#include "network/net_frame.h"

// The most body bytes one pass takes, so that a peer that keeps sending cannot hold the caller.
constexpr int kHttpBodyBytesPerStep = 128 * 1024;
// The largest body taken into memory; a longer one fails the request as out of memory.
constexpr int kHttpMaxMemoryBody = 64 * 1024 * 1024;
// The most bytes of the status line and headers one pass takes, and the most the whole head may
// have: a longer head fails the request (detail 0), as does a line longer than kHttpLineWindow.
constexpr int kHttpHeadBytesPerPass = 16 * 1024;
constexpr int kHttpMaxHeadBytes = 64 * 1024;
// The failure detail of a request that moved no byte for its timeout.
constexpr int kHttpTimedOut = 4;

// Where a request's connection stands.
enum HttpLinkState : int {
  kHttpLinkGone = 0,        // the connection no longer exists
  kHttpLinkConnecting = 1,  // the connect has not completed
  kHttpLinkOpen = 2,        // connected; a peer that closed shows in what reads return
};

// The connection and file operations; connection is the request's handle, file its file.
struct HttpOps {
  HttpLinkState (*linkState)(int connection);
  // Writes up to length bytes: the count written (at least 1), kStreamBlocked or kStreamFailed.
  int (*send)(int connection, const void* data, int length);
  // Reads up to length bytes, leaving them in the connection when peek: the count, kStreamClosed
  // once the peer closed and nothing is left, kStreamBlocked or kStreamFailed.
  int (*receive)(int connection, void* buffer, int length, int peek);
  void (*closeConnection)(int connection);
  // Appends length bytes to the file: 0, or -1.
  int (*writeFile)(void* file, const void* data, int length);
  // Closes the file; with keep, its bytes become the destination (0, or -1 when that failed),
  // else they are thrown away and the destination stays as it was.
  int (*closeFile)(void* file, int keep);
  // The clock the timeout is measured on, in milliseconds (wrapping); null: no timeout.
  unsigned int (*clockMs)();
};

struct HttpRequestData {
  const HttpOps* ops;
  int kind;           // kHttpGet, kHttpPost, kHttpHead
  int step;           // 0 send, 1 status line, 2 headers, 3 body, 4 done
  int result;         // -1 running, 0 done, 2 failed
  int detail;         // -1; failures: 1 HTTP 404, 0 other, 2 out of memory, 3 lost, 4 timed out
  int handle;         // the connection, -1 once closed
  int toMemory;       // destination: 0 file, 1 memory
  void* file;         // null when none
  void** buffer;      // the caller's buffer pointer (memory destination)
  int contentLength;  // -1 unknown
  int received;
  char url[kHttpUrlSize];
  char host[kHttpHostSize];
  char path[kHttpPathSize];
  char* postData;  // the data to post, inside request
  int postLength;
  int port;
  // The request text (head and data) while it goes out, and the bytes of it sent.
  char* request;
  int requestLength;
  int requestSent;
  // The memory destination: the tracked block stored through buffer, and its size.
  char* body;
  int bodySize;
  // The block of a memory destination the caller gave no buffer pointer for: buffer points
  // here, and the request frees it when it is deleted.
  void* keptBody;
  // The response line being read: the bytes of it taken from the connection so far.
  char line[kHttpLineWindow + 1];
  int lineHeld;
  int headBytes;  // bytes of the status line and headers taken so far
  int passBytes;  // of them, taken in the current pass
  // The timeout: how long the request may go without moving a byte (0: for ever), and when it last
  // moved one (or was made), on the ops' clock.
  unsigned int timeoutMs;
  unsigned int lastProgressMs;
};

// One pass of a running request: the steps from the current one on, each that completes going on
// to the next; the request ends when the last completes or one fails.
// A pass that moved no byte, on a request whose timeout has passed since it last moved one,
// finishes it as timed out.
void StepHttpRequest(HttpRequestData* request);
// Finishes a running request as timed out (result 2, detail kHttpTimedOut) when its timeout has
// passed since it last moved a byte: 1 when it did, else 0. For requests that wait on something
// other than their connection, such as the lookup of their host's name.
int FinishHttpRequestIfTimedOut(HttpRequestData* request);
// Ends a request: its connection closed, its request text and file released; result and detail
// are set where they are still -1; a failed request gives back its memory destination.
void FinishHttpRequest(HttpRequestData* request, int result, int detail);
