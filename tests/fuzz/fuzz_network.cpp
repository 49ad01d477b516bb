// Feeds arbitrary bytes, cut into arbitrary pieces, to the framed receive path (checked against a
// plain decoding of the same stream, and sent back out through the framed send path) and to the
// reading of an HTTP response (status line, headers, Content-Length, body).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "memory.h"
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
// Whether a length is past it depends on what the reader had taken out when it came, known here
// only as between none and all it took; in between, the receiver's own outcome is followed.
struct Decoded {
  std::string payloads;
  bool refused = false;
};

Decoded DecodeFrames(const std::uint8_t* data, std::size_t size, std::size_t takenAll,
                     std::size_t receivedAll, bool refusedActually) {
  Decoded out;
  std::size_t at = 0;
  while (size - at >= 4) {
    const std::uint64_t length = LittleEndian(data + at);
    at += 4;
    const std::uint64_t most = out.payloads.size();
    const std::uint64_t least = most - std::min<std::uint64_t>(most, takenAll);
    const auto limit = static_cast<std::uint64_t>(kNetWorkMaxQueuedBytes);
    const bool mustRefuse = length + least > limit;
    const bool mayRefuse = length + most > limit;
    if (mustRefuse || (mayRefuse && refusedActually && receivedAll == most)) {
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
    FuzzCheck(receive.remaining >= 0 && receive.prefixHeld >= 0 && receive.prefixHeld < 4);
    if (step == kFrameClosed || step == kFrameRefused) break;
    // The reader takes some of what is stored now and then, so the ring wraps.
    if (step == kFrameWaiting || guard % 7 == 0) {
      const int want = std::min(receive.ring.count, input.Below(300));
      std::string out(static_cast<std::size_t>(want), '\0');
      FuzzCheck(RingGet(&receive.ring, want, out.data(), 0) == 0);
      taken += out;
    }
  }
  FuzzCheck(step == kFrameClosed || step == kFrameRefused);
  std::string rest(static_cast<std::size_t>(receive.ring.count), '\0');
  FuzzCheck(RingGet(&receive.ring, receive.ring.count, rest.data(), 1) == 0);

  const Decoded expected =
      DecodeFrames(data, size, taken.size(), taken.size() + rest.size(), step == kFrameRefused);
  FuzzCheck((step == kFrameRefused) == expected.refused);
  FuzzCheck(taken + rest == expected.payloads);

  // What came in goes out again as one message and reads back whole.
  if (!expected.refused && rest.size() > 0) {
    FrameSendState send{};
    FuzzCheck(RingPut(&send.ring, rest.data(), static_cast<int>(rest.size())) == 0);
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

// The response read as the HTTP step reads it: lines looked for in a window of what has arrived,
// the status, then header lines until one without ':', then the body.
void FuzzHttpResponse(FuzzInput& input, const std::uint8_t* data, std::size_t size) {
  PieceSource source{data, size, 0, input.Word()};
  std::string arrived;
  int step = 1;
  std::int64_t contentLength = -1;
  std::size_t body = 0;
  for (int guard = 0; guard < 1 << 16 && step < 4; ++guard) {
    char piece[128];
    const int got = PieceSource::Read(&source, piece, sizeof piece);
    if (got > 0) arrived.append(piece, static_cast<std::size_t>(got));
    const bool closed = got == kStreamClosed;
    if (step == 3) {
      body += arrived.size();
      arrived.clear();
      if ((contentLength >= 0 && static_cast<std::int64_t>(body) >= contentLength) || closed) break;
      continue;
    }
    const int window = static_cast<int>(std::min<std::size_t>(arrived.size(), kHttpLineWindow));
    const int length = HttpFindLine(arrived.data(), window);
    if (length == kHttpLineTooLong) break;
    if (length == kHttpLineMissing) {
      if (closed) break;
      continue;
    }
    FuzzCheck(length >= 0 && length < kHttpLineWindow && arrived[length] == '\n');
    const std::string line = arrived.substr(0, static_cast<std::size_t>(length));
    arrived.erase(0, static_cast<std::size_t>(length) + 1);
    if (step == 1) {
      if (HttpIntegerAfterFirstSpace(line.c_str()) != 200) break;
      step = 2;
    } else if (!IsHttpHeaderLine(line.c_str())) {
      step = 3;
    } else {
      std::int64_t value = 0;
      if (ReadHttpContentLength(line.c_str(), &value)) {
        FuzzCheck(value >= -(std::int64_t{1} << 40) && value <= std::int64_t{1} << 40);
        if (value < 0) break;
        contentLength = value;
      }
    }
  }
  // The URL splitter over the same bytes: a URL it accepts gives fields that fit and a head that
  // carries no line break of its own.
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
  FuzzHttpResponse(input, data, size);
  return 0;
}
