// The 2D path of string drawing: glyphs straight into the target, or composed in the font's work
// surface and drawn from there when blending or anti-aliasing asks for per-pixel work. The font
// module hands over what the path needs of a font. Windows builds only.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

struct StringFont2D {
  int textureCache;  // the glyphs live in textures: the 3D side draws them, this path refuses
  int antialiased;
  int workSurface;  // HANDLE_SURFACE2D of the font's screen-sized work surface
  // Draws (draw 1) or only measures (draw 0) the text with its top-left at (x, y) of the
  // surface, clipped to clip, writing glyph alpha into the alpha block when one is given.
  // Returns the width in pixels (and the height through *height when given), or -1.
  int (*stringDraw)(void* font, int draw, int x, int y, const char* text, std::uint32_t color,
                    IDirectDrawSurface7* surface, std::uint8_t* alpha, int alphaPitch,
                    const RECT* clip, std::uint32_t edgeColor, int* height);
  void* font;
};

// The text at (x, y) of the draw target in the drawing state's blend mode; color and edgeColor
// are screen colours, already brightened.
int DrawString2D(int x, int y, const char* text, std::uint32_t color, std::uint32_t edgeColor,
                 const StringFont2D& font);
