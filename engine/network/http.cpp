// HTTP/1.0 requests over plain connections, one step of each per ProcessMessage: send the
// request, read the status line, the headers one line a call, then the body into a file or a
// tracked block.
#include "network/network_state.h"
// network_state.h brings in WinSock before windows.h.
#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "network/network.h"

namespace {

// The largest body taken into memory; a longer one fails the request as out of memory.
constexpr int kHttpMaxMemoryBody = 64 * 1024 * 1024;
constexpr int kFileChunk = 4096;

HttpRequestData* g_httpRequests[kHttpRequestCount];
int g_httpRequestCount;

// Ends a request: its connection closed, its request text and file released; result and detail
// are set where they are still -1; a failed request gives back its memory destination.
void FinishRequest(HttpRequestData* request, int result, int detail) {
  if (request->handle != -1) CloseConnection(request->handle);
  request->handle = -1;
  FreeTracked(request->request);
  request->request = nullptr;
  request->postData = nullptr;
  if (request->file != INVALID_HANDLE_VALUE) CloseHandle(request->file);
  request->file = INVALID_HANDLE_VALUE;
  if (request->result == -1) request->result = result;
  if (request->detail == -1) request->detail = detail;
  if (request->result != 0 && request->body) {
    FreeTracked(request->body);
    request->body = nullptr;
    *request->buffer = nullptr;
  }
}

SOCKET SocketOf(const HttpRequestData* request) {
  return GetNetWorkSocket(request->handle)->socket;
}

// The steps return true when they are complete, and false when they wait for the next call or
// have finished the request.

// Step 0: the request text goes out, as much as the socket takes each call.
bool SendRequest(HttpRequestData* request) {
  while (request->requestSent < request->requestLength) {
    const int sent = send(SocketOf(request), request->request + request->requestSent,
                          request->requestLength - request->requestSent, 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return false;
      FinishRequest(request, 2, 3);
      return false;
    }
    request->requestSent += sent;
  }
  return true;
}

// Takes one response line (without its line feed) into the request's line. The bytes are peeked
// and only those of the line are taken, so the body stays on the connection; a part of a line is
// taken and kept, so that a peer closing before the line feed shows. A line with no line feed
// within the window fails the request, as does a peer that closes before one comes.
bool ReadLine(HttpRequestData* request) {
  const SOCKET socket = SocketOf(request);
  for (;;) {
    char* at = request->line + request->lineHeld;
    const int got = recv(socket, at, kHttpLineWindow - request->lineHeld, MSG_PEEK);
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return false;
    if (got <= 0) {
      FinishRequest(request, 2, 3);
      return false;
    }
    const int length = HttpFindLine(request->line, request->lineHeld + got);
    const int take = length >= 0 ? length + 1 - request->lineHeld : got;
    recv(socket, at, take, 0);
    if (length >= 0) {
      request->line[length] = '\0';
      request->lineHeld = 0;
      return true;
    }
    request->lineHeld += got;
    if (length == kHttpLineTooLong) {
      FinishRequest(request, 2, 0);
      return false;
    }
  }
}

bool ReadStatus(HttpRequestData* request) {
  if (!ReadLine(request)) return false;
  const std::int64_t status = HttpIntegerAfterFirstSpace(request->line);
  if (status == 200) return true;
  if (request->kind == kHttpGet)
    WriteLogFormat("接続に失敗しました (戻り値:%d)",
                   static_cast<int>(std::clamp<std::int64_t>(status, -1, 999999)));
  FinishRequest(request, 2, status == 404 ? 1 : 0);
  return false;
}

// A Content-Length header: a length that cannot be right fails the request; a memory destination
// gets its block now.
bool TakeContentLength(HttpRequestData* request, std::int64_t length) {
  if (length < 0) {
    FinishRequest(request, 2, 0);
    return false;
  }
  if (length > INT32_MAX || (request->toMemory && length > kHttpMaxMemoryBody)) {
    FinishRequest(request, 2, 2);
    return false;
  }
  request->contentLength = static_cast<int>(length);
  if (request->kind == kHttpHead) {
    FinishRequest(request, 0, -1);
    return false;
  }
  if (request->toMemory) {
    // A repeated header replaces the block the first one made. An empty body still gets a byte,
    // so the caller's pointer is set and the tracker's trace of empty blocks stays quiet.
    FreeTracked(request->body);
    request->body = static_cast<char*>(
        PELTO_ALLOC(static_cast<std::size_t>(std::max<std::int64_t>(length, 1))));
    *request->buffer = request->body;
    if (!request->body) {
      FinishRequest(request, 2, 2);
      return false;
    }
    request->bodySize = request->contentLength;
  }
  return false;
}

// Step 2, one header line a call; complete after the line that ends the headers.
bool ReadHeader(HttpRequestData* request) {
  if (!ReadLine(request)) return false;
  if (!IsHttpHeaderLine(request->line)) return true;
  std::int64_t length;
  if (ReadHttpContentLength(request->line, &length)) return TakeContentLength(request, length);
  return false;
}

// Room in the memory destination for the next read: the rest of a known length, or a block that
// doubles as a body of unknown length comes in. 0 when no more may be taken.
int MemoryRoom(HttpRequestData* request) {
  if (request->contentLength >= 0) return request->contentLength - request->received;
  if (request->bodySize - request->received < kFileChunk) {
    const int size = static_cast<int>(std::min<std::int64_t>(
        std::max(std::int64_t{request->bodySize} * 2, std::int64_t{request->received} + kFileChunk),
        kHttpMaxMemoryBody));
    if (size <= request->bodySize) return request->bodySize - request->received;
    char* body = static_cast<char*>(PELTO_ALLOC(static_cast<std::size_t>(size)));
    if (!body) return 0;
    if (request->received > 0)
      std::memcpy(body, request->body, static_cast<std::size_t>(request->received));
    FreeTracked(request->body);
    request->body = body;
    request->bodySize = size;
    *request->buffer = body;
  }
  return request->bodySize - request->received;
}

// Step 3: the body, read while the socket has bytes.
bool ReadBody(HttpRequestData* request) {
  char chunk[kFileChunk];
  for (;;) {
    if (request->contentLength >= 0 && request->received >= request->contentLength) return true;
    char* target = chunk;
    int room = kFileChunk;
    if (request->toMemory) {
      room = MemoryRoom(request);
      if (room == 0) {
        FinishRequest(request, 2, 2);
        return false;
      }
      target = request->body + request->received;
    } else if (request->contentLength >= 0) {
      room = std::min(room, request->contentLength - request->received);
    }
    const int got = recv(SocketOf(request), target, room, 0);
    if (got == 0) {
      // The peer closed: the end of a body of unknown length, else a body cut short.
      if (request->contentLength < 0) return true;
      FinishRequest(request, 2, 3);
      return false;
    }
    if (got == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return false;
      FinishRequest(request, 2, 3);
      return false;
    }
    if (!request->toMemory) {
      DWORD written = 0;
      if (!WriteFile(request->file, chunk, static_cast<DWORD>(got), &written, nullptr) ||
          written != static_cast<DWORD>(got)) {
        FinishRequest(request, 2, 0);
        return false;
      }
    }
    request->received += got;
    if (request->kind == kHttpPost && request->contentLength < 0) return false;
  }
}

// One call's worth of a request's steps; a step that completes falls through to the next.
void StepRequest(HttpRequestData* request) {
  NetWorkSocketData* connection = GetNetWorkSocket(request->handle);
  if (!connection || (!connection->connected && !connection->connecting &&
                      GetNetWorkDataLength(request->handle) <= 0)) {
    FinishRequest(request, 2, 3);
    return;
  }
  if (connection->connecting) return;
  switch (request->step) {
    case 0:
      if (!SendRequest(request)) return;
      request->step = 1;
      [[fallthrough]];
    case 1:
      if (!ReadStatus(request)) return;
      request->step = 2;
      [[fallthrough]];
    case 2:
      if (!ReadHeader(request)) return;
      request->step = request->kind == kHttpHead ? 4 : 3;
      if (request->step == 4) break;
      [[fallthrough]];
    case 3:
      if (!ReadBody(request)) return;
      request->step = 4;
      break;
    default:
      break;
  }
  FinishRequest(request, 0, -1);
}

int FreeRequest(int slot) {
  HttpRequestData* request = g_httpRequests[slot];
  if (request->result == -1) FinishRequest(request, 2, 3);
  FreeTracked(request);
  g_httpRequests[slot] = nullptr;
  --g_httpRequestCount;
  return 0;
}

int HostAddress(const char* host, in_addr* address) {
  address->s_addr = inet_addr(host);
  if (address->s_addr != INADDR_NONE) return 0;
  const hostent* entry = gethostbyname(host);
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0])
    return WriteNetworkLog("ホスト %s が見つかりませんでした", host);
  std::memcpy(address, entry->h_addr_list[0], sizeof *address);
  return 0;
}

int CreateHttpRequest(int kind, const char* url, const void* data, int length, const char* fileName,
                      void** buffer) {
  if (!g_netWork.ready || !url) return -1;
  if (kind != kHttpHead && !fileName && !buffer) return -1;
  if (length < 0 || (length > 0 && !data)) return -1;
  HttpUrl parts;
  if (ParseHttpUrl(url, &parts) == -1)
    return WriteLog("扱えない URL なので HTTP の要求を作りませんでした\n");
  int slot = 0;
  while (slot < kHttpRequestCount && g_httpRequests[slot]) ++slot;
  if (slot == kHttpRequestCount) return WriteLog("HTTP の要求の表に空きがありません\n");
  in_addr address;
  if (HostAddress(parts.host, &address) == -1) return -1;

  char head[kHttpRequestHeadSize];
  const int headLength =
      FormatHttpRequestHead(kind, parts.path, parts.host, parts.port, length, head, sizeof head);
  if (headLength < 0 || length > INT32_MAX - headLength) return -1;
  auto* request = static_cast<HttpRequestData*>(PELTO_ALLOC_ZEROED(sizeof(HttpRequestData)));
  if (!request) return -1;
  request->file = INVALID_HANDLE_VALUE;
  request->handle = -1;
  request->request = static_cast<char*>(
      PELTO_ALLOC(static_cast<std::size_t>(headLength) + static_cast<std::size_t>(length)));
  if (!request->request) {
    FreeTracked(request);
    return -1;
  }
  std::memcpy(request->request, head, static_cast<std::size_t>(headLength));
  if (length > 0)
    std::memcpy(request->request + headLength, data, static_cast<std::size_t>(length));
  request->kind = kind;
  request->result = -1;
  request->detail = -1;
  request->contentLength = -1;
  request->requestLength = headLength + length;
  request->postData = kind == kHttpPost ? request->request + headLength : nullptr;
  request->postLength = length;
  std::strcpy(request->url, url);
  std::strcpy(request->host, parts.host);
  std::strcpy(request->path, parts.path);
  request->port = parts.port;
  request->toMemory = kind != kHttpHead && !fileName;
  request->buffer = request->toMemory ? buffer : nullptr;
  if (request->buffer) *request->buffer = nullptr;

  request->handle = OpenNetWorkConnection(address, htons(static_cast<u_short>(parts.port)), 0);
  if (request->handle != -1 && fileName && kind != kHttpHead) {
    request->file = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (request->file == INVALID_HANDLE_VALUE)
      WriteLogFormat("ファイル %s を作れませんでした", fileName);
  }
  if (request->handle == -1 ||
      (fileName && kind != kHttpHead && request->file == INVALID_HANDLE_VALUE)) {
    FinishRequest(request, 2, 0);
    FreeTracked(request);
    return -1;
  }
  g_httpRequests[slot] = request;
  ++g_httpRequestCount;
  return slot;
}

}  // namespace

void ClearHttpRequests() {
  for (HttpRequestData*& request : g_httpRequests) request = nullptr;
  g_httpRequestCount = 0;
}

int CountHttpRequests() { return g_httpRequestCount; }

int ProcessHttpRequests() {
  for (HttpRequestData* request : g_httpRequests)
    if (request && request->result == -1) StepRequest(request);
  return 0;
}

int DeleteAllHttpRequests() {
  for (int slot = 0; slot < kHttpRequestCount; ++slot)
    if (g_httpRequests[slot]) FreeRequest(slot);
  return 0;
}

int HttpGet(const char* url, const char* fileName, void** buffer) {
  return CreateHttpRequest(kHttpGet, url, nullptr, 0, fileName, buffer);
}

int HttpPost(const char* url, const void* data, int length, const char* fileName, void** buffer) {
  return CreateHttpRequest(kHttpPost, url, data, length, fileName, buffer);
}

int HttpHead(const char* url) {
  return CreateHttpRequest(kHttpHead, url, nullptr, 0, nullptr, nullptr);
}

int GetHttpRequestResult(int request, int* detail, int* contentLength, int* received) {
  if (request < 0 || request >= kHttpRequestCount || !g_httpRequests[request]) return -2;
  const HttpRequestData* record = g_httpRequests[request];
  if (detail) *detail = record->detail;
  if (contentLength) *contentLength = record->contentLength;
  if (received) *received = record->received;
  return record->result;
}

int DeleteHttpRequest(int request) {
  if (request < 0 || request >= kHttpRequestCount || !g_httpRequests[request]) return -1;
  return FreeRequest(request);
}
