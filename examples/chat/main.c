// Chat: two copies of this program talk over a framed connection on 127.0.0.1. "chat listen PORT"
// waits for the other copy, "chat connect PORT" joins it. Typed characters (the character
// buffer) gather in a line that Return sends; both windows show the lines of both. A URL given
// after the port is fetched with HTTP GET and its text shown at the top. Escape ends it: as a
// character typed into its own window, since CheckKeyDown sees the keyboard whichever window
// has the focus, and both copies run on while the other has it.
//
// The log says what happens: "listening PORT", "connected", "sent TEXT", "received TEXT",
// "news TEXT".
#include <pelto.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kLines = 14, kLineSize = 128, kRetryMs = 500 };

typedef struct {
  char lines[kLines][kLineSize];
  int count;
} History;

static void AddLine(History* history, const char* who, const char* text) {
  if (history->count == kLines) {
    memmove(history->lines[0], history->lines[1], (kLines - 1) * kLineSize);
    --history->count;
  }
  snprintf(history->lines[history->count++], kLineSize, "%s: %s", who, text);
}

static void Log(const char* what, const char* text) {
  char line[kLineSize + 32];
  snprintf(line, sizeof line, "%s %s", what, text);
  WriteLogLine(line);
}

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[1], "listen") != 0 && strcmp(argv[1], "connect") != 0)) {
    fprintf(stderr, "usage: chat listen|connect PORT [URL]\n");
    return 2;
  }
  const int listening = strcmp(argv[1], "listen") == 0;
  const int port = atoi(argv[2]);
  const char* url = argc > 3 ? argv[3] : NULL;

  ChangeWindowMode(1);
  SetSecondInstanceAllowed(1);
  SetRunWhileInactive(1);  // both windows take part, whichever has the focus
  SetWindowTitleText(listening ? "Pelto chat - listen" : "Pelto chat - connect");
  if (InitSystem() == -1) return 1;
  const int font = CreateFontToHandle(NULL, 16, 5, FONT_SMOOTH, -1, -1);
  const unsigned char loopback[4] = {127, 0, 0, 1};

  int connection = -1;
  int lastTry = -kRetryMs;
  int connected = 0;
  if (listening) {
    if (PreparationListenNetWork(port, 1) == -1) {
      EndSystem();
      return 1;
    }
    char text[16];
    snprintf(text, sizeof text, "%d", port);
    Log("listening", text);
  }
  int request = url ? HttpGet(url, NULL) : -1;
  char news[kLineSize] = "";

  History history = {{{0}}, 0};
  char typing[kLineSize] = "";
  int typed = 0;

  SetDrawTarget(SCREEN_BACK);
  int quit = 0;
  while (!quit && ProcessMessage() == 0) {
    const int now = GetClockMs();
    // Joining: the listener takes the other copy as it comes; the other copy tries until it is in.
    if (connection == -1) {
      if (listening) {
        connection = TakeNewConnection();
      } else if (now - lastTry >= kRetryMs) {
        connection = ConnectNetWork(loopback, port);
        lastTry = now;
      }
    }
    const int state = connection == -1 ? -1 : GetNetWorkAcceptState(connection);
    if (connected && state != 1) {
      connected = 0;
      AddLine(&history, "*", "the other copy left");
      CloseConnection(connection);
      connection = -1;
    } else if (!connected && state == 1) {
      connected = 1;
      WriteLogLine("connected");
    } else if (!connected && connection != -1 && !listening &&
               (state == -1 || now - lastTry >= 3 * kRetryMs)) {
      // Refused, or no answer yet: the listener is not there. Tried again.
      CloseConnection(connection);
      connection = -1;
    }

    // Messages that arrived, one a frame at most each turn of the loop.
    int length;
    while (connected && (length = GetNetWorkDataLength(connection)) > 0 && length < kLineSize) {
      char text[kLineSize];
      if (NetWorkRecv(connection, text, length) == -1) break;
      text[length] = '\0';
      AddLine(&history, "peer", text);
      Log("received", text);
    }

    // Typing: printable bytes gather, Backspace takes the last back, Return sends the line.
    for (int c; (c = GetTypedChar()) != 0;) {
      if (c == 0x1B) {
        quit = 1;
      } else if (c == '\r') {
        if (typed > 0 && connected && NetWorkSend(connection, typing, typed) == 0) {
          AddLine(&history, "me", typing);
          Log("sent", typing);
        }
        typed = 0;
        typing[0] = '\0';
      } else if (c == '\b') {
        if (typed > 0) typing[--typed] = '\0';
      } else if (c >= 0x20 && typed < kLineSize - 1) {
        typing[typed++] = (char)c;
        typing[typed] = '\0';
      }
    }

    if (request != -1 && GetHttpRequestResult(request, NULL, NULL, NULL) != -1) {
      const int got = GetHttpResponse(request, news, sizeof news - 1);
      news[got < 0 ? 0 : got < (int)sizeof news - 1 ? got : (int)sizeof news - 1] = '\0';
      for (char* p = news; *p; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
      Log("news", news);
      DeleteHttpRequest(request);
      request = -1;
    }

    const unsigned int white = MakeColor(255, 255, 255);
    PutBox(0, 0, 640, 480, MakeColor(16, 32, 48), 1);
    PutStringWithFont(8, 8, news[0] ? news : "(no news)", MakeColor(255, 220, 120), font, 0, 0);
    PutStringWithFont(8, 32,
                      connected   ? "connected"
                      : listening ? "waiting for the other copy"
                                  : "looking for the other copy",
                      MakeColor(120, 200, 255), font, 0, 0);
    for (int i = 0; i < history.count; ++i)
      PutStringWithFont(8, 64 + i * 22, history.lines[i], white, font, 0, 0);
    PutBox(0, 440, 640, 480, MakeColor(40, 60, 80), 1);
    char prompt[kLineSize + 4];
    snprintf(prompt, sizeof prompt, "> %s_", typing);
    PutStringWithFont(8, 450, prompt, white, font, 0, 0);
    FlipScreen();
  }
  EndSystem();
  return 0;
}
