#include "net_frame.h"

#include <algorithm>

#include "core/log.h"

namespace {

void PutLength(std::uint32_t length, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(length >> (8 * i));
}

std::uint32_t TakeLength(const unsigned char* bytes) {
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | bytes[i];
  return length;
}

// A read of 0 (closed), a blocked or a failed stream.
int StepOfFailure(int result) { return result == kStreamBlocked ? kFrameWaiting : kFrameClosed; }

int RefuseLength(std::uint32_t length) {
  WriteLogFormat(
      "受信データを保存するリングバッファのリサイズに失敗しました(データサイズ %lld byte)",
      static_cast<long long>(length));
  return kFrameRefused;
}

// Reads the rest of the next length prefix. A whole one is kept until the ring has room for its
// message, so that while the reader has not taken enough, the message waits in the stream.
int ReceivePrefix(FrameReceiveState* state, StreamReadFn read, void* context) {
  if (state->prefixHeld < 4) {
    const int got = read(context, state->prefix + state->prefixHeld, 4 - state->prefixHeld);
    if (got <= 0) return StepOfFailure(got);
    state->prefixHeld += got;
    if (state->prefixHeld < 4) return kFrameMoved;
  }
  const std::uint32_t length = TakeLength(state->prefix);
  if (length > static_cast<std::uint32_t>(kNetWorkMaxQueuedBytes)) return RefuseLength(length);
  if (std::int64_t{length} + state->ring.count > kNetWorkMaxQueuedBytes) return kFrameWaiting;
  if (state->admit && !state->admit(state->admitContext, static_cast<std::int32_t>(length)))
    return kFrameRefused;
  if (RingReserve(&state->ring, static_cast<int>(length)) == -1) return RefuseLength(length);
  state->prefixHeld = 0;
  state->remaining = static_cast<std::int32_t>(length);
  return kFrameMoved;
}

}  // namespace

int FrameReceiveStep(FrameReceiveState* state, StreamReadFn read, void* context) {
  if (state->remaining == 0) return ReceivePrefix(state, read, context);

  // Room for the whole message was made when its prefix came; the free space may wrap.
  unsigned char* at;
  const int piece = std::min(state->remaining, RingFreeSpan(&state->ring, &at));
  const int got = read(context, at, piece);
  if (got <= 0) return StepOfFailure(got);
  RingCommit(&state->ring, got);
  state->remaining -= got;
  return kFrameMoved;
}

int FrameSendStep(FrameSendState* state, StreamWriteFn write, void* context) {
  if (state->prefixRemaining > 0) {
    unsigned char prefix[4];
    PutLength(static_cast<std::uint32_t>(state->remaining), prefix);
    const int sent = write(context, prefix + 4 - state->prefixRemaining, state->prefixRemaining);
    if (sent <= 0) return StepOfFailure(sent);
    state->prefixRemaining -= sent;
    return kFrameMoved;
  }

  RingBuffer& ring = state->ring;
  if (state->remaining == 0) {
    if (ring.count == 0) return kFrameWaiting;
    // No message is longer than a receiver of this library may hold.
    const std::int32_t length = std::min(ring.count, kNetWorkMaxQueuedBytes);
    unsigned char prefix[4];
    PutLength(static_cast<std::uint32_t>(length), prefix);
    const int sent = write(context, prefix, 4);
    if (sent <= 0) return StepOfFailure(sent);
    state->remaining = length;
    state->prefixRemaining = 4 - sent;
    return kFrameMoved;
  }

  const unsigned char* at;
  const int piece = std::min(state->remaining, RingStoredSpan(&ring, &at));
  const int sent = write(context, at, piece);
  if (sent <= 0) return StepOfFailure(sent);
  RingDrop(&ring, sent);
  state->remaining -= sent;
  return kFrameMoved;
}

int FrameQueue(FrameSendState* state, const void* data, int length) {
  RingBuffer& ring = state->ring;
  if (length < 0) return -1;
  if (ring.capacity - ring.count < length) {
    // The bytes move to storage grown beside the old one, so that a failed growth loses none of
    // them. A need past the int range fails there like a failed allocation.
    RingBuffer grown{};
    const std::int64_t need = std::int64_t{ring.count} + length;
    if (RingReserve(&grown, static_cast<int>(std::min<std::int64_t>(need, INT32_MAX))) == -1)
      return -1;
    const unsigned char* at;
    for (int piece; (piece = RingStoredSpan(&ring, &at)) > 0; RingDrop(&ring, piece))
      RingPut(&grown, at, piece);
    RingRelease(&ring);
    ring = grown;
  }
  return RingPut(&ring, data, length);
}
