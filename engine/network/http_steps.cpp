#include "http_steps.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/memory.h"

namespace {

constexpr int kFileChunk = 4096;

// The steps return true when they are complete, and false when they wait for the next pass or
// have finished the request.

void MarkProgress(HttpRequestData* request) {
  if (request->ops->clockMs) request->lastProgressMs = request->ops->clockMs();
}

// Step 0: the request text goes out, as much as the connection takes each pass.
bool SendRequest(HttpRequestData* request) {
  while (request->requestSent < request->requestLength) {
    const int sent = request->ops->send(request->handle, request->request + request->requestSent,
                                        request->requestLength - request->requestSent);
    if (sent == kStreamBlocked) return false;
    if (sent <= 0) {
      FinishHttpRequest(request, 2, 3);
      return false;
    }
    request->requestSent += sent;
    MarkProgress(request);
  }
  return true;
}

// Takes one response line (without its line feed) into the request's line. The bytes are peeked
// and only those of the line are taken, so the body stays on the connection; a part of a line is
// taken and kept, so that a peer closing before the line feed shows. A line with no line feed
// within the window, a head past kHttpMaxHeadBytes, and a peer that closes before a line feed
// comes fail the request. A pass takes kHttpHeadBytesPerPass bytes of the head at the most, so
// that a peer that keeps sending cannot hold the caller.
bool ReadLine(HttpRequestData* request) {
  const HttpOps* ops = request->ops;
  for (;;) {
    const int room =
        std::min(kHttpLineWindow - request->lineHeld, kHttpHeadBytesPerPass - request->passBytes);
    if (room == 0) return false;
    char* at = request->line + request->lineHeld;
    const int got = ops->receive(request->handle, at, room, 1);
    if (got == kStreamBlocked) return false;
    if (got <= 0) {
      FinishHttpRequest(request, 2, 3);
      return false;
    }
    const int length = HttpFindLine(request->line, request->lineHeld + got);
    if (length == kHttpLineTooLong) {
      FinishHttpRequest(request, 2, 0);
      return false;
    }
    const int take = length >= 0 ? length + 1 - request->lineHeld : got;
    ops->receive(request->handle, at, take, 0);
    MarkProgress(request);
    request->passBytes += take;
    request->headBytes += take;
    if (request->headBytes > kHttpMaxHeadBytes) {
      FinishHttpRequest(request, 2, 0);
      return false;
    }
    if (length >= 0) {
      request->line[length] = '\0';
      request->lineHeld = 0;
      return true;
    }
    request->lineHeld += take;
  }
}

bool ReadStatus(HttpRequestData* request) {
  if (!ReadLine(request)) return false;
  const std::int64_t status = HttpIntegerAfterFirstSpace(request->line);
  if (status == 200) return true;
  if (request->kind == kHttpGet)
    WriteLogFormat("接続に失敗しました (戻り値:%d)",
                   static_cast<int>(std::clamp<std::int64_t>(status, -1, 999999)));
  FinishHttpRequest(request, 2, status == 404 ? 1 : 0);
  return false;
}

// A Content-Length header: a length that cannot be right, or one that differs from an earlier
// header's, fails the request; a memory destination gets its block now. True when the headers go
// on.
bool TakeContentLength(HttpRequestData* request, std::int64_t length) {
  if (request->contentLength >= 0) {
    if (length == request->contentLength) return true;
    FinishHttpRequest(request, 2, 0);
    return false;
  }
  if (length < 0) {
    FinishHttpRequest(request, 2, 0);
    return false;
  }
  if (length > INT32_MAX || (request->toMemory && length > kHttpMaxMemoryBody)) {
    FinishHttpRequest(request, 2, 2);
    return false;
  }
  request->contentLength = static_cast<int>(length);
  if (request->kind == kHttpHead) {
    FinishHttpRequest(request, 0, -1);
    return false;
  }
  if (request->toMemory) {
    // An empty body still gets a byte, so the caller's pointer is set and the tracker's trace of
    // empty blocks stays quiet.
    request->body = static_cast<char*>(
        PELTO_ALLOC(static_cast<std::size_t>(std::max<std::int64_t>(length, 1))));
    *request->buffer = request->body;
    if (!request->body) {
      FinishHttpRequest(request, 2, 2);
      return false;
    }
    request->bodySize = request->contentLength;
  }
  return true;
}

// Step 2, the header lines as far as the pass's bytes go; complete after the line that ends them.
bool ReadHeaders(HttpRequestData* request) {
  for (;;) {
    if (!ReadLine(request)) return false;
    if (!IsHttpHeaderLine(request->line)) return true;
    std::int64_t length;
    if (ReadHttpContentLength(request->line, &length) && !TakeContentLength(request, length))
      return false;
  }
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

// Step 3: the body, read while the connection has bytes, up to kHttpBodyBytesPerStep a pass. A
// body of unknown length ends when the peer closes; one that would pass the count's limit fails.
bool ReadBody(HttpRequestData* request) {
  char chunk[kFileChunk];
  for (int taken = 0; taken < kHttpBodyBytesPerStep;) {
    if (request->contentLength >= 0 && request->received >= request->contentLength) return true;
    char* target = chunk;
    int room = std::min(kFileChunk, INT32_MAX - request->received);
    if (request->toMemory) {
      room = MemoryRoom(request);
      target = request->body + request->received;
    } else if (request->contentLength >= 0) {
      room = std::min(room, request->contentLength - request->received);
    }
    if (room == 0) {
      FinishHttpRequest(request, 2, 2);
      return false;
    }
    room = std::min(room, kHttpBodyBytesPerStep - taken);
    const int got = request->ops->receive(request->handle, target, room, 0);
    if (got == kStreamClosed) {
      // The peer closed: the end of a body of unknown length, else a body cut short.
      if (request->contentLength < 0) return true;
      FinishHttpRequest(request, 2, 3);
      return false;
    }
    if (got == kStreamBlocked) return false;
    if (got < 0) {
      FinishHttpRequest(request, 2, 3);
      return false;
    }
    if (!request->toMemory && request->ops->writeFile(request->file, chunk, got) == -1) {
      FinishHttpRequest(request, 2, 0);
      return false;
    }
    request->received += got;
    taken += got;
    MarkProgress(request);
    if (request->kind == kHttpPost && request->contentLength < 0) return false;
  }
  return false;
}

}  // namespace

void FinishHttpRequest(HttpRequestData* request, int result, int detail) {
  const HttpOps* ops = request->ops;
  if (request->handle != -1) ops->closeConnection(request->handle);
  request->handle = -1;
  FreeTracked(request->request);
  request->request = nullptr;
  request->postData = nullptr;
  if (request->result == -1) request->result = result;
  if (request->detail == -1) request->detail = detail;
  if (request->file) {
    // The file becomes the destination only when the request succeeded.
    if (ops->closeFile(request->file, request->result == 0) == -1 && request->result == 0) {
      request->result = 2;
      request->detail = 0;
    }
    request->file = nullptr;
  }
  if (request->result != 0 && request->body) {
    FreeTracked(request->body);
    request->body = nullptr;
    *request->buffer = nullptr;
  }
}

namespace {

// The steps from the current one on, each that completes going on to the next.
void RunHttpSteps(HttpRequestData* request) {
  const HttpLinkState link = request->ops->linkState(request->handle);
  if (link == kHttpLinkGone) {
    FinishHttpRequest(request, 2, 3);
    return;
  }
  if (link == kHttpLinkConnecting) return;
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
      if (!ReadHeaders(request)) return;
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
  FinishHttpRequest(request, 0, -1);
}

}  // namespace

int FinishHttpRequestIfTimedOut(HttpRequestData* request) {
  if (request->result != -1 || request->timeoutMs == 0 || !request->ops->clockMs ||
      request->ops->clockMs() - request->lastProgressMs < request->timeoutMs)
    return 0;
  FinishHttpRequest(request, 2, kHttpTimedOut);
  return 1;
}

void StepHttpRequest(HttpRequestData* request) {
  const unsigned int progress = request->lastProgressMs;
  request->passBytes = 0;
  RunHttpSteps(request);
  if (request->lastProgressMs == progress) FinishHttpRequestIfTimedOut(request);
}
