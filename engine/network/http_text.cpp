/*
 * Turns URLs into request heads and picks numbers out of response lines, working only on the
 * caller's buffers and keeping no state between calls. ParseHttpUrl supplies the host, path and
 * port that FormatHttpRequestHead prints. On the way back, HttpFindLine measures a line in raw
 * bytes, and the other readers expect that line to be null-terminated first.
 */
#include "http_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int64_t kIntegerCeiling = std::int64_t{1} << 40;
constexpr char kScheme[] = "http://";
constexpr char kContentLength[] = "content-length:";

// The cast keeps bytes from 0x80 up acceptable where char is signed.
bool IsPlainCharacter(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7F; }

// The decimal integer at text (an optional minus sign, then digits); -1 when no digit follows.
std::int64_t ReadInteger(const char* text) {
  const bool negative = *text == '-';
  if (negative) ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return -1;
  std::int64_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    value = value * 10 + (*text - '0');
    // Clamping after each digit keeps the next multiplication by ten within 64 bits, however many
    // digits follow.
    if (value > kIntegerCeiling) value = kIntegerCeiling;
  }
  return negative ? -value : value;
}

// The first minus sign ends the skipping even when no digit follows it, so "x-y 5" gives -1, not
// 5.
std::int64_t IntegerFrom(const char* text) {
  while (*text && *text != '-' && !std::isdigit(static_cast<unsigned char>(*text))) ++text;
  return *text ? ReadInteger(text) : -1;
}

}  // namespace

int ParseHttpUrl(const char* url, HttpUrl* out) {
  const std::size_t length = strnlen(url, kHttpUrlSize);
  if (length >= static_cast<std::size_t>(kHttpUrlSize)) return -1;
  for (std::size_t i = 0; i < length; ++i)
    if (!IsPlainCharacter(url[i])) return -1;
  if (std::strncmp(url, kScheme, sizeof kScheme - 1) != 0) return -1;

  const char* host = url + sizeof kScheme - 1;
  const char* hostEnd = host + std::strcspn(host, ":/");
  if (hostEnd == host) return -1;
  int port = 80;
  const char* path = hostEnd;
  if (*hostEnd == ':') {
    port = 0;
    // Stopping once the port passes 65535 bounds it at 655359, so a long run of digits cannot
    // overflow the int.
    for (path = hostEnd + 1; std::isdigit(static_cast<unsigned char>(*path)) && port <= 65535;
         ++path)
      port = port * 10 + (*path - '0');
    if (path == hostEnd + 1 || port < 1 || port > 65535 || (*path && *path != '/')) return -1;
  }
  // The URL is shorter than either field, so both fit.
  const std::size_t hostLength = static_cast<std::size_t>(hostEnd - host);
  // Every refusal comes before this first write, so a refused URL leaves out unchanged.
  std::memcpy(out->host, host, hostLength);
  out->host[hostLength] = '\0';
  std::snprintf(out->path, sizeof out->path, "%s", *path ? path : "/");
  out->port = port;
  return 0;
}

int FormatHttpRequestHead(int kind, const char* path, const char* host, int port, int postLength,
                          char* out, int size) {
  int written = -1;
  switch (kind) {
    case kHttpGet:
      written =
          std::snprintf(out, size, "GET %s HTTP/1.0\r\nHost: %s:%d\r\nConnection: close\r\n\r\n",
                        path, host, port);
      break;
    case kHttpPost:
      written = std::snprintf(out, size, "POST %s HTTP/1.0\nHost: %s:%d\nContent-Length: %d\n\n",
                              path, host, port, postLength);
      break;
    case kHttpHead:
      written = std::snprintf(out, size, "HEAD %s HTTP/1.0\n\n", path);
      break;
    default:
      break;
  }
  // snprintf returns the length it needed, so a result equal to size already means the last
  // character was cut.
  return written < 0 || written >= size ? -1 : written;
}

int HttpFindLine(const char* bytes, int length) {
  const void* feed = std::memchr(bytes, '\n', static_cast<std::size_t>(length));
  if (feed) return static_cast<int>(static_cast<const char*>(feed) - bytes);
  return length >= kHttpLineWindow ? kHttpLineTooLong : kHttpLineMissing;
}

std::int64_t HttpIntegerAfterFirstSpace(const char* text) {
  const char* space = std::strchr(text, ' ');
  return space ? IntegerFrom(space + 1) : -1;
}

// A blank line ended by CR LF arrives as a lone carriage return; having no colon, it still ends
// the headers.
int IsHttpHeaderLine(const char* line) { return std::strchr(line, ':') != nullptr; }

int ReadHttpContentLength(const char* line, std::int64_t* length) {
  // A line shorter than the name mismatches at its terminator, so nothing past it is read.
  for (std::size_t i = 0; i < sizeof kContentLength - 1; ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != kContentLength[i]) return 0;
  *length = IntegerFrom(line + sizeof kContentLength - 1);
  return 1;
}
