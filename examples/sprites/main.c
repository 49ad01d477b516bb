// Sprites: a sheet cut into frames, a player moved with the arrow keys or a pad (a beep for each
// step, panned to where the player stands) who fires a shot for each press of Space (or the
// pad's A) at a rock bouncing about and flashes when the rock meets it (the pad buzzes), thirty sprites in each blend mode side by side with
// their names (BLEND_XOR, which draws on 16-bit screens alone, and BLEND_SUB_HELPER, the 3D
// side's own, left out), one sprite turned and scaled every frame, a movie in a corner, looping
// music, the frames per second, two lines of text beyond ASCII and a column of shapes. F12 saves
// a screenshot as screenshot.png. Escape ends it.
//
// Its strings are UTF-8 (SetTextEncoding). It reads sheet.png, movie.avi, step.wav, theme.ogg
// and ComicNeue-Regular.otf, the font of the panels' names, from the current folder, where the
// build writes them; without a sound device it runs on silently, without the font file it draws
// the names in the system's face. The face the names are drawn in is written to the log as
// "panel names in FACE", each place the player takes as "player X Y", each shot as "shot N",
// the rock hit as "rock hit", the player hit as "player hit", each screenshot saved as
// "saved screenshot.png".
#include <math.h>
#include <pelto.h>
#include <stdio.h>

enum {
  kCell = 32,            // the sheet's cells
  kPanelSprite = 16,     // the panels' sprites
  kStep = 16,            // one move of the player
  kRepeatDelayMs = 500,  // an arrow held this long moves on by itself
  kRepeatMs = 120,
  kPadThreshold = 500,  // a stick pushed this far acts as an arrow
  kShots = 8,           // shots in flight at once
  kShotSpeed = 8,       // pixels a frame
  kRock = 24,
  kRockRight = 540,  // the rock stays left of the shapes' column
  kPlayTop = 32,
  kPlayBottom = 260,
  kHitMs = 300  // the player flashes this long when the rock meets it
};

typedef struct {
  const char* name;
  int mode;
  int parameter;
} Panel;

static const Panel kPanels[] = {
    {"NONE", BLEND_NONE, 255}, {"ALPHA 128", BLEND_ALPHA, 128}, {"ADD", BLEND_ADD, 255},
    {"SUB", BLEND_SUB, 255},   {"MUL", BLEND_MUL, 255},
};
enum { kPanelCount = sizeof kPanels / sizeof kPanels[0] };

// An arrow (or the pad's stick that way): one step when it goes down, then steps while held.
typedef struct {
  int held;
  int nextMs;
} Repeat;

static int Steps(Repeat* repeat, int down, int now) {
  if (!down) {
    repeat->held = 0;
    return 0;
  }
  if (!repeat->held) {
    repeat->held = 1;
    repeat->nextMs = now + kRepeatDelayMs;
    return 1;
  }
  if (now < repeat->nextMs) return 0;
  repeat->nextMs += kRepeatMs;
  return 1;
}

// A shot flies up from the player until it leaves the play area or meets the rock.
typedef struct {
  int live;
  int x, y;
} Shot;

// The rock bounces around the left of the play area, clear of the shapes and the panels.
typedef struct {
  int x, y;
  int dx, dy;
} Rock;

static void FireShot(Shot shots[kShots], int playerX, int playerY, int* fired) {
  for (int i = 0; i < kShots; ++i) {
    if (shots[i].live) continue;
    shots[i].live = 1;
    shots[i].x = playerX + kCell / 2;
    shots[i].y = playerY;
    char line[32];
    snprintf(line, sizeof line, "shot %d", ++*fired);
    WriteLogLine(line);
    return;
  }
}

static int Overlaps(int x, int y, int size, const Rock* rock) {
  return x + size > rock->x && x < rock->x + kRock && y + size > rock->y && y < rock->y + kRock;
}

static void MoveRock(Rock* rock) {
  rock->x += rock->dx;
  rock->y += rock->dy;
  if (rock->x < 0 || rock->x > kRockRight - kRock) rock->dx = -rock->dx;
  if (rock->y < kPlayTop || rock->y > kPlayBottom - kRock) rock->dy = -rock->dy;
}

// Shots move on; one that meets the rock sends it back to the far corner.
static void MoveShots(Shot shots[kShots], Rock* rock) {
  for (int i = 0; i < kShots; ++i) {
    if (!shots[i].live) continue;
    shots[i].y -= kShotSpeed;
    if (shots[i].y < kPlayTop) {
      shots[i].live = 0;
    } else if (Overlaps(shots[i].x - 3, shots[i].y - 3, 6, rock)) {
      shots[i].live = 0;
      rock->x = 0;
      rock->y = kPlayTop;
      WriteLogLine("rock hit");
    }
  }
}

static void LogPlayer(int x, int y) {
  char line[64];
  snprintf(line, sizeof line, "player %d %d", x, y);
  WriteLogLine(line);
}

// Thirty sprites of the panel's mode over its background, its name above.
static void DrawPanel(int index, int sprite, int font) {
  const int x = 8 + index * 126;
  const int y = 300;
  SetBlendMode(BLEND_NONE, 255);
  PutBox(x, y, x + 96, y + 120, MakeColor(64, 128, 192), 1);
  PutStringWithFont(x + 2, y - 22, kPanels[index].name, MakeColor(255, 255, 255), font, 0, 0);
  SetBlendMode(kPanels[index].mode, kPanels[index].parameter);
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 5; ++column)
      PutGraph(x + 4 + column * 18, y + 6 + row * 18, sprite, 0);
  SetBlendMode(BLEND_NONE, 255);
}

// A circle, a ring, a triangle, an oval's outline and a thick line down the right-hand side.
static void DrawShapes(void) {
  PutCircle(600, 90, 14, MakeColor(255, 200, 0), 1);
  PutCircle(600, 128, 14, MakeColor(0, 220, 120), 0);
  PutTriangle(584, 152, 616, 152, 600, 180, MakeColor(220, 60, 220), 1);
  PutOval(600, 204, 26, 10, MakeColor(0, 200, 255), 0);
  PutThickLine(574, 240, 626, 232, MakeColor(255, 255, 255), 4);
}

int main(void) {
  SetTextEncoding(TEXT_ENCODING_UTF8);
  ChangeWindowMode(1);
  SetWindowTitleText("Pelto sprites");
  if (InitSystem() == -1) return 1;

  SetTransparentColor(255, 0, 255);
  const int sheet = LoadGraphFromFile("sheet.png");
  int frames[8];
  if (sheet == -1 || CutGraph(sheet, 4, 2, kCell, kCell, frames) == -1) {
    EndSystem();
    return 1;
  }
  const int panelSprite = DeriveGraph(0, 0, kPanelSprite, kPanelSprite, frames[7]);
  const int movie = LoadGraphFromFile("movie.avi");
  if (movie != -1) StartGraphMovie(movie);
  const int step = LoadSoundFromFile("step.wav");
  const int theme = LoadMusicFromFile("theme.ogg");
  SetMusicVolume(theme, 160);
  StartMusic(theme, 1);
  const int font = CreateFontToHandle(NULL, 16, 6, FONT_SMOOTH, -1, -1);
  const int bigFont = CreateFontToHandle(NULL, 20, 7, FONT_EDGE, -1, 1);
  // The panels' names are in the face of the font file that comes with the program.
  int nameFont = -1;
  if (LoadFontFile("ComicNeue-Regular.otf") > 0)
    nameFont = CreateFontToHandle("Comic Neue", 16, 6, FONT_SMOOTH, -1, -1);
  if (nameFont == -1) nameFont = font;
  char face[96];
  if (QueryFontFace(nameFont, face, sizeof face) != -1) {
    char line[128];
    snprintf(line, sizeof line, "panel names in %s", face);
    WriteLogLine(line);
  }

  int playerX = 304;
  int playerY = 150;
  LogPlayer(playerX, playerY);
  Repeat arrows[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  Shot shots[kShots] = {{0, 0, 0}};
  int shotsFired = 0;
  Rock rock = {40, 60, 3, 2};
  int hitUntilMs = 0;
  int padFireWasDown = 0;
  double angle = 0.0;
  int frameCount = 0;
  int fps = 0;
  int secondStart = GetClockMs();

  SetDrawTarget(SCREEN_BACK);
  while (ProcessMessage() == 0 && !CheckKeyDown(PELTO_KEY_ESCAPE)) {
    const int now = GetClockMs();
    // The first pad plugged in, whichever number it has: its left stick moves, A fires.
    int pad = -1;
    for (int n = 0; n < PELTO_MAX_PADS && pad == -1; ++n)
      if (GetPadState(n, NULL, NULL, NULL) == 0) pad = n;
    int padX = 0, padY = 0, padButtons = 0;
    if (pad != -1) {
      GetPadStick(pad, PELTO_STICK_LEFT, &padX, &padY);
      padButtons = GetPadButtons(pad);
    }
    const int down[4] = {CheckKeyDown(PELTO_KEY_LEFT) || padX < -kPadThreshold,
                         CheckKeyDown(PELTO_KEY_RIGHT) || padX > kPadThreshold,
                         CheckKeyDown(PELTO_KEY_UP) || padY < -kPadThreshold,
                         CheckKeyDown(PELTO_KEY_DOWN) || padY > kPadThreshold};
    const int dx[4] = {-kStep, kStep, 0, 0};
    const int dy[4] = {0, 0, -kStep, kStep};
    for (int i = 0; i < 4; ++i) {
      const int steps = Steps(&arrows[i], down[i], now);
      if (steps == 0) continue;
      const int x = playerX + dx[i];
      const int y = playerY + dy[i];
      if (x < 0 || y < 32 || x > 640 - kCell || y > 260 - kCell) continue;
      playerX = x;
      playerY = y;
      LogPlayer(playerX, playerY);
      // Left of the middle sounds more on the left, right of it more on the right.
      SetSoundPan(step, (playerX + kCell / 2 - 320) * 200 / 320);
      StartSound(step, 0);
    }

    // Each press fires, however short: two taps between two frames are two shots.
    for (int n = GetKeyPressCount(PELTO_KEY_SPACE); n > 0; --n)
      FireShot(shots, playerX, playerY, &shotsFired);
    const int padFire = (padButtons & PELTO_PAD_A) != 0;
    if (padFire && !padFireWasDown) FireShot(shots, playerX, playerY, &shotsFired);
    padFireWasDown = padFire;
    MoveShots(shots, &rock);
    MoveRock(&rock);
    if (now >= hitUntilMs && Overlaps(playerX, playerY, kCell, &rock)) {
      hitUntilMs = now + kHitMs;
      WriteLogLine("player hit");
      // A short buzz of both motors; a pad that cannot vibrate says -1, and that is all.
      if (pad != -1) SetPadVibration(pad, 200, 120, 250);
    }

    SetBlendMode(BLEND_NONE, 255);
    PutBox(0, 0, 640, 480, MakeColor(24, 24, 40), 1);
    PutGraph(playerX, playerY, frames[(now / 150) % 4], 1);
    if (now < hitUntilMs) {
      SetBlendMode(BLEND_ADD, 160);
      PutBox(playerX, playerY, playerX + kCell, playerY + kCell, MakeColor(255, 0, 0), 1);
      SetBlendMode(BLEND_NONE, 255);
    }
    PutCircle(rock.x + kRock / 2, rock.y + kRock / 2, kRock / 2, MakeColor(150, 110, 80), 1);
    for (int i = 0; i < kShots; ++i)
      if (shots[i].live) PutCircle(shots[i].x, shots[i].y, 3, MakeColor(255, 255, 120), 1);
    angle += 0.04;
    PutTurnGraph(500.f, 150.f, 16.f, 16.f, 1.5 + 0.5 * sin(angle), angle, frames[4], 1);
    if (movie != -1) {
      if (GetGraphMovieState(movie) == 0) {
        SeekGraphMovie(movie, 0);
        StartGraphMovie(movie);
      }
      PutGraph(640 - 72, 8, movie, 0);
    }
    for (int i = 0; i < kPanelCount; ++i) DrawPanel(i, panelSprite, nameFont);

    ++frameCount;
    if (now - secondStart >= 1000) {
      fps = frameCount * 1000 / (now - secondStart);
      frameCount = 0;
      secondStart = now;
    }
    char text[64];
    snprintf(text, sizeof text, "%d fps", fps);
    PutStringWithFont(8, 8, text, MakeColor(255, 255, 0), bigFont, MakeColor(0, 0, 0), 0);
    // The system's face has the Japanese; Comic Neue has the accented Latin, not the Japanese.
    PutStringWithFont(120, 10, "Café, crème brûlée, Straße", MakeColor(255, 255, 255), nameFont,
                      0, 0);
    PutString(360, 10, "こんにちは、世界", MakeColor(255, 160, 200), 0);
    DrawShapes();
    PutStringWithFont(8, 440, "Arrows or a pad move, Space or A fires. F12: a screenshot. Escape ends.",
                      MakeColor(200, 200, 200), font, 0, 0);
    // The frame just drawn, once for each press of F12.
    if (CheckKeyPressed(PELTO_KEY_F12) && SaveGraphToFile(SCREEN_BACK, "screenshot.png") == 0)
      WriteLogLine("saved screenshot.png");
    FlipScreen();
  }
  EndSystem();
  return 0;
}
