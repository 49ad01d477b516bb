// Length-prefixed messages over a byte stream: every message is a 4-byte little-endian length L
// followed by L bytes. The receiver appends payloads to its ring, so the reader sees one byte
// stream; the sender takes everything queued in its ring at that moment as one message, up to the
// most a receiver may hold. Both sides move bytes through a read or write procedure, so any byte
// source can stand behind them.
#pragma once
#include <cstdint>

#include "core/ring_buffer.h"

// The most a receive ring may hold and the longest message: a longer one is refused before
// anything is allocated for it; one that would take the ring past it waits in the stream until
// the reader has taken enough.
constexpr std::int32_t kNetWorkMaxQueuedBytes = 16 * 1024 * 1024;

// Asked before a message of length bytes is let into a ring: 1 lets it in, 0 refuses it (the asker
// has logged why), so that a bound shared by many receivers can be kept.
using FrameAdmitFn = int (*)(void* context, std::int32_t length);

// Receive side of a framed connection.
struct FrameReceiveState {
  std::int32_t remaining;   // bytes of the current message still to read; 0 between messages
  RingBuffer ring;          // payload bytes received and not yet taken
  std::int32_t prefixHeld;  // bytes of the next length prefix read so far (0 to 4)
  unsigned char prefix[4];  // those bytes
  FrameAdmitFn admit;       // null: every message the ring may hold is let in
  void* admitContext;
};

// Send side of a framed connection.
struct FrameSendState {
  RingBuffer ring;               // bytes queued and not yet sent
  std::int32_t remaining;        // bytes of the current message still to send; 0 between messages
  std::int32_t prefixRemaining;  // trailing bytes of its length prefix still to send
};

// What a read or write procedure returns besides a positive byte count.
constexpr int kStreamClosed = 0;    // read only: the peer closed the stream
constexpr int kStreamBlocked = -1;  // nothing can move now; a readiness event follows
constexpr int kStreamFailed = -2;   // the stream broke

// Reads up to length bytes into buffer: the count read, or one of the values above.
using StreamReadFn = int (*)(void* context, void* buffer, int length);
// Writes up to length bytes: the count written (at least 1), kStreamBlocked or kStreamFailed.
using StreamWriteFn = int (*)(void* context, const void* data, int length);

// What one step did.
constexpr int kFrameMoved = 1;     // bytes moved; another step may move more
constexpr int kFrameWaiting = 0;   // nothing to move now (no bytes, or the stream is blocked)
constexpr int kFrameClosed = 2;    // the stream closed or broke
constexpr int kFrameRefused = -1;  // a length the ring may not hold, or the ring failed to grow

// One read from the stream: a piece of the length prefix or of the payload. A full prefix makes
// room in the ring for the whole message first; a length over the limit is logged and refused,
// one the ring may not take yet waits (kFrameWaiting, nothing read) until the reader takes
// bytes, and one the admit procedure refuses is refused.
int FrameReceiveStep(FrameReceiveState* state, StreamReadFn read, void* context);
// One write to the stream: the rest of a partly sent prefix, a new message's prefix, or a piece
// of the payload from the ring (two pieces when it wraps).
int FrameSendStep(FrameSendState* state, StreamWriteFn write, void* context);
// Queues length bytes to send: 0, or -1 (logged) when the ring could not grow; the bytes queued
// before stay queued either way.
int FrameQueue(FrameSendState* state, const void* data, int length);
