// Feeds arbitrary bytes, cut into arbitrary pieces, to the framed receive path (checked against a
// plain decoding of the same stream, and sent back out through the framed send path), and as an
// HTTP response to the request steps over a simulated connection that delivers and closes at
// arbitrary points (checked against the outcome the whole response calls for).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "memory.h"
#include "network/http_steps.h"
#include "network/http_text.h"
#include "network/net_frame.h"

namespace {

// The generators' step: the next value of a seed made from the input.
std::uint32_t NextSeed(std::uint32_t* seed) { return *seed = *seed * 1103515245u + 12345u; }

// Pieces of the stream as they arrive: each read gets at most the next piece size, and now and
// then nothing (blocked), chosen by a generator seeded from the input.
struct PieceSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t taken = 0;
  std::uint32_t seed;
  int blockedReads = 0;

  int NextPiece() {
    return static_cast<int>((NextSeed(&seed) >> 16) % 97);  // 0: blocked this time
  }
  static int Read(void* context, void* buffer, int length) {
    auto* self = static_cast<PieceSource*>(context);
    FuzzCheck(length > 0);
    if (self->taken == self->size) return kStreamClosed;
    const int piece = self->NextPiece();
    if (piece == 0) {
      ++self->blockedReads;
      return kStreamBlocked;
    }
    const std::size_t n = std::min({self->size - self->taken, static_cast<std::size_t>(length),
                                    static_cast<std::size_t>(piece)});
    std::memcpy(buffer, self->data + self->taken, n);
    self->taken += n;
    return static_cast<int>(n);
  }
};

struct StringSink {
  std::string sent;
  std::uint32_t seed;
  static int Write(void* context, const void* data, int length) {
    auto* self = static_cast<StringSink*>(context);
    FuzzCheck(length > 0);
    const int allowance = static_cast<int>((NextSeed(&self->seed) >> 16) % 13);
    if (allowance == 0) return kStreamBlocked;
    const int n = std::min(length, allowance);
    self->sent.append(static_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
  }
};

std::uint32_t LittleEndian(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The payloads of the whole messages and the part of the last one, up to a length past the limit.
struct Decoded {
  std::string payloads;
  bool refused = false;
};

Decoded DecodeFrames(const std::uint8_t* data, std::size_t size) {
  Decoded out;
  std::size_t at = 0;
  while (size - at >= 4) {
    const std::uint64_t length = LittleEndian(data + at);
    at += 4;
    if (length > static_cast<std::uint64_t>(kNetWorkMaxQueuedBytes)) {
      out.refused = true;
      return out;
    }
    const std::size_t piece = std::min<std::size_t>(length, size - at);
    out.payloads.append(reinterpret_cast<const char*>(data + at), piece);
    at += piece;
  }
  return out;
}

void FuzzFrames(FuzzInput& input, const std::uint8_t* data, std::size_t size) {
  const std::int32_t blocks = g_tracker.blockCount;
  PieceSource source{data, size, 0, input.Word()};
  FrameReceiveState receive{};
  std::string taken;
  int step = kFrameMoved;
  for (int guard = 0; guard < 1 << 20; ++guard) {
    step = FrameReceiveStep(&receive, PieceSource::Read, &source);
    FuzzCheck(receive.ring.count >= 0 && receive.ring.count <= receive.ring.capacity);
    FuzzCheck(receive.ring.count <= kNetWorkMaxQueuedBytes);
    FuzzCheck(receive.remaining >= 0 && receive.prefixHeld >= 0 && receive.prefixHeld <= 4);
    if (step == kFrameClosed || step == kFrameRefused) break;
    // The reader takes some of what is stored now and then, so the ring wraps; at least a byte
    // when nothing moved, so that a message waiting for room gets it.
    if (step == kFrameWaiting || guard % 7 == 0) {
      const int most = step == kFrameWaiting ? std::max(1, input.Below(300)) : input.Below(300);
      const int want = std::min(receive.ring.count, most);
      std::string out(static_cast<std::size_t>(want), '\0');
      FuzzCheck(RingGet(&receive.ring, want, out.data(), 0) == 0);
      taken += out;
    }
  }
  FuzzCheck(step == kFrameClosed || step == kFrameRefused);
  std::string rest(static_cast<std::size_t>(receive.ring.count), '\0');
  FuzzCheck(RingGet(&receive.ring, receive.ring.count, rest.data(), 1) == 0);

  const Decoded expected = DecodeFrames(data, size);
  FuzzCheck((step == kFrameRefused) == expected.refused);
  FuzzCheck(taken + rest == expected.payloads);

  // What came in is queued again in two parts, goes out as one message and reads back whole.
  if (!expected.refused && rest.size() > 0) {
    FrameSendState send{};
    const std::size_t first = static_cast<std::size_t>(input.Below(static_cast<int>(rest.size())));
    FuzzCheck(FrameQueue(&send, rest.data(), static_cast<int>(first)) == 0);
    FuzzCheck(FrameQueue(&send, rest.data() + first, static_cast<int>(rest.size() - first)) == 0);
    StringSink sink{std::string(), input.Word()};
    for (int guard = 0; guard < 1 << 20 && (send.ring.count > 0 || send.prefixRemaining > 0);
         ++guard)
      FuzzCheck(FrameSendStep(&send, StringSink::Write, &sink) != kFrameClosed);
    FuzzCheck(send.ring.count == 0 && send.remaining == 0 && send.prefixRemaining == 0);
    FuzzCheck(sink.sent.size() == rest.size() + 4);
    FuzzCheck(LittleEndian(reinterpret_cast<const std::uint8_t*>(sink.sent.data())) == rest.size());
    FuzzCheck(sink.sent.compare(4, std::string::npos, rest) == 0);
    RingRelease(&send.ring);
  }
  RingRelease(&receive.ring);
  FuzzCheck(g_tracker.blockCount == blocks);
}

// A connection simulated for the HTTP steps: the response arrives in pieces between passes, and
// the peer closes once all of it, or a cut of it, has arrived; the request text is taken in pieces
// too. The file destination is a string made the destination only when kept.
struct SimLink {
  std::string response;  // what the peer sends before it closes
  std::size_t arrived = 0;
  std::size_t taken = 0;
  bool closed = false;
  bool open = true;  // until the steps close it
  int connectingPasses = 0;
  std::string sent;
  std::uint32_t seed = 0;
  bool fileOpen = false;
  std::string filePart;
  std::string fileKept;
};

SimLink g_link;
constexpr int kSimHandle = 0x12345;

HttpLinkState SimLinkState(int connection) {
  FuzzCheck(connection == kSimHandle);
  if (!g_link.open) return kHttpLinkGone;
  return g_link.connectingPasses > 0 ? kHttpLinkConnecting : kHttpLinkOpen;
}

int SimSend(int connection, const void* data, int length) {
  FuzzCheck(connection == kSimHandle && g_link.open && g_link.connectingPasses == 0 && length > 0);
  const int allowance = static_cast<int>((NextSeed(&g_link.seed) >> 16) % 40);
  if (allowance == 0) return kStreamBlocked;
  const int n = std::min(length, allowance);
  g_link.sent.append(static_cast<const char*>(data), static_cast<std::size_t>(n));
  return n;
}

int SimReceive(int connection, void* buffer, int length, int peek) {
  FuzzCheck(connection == kSimHandle && g_link.open && g_link.connectingPasses == 0 && length > 0);
  const std::size_t left = g_link.arrived - g_link.taken;
  if (left == 0) return g_link.closed ? kStreamClosed : kStreamBlocked;
  const std::size_t n = std::min(left, static_cast<std::size_t>(length));
  std::memcpy(buffer, g_link.response.data() + g_link.taken, n);
  if (!peek) g_link.taken += n;
  return static_cast<int>(n);
}

void SimClose(int connection) {
  FuzzCheck(connection == kSimHandle && g_link.open);
  g_link.open = false;
}

int SimWriteFile(void* file, const void* data, int length) {
  FuzzCheck(file == &g_link && g_link.fileOpen && length > 0);
  g_link.filePart.append(static_cast<const char*>(data), static_cast<std::size_t>(length));
  return 0;
}

int SimCloseFile(void* file, int keep) {
  FuzzCheck(file == &g_link && g_link.fileOpen);
  g_link.fileOpen = false;
  if (keep) g_link.fileKept = g_link.filePart;
  return 0;
}

constexpr HttpOps kSimOps = {SimLinkState, SimSend,      SimReceive, SimClose,
                             SimWriteFile, SimCloseFile, nullptr};

// What a request must end with once the peer has sent these bytes and closed, however they came:
// worked out from the whole response at once, line by line.
struct Outcome {
  int result = 0;
  int detail = -1;
  int contentLength = -1;
  std::string body;
};

Outcome Fail(Outcome out, int detail) {
  out.result = 2;
  out.detail = detail;
  return out;
}

Outcome Expect(const std::string& bytes, int kind, bool toMemory) {
  Outcome out;
  std::size_t at = 0;
  // 1 and the line; 0 when the peer closed before its line feed; -1 when none is in the window.
  auto nextLine = [&](std::string* line) {
    const std::size_t window = std::min<std::size_t>(bytes.size() - at, kHttpLineWindow);
    const std::size_t feed = bytes.find('\n', at);
    if (feed != std::string::npos && feed < at + window) {
      *line = bytes.substr(at, feed - at);
      at = feed + 1;
      return 1;
    }
    return window == static_cast<std::size_t>(kHttpLineWindow) ? -1 : 0;
  };
  std::string line;
  int got = nextLine(&line);
  if (got != 1 || at > kHttpMaxHeadBytes) return Fail(out, got == 0 ? 3 : 0);
  const std::int64_t status = HttpIntegerAfterFirstSpace(line.c_str());
  if (status != 200) return Fail(out, status == 404 ? 1 : 0);
  for (;;) {
    got = nextLine(&line);
    if (got == 0) return Fail(out, 3);
    // An over-long line or head fails the request.
    if (got == -1 || at > kHttpMaxHeadBytes) return Fail(out, 0);
    if (!IsHttpHeaderLine(line.c_str())) break;
    std::int64_t length;
    if (!ReadHttpContentLength(line.c_str(), &length)) continue;
    // A second Content-Length must say what the first said.
    if (out.contentLength >= 0) {
      if (length != out.contentLength) return Fail(out, 0);
      continue;
    }
    if (length < 0) return Fail(out, 0);
    if (length > INT32_MAX || (toMemory && length > kHttpMaxMemoryBody)) return Fail(out, 2);
    out.contentLength = static_cast<int>(length);
    if (kind == kHttpHead) return out;
  }
  if (kind == kHttpHead) return out;
  const std::size_t rest = bytes.size() - at;
  if (out.contentLength < 0) {
    out.body = bytes.substr(at);
  } else {
    if (rest < static_cast<std::size_t>(out.contentLength)) return Fail(out, 3);
    out.body = bytes.substr(at, static_cast<std::size_t>(out.contentLength));
  }
  return out;
}

// The real request steps over the simulated connection, against the outcome the whole response
// calls for: the connection state, the arrival of bytes and the close may fall at any pass.
void FuzzHttpSteps(FuzzInput& input, const std::uint8_t* data, std::size_t size) {
  const std::int32_t blocks = g_tracker.blockCount;
  const int kind = input.Below(3);
  const bool toMemory = kind != kHttpHead && input.Below(2) == 0;
  g_link = SimLink{};
  g_link.seed = input.Word();
  g_link.response.assign(reinterpret_cast<const char*>(data), size);
  if (input.Below(2)) g_link.response.resize(static_cast<std::size_t>(input.Word()) % (size + 1));
  g_link.connectingPasses = input.Below(4);
  g_link.fileOpen = kind != kHttpHead && !toMemory;

  char head[kHttpRequestHeadSize];
  const int headLength = FormatHttpRequestHead(kind, "/p", "h", 80, 3, head, sizeof head);
  FuzzCheck(headLength > 0);
  std::string text(head, static_cast<std::size_t>(headLength));
  if (kind == kHttpPost) text += "x=1";
  auto* request = static_cast<HttpRequestData*>(PELTO_ALLOC_ZEROED(sizeof(HttpRequestData)));
  FuzzCheck(request != nullptr);
  void* memory = reinterpret_cast<void*>(1);
  request->ops = &kSimOps;
  request->kind = kind;
  request->result = -1;
  request->detail = -1;
  request->handle = kSimHandle;
  request->toMemory = toMemory;
  request->file = g_link.fileOpen ? &g_link : nullptr;
  request->buffer = toMemory ? &memory : nullptr;
  if (toMemory) memory = nullptr;
  request->contentLength = -1;
  request->request = static_cast<char*>(PELTO_ALLOC(text.size()));
  FuzzCheck(request->request != nullptr);
  std::memcpy(request->request, text.data(), text.size());
  request->requestLength = static_cast<int>(text.size());

  for (int pass = 0; pass < 1 << 16 && request->result == -1; ++pass) {
    // Between passes more of the response may arrive, and once all has, the peer may close.
    const std::size_t left = g_link.response.size() - g_link.arrived;
    g_link.arrived += std::min<std::size_t>(left, (NextSeed(&g_link.seed) >> 16) % 300);
    if (g_link.arrived == g_link.response.size() && (NextSeed(&g_link.seed) >> 16) % 3 == 0)
      g_link.closed = true;
    StepHttpRequest(request);
    if (g_link.connectingPasses > 0) --g_link.connectingPasses;
    FuzzCheck(g_link.sent == text.substr(0, g_link.sent.size()));
  }
  FuzzCheck(request->result != -1);
  FuzzCheck(!g_link.open && !g_link.fileOpen && request->handle == -1 && !request->request);

  const Outcome expected = Expect(g_link.response, kind, toMemory);
  FuzzCheck(request->result == expected.result && request->detail == expected.detail);
  FuzzCheck(request->contentLength == expected.contentLength);
  if (expected.result == 0) {
    FuzzCheck(g_link.sent == text);
    if (kind != kHttpHead) FuzzCheck(request->received == static_cast<int>(expected.body.size()));
    if (toMemory) {
      FuzzCheck(memory != nullptr &&
                std::memcmp(memory, expected.body.data(), expected.body.size()) == 0);
      FreeTracked(memory);
    } else if (kind != kHttpHead) {
      FuzzCheck(g_link.fileKept == expected.body);
    }
  } else {
    if (toMemory) FuzzCheck(memory == nullptr);
    FuzzCheck(g_link.fileKept.empty());
  }
  FreeTracked(request);
  FuzzCheck(g_tracker.blockCount == blocks);
}

// The URL splitter over the same bytes: a URL it accepts gives fields that fit and a head that
// carries no line break of its own.
void FuzzUrl(const std::uint8_t* data, std::size_t size) {
  char url[kHttpUrlSize + 1];
  const std::size_t urlLength = std::min<std::size_t>(size, kHttpUrlSize);
  std::memcpy(url, data, urlLength);
  url[urlLength] = '\0';
  HttpUrl parts;
  if (ParseHttpUrl(url, &parts) == 0) {
    FuzzCheck(std::strlen(parts.host) < kHttpHostSize && std::strlen(parts.path) < kHttpPathSize);
    FuzzCheck(parts.port >= 1 && parts.port <= 65535);
    char head[kHttpRequestHeadSize];
    const int n =
        FormatHttpRequestHead(kHttpGet, parts.path, parts.host, parts.port, 0, head, sizeof head);
    FuzzCheck(n > 0);
    FuzzCheck(std::string(head, static_cast<std::size_t>(n)).find('\n') ==
              std::string(head, static_cast<std::size_t>(n)).find("\r\n") + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  FuzzFrames(input, data, size);
  FuzzHttpSteps(input, data, size);
  FuzzUrl(data, size);
  return 0;
}
