// Application log, "AppLog.txt" in the start folder: Shift-JIS text, CR LF line ends, each line
// led by the milliseconds since the log was reset and one tab per indent level. Every piece of
// text also goes to the debugger output. All writers return -1 so that an error path can log and
// return in one step.
#pragma once

struct LogState {
  int off;                 // 1 after SetLogOutputFlag(0)
  int indent;              // tabs in front of each new line
  int midLine;             // the last text did not end with a line feed
  unsigned int startTime;  // GetTimeMs() when the file was reset
  char startFolder[260];   // folder current when InitSystem began; empty before
};

extern LogState g_log;

// The on-screen log: a text area that FlipScreen draws over the screen while its switch is on.
// It is set up with the display and taken down by EndSystem; the program turns it on and adds
// its lines (WriteLogLineBody). Its drawing, with its font, is graphics/font.h.
struct OnScreenLogState {
  int setUp;
  int lineHeight;   // 16
  int font;         // font handle (size 16, default face, thickness 4)
  int fontDeleted;  // deletion flag registered with the font, so a lost font is made again
  int visible;      // the display switch, off at start
  int cursor;       // line the next text goes to
  char lines[80][255];
};

extern OnScreenLogState g_onScreenLog;

int SetLogOutputFlagBody(int flag);
int ResetLogFile();
int WriteLog(const char* text);
int WriteLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same without the line feed: the next write continues the line.
int WriteLogFormatPart(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A network error: the formatted text with the socket error number, "ネットワークログ。%s[%d]".
// Windows builds only.
int WriteNetworkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The bodies of the public WriteLogLine (a line to the log and to the on-screen log; -1 for a
// null text) and SetOnScreenLogVisible.
int WriteLogLineBody(const char* text);
int SetOnScreenLogVisibleBody(int visible);
int LogIndent();
int LogUnindent();
