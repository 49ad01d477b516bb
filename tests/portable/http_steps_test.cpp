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

// A connection that has sent a response head and then keeps sending body bytes: up to `arriving`
// of them before each pass, as if they had just come in. The body's bytes are not written out,
// so that gigabytes cost only the counting.
struct EndlessLink {
  std::string head;
  std::size_t headTaken = 0;
  std::int64_t arriving = 0;
  std::int64_t written = 0;
  bool fileKept = false;
};

EndlessLink g_link;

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

constexpr HttpOps kEndlessOps = {LinkState, Send, Receive, CloseLink, CountWrite, MarkKept};

class HttpStepsTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    mark_ = TrackedMemoryMark{};
    g_link = EndlessLink{};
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

}  // namespace
