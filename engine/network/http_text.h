// The text side of HTTP/1.0 requests: the URL a request is made from, the request head, and the
// lines of the response (status line, header lines, the blank line that ends them).
#pragma once
#include <cstdint>

constexpr int kHttpGet = 0;
constexpr int kHttpPost = 1;
constexpr int kHttpHead = 2;

constexpr int kHttpUrlSize = 128;
constexpr int kHttpHostSize = 128;
constexpr int kHttpPathSize = 256;
// A response line is looked for in this many bytes at the most: a longer one fails the request.
constexpr int kHttpLineWindow = 8192;

struct HttpUrl {
  char host[kHttpHostSize];
  char path[kHttpPathSize];
  int port;
};

// Splits "http://host[:port][/path]" (no path: "/", no port: 80). Refuses (-1) a URL of
// kHttpUrlSize bytes or more, another scheme, an empty host, a port that is not 1 to 65535, and
// blanks or control characters anywhere, so that nothing can reach the request head but the
// host and path themselves.
int ParseHttpUrl(const char* url, HttpUrl* out);

// Room for any request head made from a parsed URL: its host and path with the fixed text around.
constexpr int kHttpRequestHeadSize = kHttpPathSize + kHttpHostSize + 128;

// Writes the request head of the kind into out (size bytes) and returns its length, or -1 when it
// does not fit. GET lines end in CR LF; POST and HEAD lines in a bare line feed. The POST data
// follows the head.
int FormatHttpRequestHead(int kind, const char* path, const char* host, int port, int postLength,
                          char* out, int size);

// What HttpFindLine found in the bytes at the head of a response.
constexpr int kHttpLineMissing = -1;  // no line feed yet; more bytes may bring it
constexpr int kHttpLineTooLong = -2;  // no line feed in the whole window
// The length of the text before the first line feed in bytes[0..length), or one of the values
// above. The line and its line feed take the returned length + 1 bytes.
int HttpFindLine(const char* bytes, int length);

// Skips to the first digit or minus sign after the first blank of text and reads a decimal
// integer; -1 when there is no blank or no digit. Values past 2^40 read as 2^40.
std::int64_t HttpIntegerAfterFirstSpace(const char* text);
// 1 for a header line, that is one with a ':'; 0 for any other (the blank line ends the headers).
int IsHttpHeaderLine(const char* line);
// For a "Content-Length:" header (the name in any case): 1 and the integer after the colon
// (-1 when none can be read); 0 for any other line.
int ReadHttpContentLength(const char* line, std::int64_t* length);
