// The Direct3D set-up: the object from the DirectDraw object, the choice of a hardware device
// that renders at the screen's depth, the 16-bit Z-buffer format, the main device on the back
// surface, the texture formats with their fallbacks and the texture size limits, all logged.
#include <cstring>
#include <initializer_list>

#include "core/log.h"
#include "draw2d/color_format_ddraw.h"
#include "draw2d/display.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "draw3d/direct3d_context.h"

namespace {

// Travels through EnumDevices as the callback's context: depthBit goes in, found comes out.
struct DeviceSearch {
  DWORD depthBit;  // DDBD_16 or DDBD_32; 0 accepts nothing
  int found;
};

// A plain hardware device is stored but the enumeration goes on, while one with transform and
// lighting ends it. The latter therefore wins in whichever order they are listed, and the former
// remains when there is no better one.
HRESULT CALLBACK AcceptDevice(LPSTR, LPSTR, LPD3DDEVICEDESC7 description, LPVOID context) {
  auto* search = static_cast<DeviceSearch*>(context);
  const GUID& id = description->deviceGUID;
  const bool hardware = IsEqualGUID(id, IID_IDirect3DHALDevice) != 0;
  const bool transformAndLight = IsEqualGUID(id, IID_IDirect3DTnLHalDevice) != 0;
  if (!hardware && !transformAndLight) return D3DENUMRET_OK;
  if (search->depthBit == 0 || !(description->dwDeviceRenderBitDepth & search->depthBit))
    return D3DENUMRET_OK;
  g_d3d.description = *description;
  search->found = 1;
  return transformAndLight ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
}

HRESULT CALLBACK AcceptZBufferFormat(LPDDPIXELFORMAT format, LPVOID context) {
  // The flags must equal DDPF_ZBUFFER exactly, so a format that also has stencil bits is passed
  // over. The first match ends the enumeration.
  if (format->dwFlags != DDPF_ZBUFFER || format->dwZBufferBitDepth != 16) return D3DENUMRET_OK;
  g_d3d.zBufferFormat = *format;
  *static_cast<int*>(context) = 1;
  return D3DENUMRET_CANCEL;
}

void StoreFormat(int slot, const DDPIXELFORMAT& pixelFormat, const ColorFormat& format) {
  g_d3d.formats[slot].pixelFormat = pixelFormat;
  g_d3d.formats[slot].format = format;
}

// Plain formats: the screen's own layout wins over any other of the same depth.
void StorePlainFormat(int slot, const DDPIXELFORMAT& pixelFormat, const ColorFormat& format) {
  // On a 5-6-5 screen, a 5-5-5 format listed first fills the empty slot and the 5-6-5 one then
  // replaces it. In the opposite order the 5-5-5 format finds the slot taken and is ignored.
  const bool empty = g_d3d.formats[slot].format.ColorBitDepth == 0;
  if (empty || SameColorFormat(&format, &g_screenColorFormat))
    StoreFormat(slot, pixelFormat, format);
}

// Sorts each offered format into its slots and always lets the enumeration continue, since a
// better match may still follow. A non-zero FourCC marks compressed and other special layouts,
// which are skipped.
HRESULT CALLBACK SortTextureFormat(LPDDPIXELFORMAT pixelFormat, LPVOID context) {
  const DWORD refused = DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV | DDPF_ALPHA;
  if ((pixelFormat->dwFlags & refused) || pixelFormat->dwFourCC != 0) return D3DENUMRET_OK;
  ColorFormat format{};
  ColorFormatFromPixelFormat(pixelFormat, &format);
  if (format.AlphaBits != 0) {
    // The alpha mask alone picks the slot: four bits at 0xF000 for the 16-bit alpha channel, one
    // bit at 0x8000 for the 16-bit alpha test, and eight bits at 0xFF000000 for both 32-bit kinds.
    // Unlike the plain slots, a later match replaces an earlier one.
    switch (format.AlphaBitMask) {
      case 0xF000:
        StoreFormat(kTextureFormatAlpha16, *pixelFormat, format);
        break;
      case 0xFF000000:
        StoreFormat(kTextureFormatAlpha32, *pixelFormat, format);
        StoreFormat(kTextureFormatAlphaTest32, *pixelFormat, format);
        break;
      case 0x8000:
        StoreFormat(kTextureFormatAlphaTest16, *pixelFormat, format);
        break;
      default:
        break;
    }
    return D3DENUMRET_OK;
  }
  // A plain 16-bit format is the one the set-up insists on, so the context flag is raised here and
  // not for 32 bits. Plain formats of other depths, such as 24, are ignored.
  if (format.ColorBitDepth == 16) {
    StorePlainFormat(kTextureFormatPlain16, *pixelFormat, format);
    *static_cast<int*>(context) = 1;
  } else if (format.ColorBitDepth == 32) {
    StorePlainFormat(kTextureFormatPlain32, *pixelFormat, format);
  }
  return D3DENUMRET_OK;
}

// Empty slots take the format of another, in this order, so a fallback may itself have come
// from a fallback.
void FillEmptyFormatSlots() {
  // With no 32-bit format at all, the plain 32 slot takes the plain 16 format, and the 32-bit
  // target then takes that from the plain 32 slot. Swapping those rows would leave the target
  // empty. A slot whose source is empty too stays empty, and CreateTextureSurface refuses it.
  static const int kFallbacks[][2] = {
      {kTextureFormatPlain32, kTextureFormatPlain16},
      {kTextureFormatAlpha32, kTextureFormatAlpha16},
      {kTextureFormatAlphaTest16, kTextureFormatAlpha16},
      {kTextureFormatAlphaTest32, kTextureFormatAlpha32},
      {kTextureFormatTarget16, kTextureFormatPlain16},
      {kTextureFormatTarget32, kTextureFormatPlain32},
      {kTextureFormatTargetAlpha, kTextureFormatAlpha32},
  };
  for (const auto& pair : kFallbacks) {
    if (g_d3d.formats[pair[0]].format.ColorBitDepth == 0)
      g_d3d.formats[pair[0]] = g_d3d.formats[pair[1]];
  }
}

// The smaller of width and height is used for both limits: a maximum of 2048 by 1024 gives 1024,
// which fits either way. A device that reports 0 gets 32 as the minimum and 256 as the maximum.
void SetTextureLimits() {
  const D3DDEVICEDESC7& d = g_d3d.description;
  const DWORD smallest =
      d.dwMinTextureWidth < d.dwMinTextureHeight ? d.dwMinTextureWidth : d.dwMinTextureHeight;
  const DWORD largest =
      d.dwMaxTextureWidth < d.dwMaxTextureHeight ? d.dwMaxTextureWidth : d.dwMaxTextureHeight;
  g_d3d.minTextureSize = smallest == 0 ? 32 : static_cast<int>(smallest);
  g_d3d.maxTextureSize = largest == 0 ? 256 : static_cast<int>(largest);
  g_d3d.textureCaps = d.dpcTriCaps.dwTextureCaps;
}

// Runs after FillEmptyFormatSlots, so a fallback shows up in the log as the format really used.
void LogTextureFormats() {
  LogIndent();
  WriteLogFormatPart("テクスチャ最大幅:%u 最小幅:%u ", static_cast<unsigned>(g_d3d.maxTextureSize),
                     static_cast<unsigned>(g_d3d.minTextureSize));
  WriteLogFormatPart("描画制限: D_D3DPTEXTURECAPS_POW2 = %d  D_D3DPTEXTURECAPS_SQUAREONLY = %d ",
                     (g_d3d.textureCaps & kTextureCapsPow2) ? 1 : 0,
                     (g_d3d.textureCaps & kTextureCapsSquareOnly) ? 1 : 0);
  WriteLog("テクスチャピクセルフォーマット\n");
  WriteLog("\t通常グラフィック用\n");
  for (int slot : {kTextureFormatPlain16, kTextureFormatPlain32}) {
    const ColorFormat& f = g_d3d.formats[slot].format;
    WriteLogFormatPart("\t\t BIT:%u  RED:%u  GREEN:%u  BLUE:%u ", f.ColorBitDepth, f.RedBits,
                       f.GreenBits, f.BlueBits);
    WriteLogFormatPart("\t\t RED:%06x GREEN:%06x BLUE:%06x \n", f.RedBitMask, f.GreenBitMask,
                       f.BlueBitMask);
  }
  WriteLog("\tアルファチャンネル付きグラフィック用\n");
  for (int slot : {kTextureFormatAlpha16, kTextureFormatAlpha32}) {
    const ColorFormat& f = g_d3d.formats[slot].format;
    WriteLogFormatPart("\t\t BIT:%u  ALPHA:%u  RED:%u  GREEN:%u  BLUE:%u ", f.ColorBitDepth,
                       f.AlphaBits, f.RedBits, f.GreenBits, f.BlueBits);
    WriteLogFormatPart("\t\t ALPHA:%08x RED:%08x GREEN:%08x BLUE:%08x \n", f.AlphaBitMask,
                       f.RedBitMask, f.GreenBitMask, f.BlueBitMask);
  }
  LogUnindent();
}

// Also works without an object; the path and its hooks are switched off either way.
void ReleaseObject() {
  if (g_d3d.object) g_d3d.object->Release();
  SetDirect3DObject(nullptr);
}

// Undoes the set-up from any point after the device search. Each step accepts that its part was
// never made, so it also serves before the first device exists. The object goes last because the
// others were made through it or for it.
int FailAfterDevices() {
  DeleteAllDevices3D();
  ReleaseZBuffer();
  ReleaseObject();
  return -1;
}

}  // namespace

// Each failure path ends with the object gone and the path off, so a later call can try again.
// setUp is raised only at the very end, and the release and restore functions do nothing without
// it.
int InitDirect3D() {
  if (Direct3DPathOn()) return -1;
  WriteLog("Direct3D 関連の初期化を行います\n");
  // CreateZBuffer may have set this before the set-up, and the clearing below would lose it.
  const int useZBuffer = g_d3d.useZBuffer;
  std::memset(&g_d3d, 0, sizeof g_d3d);
  g_d3d.useZBuffer = useZBuffer;
  // Has to come before the object is fetched: it zeroes the drawing state, and with it the pathOn
  // flag that SetDirect3DObject sets.
  ResetDraw3DState();

  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
  if (QueryDirect3DObject() == -1) return -1;
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n");

  const int depth = QueryScreenBitDepth();
  // A screen of any other depth, such as 24 bits, gives 0. AcceptDevice then refuses every device
  // and the set-up ends below.
  DeviceSearch search{depth == 16   ? static_cast<DWORD>(DDBD_16)
                      : depth == 32 ? static_cast<DWORD>(DDBD_32)
                                    : 0u,
                      0};
  if (FAILED(g_d3d.object->EnumDevices(AcceptDevice, &search)) || !search.found) {
    WriteLog("現在の画面モードで使用できる描画デバイスが見つかりませんでした\n");
    ReleaseObject();
    return -1;
  }

  // The format has to be known before CreateZBuffer, which builds the buffer from it.
  int zFormatFound = 0;
  g_d3d.object->EnumZBufferFormats(IID_IDirect3DHALDevice, AcceptZBufferFormat, &zFormatFound);
  if (!zFormatFound) {
    WriteLog("使用可能なＺバッファが見つかりませんでした\n");
    return FailAfterDevices();
  }

  if (g_d3d.useZBuffer == 1) CreateZBuffer();

  const int slot = CreateDevice3D(g_display.back);
  if (slot == -1) {
    ReleaseZBuffer();
    ReleaseObject();
    return -1;
  }
  g_draw3D.current = slot;
  Device3D& device = g_draw3D.devices[slot];
  // InitDeviceRecord leaves batching off; only this main device gets it.
  device.batching = 1;
  auto* platformDevice = static_cast<IDirect3DDevice7*>(device.device);

  HRESULT clamp = DD_OK;
  // Counting down leaves the result for stage 0 in clamp, and that is the one tested.
  for (int stage = 3; stage >= 0; --stage)
    clamp = platformDevice->SetTextureStageState(stage, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
  if (FAILED(clamp)) return FailAfterDevices();

  std::memset(g_d3d.formats, 0, sizeof g_d3d.formats);
  int plain16Seen = 0;
  if (FAILED(platformDevice->EnumTextureFormats(SortTextureFormat, &plain16Seen)) || !plain16Seen) {
    WriteLog("使用可能なテクスチャフォーマットが見つかりませんでした\n");
    return FailAfterDevices();
  }
  FillEmptyFormatSlots();

  SetTextureLimits();
  g_draw3D.endSceneAfterDraw = 1;
  g_d3d.readBackChoice[0] = -1;
  g_d3d.readBackChoice[1] = -1;
  g_draw3D.targetUnusable = 0;

  LogTextureFormats();
  WriteLog("Direct3D 関連の初期化は正常に終了しました\n");
  g_d3d.setUp = 1;
  return 0;
}
