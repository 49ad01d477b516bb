#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "clock.h"
#include "log_backend.h"
#include "log_text.h"
#include "memory.h"
#include "text_encoding.h"

LogState g_log;
OnScreenLogState g_onScreenLog;

namespace {

constexpr std::size_t kStackTextLimit = 255;

bool LogReachesFile() { return g_log.off == 0 && g_log.startFolder[0] != '\0'; }

}  // namespace

int SetLogOutputFlagBody(int flag) {
  g_log.off = flag == 0 ? 1 : 0;
  return 0;
}

int ResetLogFile() {
  // A new run starts its lines afresh even while the log is off: it may be switched on later.
  g_log.indent = 0;
  g_log.midLine = 0;
  if (g_log.off) return 0;
  LogBackendResetFile();
  g_log.startTime = GetTimeMs();
  return 0;
}

int WriteLog(const char* text) {
  const std::size_t length = std::strlen(text);
  // An empty text writes nothing, not even a time stamp, and leaves the line as it was.
  if (length == 0 || !LogReachesFile()) return -1;

  char stackBuffer[2 * kStackTextLimit + 1];
  char* work = stackBuffer;
  if (length > kStackTextLimit) {
    work = static_cast<char*>(AllocTracked(2 * length + 1, nullptr, -1));
    if (work == nullptr) return -1;
  }
  const std::size_t converted = ConvertLogLineEnds(text, length, work);

  // Time stamp and indent open a new line; the stamp goes only to the file.
  char lead[32 + 256];
  std::size_t leadLength = 0;
  if (!g_log.midLine) {
    leadLength = static_cast<std::size_t>(
        std::snprintf(lead, sizeof lead, "%d:", static_cast<int>(GetTimeMs() - g_log.startTime)));
    const std::size_t stampLength = leadLength;
    for (int i = 0; i < g_log.indent && leadLength + 1 < sizeof lead; ++i)
      lead[leadLength++] = '\t';
    lead[leadLength] = '\0';
    if (leadLength > stampLength) LogBackendDebugOutput(lead + stampLength);
  }
  LogBackendAppendParts(g_log.startFolder, lead, leadLength, work, converted);
  LogBackendDebugOutput(work);
  g_log.midLine = work[converted - 1] != '\n';

  if (work != stackBuffer) FreeTracked(work);
  return -1;
}

namespace {

int WriteLogFormatted(const char* format, va_list args, bool endLine) {
  char text[1024];
  std::vsnprintf(text, sizeof text - 1, format, args);
  if (endLine) std::strcat(text, "\n");
  return WriteLog(text);
}

}  // namespace

int WriteLogFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteLogFormatted(format, args, true);
  va_end(args);
  return result;
}

int WriteLogFormatPart(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteLogFormatted(format, args, false);
  va_end(args);
  return result;
}

int LogIndent() {
  ++g_log.indent;
  return 0;
}

int LogUnindent() {
  if (g_log.indent > 0) --g_log.indent;
  return 0;
}

namespace {

// The line goes under the last; once every line is taken, the lines move up by one.
void AddOnScreenLogLine(const char* text) {
  constexpr int kLines = sizeof g_onScreenLog.lines / sizeof g_onScreenLog.lines[0];
  constexpr std::size_t kWidth = sizeof g_onScreenLog.lines[0];
  if (g_onScreenLog.cursor >= kLines) {
    std::memmove(g_onScreenLog.lines[0], g_onScreenLog.lines[1], (kLines - 1) * kWidth);
    g_onScreenLog.cursor = kLines - 1;
  }
  char* line = g_onScreenLog.lines[g_onScreenLog.cursor++];
  std::strncpy(line, text, kWidth - 1);
  line[kWidth - 1] = '\0';
}

}  // namespace

int WriteLogLineBody(const char* text) {
  if (!text) return -1;
  // The log and the on-screen log keep Shift-JIS whatever the program's text is in.
  char converted[kLogTextBufferSize];
  const char* line = TextForLog(text, converted);
  WriteLogFormat("%s", line);
  AddOnScreenLogLine(line);
  return 0;
}

int SetOnScreenLogVisibleBody(int visible) {
  g_onScreenLog.visible = visible ? 1 : 0;
  return 0;
}
