// The screen surfaces, the clipper, the 8-bit palette and the overlay probe.

#include "core/fatal.h"
#include "core/log.h"
#include "core/window_state.h"
#include "draw2d/default_palette.h"
#include "draw2d/display.h"
#include "draw2d/display_internal.h"
#include "draw2d/lock_hold.h"
#include "image/color_format.h"

namespace {

// Makes and frees the DirectDraw objects held in g_display and looks for an overlay format the
// driver accepts. CreateScreenSurfaces builds either a flipping chain or a separate primary and
// back surface, then adds two work surfaces of the screen's size. A step that fails ends in
// ScreenSurfaceFailed, so a half-built set is not kept. The palette functions act only on an 8-bit
// screen and need the primary to exist first. Code that blits to, restores or frees the surfaces
// lets go of the held locks beforehand.
struct OverlayFormat {
  const char* name;
  DWORD flags;
  DWORD fourCC;
  DWORD red, green, blue;
};

// The order is the preference: ProbeOverlay keeps the first format that works and stores its index
// here. Its loop runs over exactly four rows, so a new row needs that bound changed too.
const OverlayFormat kOverlayFormats[] = {
    {" UYVY", DDPF_FOURCC, MAKEFOURCC('U', 'Y', 'V', 'Y'), 0, 0, 0},
    {" YUY2", DDPF_FOURCC, MAKEFOURCC('Y', 'U', 'Y', '2'), 0, 0, 0},
    {" 16-bit RGB 5:5:5 ", DDPF_RGB, 0, 0x7C00, 0x03E0, 0x001F},
    {" 16-bit RGB 5:6:5 ", DDPF_RGB, 0, 0xF800, 0x07E0, 0x001F},
};

DDPIXELFORMAT OverlayPixelFormat(const OverlayFormat& format) {
  DDPIXELFORMAT pixelFormat{};
  pixelFormat.dwSize = sizeof pixelFormat;
  pixelFormat.dwFlags = format.flags;
  pixelFormat.dwFourCC = format.fourCC;
  if (format.flags & DDPF_RGB) {
    pixelFormat.dwRGBBitCount = 16;
    pixelFormat.dwRBitMask = format.red;
    pixelFormat.dwGBitMask = format.green;
    pixelFormat.dwBBitMask = format.blue;
  }
  return pixelFormat;
}

// Meaningful only while g_display.overlayFormatIndex is 0 or more.
DDPIXELFORMAT g_overlayPixelFormat;

bool InVideoMemory(IDirectDrawSurface7* surface) {
  DDSCAPS2 caps{};
  return SUCCEEDED(surface->GetCaps(&caps)) && (caps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0;
}

void ClearSurface(IDirectDrawSurface7* surface) {
  // DirectDraw refuses to blit to a locked surface, so a lock still held here would make the fill
  // fail.
  ReleaseHeldLocks();
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

DDSURFACEDESC2 SurfaceDescription(DWORD caps) {
  DDSURFACEDESC2 desc{};
  // DirectDraw checks dwSize and rejects a description that leaves it at 0.
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = caps;
  return desc;
}

// Null stands for failure, so callers test the pointer and not an HRESULT. The caller owns the one
// reference returned.
IDirectDrawSurface7* CreateSurface(DDSURFACEDESC2* desc) {
  IDirectDrawSurface7* surface = nullptr;
  if (FAILED(g_display.directDraw->CreateSurface(desc, &surface, nullptr))) return nullptr;
  return surface;
}

DDSURFACEDESC2 ScreenSizedDescription(DWORD caps) {
  DDSURFACEDESC2 desc = SurfaceDescription(caps);
  desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  return desc;
}

// A system-memory work surface whose source colour key is 0.
IDirectDrawSurface7* CreateWorkSurface() {
  DDSURFACEDESC2 desc = ScreenSizedDescription(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  desc.dwFlags |= DDSD_CKSRCBLT;
  desc.ddckCKSrcBlt.dwColorSpaceLowValue = 0;
  // Low and high are equal, so the key is a single value and not a range.
  desc.ddckCKSrcBlt.dwColorSpaceHighValue = 0;
  return CreateSurface(&desc);
}

// A screen surface that could not be made. At start-up the program cannot go on; in a mode
// change of a running program the surfaces made so far go again and the caller goes back to a
// mode that works.
int ScreenSurfaceFailed(const char* message) {
  if (!g_display.ready) FatalStop(message);
  // The message goes through "%s" so that a percent sign in it is not read as a format.
  WriteLogFormat("%s", message);
  ReleaseScreenSurfaces();
  return -1;
}

int CreateFlippingChain() {
  // No size is given because a primary surface takes it from the display mode. DDSCAPS_COMPLEX has
  // the back buffer made in the same call.
  DDSURFACEDESC2 desc = SurfaceDescription(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE |
                                           DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  g_display.primary = CreateSurface(&desc);
  if (!g_display.primary) return ScreenSurfaceFailed("プライマリサーフェスの作成に失敗しました");
  DDSCAPS2 backCaps{};
  backCaps.dwCaps = DDSCAPS_BACKBUFFER;
  // GetAttachedSurface adds a reference to the back buffer, which is why ReleaseScreenSurfaces
  // releases it separately from the primary.
  if (FAILED(g_display.primary->GetAttachedSurface(&backCaps, &g_display.back))) {
    g_display.back = nullptr;
    return ScreenSurfaceFailed("バックバッファのポインタ取得に失敗しました");
  }
  // After a flip, g_display.back stands for the buffer that was in front. Clearing once would
  // leave old pixels in the other buffer, so the clear is repeated between flips.
  for (int i = 0; i < 3; ++i) {
    ClearSurface(g_display.back);
    g_display.primary->Flip(nullptr, DDFLIP_NOVSYNC);
  }
  return 0;
}

int CreateWindowSurfaces() {
  // Kept in system memory, the screen cannot be a 3D device.
  const DWORD memory = g_display.systemMemoryScreen ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_3DDEVICE;
  DDSURFACEDESC2 primary = SurfaceDescription(DDSCAPS_PRIMARYSURFACE | memory);
  g_display.primary = CreateSurface(&primary);
  if (!g_display.primary) return ScreenSurfaceFailed("プライマリサーフェスの作成に失敗しました");
  DDSURFACEDESC2 back = ScreenSizedDescription(DDSCAPS_OFFSCREENPLAIN | memory);
  g_display.back = CreateSurface(&back);
  if (!g_display.back) return ScreenSurfaceFailed("バックサーフェスの作成に失敗しました");
  ClearSurface(g_display.back);
  // Otherwise the primary is the desktop shared with other windows, and a clear would blank them
  // as well.
  if (g_display.systemMemoryScreen) ClearSurface(g_display.primary);
  return 0;
}

HRESULT WINAPI SetPaletteOnAttached(IDirectDrawSurface7* surface, DDSURFACEDESC2*, void*) {
  surface->SetPalette(g_display.palette);
  // The enumeration hands over each surface with a reference added, which must be given back here.
  surface->Release();
  return DDENUMRET_OK;
}

}  // namespace

// The clip list comes from the window through SetHWnd, so it follows the window as it is moved or
// covered. The clipper is only stored here, not attached to a surface.
int CreateClipper() {
  if (FAILED(g_display.directDraw->CreateClipper(0, &g_display.clipper, nullptr))) {
    g_display.clipper = nullptr;
    WriteLog("ＤｉｒｅｃｔＤｒａｗＣｌｉｐｐｅｒオブジェクトの作成に失敗しました\n");
    return -1;
  }
  if (FAILED(g_display.clipper->SetHWnd(0, g_display.window))) {
    ReleaseInterface(g_display.clipper);
    WriteLog("ＤｉｒｅｃｔＤｒａｗＣｌｉｐｐｅｒオブジェクトの作成に失敗しました\n");
    return -1;
  }
  return 0;
}

int CreateScreenSurfaces() {
  // An existing set must be released first: a second call fails and leaves the surfaces as they
  // are.
  if (!g_display.directDraw || g_display.primary) return -1;
  WriteLog("出力画面用の DirectDrawSurface を作成します\n");
  LogIndent();
  const int made = DisplayInWindow() || g_display.systemMemoryScreen ? CreateWindowSurfaces()
                                                                     : CreateFlippingChain();
  if (made == -1) {
    LogUnindent();
    return -1;
  }
  g_display.workSurface1 = CreateWorkSurface();
  // The second surface is tried only after the first succeeded, so a null workSurface2 covers both
  // failures and workSurface1 tells which message fits.
  g_display.workSurface2 = g_display.workSurface1 ? CreateWorkSurface() : nullptr;
  if (!g_display.workSurface2) {
    LogUnindent();
    return ScreenSurfaceFailed(g_display.workSurface1 ? "作業用サーフェス２の作成に失敗しました"
                                                      : "作業用サーフェスの作成に失敗しました");
  }

  WriteLog("各スクリーンメモリの配置位置\n");
  LogIndent();
  WriteLogFormat("PrimaryBuffer : %s  ",
                 InVideoMemory(g_display.primary) ? "VIDEOMEMORY" : "SYSTEMMEMORY");
  WriteLogFormat("BaskBuffer : %s  ",
                 InVideoMemory(g_display.back) ? "VIDEOMEMORY" : "SYSTEMMEMORY");
  LogUnindent();
  LogUnindent();
  WriteLog("出力画面用の DirectDrawSurface の作成は正常に終了しました\n");
  return 0;
}

int ReleaseScreenSurfaces() {
  // Held locks point into the surfaces released below and must be undone while those still exist.
  ReleaseHeldLocks();
  if (!g_display.directDraw) return -1;
  if (g_display.primary) {
    WriteLog("メインサーフェスを破棄をします... 完了しました\n");
    // Detaching drops the surface's reference to the clipper; the clipper object itself stays in
    // g_display.
    g_display.primary->SetClipper(nullptr);
  }
  // Back first: in a flipping chain it is the primary's attachment.
  ReleaseInterface(g_display.back);
  ReleaseInterface(g_display.primary);
  ReleaseInterface(g_display.workSurface1);
  ReleaseInterface(g_display.workSurface2);
  return 0;
}

// Restore brings back a surface's memory but not its picture, so the screen has to be drawn again.
// The work surfaces are left out because system memory is not lost.
int RestoreScreenSurfaces() {
  ReleaseHeldLocks();
  for (IDirectDrawSurface7* surface : {g_display.primary, g_display.back})
    if (surface && surface->IsLost() == DDERR_SURFACELOST) surface->Restore();
  return 0;
}

// Fills only the table in g_screenColorFormat; the palette the display uses is made by
// SetupPalette.
void UseDefaultPaletteColors() {
  for (int i = 0; i < 256; ++i) {
    g_screenColorFormat.PaletteEntries[i][0] = kDefaultPalette[i].red;
    g_screenColorFormat.PaletteEntries[i][1] = kDefaultPalette[i].green;
    g_screenColorFormat.PaletteEntries[i][2] = kDefaultPalette[i].blue;
    g_screenColorFormat.PaletteEntries[i][3] = 0;
  }
}

int ReleaseScreenPalette() {
  ReleaseInterface(g_display.palette);
  return 0;
}

int SetupPalette() {
  // Repeated calls do nothing while a palette exists, so new default colours need
  // ReleaseScreenPalette first.
  if (!ScreenIs8Bit() || g_display.palette || !g_display.primary) return 0;
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = {kDefaultPalette[i].red, kDefaultPalette[i].green, kDefaultPalette[i].blue, 0};
  if (FAILED(g_display.directDraw->CreatePalette(DDPCAPS_8BIT, entries, &g_display.palette,
                                                 nullptr))) {
    // A running program goes on with the display's own colours.
    if (!g_display.ready) FatalStop("パレットの作成に失敗しました");
    return WriteLog("パレットの作成に失敗しました\n");
  }
  g_display.primary->SetPalette(g_display.palette);
  // In a window the back surface is not attached to the primary, so the enumeration would miss it
  // and it gets the palette directly.
  if (DisplayInWindow()) {
    if (g_display.back) g_display.back->SetPalette(g_display.palette);
  } else {
    g_display.primary->EnumAttachedSurfaces(nullptr, SetPaletteOnAttached);
  }
  return 0;
}

int ResetPalette() {
  if (!ScreenIs8Bit()) return 0;
  PALETTEENTRY kept[256] = {};
  const bool haveKept =
      g_display.palette && SUCCEEDED(g_display.palette->GetEntries(0, 0, 256, kept));
  SetupPalette();
  // Without kept entries, SetupPalette has just made a palette with the default colours, or none.
  // Writing the zeroed array over it would turn all 256 colours black.
  if (!g_display.palette || !haveKept) return 0;
  g_display.palette->SetEntries(0, 0, 256, kept);
  g_display.palette->GetEntries(0, 0, 256, kept);
  return 0;
}

void ProbeOverlay() {
  IDirectDraw* old = nullptr;
  if (FAILED(g_display.directDraw->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&old))))
    return;
  DDCAPS caps{};
  caps.dwSize = sizeof caps;
  const bool haveCaps = SUCCEEDED(old->GetCaps(&caps, nullptr));
  old->Release();
  if (haveCaps) {
    g_display.driverCaps = caps;
    g_display.haveDriverCaps = 1;
  }
  g_display.overlayFormatIndex = -1;
  // Stretch factors are in thousandths, 1000 being original size. A minimum of 500 goes on to the
  // trials; a minimum of 1000 with a maximum of 2000 does not.
  if (haveCaps && (caps.dwMinOverlayStretch < 1000 || caps.dwMaxOverlayStretch < 2000)) {
    for (int i = 0; i < 4; ++i) {
      DDSURFACEDESC2 desc = SurfaceDescription(DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY);
      desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
      // The 16x16 surface is only a trial: it is released at once and just its format is kept.
      desc.dwWidth = desc.dwHeight = 16;
      desc.ddpfPixelFormat = OverlayPixelFormat(kOverlayFormats[i]);
      IDirectDrawSurface7* surface = CreateSurface(&desc);
      if (!surface) continue;
      DDSCAPS2 made{};
      surface->GetCaps(&made);
      surface->Release();
      // An overlay is wanted in video memory, so a surface that ended up in system memory counts
      // as a failed trial.
      if (made.dwCaps & DDSCAPS_SYSTEMMEMORY) continue;
      g_display.overlayFormatIndex = i;
      g_overlayPixelFormat = desc.ddpfPixelFormat;
      WriteLogFormat("オーバーレイサーフェスを使用します　　　%s", kOverlayFormats[i].name);
      return;
    }
  }
  WriteLog("オーバーレイサーフェスは使用しません\n");
}

const DDPIXELFORMAT* GetOverlayPixelFormat() {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  // A screen of 640x400 passes, one of 640x399 gets null. The result depends on ProbeOverlay
  // having run, and the pointer refers to a static that the caller must not free.
  if (g_display.overlayFormatIndex < 0 || width < 640 || height < 400) return nullptr;
  return &g_overlayPixelFormat;
}
