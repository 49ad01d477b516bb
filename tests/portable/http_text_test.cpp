/*
 * Checks the HTTP text helpers as plain functions on strings and buffers, with no connection
 * involved. The tests follow the order of an exchange in reverse: numbers, headers and line ends
 * of a response come first, then splitting a URL and writing the request head. Most run a table of
 * cases in which SCOPED_TRACE names the failing row. The tests share no state, so they can run in
 * any order.
 */
#include "network/http_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(HttpTextTest, IntegerAfterTheFirstSpace) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  // A number too large is held at 2^40 instead of wrapping, so the twenty nines give
  // 1099511627776. Since -1 stands for "no number", a text that really holds -1 gives the same
  // result.
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r", 200},
      {"HTTP/1.1 404 Not Found", 404},
      {"HTTP/1.0  302", 302},  // blanks before the digits are skipped
      {"HTTP/1.0 x-12y", -12},
      {"HTTP/1.0 OK", -1},  // no number
      {"HTTP/1.0", -1},     // no space
      {"", -1},
      {"HTTP/1.0 -", -1},
      {"HTTP/1.0 99999999999999999999", std::int64_t{1} << 40},
      {"Content-Length: 1234\r", 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HttpIntegerAfterFirstSpace(c.text), c.value);
  }
}

TEST(HttpTextTest, ContentLengthHeaders) {
  struct Case {
    const char* line;
    int isContentLength;
    std::int64_t value;
  };
  // The name must start the line, in any letter case, and blanks after the colon are optional. The
  // return value tells only whether the name matched: "none" still returns 1, with -1 as its
  // value.
  const Case cases[] = {
      {"Content-Length: 12\r", 1, 12},
      {"content-length:7", 1, 7},
      {"CONTENT-LENGTH:   0\r", 1, 0},
      {"Content-Length: -5\r", 1, -5},
      {"Content-Length: none\r", 1, -1},
      {"Content-Length: 4294967296000000", 1, std::int64_t{1} << 40},
      {"Content-Type: text/plain\r", 0, 0},
      {"Content-Lengt", 0, 0},
      {"X-Content-Length: 3", 0, 0},
      {"\r", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::int64_t value = 0;
    EXPECT_EQ(ReadHttpContentLength(c.line, &value), c.isContentLength);
    EXPECT_EQ(value, c.value);
  }
}

TEST(HttpTextTest, HeaderLinesHaveAColonAndTheBlankLineEndsThem) {
  EXPECT_EQ(IsHttpHeaderLine("Server: x\r"), 1);
  EXPECT_EQ(IsHttpHeaderLine("Content-Length:1"), 1);
  EXPECT_EQ(IsHttpHeaderLine("\r"), 0);
  EXPECT_EQ(IsHttpHeaderLine(""), 0);
}

TEST(HttpTextTest, LinesAreFoundWithinTheWindowOnly) {
  struct Case {
    std::string bytes;
    int result;
  };
  // The result is the index of the '\n', not a length: in the first row 15 characters and the '\r'
  // come before it, giving 16. Without a '\n', one byte less than the window still means "wait for
  // more", while a full window means the line is too long.
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r\nServer", 16},
      {"\n", 0},
      {"\r\nbody", 1},
      {"HTTP/1.0 20", kHttpLineMissing},
      {"", kHttpLineMissing},
      {std::string(kHttpLineWindow - 1, 'a'), kHttpLineMissing},
      {std::string(kHttpLineWindow - 1, 'a') + "\n", kHttpLineWindow - 1},
      {std::string(kHttpLineWindow, 'a'), kHttpLineTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(HttpFindLine(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result);
  }
}

TEST(HttpTextTest, UrlsSplitIntoHostPortAndPath) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/a/b?c=d", "127.0.0.1", 8080, "/a/b?c=d"},
      {"http://example.com", "example.com", 80, "/"},
      {"http://example.com/", "example.com", 80, "/"},
      {"http://h:1", "h", 1, "/"},
      {"http://h:65535/x", "h", 65535, "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    HttpUrl url{};
    ASSERT_EQ(ParseHttpUrl(c.url, &url), 0);
    EXPECT_STREQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_STREQ(url.path, c.path);
  }
}

TEST(HttpTextTest, UrlsThatCannotBeSentAsTheyAreAreRefused) {
  const std::string longest = "http://h/" + std::string(kHttpUrlSize - 10, 'p');
  const std::string tooLong = longest + "p";
  const char* cases[] = {
      "https://h/",
      "ftp://h/",
      "http://",
      "http:///path",
      "http://:80/",
      "http://h:/",
      "http://h:0/",
      "http://h:65536/",
      "http://h:99999999999999999999/",
      "http://h:8x/",
      "http://h/a b",
      "http://h/a\r\nX-Injected: 1",
      "http://h\r\n/",
      "http://h/\t",
      "HTTP://h/",
      tooLong.c_str(),
      "",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    HttpUrl url{};
    EXPECT_EQ(ParseHttpUrl(c, &url), -1);
  }
  HttpUrl url{};
  EXPECT_EQ(ParseHttpUrl(longest.c_str(), &url), 0);
  EXPECT_EQ(std::string(url.path), longest.substr(8));
}

TEST(HttpTextTest, RequestHeadsOfEachKind) {
  char out[512];
  // The exact bytes matter: GET ends its lines with "\r\n", POST and HEAD with "\n" alone, and
  // HEAD sends no Host line.
  int n = FormatHttpRequestHead(kHttpGet, "/a", "h", 80, 0, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "GET /a HTTP/1.0\r\nHost: h:80\r\nConnection: close\r\n\r\n");
  n = FormatHttpRequestHead(kHttpPost, "/p", "10.0.0.1", 8080, 5, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "POST /p HTTP/1.0\nHost: 10.0.0.1:8080\nContent-Length: 5\n\n");
  n = FormatHttpRequestHead(kHttpHead, "/", "h", 80, 0, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "HEAD / HTTP/1.0\n\n");
  // A head that does not fit, and an unknown kind, give -1.
  EXPECT_EQ(FormatHttpRequestHead(kHttpGet, "/a", "h", 80, 0, out, 10), -1);
  EXPECT_EQ(FormatHttpRequestHead(7, "/a", "h", 80, 0, out, sizeof out), -1);
}

}  // namespace
