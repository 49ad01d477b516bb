// Chat: copies of this program talk over framed connections on 127.0.0.1. "chat listen PORT"
// takes up to kPeers others as they come, "chat connect PORT" joins it. Typed characters (the
// character buffer) gather in a line that Return sends, ended by a line feed, to every peer; the
// windows show the lines of all. A framed connection delivers one byte stream of what was sent,
// so the receiver takes whatever is waiting (a bounded amount a frame, so that a peer that floods
// cannot stop the drawing) and splits the lines itself; a line longer than a history line is
// cut. A URL given after the port is fetched with HTTP GET and its text shown at the top. Escape
// ends it: as a character typed into its own window, since CheckKeyDown sees the keyboard
// whichever window has the focus, and both copies run on while the other has it.
//
// The log says what happens: "listening PORT", "connected", "sent TEXT", "received TEXT",
// "news TEXT", "a peer left".
#include <pelto.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kLines = 14, kLineSize = 128, kRetryMs = 500, kPeers = 8, kReadPerFrame = 16 * 1024 };

typedef struct {
  char lines[kLines][kLineSize];
  int count;
} History;

// A connection and the part of a line it has sent so far.
typedef struct {
  int connection;  // -1 when the place is free
  int connected;   // GetNetWorkAcceptState has said 1
  char partial[kLineSize];
  int held;
} Peer;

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

// A received line: drawn and logged.
static void TakeLine(History* history, Peer* peer) {
  peer->partial[peer->held] = '\0';
  AddLine(history, "peer", peer->partial);
  Log("received", peer->partial);
  peer->held = 0;
}

// Takes what the peer has sent, kReadPerFrame bytes at the most, and splits it into lines.
static void ReadPeer(History* history, Peer* peer) {
  char bytes[4096];
  for (int taken = 0; taken < kReadPerFrame;) {
    int length = GetNetWorkDataLength(peer->connection);
    if (length <= 0) return;
    if (length > (int)sizeof bytes) length = (int)sizeof bytes;
    if (NetWorkRecv(peer->connection, bytes, length) == -1) return;
    taken += length;
    for (int i = 0; i < length; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        TakeLine(history, peer);
      } else if (c != '\r') {
        peer->partial[peer->held++] = (unsigned char)c < 0x20 ? '?' : c;
        if (peer->held == kLineSize - 1) TakeLine(history, peer);
      }
    }
  }
}

static void LetGo(Peer* peer) {
  CloseConnection(peer->connection);
  peer->connection = -1;
  peer->connected = 0;
  peer->held = 0;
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

  Peer peers[kPeers] = {{0}};
  for (int i = 0; i < kPeers; ++i) peers[i].connection = -1;
  int lastTry = -kRetryMs;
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
    // Joining: the listener takes the others as they come; the other copy tries until it is in.
    for (int i = 0; i < (listening ? kPeers : 1); ++i) {
      Peer* peer = &peers[i];
      if (peer->connection == -1) {
        if (listening) {
          peer->connection = TakeNewConnection();
        } else if (now - lastTry >= kRetryMs) {
          peer->connection = ConnectNetWork(loopback, port);
          lastTry = now;
        }
        if (peer->connection == -1) continue;
      }
      const int state = GetNetWorkAcceptState(peer->connection);
      if (state == 1 && !peer->connected) {
        peer->connected = 1;
        WriteLogLine("connected");
      }
      // What a peer that has gone sent before it went is still read.
      if (state == 1 || state == 2) ReadPeer(&history, peer);
      if (state != 1 && (state != 0 || (!peer->connected && now - lastTry >= 3 * kRetryMs))) {
        // Gone, broken, or (joining) no answer yet: the place is free again, and the joiner
        // tries once more.
        if (peer->connected) {
          AddLine(&history, "*", "a peer left");
          WriteLogLine("a peer left");
        }
        LetGo(peer);
      }
    }
    int connected = 0;
    for (int i = 0; i < kPeers; ++i) connected += peers[i].connected;

    // Typing: printable bytes gather, Backspace takes the last back, Return sends the line.
    for (int c; (c = GetTypedChar()) != 0;) {
      if (c == 0x1B) {
        quit = 1;
      } else if (c == '\r') {
        if (typed > 0 && connected) {
          typing[typed] = '\n';
          for (int i = 0; i < kPeers; ++i)
            if (peers[i].connected) NetWorkSend(peers[i].connection, typing, typed + 1);
          typing[typed] = '\0';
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
                      : listening ? "waiting for the others"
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
