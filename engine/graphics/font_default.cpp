// The default font, which PutString and PutFormatString draw with, and the on-screen log's font.
#include <cstring>

#include "core/log.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/graph_record.h"
#include "graphics/font.h"
#include "image/color_format.h"

namespace {

// The type a font made from the settings ends up with: 8-bit screens draw no smoothed text.
int EffectiveDefaultType() {
  int type = g_graphSystem.defaultFontType & 3;
  // Masks a local copy, so the stored setting keeps its smoothing bit for a screen of another
  // depth.
  if (ScreenIs8Bit()) type &= ~kFontAntialiasBit;
  return type;
}

// Makes the log's font and ties it to fontDeleted, the flag that DrawOnScreenLog and
// EndOnScreenLog read before they use the handle. A failure sets the flag, so the next visible
// draw tries again.
int MakeOnScreenLogFont() {
  g_onScreenLog.font =
      CreateFontToHandleBody(g_graphSystem.defaultFontFace, 16, 4, -1, -1, -1, -1, -1);
  if (g_onScreenLog.font == -1) {
    g_onScreenLog.fontDeleted = 1;
    return -1;
  }
  SetFontDeletionFlag(g_onScreenLog.font, &g_onScreenLog.fontDeleted);
  return 0;
}

}  // namespace

// Only fills in the settings; the font itself follows at the next RefreshDefaultFont.
void SetDefaultFontSettings() {
  g_graphSystem.defaultFontFace[0] = '\0';
  g_graphSystem.defaultFontSize = 16;
  g_graphSystem.defaultFontThickness = 6;
  g_graphSystem.defaultFontType = 0;
  g_graphSystem.defaultFontCharSet = 1;
  g_graphSystem.defaultFontEdgeSize = 1;
  g_graphSystem.defaultFontSpacing = 0;
}

// Brings the default font in line with the settings: a font that already matches is kept,
// otherwise it is removed and a new one made. Callers can therefore run it before each use, but
// must read defaultFont afterwards, as the handle may have changed.
int RefreshDefaultFont() {
  const GraphSystemState& s = g_graphSystem;
  // The comparison needs the effective type: on an 8-bit screen a setting of 2 makes a font of
  // type 0, and comparing with 2 would remake it at every call.
  const int type = EffectiveDefaultType();
  const bool edge = type & kFontEdgeBit;
  const FontData* font = GetFontData(s.defaultFont);
  // The edge size of a font without edges is not compared: it has none to differ.
  if (font && std::strcmp(font->faceName, s.defaultFontFace) == 0 && font->fontType == type &&
      font->size == s.defaultFontSize && font->thickness == s.defaultFontThickness &&
      font->charSetIndex == s.defaultFontCharSet &&
      (!edge || font->edgeSize == s.defaultFontEdgeSize))
    return 0;
  if (font) RemoveFontHandle(s.defaultFont);
  g_graphSystem.defaultFont =
      CreateFontToHandleBody(s.defaultFontFace, s.defaultFontSize, s.defaultFontThickness, type,
                             s.defaultFontCharSet, edge ? s.defaultFontEdgeSize : -1, -1, -1);
  // The failed handle stays stored, so defaultFont is -1 until a later refresh succeeds.
  if (g_graphSystem.defaultFont == -1) return -1;
  // Spacing is no argument of the creation and is not compared above, so it is applied here, to a
  // newly made font only.
  return SetFontSpacing(s.defaultFontSpacing, g_graphSystem.defaultFont);
}

int SetDefaultFontSize(int size, int thickness) {
  // -1 means the initial value, not the current one: (24, -1) gives size 24 and thickness 6
  // whatever was set before.
  g_graphSystem.defaultFontSize = size == -1 ? 16 : size;
  g_graphSystem.defaultFontThickness = thickness == -1 ? 6 : thickness;
  return RefreshDefaultFont();
}

// Saves face, size and thickness from the live font rather than from the settings, for
// RemakeDefaultFont to put back. Without a font only kept is written, and the other fields must
// not be read.
void RememberDefaultFont(DefaultFontMemo* memo) {
  const FontData* font = GetFontData(g_graphSystem.defaultFont);
  memo->kept = font ? 1 : 0;
  if (!font) return;
  std::memcpy(memo->faceName, font->faceName, sizeof memo->faceName);
  memo->size = font->size;
  memo->thickness = font->thickness;
}

void RemakeDefaultFont(const DefaultFontMemo* memo) {
  if (!memo->kept) return;
  std::memcpy(g_graphSystem.defaultFontFace, memo->faceName, sizeof memo->faceName);
  g_graphSystem.defaultFontSize = memo->size;
  g_graphSystem.defaultFontThickness = memo->thickness;
  // Type, character set, edge size and spacing come from the settings as they are now, since the
  // memo doesn't hold them.
  RefreshDefaultFont();
}

int PutStringBody(int x, int y, const char* text, unsigned int color, int secondColor) {
  // Settings may have changed since the last string, so the refresh comes before the handle is
  // read.
  RefreshDefaultFont();
  return PutStringWithFontBody(x, y, text, color, g_graphSystem.defaultFont,
                               static_cast<std::uint32_t>(secondColor), 0);
}

// Only -1 selects the default font; other handles pass through unchecked. The result can still be
// -1 when the default font could not be made.
int FontOrDefault(int handle) {
  if (handle != -1) return handle;
  RefreshDefaultFont();
  return g_graphSystem.defaultFont;
}

int SetupOnScreenLog() {
  if (!g_display.directDraw || !g_window.mainWindow) return -1;
  // A repeated setup succeeds without clearing the lines already logged.
  if (g_onScreenLog.setUp) return 0;
  g_onScreenLog.setUp = 1;
  g_onScreenLog.lineHeight = 16;
  // The result is not needed here: after a failure fontDeleted is set and DrawOnScreenLog makes
  // the font later.
  MakeOnScreenLogFont();
  g_onScreenLog.visible = 0;
  g_onScreenLog.cursor = 0;
  std::memset(g_onScreenLog.lines, 0, sizeof g_onScreenLog.lines);
  return 0;
}

int EndOnScreenLog() {
  if (!g_onScreenLog.setUp) return 0;
  // A font already deleted elsewhere must not be removed again through its old handle.
  if (!g_onScreenLog.fontDeleted) RemoveFontHandle(g_onScreenLog.font);
  g_onScreenLog.fontDeleted = 1;
  g_onScreenLog.setUp = 0;
  return 0;
}

int DrawOnScreenLog() {
  if (!g_onScreenLog.setUp || !g_onScreenLog.visible) return 0;
  if (g_onScreenLog.fontDeleted && MakeOnScreenLogFont() == -1) return -1;
  const std::uint32_t white = MakeColorInFormat(&g_screenColorFormat, 255, 255, 255);
  constexpr int kLines = sizeof g_onScreenLog.lines / sizeof g_onScreenLog.lines[0];
  // The cursor's own line is drawn too, and the second test keeps the index inside the array.
  for (int line = 0; line <= g_onScreenLog.cursor && line < kLines; ++line) {
    char text[sizeof g_onScreenLog.lines[0] + 1];
    std::memcpy(text, g_onScreenLog.lines[line], sizeof g_onScreenLog.lines[0]);
    text[sizeof text - 1] = '\0';  // a full line has no zero of its own
    // The log's lines are Shift-JIS whatever the program's text is in.
    const TextSpan span{text, std::strlen(text), kTextShiftJis};
    if (PutFontText(0, line * g_onScreenLog.lineHeight, span, white, g_onScreenLog.font, 0, 0) ==
        -1)
      return -1;
  }
  return 0;
}
