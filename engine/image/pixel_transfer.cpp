/*
 * Copies a rectangle of pixels between two layouts by picking one ready-made row loop and running
 * it once. Both public entry points lead to Transfer, which checks the request, finds the first
 * pixel on each side and then tries the cheapest way first: palette indices as they are, a
 * straight copy, a keyed copy, and last a conversion. A conversion runs a loop with compile-time
 * layouts when one matches the pair, else the generic loop for the two pixel sizes. The loop
 * tables are constants and the palettes are expanded on the stack, so nothing is kept between
 * calls.
 */
#include "image/pixel_transfer.h"

#include <array>
#include <cstddef>

#include "image/graph_image.h"
#include "image/pixel_loops.h"

namespace {

// ---- Loop tables, each generated from one template ----

using CopyLoop = void (*)(const CopyJob& job);

// The order of the entries is the index: mirrored and keyed is 1 * 2 + 1 = 3, the last one.
template <int Bytes>
constexpr std::array<CopyLoop, 4> CopyLoopsOf() {  // [mirror * 2 + keyed]
  return {&CopyRows<Bytes, false, false>, &CopyRows<Bytes, false, true>,
          &CopyRows<Bytes, true, false>, &CopyRows<Bytes, true, true>};
}

// Indexed by bytes per pixel less one, then by the mirror and key index.
constexpr std::array<std::array<CopyLoop, 4>, 4> kCopyLoops = {CopyLoopsOf<1>(), CopyLoopsOf<2>(),
                                                               CopyLoopsOf<3>(), CopyLoopsOf<4>()};

template <int SrcBytes, int DestBytes>
constexpr std::array<ConvertLoop, 2> GenericLoopsOf() {  // [mirror]
  return {&ConvertRows<RuntimeLayouts, SrcBytes, DestBytes, false>,
          &ConvertRows<RuntimeLayouts, SrcBytes, DestBytes, true>};
}

template <int SrcBytes>
constexpr std::array<std::array<ConvertLoop, 2>, 4> GenericLoopsFrom() {  // [dest bytes - 1]
  return {GenericLoopsOf<SrcBytes, 1>(), GenericLoopsOf<SrcBytes, 2>(),
          GenericLoopsOf<SrcBytes, 3>(), GenericLoopsOf<SrcBytes, 4>()};
}

// Indexed [source bytes - 1][destination bytes - 1][mirror]: 24-bit to 16-bit, mirrored, is
// [2][1][1].
constexpr std::array<std::array<std::array<ConvertLoop, 2>, 4>, 4> kGenericLoops = {
    GenericLoopsFrom<1>(), GenericLoopsFrom<2>(), GenericLoopsFrom<3>(), GenericLoopsFrom<4>()};

// A layout as a type, so that ConvertRows can take it as a constant. The spare bits are derived as
// well: Xrgb8888 uses 24 of its 32 bits, which leaves a spare mask of 0xFF000000.
template <int Depth, std::uint32_t Red, std::uint32_t Green, std::uint32_t Blue,
          std::uint32_t Alpha>
struct Fixed {
  static constexpr PixelLayout layout = MakePixelLayout(Depth, Red, Green, Blue, Alpha);
};

using Rgb24 = Fixed<24, 0xFF0000, 0xFF00, 0xFF, 0>;
using Xrgb8888 = Fixed<32, 0xFF0000, 0xFF00, 0xFF, 0>;
using Argb8888 = Fixed<32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000>;
using Rgb565 = Fixed<16, 0xF800, 0x7E0, 0x1F, 0>;
using Xrgb1555 = Fixed<16, 0x7C00, 0x3E0, 0x1F, 0>;
using Argb1555 = Fixed<16, 0x7C00, 0x3E0, 0x1F, 0x8000>;
using Argb4444 = Fixed<16, 0xF00, 0xF0, 0xF, 0xF000>;

// The layouts used for matching and the loops come from the same S and D, so an entry cannot match
// one layout and convert another.
template <class S, class D>
constexpr PixelFastPath FastPath(const char* name) {
  using L = FixedLayouts<S, D>;
  return {name,
          S::layout,
          D::layout,
          {&ConvertRows<L, S::layout.bytes, D::layout.bytes, false>,
           &ConvertRows<L, S::layout.bytes, D::layout.bytes, true>}};
}

// Pictures as decoded (24-bit, ARGB) into the usual screen and texture layouts.
constexpr PixelFastPath kFastPaths[] = {
    FastPath<Rgb24, Rgb565>("24 -> 5:6:5"),
    FastPath<Rgb24, Xrgb1555>("24 -> X1:5:5:5"),
    FastPath<Rgb24, Xrgb8888>("24 -> X8:8:8:8"),
    FastPath<Rgb24, Argb8888>("24 -> A8:8:8:8"),
    FastPath<Argb8888, Argb4444>("A8:8:8:8 -> A4:4:4:4"),
    FastPath<Argb8888, Argb1555>("A8:8:8:8 -> A1:5:5:5"),
    FastPath<Argb8888, Rgb565>("A8:8:8:8 -> 5:6:5"),
    FastPath<Xrgb8888, Rgb565>("X8:8:8:8 -> 5:6:5"),
    FastPath<Rgb565, Xrgb8888>("5:6:5 -> X8:8:8:8"),
};

// ---- Checks ----

bool ValidFormat(const ColorFormat* f) {
  const int depth = f->ColorBitDepth;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  // The loop tables are indexed by bytes per pixel less one, so this keeps the index within 0 to
  // 3.
  if (f->BytesPerPixel * 8 != depth) return false;
  const PixelLayout layout = LayoutOf(f);
  for (int c = 0; c < 4; ++c) {
    // Keeps the loops' 32-bit shifts below 32. A shift of 24 with 8 bits ends at 32 and passes; 28
    // with 8 bits ends at 36 and is refused.
    if (layout.shift[c] > 31 || layout.bits[c] > 32 || layout.shift[c] + layout.bits[c] > 32)
      return false;
  }
  return true;
}

// The keyed copy compares without alpha: there the destination has alpha bits and the source has
// none, so the alpha masks always differ.
bool SameMasks(const ColorFormat* a, const ColorFormat* b, bool withAlpha) {
  return a->RedBitMask == b->RedBitMask && a->GreenBitMask == b->GreenBitMask &&
         a->BlueBitMask == b->BlueBitMask && (!withAlpha || a->AlphaBitMask == b->AlphaBitMask);
}

std::uint32_t ColorMask(const ColorFormat* f) {
  return f->RedBitMask | f->GreenBitMask | f->BlueBitMask;
}

// The key arrives as 0xRRGGBB. Masking the packed value leaves only colour bits, which is what
// both keyed loops compare against.
std::uint32_t KeyIn(const ColorFormat* f, std::uint32_t key) {
  const int red = static_cast<int>(key >> 16) & 0xFF;
  const int green = static_cast<int>(key >> 8) & 0xFF;
  const int blue = static_cast<int>(key) & 0xFF;
  return PackColor(f, red, green, blue, 0) & ColorMask(f);
}

// Widened before multiplying, so large pictures do not overflow and a negative pitch steps
// backwards. Pitch 640, x 3, y 2 and 4 bytes give 1292.
std::ptrdiff_t Offset(int pitch, int x, int y, int bytes) {
  return static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * bytes;
}

void FillPalette(const ColorFormat* f, std::uint32_t* values) {
  // All 256 entries are filled, so any index byte of the picture finds a value.
  for (int i = 0; i < 256; ++i) values[i] = PaletteEntryValue(f, i);
}

// How pixels of a picture are read: through its palette entries (filled into values, which is
// returned) or straight through its channel masks (null is returned).
const std::uint32_t* ReadLayout(const ColorFormat* f, std::uint32_t* values, PixelLayout* layout) {
  if (!IsPaletteFormat(f)) {
    *layout = LayoutOf(f);
    // Null tells the conversion loop to use the loaded pixel itself instead of looking it up.
    return nullptr;
  }
  FillPalette(f, values);
  *layout = PaletteEntryLayout(f);
  return values;
}

int Transfer(const PixelTransferRequest* r, bool fastPaths) {
  if (r == nullptr || r->destPixels == nullptr || r->srcPixels == nullptr ||
      r->destFormat == nullptr || r->srcFormat == nullptr)
    return -1;
  const ColorFormat* df = r->destFormat;
  const ColorFormat* sf = r->srcFormat;
  const ColorFormat* af = r->alphaFormat;
  const bool alphaPicture = r->alphaPixels != nullptr;
  if (alphaPicture && af == nullptr) return -1;
  // The alpha format is checked only when there are alpha pixels; without them it may be anything,
  // null included.
  if (!ValidFormat(df) || !ValidFormat(sf) || (alphaPicture && !ValidFormat(af))) return -1;
  const PixelRect& rc = r->srcRect;
  if (rc.left < 0 || rc.top < 0 || rc.right <= rc.left || rc.bottom <= rc.top || r->destX < 0 ||
      r->destY < 0)
    return -1;

  const bool destAlpha = df->AlphaBitMask != 0;
  const bool srcAlpha = sf->AlphaBitMask != 0;
  const bool alphaOnly = r->alphaOnly != 0;
  const bool redIsAlpha = r->redIsAlpha != 0;
  const bool mirror = r->mirror != 0;
  // The key only decides alpha where nothing else does.
  const bool keyed = r->colorKeyOn != 0 && destAlpha && !srcAlpha && !alphaPicture && !redIsAlpha;

  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  const std::uint8_t* src = static_cast<const std::uint8_t*>(r->srcPixels) +
                            Offset(r->srcPitch, rc.left, rc.top, sf->BytesPerPixel);
  std::uint8_t* dest = static_cast<std::uint8_t*>(r->destPixels) +
                       Offset(r->destPitch, r->destX, r->destY, df->BytesPerPixel);

  // The three zeros are the key fields, which the unkeyed loops do not read.
  CopyJob copy{src, r->srcPitch, dest, r->destPitch, width, height, 0, 0, 0};
  // Palette indices go across unchanged.
  if (df->ColorBitDepth == 8 && !alphaOnly) {
    if (sf->ColorBitDepth != 8) return -1;
    // The index is 0 or 2, the unkeyed loops, so a colour key has no effect on an 8-bit copy.
    kCopyLoops[0][mirror * 2](copy);
    return 0;
  }
  // With equal masks the pixels can go across whole, spare bits included, unless something asks
  // for other alpha or colour. An alpha picture does not stand in the way when the source has
  // alpha of its own, since it would be ignored anyway.
  if (df->ColorBitDepth == sf->ColorBitDepth && SameMasks(df, sf, true) && !keyed &&
      !(alphaPicture && !srcAlpha) && !alphaOnly && !redIsAlpha) {
    kCopyLoops[df->BytesPerPixel - 1][mirror * 2](copy);
    return 0;
  }
  // Only the alpha bits need to change. From X8:8:8:8 to A8:8:8:8, a pixel 0x00102030 that is not
  // the key becomes 0xFF102030; one that is the key gets alpha 0.
  if (keyed && !alphaOnly && df->ColorBitDepth == sf->ColorBitDepth && SameMasks(df, sf, false)) {
    copy.colorMask = ColorMask(df);
    copy.keyColor = KeyIn(df, r->colorKey);
    copy.alphaMask = df->AlphaBitMask;
    kCopyLoops[df->BytesPerPixel - 1][mirror * 2 + 1](copy);
    return 0;
  }

  // Zeroed, so the alpha picture pointers stay null unless they are set below.
  ConvertJob job{};
  job.src = src;
  job.srcPitch = r->srcPitch;
  job.dest = dest;
  job.destPitch = r->destPitch;
  job.width = width;
  job.height = height;
  job.destLayout = LayoutOf(df);
  // The job only points at this array and at alphaPalette, so both must stay in scope until the
  // loop has run.
  std::uint32_t palette[256];
  job.palette = ReadLayout(sf, palette, &job.srcLayout);

  // The order decides who wins: red as alpha goes before everything, a separate picture counts
  // only when the source has no alpha, and with no source of alpha all its bits are set.
  if (redIsAlpha) {
    job.alphaFrom = kAlphaFromRed;
  } else if (alphaPicture && destAlpha && !srcAlpha) {
    job.alphaFrom = kAlphaFromPicture;
  } else {
    job.alphaFrom = srcAlpha ? kAlphaFromSource : kAlphaAllSet;
  }
  std::uint32_t alphaPalette[256];
  if (job.alphaFrom == kAlphaFromPicture) {
    // The alpha picture is read at the source rectangle's place, but with its own pitch and pixel
    // size.
    job.alpha = static_cast<const std::uint8_t*>(r->alphaPixels) +
                Offset(r->alphaPitch, rc.left, rc.top, af->BytesPerPixel);
    job.alphaPitch = r->alphaPitch;
    job.alphaBytes = af->BytesPerPixel;
    job.alphaPalette = ReadLayout(af, alphaPalette, &job.alphaLayout);
  }
  job.alphaOnly = alphaOnly;
  job.keyed = keyed;
  if (keyed) job.keyColor = KeyIn(df, r->colorKey);

  // A colour key is the fast paths' too: pictures go into textures with one.
  const bool plain = job.palette == nullptr && !alphaOnly &&
                     (job.alphaFrom == kAlphaAllSet || job.alphaFrom == kAlphaFromSource);
  // The fixed loops read neither the palette nor alphaOnly and work out the alpha source from the
  // layout alone, so any job that needs more must go to the generic loop.
  const PixelFastPath* fast = fastPaths && plain ? FindPixelFastPath(sf, df) : nullptr;
  if (fast != nullptr) {
    fast->loop[mirror](job);
  } else {
    kGenericLoops[sf->BytesPerPixel - 1][df->BytesPerPixel - 1][mirror](job);
  }
  return 0;
}

}  // namespace

int PixelTransfer(const PixelTransferRequest* request) { return Transfer(request, true); }

// Only the fast path lookup is skipped; the straight and keyed copies are the same as in
// PixelTransfer.
int PixelTransferGeneric(const PixelTransferRequest* request) { return Transfer(request, false); }

const PixelFastPath* PixelFastPaths(int* count) {
  *count = static_cast<int>(std::size(kFastPaths));
  return kFastPaths;
}

const PixelFastPath* FindPixelFastPath(const ColorFormat* src, const ColorFormat* dest) {
  const PixelLayout s = LayoutOf(src);
  const PixelLayout d = LayoutOf(dest);
  for (const PixelFastPath& path : kFastPaths) {
    // Every field must agree, shifts, bit counts and spare mask included; a near match goes to the
    // generic loop. The pointer is into the constant table and stays valid.
    if (path.src == s && path.dest == d) return &path;
  }
  return nullptr;
}

PixelTransferRequest TransferIntoImage(GraphImage* picture, int destX, int destY,
                                       const void* pixels, int pitch, const ColorFormat* format,
                                       const PixelRect& srcRect) {
  // Zeroed, so there is no alpha picture, mirroring or key until the caller sets one.
  PixelTransferRequest request{};
  request.destPixels = picture->pixels;
  request.destPitch = picture->pitch;
  // The request points into the picture, so the picture must outlive it, and it must not be null
  // here.
  request.destFormat = &picture->format;
  request.srcPixels = pixels;
  request.srcPitch = pitch;
  request.srcFormat = format;
  request.srcRect = srcRect;
  request.destX = destX;
  request.destY = destY;
  return request;
}
