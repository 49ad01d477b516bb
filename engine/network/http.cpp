// HTTP/1.0 requests over plain connections: the table of requests, making them, and the
// connection and file operations their steps (http_steps.cpp) run over.
#include "network/network_state.h"
// network_state.h brings in WinSock before windows.h.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/clock.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"
#include "core/wide_text.h"
#include "network/http_steps.h"
#include "network/network.h"

namespace {

// The index is the request number the program gets; null marks a free slot. A finished request
// keeps its slot, and so its result, until it is deleted.
HttpRequestData* g_httpRequests[kHttpRequestCount];
int g_httpRequestCount;
// How long a request made from now on may go without moving a byte (SetHttpTimeout); 0: for ever.
unsigned int g_httpTimeoutMs = kHttpDefaultTimeoutMs;

// A host name being looked up for a request: the lookup runs beside the program and answers with
// kHostNameMessage, so that no call waits for a name server under the library lock.
struct HostNameLookup {
  HANDLE task;  // null when none runs
  // Filled while the lookup runs, after the call that started it has returned, so it must outlive
  // that call. The hostent at its start points to data further inside it.
  char answer[MAXGETHOSTSTRUCT];
};
HostNameLookup g_hostNameLookups[kHttpRequestCount];

HttpLinkState LinkState(int connection) {
  const NetWorkSocketData* record = GetNetWorkSocket(connection);
  if (!record) return kHttpLinkGone;
  return record->connecting ? kHttpLinkConnecting : kHttpLinkOpen;
}

// The socket record is used unchecked here and in ReceiveOnLink: RunHttpSteps asks LinkState first
// in each pass and goes on only when the connection is open.
int SendOnLink(int connection, const void* data, int length) {
  return WriteToSocket(GetNetWorkSocket(connection)->socket, data, length);
}

int ReceiveOnLink(int connection, void* buffer, int length, int peek) {
  return ReadFromSocket(GetNetWorkSocket(connection)->socket, buffer, length, peek ? MSG_PEEK : 0);
}

void CloseLink(int connection) { CloseConnectionBody(connection); }

// A download's file: written under a temporary name in the destination's folder, which takes the
// destination's name only once the request has succeeded. The names are the wide calls' own, so
// that a name in any language works under UTF-8.
struct DownloadFile {
  HANDLE handle;
  wchar_t name[kWidePathSize];
  wchar_t partName[MAX_PATH];
  char logName[kLogTextBufferSize];  // the name as the log shows it
};

DownloadFile* OpenDownloadFile(const char* fileName) {
  auto* file = static_cast<DownloadFile*>(PELTO_ALLOC_ZEROED(sizeof(DownloadFile)));
  if (!file) return nullptr;
  // The name must fit in MAX_PATH with its terminator, since exactly that many characters are
  // copied into folder below.
  if (!WideFileNameOf(fileName, file->name) || wcslen(file->name) >= MAX_PATH) {
    FreeTracked(file);
    return nullptr;
  }
  char logName[kLogTextBufferSize];
  // The record was allocated zeroed, so leaving out the last byte keeps the name terminated.
  std::strncpy(file->logName, TextForLog(fileName, logName), sizeof file->logName - 1);
  wchar_t folder[MAX_PATH];
  std::memcpy(folder, file->name, sizeof folder);
  wchar_t* cut = std::wcsrchr(folder, L'\\');
  wchar_t* slash = std::wcsrchr(folder, L'/');
  // The later of the two separators ends the folder: C:\a/b.txt gives C:\a/ with the separator
  // kept. A name without one uses the current folder.
  if (!cut || (slash && slash > cut)) cut = slash;
  if (cut)
    cut[1] = L'\0';
  else
    lstrcpyW(folder, L".");
  // GetTempFileNameW makes the file, so the name stays ours.
  if (GetTempFileNameW(folder, L"plt", 0, file->partName) != 0) {
    // Opens the empty file GetTempFileNameW has just made; if that fails, the file is deleted
    // again so that nothing stays behind.
    file->handle = CreateFileW(file->partName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->handle != INVALID_HANDLE_VALUE) return file;
    DeleteFileW(file->partName);
  }
  FreeTracked(file);
  return nullptr;
}

// A short write counts as a failure, since a download with a gap must not take the destination's
// name.
int WriteToFile(void* file, const void* data, int length) {
  DWORD written = 0;
  if (!WriteFile(static_cast<DownloadFile*>(file)->handle, data, static_cast<DWORD>(length),
                 &written, nullptr) ||
      written != static_cast<DWORD>(length))
    return -1;
  return 0;
}

// The handle is closed first because the file was opened without sharing, which would block the
// move and the delete. When the move fails, the log call's -1 becomes the result and the temporary
// file is deleted as well.
int CloseFile(void* file, int keep) {
  auto* download = static_cast<DownloadFile*>(file);
  CloseHandle(download->handle);
  int result = 0;
  if (keep && !MoveFileExW(download->partName, download->name, MOVEFILE_REPLACE_EXISTING))
    result = WriteLogFormat("ファイル %s を作れませんでした", download->logName);
  if (!keep || result == -1) DeleteFileW(download->partName);
  FreeTracked(download);
  return result;
}

// The entries are positional and must stay in the order of HttpOps' fields.
constexpr HttpOps kSocketHttpOps = {LinkState,   SendOnLink, ReceiveOnLink, CloseLink,
                                    WriteToFile, CloseFile,  GetTimeMs};

// Clearing task also keeps an answer already on its way from matching this slot in
// HandleHostNameMessage.
void CancelHostNameLookup(int slot) {
  HostNameLookup& lookup = g_hostNameLookups[slot];
  if (!lookup.task) return;
  WSACancelAsyncRequest(lookup.task);
  lookup.task = nullptr;
}

int FreeRequest(int slot) {
  CancelHostNameLookup(slot);
  HttpRequestData* request = g_httpRequests[slot];
  // A request still running is ended first, which closes its connection and throws away its
  // temporary file; freeing the record alone would leak both.
  if (request->result == -1) FinishHttpRequest(request, 2, 3);
  // No double free: when a request fails, FinishHttpRequest frees the block and nulls this pointer
  // through buffer. A finished body stored through the caller's own pointer is not freed here and
  // stays the caller's.
  if (request->keptBody) FreeTracked(request->keptBody);
  FreeTracked(request);
  g_httpRequests[slot] = nullptr;
  --g_httpRequestCount;
  return 0;
}

// Opens the request's connection to the address: 0, or -1.
int ConnectRequest(HttpRequestData* request, in_addr address) {
  request->handle =
      OpenNetWorkConnection(address, htons(static_cast<u_short>(request->port)), 0, 0);
  return request->handle != -1 ? 0 : -1;
}

// Builds the request completely before it enters the table, so a failure at any point leaves the
// table and the count as they were. Returns the slot, or -1.
int CreateHttpRequest(int kind, const char* url, const void* data, int length, const char* fileName,
                      void** buffer) {
  if (!url || StartNetWork() == -1) return -1;
  if (length < 0 || (length > 0 && !data)) return -1;
  HttpUrl parts;
  if (ParseHttpUrl(url, &parts) == -1)
    return WriteLog("扱えない URL なので HTTP の要求を作りませんでした\n");
  int slot = 0;
  while (slot < kHttpRequestCount && g_httpRequests[slot]) ++slot;
  if (slot == kHttpRequestCount) return WriteLog("HTTP の要求の表に空きがありません\n");
  in_addr address;
  address.s_addr = inet_addr(parts.host);
  const bool named = address.s_addr == INADDR_NONE;

  char head[kHttpRequestHeadSize];
  const int headLength =
      FormatHttpRequestHead(kind, parts.path, parts.host, parts.port, length, head, sizeof head);
  // Written as a subtraction so that the check itself cannot overflow: with a head of 200 bytes,
  // the data may have at most INT32_MAX - 200.
  if (headLength < 0 || length > INT32_MAX - headLength) return -1;
  auto* request = static_cast<HttpRequestData*>(PELTO_ALLOC_ZEROED(sizeof(HttpRequestData)));
  if (!request) return -1;
  request->ops = &kSocketHttpOps;
  // FinishHttpRequest closes any handle other than -1, and the zero left by the allocation would
  // be taken for a connection.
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
  // In result and detail, -1 means not yet decided; FinishHttpRequest fills in only what is still
  // -1, so the first outcome stands.
  request->result = -1;
  request->detail = -1;
  request->contentLength = -1;
  request->requestLength = headLength + length;
  // Points into the request text and is not a block of its own, so it goes when that text is
  // freed.
  request->postData = kind == kHttpPost ? request->request + headLength : nullptr;
  request->postLength = length;
  std::strcpy(request->url, url);
  std::strcpy(request->host, parts.host);
  std::strcpy(request->path, parts.path);
  request->port = parts.port;
  request->timeoutMs = g_httpTimeoutMs;
  // Counting starts here, so the time spent on the lookup and the connect uses up the timeout too.
  request->lastProgressMs = GetTimeMs();
  request->toMemory = kind != kHttpHead && !fileName;
  // Null for a file or a HEAD request, else the caller's pointer or the request's own keptBody.
  // Later passes write through it, so the caller's variable must stay valid while the request
  // runs.
  request->buffer = !request->toMemory ? nullptr : buffer ? buffer : &request->keptBody;
  if (request->buffer) *request->buffer = nullptr;

  if (fileName && kind != kHttpHead) {
    request->file = OpenDownloadFile(fileName);
    char logName[kLogTextBufferSize];
    if (!request->file) WriteLogFormat("ファイル %s を作れませんでした", TextForLog(fileName, logName));
  }
  // A name is looked up first; the connection opens with its answer.
  HostNameLookup& lookup = g_hostNameLookups[slot];
  if (named)
    lookup.task = WSAAsyncGetHostByName(g_netWork.window, kHostNameMessage, request->host,
                                        lookup.answer, sizeof lookup.answer);
  // The order matters: without its file, a download never opens a connection. A lookup may already
  // have been started by then, which is why the failure path cancels it.
  const bool started = (!fileName || kind == kHttpHead || request->file) &&
                       (named ? lookup.task != nullptr : ConnectRequest(request, address) == 0);
  if (!started) {
    CancelHostNameLookup(slot);
    FinishHttpRequest(request, 2, 0);
    FreeTracked(request);
    return -1;
  }
  g_httpRequests[slot] = request;
  ++g_httpRequestCount;
  return slot;
}

}  // namespace

// Frees and cancels nothing; requests that still exist must go through DeleteAllHttpRequests
// first, or they leak.
void ClearHttpRequests() {
  for (HttpRequestData*& request : g_httpRequests) request = nullptr;
  for (HostNameLookup& lookup : g_hostNameLookups) lookup.task = nullptr;
  g_httpRequestCount = 0;
}

int CountHttpRequests() { return g_httpRequestCount; }

int ProcessHttpRequests() {
  for (int slot = 0; slot < kHttpRequestCount; ++slot) {
    HttpRequestData* request = g_httpRequests[slot];
    if (!request || request->result != -1) continue;
    // While its name is being looked up a request has no connection to step (handle -1), so only
    // its timeout is checked, and the lookup is dropped when that has passed.
    if (!g_hostNameLookups[slot].task)
      StepHttpRequest(request);
    else if (FinishHttpRequestIfTimedOut(request))
      CancelHostNameLookup(slot);
  }
  return 0;
}

int HandleHostNameMessage(WPARAM task, int error) {
  const HANDLE answered = reinterpret_cast<HANDLE>(task);
  int slot = 0;
  // The test for a null task keeps it from matching idle slots, whose task is null as well.
  while (slot < kHttpRequestCount && !(answered && g_hostNameLookups[slot].task == answered))
    ++slot;
  // The answer to a lookup cancelled with its request is not looked at.
  if (slot == kHttpRequestCount) return 0;
  HostNameLookup& lookup = g_hostNameLookups[slot];
  // Cleared before anything else, so that ProcessHttpRequests steps the request from now on.
  lookup.task = nullptr;
  // Not null: freeing a request or timing it out cancels its lookup, so a matching task belongs to
  // a request still running.
  HttpRequestData* request = g_httpRequests[slot];
  const auto* entry = reinterpret_cast<const hostent*>(lookup.answer);
  // The error is tested first because the answer holds a usable entry only on success. The family
  // must be AF_INET, as four address bytes are copied below; only the first address is tried.
  if (error != 0 || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
    WriteNetworkLog("ホスト %s が見つかりませんでした", request->host);
    FinishHttpRequest(request, 2, 0);
    return 0;
  }
  in_addr address;
  std::memcpy(&address, entry->h_addr_list[0], sizeof address);
  if (ConnectRequest(request, address) == -1) FinishHttpRequest(request, 2, 0);
  return 0;
}

int DeleteAllHttpRequests() {
  for (int slot = 0; slot < kHttpRequestCount; ++slot)
    if (g_httpRequests[slot]) FreeRequest(slot);
  return 0;
}

int SetHttpTimeoutBody(int milliseconds) {
  if (milliseconds < 0)
    return WriteLogFormat("HTTP のタイムアウト %d ms は負の値です", milliseconds);
  // Requests already made keep the timeout they copied when they were created.
  g_httpTimeoutMs = static_cast<unsigned int>(milliseconds);
  return 0;
}

int HttpGetBody(const char* url, const char* fileName, void** buffer) {
  return CreateHttpRequest(kHttpGet, url, nullptr, 0, fileName, buffer);
}

int HttpPostBody(const char* url, const void* data, int length, const char* fileName,
                 void** buffer) {
  return CreateHttpRequest(kHttpPost, url, data, length, fileName, buffer);
}

int HttpHeadBody(const char* url) {
  return CreateHttpRequest(kHttpHead, url, nullptr, 0, nullptr, nullptr);
}

int GetHttpRequestResultBody(int request, int* detail, int* contentLength, int* received) {
  // An unknown number gives -2, since -1 already means a request still running.
  if (request < 0 || request >= kHttpRequestCount || !g_httpRequests[request]) return -2;
  const HttpRequestData* record = g_httpRequests[request];
  if (detail) *detail = record->detail;
  if (contentLength) *contentLength = record->contentLength;
  if (received) *received = record->received;
  return record->result;
}

int GetHttpResponseBody(int request, void* buffer, int size) {
  if (request < 0 || request >= kHttpRequestCount || !g_httpRequests[request]) return -1;
  const HttpRequestData* record = g_httpRequests[request];
  // Only a request that succeeded and kept its own body qualifies; one with a file, a caller's
  // pointer or no body (HEAD) gives -1.
  if (record->result != 0 || record->buffer != &record->keptBody || size < 0 ||
      (size > 0 && !buffer))
    return -1;
  const int length = record->keptBody ? record->received : 0;
  if (length > 0)
    std::memcpy(buffer, record->keptBody, static_cast<std::size_t>(std::min(size, length)));
  // The full length is returned even when less was copied: for a body of 1000 bytes, size 0 copies
  // nothing and size 400 copies 400, and both return 1000.
  return length;
}

int DeleteHttpRequestBody(int request) {
  if (request < 0 || request >= kHttpRequestCount || !g_httpRequests[request]) return -1;
  // The number may then be given to the next request made, so the caller must not use it again.
  return FreeRequest(request);
}
