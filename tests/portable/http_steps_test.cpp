#include "network/http_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "log_fixture.h"
#include "memory.h"
#include "tracked_memory_mark.h"

namespace {

// A connection that has sent a response head and then keeps sending: up to `arriving` bytes
// before each pass, as if they had just come in. Those bytes are the filler repeated, or, without
// a filler, left unwritten, so that gigabytes of body cost only the counting.
struct EndlessLink {
  std::string head;
  std::size_t headTaken = 0;
  std::string filler;
  std::size_t fillerAt = 0;
  std::int64_t arriving = 0;
  std::int64_t written = 0;
  bool fileKept = false;
};

EndlessLink g_link;
unsigned int g_nowMs;  // the stand-in clock

HttpLinkState LinkState(int) { return kHttpLinkOpen; }
int Send(int, const void*, int length) { return length; }
int Receive(int, void* buffer, int length, int peek) {
  if (g_link.headTaken < g_link.head.size()) {
    const std::size_t n =
        std::min(g_link.head.size() - g_link.headTaken, static_cast<std::size_t>(length));
    std::memcpy(buffer, g_link.head.data() + g_link.headTaken, n);
    if (!peek) g_link.headTaken += n;
    return static_cast<int>(n);
  }
  if (g_link.arriving == 0) return kStreamBlocked;
  const int n = static_cast<int>(std::min<std::int64_t>(g_link.arriving, length));
  if (!g_link.filler.empty()) {
    for (int i = 0; i < n; ++i)
      static_cast<char*>(buffer)[i] =
          g_link.filler[(g_link.fillerAt + static_cast<std::size_t>(i)) % g_link.filler.size()];
    if (!peek) g_link.fillerAt += static_cast<std::size_t>(n);
  }
  if (!peek) g_link.arriving -= n;
  return n;
}
void CloseLink(int) {}
int CountWrite(void*, const void*, int length) {
  g_link.written += length;
  return 0;
}
int MarkKept(void*, int keep) {
  g_link.fileKept = keep != 0;
  return 0;
}

unsigned int Now() { return g_nowMs; }

constexpr HttpOps kEndlessOps = {LinkState, Send, Receive, CloseLink, CountWrite, MarkKept, Now};

class HttpStepsTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    mark_ = TrackedMemoryMark{};
    g_link = EndlessLink{};
    g_nowMs = 0;
  }
  void TearDown() override {
    mark_.ExpectReturned();
    LogFileTest::TearDown();
  }

  // A GET into a file, its request text already sent.
  HttpRequestData FileRequest() {
    HttpRequestData request{};
    request.ops = &kEndlessOps;
    request.kind = kHttpGet;
    request.step = 1;
    request.result = -1;
    request.detail = -1;
    request.handle = 1;
    request.file = &g_link;
    request.contentLength = -1;
    return request;
  }

  // A GET into memory, its request text already sent.
  HttpRequestData MemoryRequest(void** memory) {
    HttpRequestData request = FileRequest();
    request.file = nullptr;
    request.toMemory = 1;
    request.buffer = memory;
    return request;
  }

  TrackedMemoryMark mark_;
};

TEST_F(HttpStepsTest, AnEndlessBodyIsTakenABoundedPartAPassAndFailsAtTheCountsLimit) {
  g_link.head = "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n";
  HttpRequestData request = FileRequest();
  int passes = 0;
  while (request.result == -1 && passes++ < 40000) {
    g_link.arriving = std::int64_t{1} << 20;
    const int before = request.received;
    StepHttpRequest(&request);
    ASSERT_LE(request.received - before, kHttpBodyBytesPerStep);
  }
  EXPECT_EQ(request.result, 2);
  EXPECT_EQ(request.detail, 2);
  EXPECT_EQ(request.received, INT32_MAX);
  EXPECT_EQ(g_link.written, INT32_MAX);
  EXPECT_FALSE(g_link.fileKept);
}

// Peers whose head never ends: one endless line, or endless short header lines. Each pass takes a
// bounded part of what has come, and the request fails once the line or the head passes its limit.
TEST_F(HttpStepsTest, AHeadThatNeverEndsIsTakenABoundedPartAPassAndFails) {
  struct Case {
    const char* name;
    std::string head;
    std::string filler;
  };
  const Case cases[] = {
      {"an endless status line", "", "HTTP/1.0 200 OK"},
      {"an endless header line", "HTTP/1.0 200 OK\r\nX-Long: ", "k"},
      {"endless header lines", "HTTP/1.0 200 OK\r\n", "X-Line: some value\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_link = EndlessLink{};
    g_link.head = c.head;
    g_link.filler = c.filler;
    HttpRequestData request = FileRequest();
    int passes = 0;
    while (request.result == -1 && passes++ < 1000) {
      g_link.arriving = std::int64_t{1} << 20;
      const std::size_t before = g_link.headTaken + g_link.fillerAt;
      StepHttpRequest(&request);
      ASSERT_LE(g_link.headTaken + g_link.fillerAt - before,
                static_cast<std::size_t>(kHttpHeadBytesPerPass));
    }
    EXPECT_EQ(request.result, 2);
    EXPECT_EQ(request.detail, 0);
    EXPECT_LE(g_link.headTaken + g_link.fillerAt,
              static_cast<std::size_t>(kHttpMaxHeadBytes + kHttpLineWindow));
    EXPECT_FALSE(g_link.fileKept);
  }
}

TEST_F(HttpStepsTest, TwoContentLengthsMustAgree) {
  struct Case {
    const char* head;
    int result;
    int detail;
    int contentLength;
  };
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 20000\r\n\r\nhello", 2, 0, 5},
      {"HTTP/1.0 200 OK\r\nContent-Length: 20000\r\nContent-Length: 5\r\n\r\nhello", 2, 0, 20000},
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nhello", 0, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    g_link = EndlessLink{};
    g_link.head = c.head;
    void* memory = nullptr;
    HttpRequestData request = MemoryRequest(&memory);
    for (int pass = 0; pass < 10 && request.result == -1; ++pass) StepHttpRequest(&request);
    EXPECT_EQ(request.result, c.result);
    EXPECT_EQ(request.detail, c.detail);
    EXPECT_EQ(request.contentLength, c.contentLength);
    if (c.result == 0) {
      ASSERT_NE(memory, nullptr);
      EXPECT_EQ(std::string(static_cast<char*>(memory), 5), "hello");
    } else {
      EXPECT_EQ(memory, nullptr);
    }
    FreeTracked(memory);
  }
}

// The timeout runs from the last byte moved: a peer that sends nothing, or sends now and then
// less often than the timeout, fails the request; one that keeps sending within it does not.
TEST_F(HttpStepsTest, ARequestThatMovesNoByteForItsTimeoutFails) {
  g_link.head = "HTTP/1.0 200 OK\r\n\r\n";
  HttpRequestData request = FileRequest();
  request.step = 0;
  request.timeoutMs = 30000;
  char text[] = "GET / HTTP/1.0\r\n\r\n";
  request.request = text;
  request.requestLength = static_cast<int>(sizeof text - 1);
  // The request text is not tracked memory here: the steps must not free it.
  StepHttpRequest(&request);
  request.request = nullptr;
  ASSERT_EQ(request.step, 3);
  // Body bytes come every 29.999 seconds for a while: the request goes on.
  for (int i = 0; i < 5; ++i) {
    g_nowMs += 29999;
    StepHttpRequest(&request);
    ASSERT_EQ(request.result, -1);
    g_link.arriving = 10;
    StepHttpRequest(&request);
  }
  EXPECT_EQ(request.received, 50);
  // Then nothing: one millisecond short of the timeout it still runs, at the timeout it fails.
  g_nowMs += 29999;
  StepHttpRequest(&request);
  EXPECT_EQ(request.result, -1);
  // Bytes that came while the program did not pass count, though the time is up.
  g_nowMs += 5000;
  g_link.arriving = 10;
  StepHttpRequest(&request);
  EXPECT_EQ(request.result, -1);
  g_nowMs += 30000;
  StepHttpRequest(&request);
  EXPECT_EQ(request.result, 2);
  EXPECT_EQ(request.detail, kHttpTimedOut);
  EXPECT_FALSE(g_link.fileKept);
}

TEST_F(HttpStepsTest, TheTimeoutCountsWhileAHostNameIsLookedUpAndZeroMeansNone) {
  HttpRequestData waiting = FileRequest();
  waiting.timeoutMs = 1000;
  g_nowMs = 999;
  EXPECT_EQ(FinishHttpRequestIfTimedOut(&waiting), 0);
  g_nowMs = 1000;
  EXPECT_EQ(FinishHttpRequestIfTimedOut(&waiting), 1);
  EXPECT_EQ(waiting.result, 2);
  EXPECT_EQ(waiting.detail, kHttpTimedOut);

  HttpRequestData patient = FileRequest();
  g_nowMs = 4000000000u;
  EXPECT_EQ(FinishHttpRequestIfTimedOut(&patient), 0);
  StepHttpRequest(&patient);
  EXPECT_EQ(patient.result, -1);
  FinishHttpRequest(&patient, 2, 3);
}

}  // namespace
