/*
 * Drives the table of surface records against a live DirectDraw object and checks what each call
 * leaves in the record, the surface, the log and the count of tracked blocks. The suite opens one
 * display and keeps a copy of its state; a test adds records through the fixture's Add, works on
 * them by handle, then reads the outcome through GetSurfaceData or from DirectDraw itself.
 * Expected pixels are worked out here from the screen's masks, not asked of the code under test.
 * The tests share g_display, g_surfaceData and g_tracker, so the fixture restores or resets these
 * around each one.
 */
#include "draw2d/surface_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "log_fixture.h"
#include "test_display.h"

namespace {

using Lines = std::vector<std::string>;

// Add binds this as its default request and passes its address on, which the static lifetime of a
// namespace constant allows.
constexpr SurfaceFormatRequest kStandard{};

// One DirectDraw object for the suite (bringing it up takes most of a second under Wine); each
// test starts from the display state and an empty table.
class SurfaceDataTest : public LogFileTest {
 protected:
  // A display that fails to open leaves display_ at its initial value. The suite still runs, and
  // the assertion in SetUp is what turns that into a failure of each test.
  static void SetUpTestSuite() {
    if (OpenTestDisplay()) {
      display_ = g_display;
      screenFormat_ = g_screenColorFormat;
    }
  }
  static void TearDownTestSuite() {
    // CloseTestDisplay takes no argument, so the state saved at opening goes back into the global
    // first. The copy is emptied afterwards so that it keeps no pointer to a closed object.
    g_display = display_;
    CloseTestDisplay();
    display_ = DisplayState{};
  }
  void SetUp() override {
    LogFileTest::SetUp();
    ASSERT_NE(display_.directDraw, nullptr) << "DirectDraw did not come up";
    g_display = display_;
    g_screenColorFormat = screenFormat_;
    // The table is emptied before the blocks are counted. In the other order, blocks of records
    // left by an earlier test would be part of the baseline, and freeing them would upset the
    // comparison in TearDown.
    ResetSurfaceDataTable();
    blocksBefore_ = g_tracker.blockCount;
  }
  void TearDown() override {
    // Records a test left alive are freed here, so a test need not delete its handles. What the
    // count below still finds in excess was lost by the table, not by the test.
    ResetSurfaceDataTable();
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_) << "tracked blocks left behind";
    // Tests change directDraw or systemMemoryScreen in the global state, and a failed ASSERT
    // leaves a test early. Copying the saved state back covers those exits too.
    g_display = display_;
    LogFileTest::TearDown();
  }

  // Returns the new handle, or -1 when the record is refused. The reference count comes last here
  // although AddSurfaceData takes it first, since few tests set it.
  int Add(int width, int height, std::uint32_t colorKey = 0,
          const SurfaceFormatRequest& request = kStandard, int references = 1) {
    return AddSurfaceData(references, width, height, colorKey, &request);
  }

  // Count of tracked blocks taken with the table empty; a refused Add must bring the tracker back
  // to it, and so must the end of the test.
  std::int32_t blocksBefore_ = 0;
  static inline DisplayState display_{};
  static inline ColorFormat screenFormat_{};
};

// The screen pixel of a colour, worked out from the display mode's masks: each component keeps
// its top bits, and every bit of the pixel outside the channels is set.
std::uint32_t ScreenPixel(int red, int green, int blue) {
  const DDPIXELFORMAT& pf = g_display.screenPixelFormat;
  const std::uint32_t masks[3] = {pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask};
  const int components[3] = {red, green, blue};
  std::uint32_t pixel = 0;
  for (int c = 0; c < 3; ++c) {
    // A palettised mode has no channel masks. countr_zero of 0 is 32, and a shift of a 32-bit
    // value by 32 is undefined, so an empty mask is passed over.
    if (masks[c] == 0) continue;
    const int shift = std::countr_zero(masks[c]);
    const int bits = std::popcount(masks[c]);
    // Example for a 5-6-5 screen and the colour 0x12, 0x34, 0x56: red is 0x12 >> 3 = 2, green 0x34
    // >> 2 = 0x0D, blue 0x56 >> 3 = 0x0A, which shifted by 11, 5 and 0 give 0x11AA. The two
    // branches keep the shift count from going negative for channels wider than 8 bits.
    const std::uint32_t value = bits >= 8 ? static_cast<std::uint32_t>(components[c]) << (bits - 8)
                                          : static_cast<std::uint32_t>(components[c]) >> (8 - bits);
    pixel |= value << shift;
  }
  const int depth = static_cast<int>(pf.dwRGBBitCount);
  // Alpha counts as used, so its bits stay 0 and just the bits that belong to no mask are set.
  // With X8R8G8B8 black becomes 0xFF000000; a 24-bit screen with three full channels has no spare
  // bits and black is 0.
  const std::uint32_t used = pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask | pf.dwRGBAlphaBitMask;
  // Shifting a 32-bit 1 by 32 is undefined, hence the separate case for full depth.
  const std::uint32_t all = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  return pixel | (all & ~used);
}

// The red, green and blue bits of a pixel. A colour fill need not keep the bits outside the
// channels (Wine clears the spare byte of X8R8G8B8).
std::uint32_t Channels(std::uint32_t pixel) {
  const DDPIXELFORMAT& pf = g_display.screenPixelFormat;
  return pixel & (pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask);
}

int BytesPerPixel() { return static_cast<int>(g_display.screenPixelFormat.dwRGBBitCount) / 8; }

// Copies just the bytes of one pixel into a zeroed value. On the little-endian target they land in
// the low bits, so 2-, 3- and 4-byte pixels compare directly with ScreenPixel, and a 3-byte pixel
// at an odd address needs no aligned read.
std::uint32_t ReadPixel(const void* row, int x) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, static_cast<const std::uint8_t*>(row) + x * BytesPerPixel(), BytesPerPixel());
  return pixel;
}

void WritePixel(void* row, int x, std::uint32_t pixel) {
  // The copy is limited to the pixel's own size: on a 24-bit screen a 4-byte store would also
  // overwrite the first byte of the next pixel, or run past the end of the row.
  std::memcpy(static_cast<std::uint8_t*>(row) + x * BytesPerPixel(), &pixel, BytesPerPixel());
}

// Every pixel of the surface, read through DirectDraw itself.
std::vector<std::uint32_t> ReadSurface(IDirectDrawSurface7* surface) {
  DDSURFACEDESC2 desc{};
  // DirectDraw rejects a description whose dwSize is not filled in.
  desc.dwSize = sizeof desc;
  std::vector<std::uint32_t> pixels;
  // A failed lock yields an empty vector. Callers compare it with a vector of known length or
  // check its size, so the failure shows up there.
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return pixels;
  // Rows are stepped by lPitch, which may be larger than the width in bytes, while the result is
  // packed: pixel (x, y) is element y * width + x.
  for (DWORD y = 0; y < desc.dwHeight; ++y)
    for (DWORD x = 0; x < desc.dwWidth; ++x)
      pixels.push_back(ReadPixel(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch,
                                 static_cast<int>(x)));
  surface->Unlock(nullptr);
  return pixels;
}

DWORD Caps(IDirectDrawSurface7* surface) {
  // Starts zeroed, so a failed GetCaps reads as a surface without any caps.
  DDSCAPS2 caps{};
  surface->GetCaps(&caps);
  return caps.dwCaps;
}

// Stands in for the DirectDraw object: notes the caps of every CreateSurface and refuses the
// first `refusals` of them; the rest goes to the real object.
struct CreateSurfaceFilter final : IDirectDraw7 {
  explicit CreateSurfaceFilter(IDirectDraw7* real) : real(real) {}

  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                          IUnknown* outer) override {
    // Noted before the refusal, so askedCaps also holds the attempts that failed, in the order
    // they were made.
    askedCaps.push_back(desc->ddsCaps.dwCaps);
    if (refusals > 0) {
      --refusals;
      return DDERR_OUTOFVIDEOMEMORY;
    }
    return real->CreateSurface(desc, surface, outer);
  }

  // Hands out interfaces of the real object. Calls made through them do not come back to this
  // filter and are neither noted nor refused.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return real->QueryInterface(iid, out);
  }
  // The filter lives on the test's stack, so there is nothing to count; a fixed 1 also leaves the
  // real object's reference count untouched.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Compact() override { return real->Compact(); }
  HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper,
                                          IUnknown* outer) override {
    return real->CreateClipper(flags, clipper, outer);
  }
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY entries,
                                          LPDIRECTDRAWPALETTE* palette, IUnknown* outer) override {
    return real->CreatePalette(flags, entries, palette, outer);
  }
  HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE7 surface,
                                             LPDIRECTDRAWSURFACE7* duplicate) override {
    return real->DuplicateSurface(surface, duplicate);
  }
  HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 desc, LPVOID context,
                                             LPDDENUMMODESCALLBACK2 callback) override {
    return real->EnumDisplayModes(flags, desc, context, callback);
  }
  HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD flags, LPDDSURFACEDESC2 desc, LPVOID context,
                                         LPDDENUMSURFACESCALLBACK7 callback) override {
    return real->EnumSurfaces(flags, desc, context, callback);
  }
  HRESULT STDMETHODCALLTYPE FlipToGDISurface() override { return real->FlipToGDISurface(); }
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS driver, LPDDCAPS hel) override {
    return real->GetCaps(driver, hel);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 desc) override {
    return real->GetDisplayMode(desc);
  }
  HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD count, LPDWORD codes) override {
    return real->GetFourCCCodes(count, codes);
  }
  HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE7* surface) override {
    return real->GetGDISurface(surface);
  }
  HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD frequency) override {
    return real->GetMonitorFrequency(frequency);
  }
  HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD line) override { return real->GetScanLine(line); }
  HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(WINBOOL* inBlank) override {
    return real->GetVerticalBlankStatus(inBlank);
  }
  HRESULT STDMETHODCALLTYPE Initialize(GUID* guid) override { return real->Initialize(guid); }
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override { return real->RestoreDisplayMode(); }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    return real->SetCooperativeLevel(window, flags);
  }
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD rate,
                                           DWORD flags) override {
    return real->SetDisplayMode(width, height, bits, rate, flags);
  }
  HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) override {
    return real->WaitForVerticalBlank(flags, event);
  }
  HRESULT STDMETHODCALLTYPE GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total,
                                               LPDWORD free) override {
    return real->GetAvailableVidMem(caps, total, free);
  }
  HRESULT STDMETHODCALLTYPE GetSurfaceFromDC(HDC dc, LPDIRECTDRAWSURFACE7* surface) override {
    return real->GetSurfaceFromDC(dc, surface);
  }
  HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override { return real->RestoreAllSurfaces(); }
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return real->TestCooperativeLevel(); }
  HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier,
                                                DWORD flags) override {
    return real->GetDeviceIdentifier(identifier, flags);
  }
  HRESULT STDMETHODCALLTYPE StartModeTest(LPSIZE modes, DWORD count, DWORD flags) override {
    return real->StartModeTest(modes, count, flags);
  }
  HRESULT STDMETHODCALLTYPE EvaluateMode(DWORD flags, DWORD* timeout) override {
    return real->EvaluateMode(flags, timeout);
  }

  // Borrowed from the fixture, which keeps it alive for the whole suite; the filter neither adds
  // nor drops a reference.
  IDirectDraw7* real;
  int refusals = 0;
  std::vector<DWORD> askedCaps;
};

TEST_F(SurfaceDataTest, AddTakesTheHintSlotAndDeleteMovesTheHintDown) {
  // Filled by position, so the order of the fields matters: the 1 and the 32 are read back below
  // as alphaTest and colorBitDepth.
  const SurfaceFormatRequest request{0, 0, 0, 0, 1, 32};
  const int first = Add(16, 8, 0x123456, request, 3);
  const int second = Add(16, 8);
  const int third = Add(16, 8);
  // The low 16 bits are the slot, the check number starts at bit 16 and the kind sits above it. An
  // empty table starts both at 0, and each add raises both, so the second handle is 0x38000000 | 1
  // << 16 | 1.
  EXPECT_EQ(first, 0x38000000);
  EXPECT_EQ(second, 0x38010001);
  EXPECT_EQ(third, 0x38020002);
  EXPECT_EQ(g_surfaceData.header.count, 3);
  EXPECT_EQ(g_surfaceData.header.nextSlot, 3);

  const SurfaceData* data = GetSurfaceData(first);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->width, 16);
  EXPECT_EQ(data->height, 8);
  EXPECT_EQ(data->colorKey, 0x123456u);
  EXPECT_EQ(data->references, 3);
  EXPECT_EQ(data->texture, 0);
  EXPECT_EQ(data->alphaTest, 1);
  EXPECT_EQ(data->colorBitDepth, 32);
  EXPECT_EQ(data->drawable, 1);
  EXPECT_EQ(data->lockCount, 0);
  ASSERT_NE(data->surface, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(data->surface->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 16u);
  EXPECT_EQ(desc.dwHeight, 8u);
  // The record keeps the requested depth of 32, but the surface itself is made in the screen's own
  // format.
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, g_display.screenPixelFormat.dwRGBBitCount);
  EXPECT_TRUE(Caps(data->surface) & DDSCAPS_OFFSCREENPLAIN);

  // The 5 is there to show that registering the flag writes 0 to it at once. The table then keeps
  // the address and sets 1 when the record is deleted, so the variable has to outlive the record.
  std::int32_t deleted = 5;
  EXPECT_EQ(SetSurfaceDataDeletionFlag(third, &deleted), 0);
  EXPECT_EQ(deleted, 0);
  // Slot 1 becomes a hole below the live slot 2, so the hint stays at 3. Deleting slot 2 then lets
  // the hint drop past both free slots until it meets the live slot 0, which gives 1.
  EXPECT_EQ(DeleteSurfaceData(second), 0);
  EXPECT_EQ(g_surfaceData.header.count, 2);
  EXPECT_EQ(g_surfaceData.header.nextSlot, 3);
  EXPECT_EQ(DeleteSurfaceData(third), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(g_surfaceData.header.count, 1);
  EXPECT_EQ(g_surfaceData.header.nextSlot, 1);
  EXPECT_EQ(DeleteSurfaceData(third), -1);

  // The freed slot 1 comes back with the next check number; the old handle stays refused.
  const int again = Add(4, 4);
  // Three adds used up check numbers 0 to 2, so this one is 3 in slot 1. The old handle carries
  // check number 1 and no longer matches, although its slot is in use again.
  EXPECT_EQ(again, 0x38030001);
  EXPECT_EQ(GetSurfaceData(second), nullptr);
  EXPECT_EQ(g_surfaceData.header.nextSlot, 2);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(SurfaceDataTest, SharedRecordCountsReferencesAndLivesUntilDeleted) {
  const int handle = Add(8, 8, 0, kStandard, 1);
  ASSERT_NE(handle, -1);
  // Both reference calls return the count after the change, so a result of 0 from the release
  // tells the caller that nobody holds the record any more.
  EXPECT_EQ(AddSurfaceDataRef(handle), 2);
  EXPECT_EQ(AddSurfaceDataRef(handle), 3);
  EXPECT_EQ(ReleaseSurfaceDataRef(handle), 2);
  EXPECT_EQ(ReleaseSurfaceDataRef(handle), 1);
  EXPECT_EQ(ReleaseSurfaceDataRef(handle), 0);
  // Dropping the last reference leaves deletion to the caller; the count stays at 0.
  EXPECT_EQ(ReleaseSurfaceDataRef(handle), 0);
  const SurfaceData* data = GetSurfaceData(handle);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data->surface, nullptr);
  // A fill that succeeds at count 0 shows that the surface is still usable, and the next reference
  // brings the same record back to 1.
  EXPECT_EQ(FillSurfaceData(handle, 1, 2, 3, 255), 0);
  EXPECT_EQ(AddSurfaceDataRef(handle), 1);
  EXPECT_EQ(DeleteSurfaceData(handle), 0);
  EXPECT_EQ(AddSurfaceDataRef(handle), -1);
  EXPECT_EQ(ReleaseSurfaceDataRef(handle), -1);
  EXPECT_EQ(g_surfaceData.header.count, 0);
}

// A key holds the colour bits of that pixel only: spare bits are no part of a colour.
std::uint32_t ScreenKey(int red, int green, int blue) {
  const DDPIXELFORMAT& pf = g_display.screenPixelFormat;
  // On an X8R8G8B8 screen magenta is 0xFFFF00FF from ScreenPixel and 0x00FF00FF as a key.
  return ScreenPixel(red, green, blue) & (pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask);
}

TEST_F(SurfaceDataTest, ColorKeyIsTheScreenPixelOfTheTransparentColour) {
  // The set includes 0x070307, whose components vanish on a 5-6-5 screen (7 >> 3 and 3 >> 2 are
  // both 0), so its key equals that of black.
  const std::uint32_t keys[] = {0x000000, 0xFF00FF, 0x123456, 0xFFFFFF, 0x070307, 0x80FF01};
  for (std::uint32_t key : keys) {
    SCOPED_TRACE(key);
    const int handle = Add(8, 4, key);
    ASSERT_NE(handle, -1);
    SurfaceData* data = GetSurfaceData(handle);
    // On an 8-bit screen the key is expected to be 0 whatever the colour. Otherwise the colour is
    // split as 0xRRGGBB: 0x123456 gives 0x12, 0x34 and 0x56.
    const std::uint32_t expected =
        g_display.screenBitDepth == 8 ? 0 : ScreenKey(key >> 16, (key >> 8) & 0xFF, key & 0xFF);
    DDCOLORKEY read{};
    ASSERT_EQ(data->surface->GetColorKey(DDCKEY_SRCBLT, &read), DD_OK);
    // DirectDraw keys are ranges; equal low and high ends make exactly one pixel value
    // transparent.
    EXPECT_EQ(read.dwColorSpaceLowValue, expected);
    EXPECT_EQ(read.dwColorSpaceHighValue, expected);

    // A new transparent colour takes effect when the key is set again.
    data->colorKey = 0x00FF00;
    EXPECT_EQ(SetSurfaceDataColorKey(handle), 0);
    ASSERT_EQ(data->surface->GetColorKey(DDCKEY_SRCBLT, &read), DD_OK);
    EXPECT_EQ(read.dwColorSpaceLowValue, ScreenKey(0, 255, 0));
    EXPECT_EQ(read.dwColorSpaceHighValue, ScreenKey(0, 255, 0));
    EXPECT_EQ(DeleteSurfaceData(handle), 0);
  }
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(SurfaceDataTest, NestedLockGivesTheSamePitchAndPointerUntilTheLastUnlock) {
  const int handle = Add(12, 6);
  ASSERT_NE(handle, -1);
  const SurfaceData* data = GetSurfaceData(handle);
  std::int32_t pitch = 0;
  void* pointer = nullptr;
  ASSERT_EQ(LockSurfaceData(handle, &pitch, &pointer, 1, nullptr), 0);
  EXPECT_NE(pointer, nullptr);
  EXPECT_GE(pitch, 12 * BytesPerPixel());
  EXPECT_EQ(data->lockCount, 1);

  std::int32_t pitch2 = 0;
  void* pointer2 = nullptr;
  // -2 means already locked, not failed: pitch and pointer are filled in from the first lock and
  // the count goes up. A caller that treats it as an error and skips its unlock would leave the
  // surface locked.
  EXPECT_EQ(LockSurfaceData(handle, &pitch2, &pointer2, 0, nullptr), -2);
  EXPECT_EQ(pitch2, pitch);
  EXPECT_EQ(pointer2, pointer);
  EXPECT_EQ(LockSurfaceData(handle, &pitch2, &pointer2, 0, nullptr), -2);
  EXPECT_EQ(data->lockCount, 3);

  // Each pixel gets its own colour, written while the outer locks are still held.
  std::vector<std::uint32_t> written;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) {
      // The factors keep each component within a byte: 11 * 21 = 231 and 5 * 50 = 250. The blue
      // product reaches 11 * 5 * 7 = 385, so it is masked, which gives 129.
      const std::uint32_t pixel = ScreenPixel(x * 21, y * 50, (x * y * 7) & 0xFF);
      WritePixel(static_cast<std::uint8_t*>(pointer) + y * pitch, x, pixel);
      written.push_back(pixel);
    }
  EXPECT_EQ(UnlockSurfaceData(handle), 0);
  EXPECT_EQ(UnlockSurfaceData(handle), 0);
  EXPECT_EQ(data->lockCount, 1);
  EXPECT_EQ(UnlockSurfaceData(handle), 0);
  EXPECT_EQ(data->lockCount, 0);
  // Three locks have been matched by three unlocks; one more is refused and does not take the
  // count below 0.
  EXPECT_EQ(UnlockSurfaceData(handle), -1);
  // ReadSurface takes a DirectDraw lock of its own, so it comes after the last unlock. Whole
  // pixels are compared, spare bits included, because they were written straight to memory and not
  // by a fill.
  EXPECT_EQ(ReadSurface(data->surface), written);

  // Read back through a new lock of our own.
  ASSERT_EQ(LockSurfaceData(handle, &pitch, &pointer, 0, nullptr), 0);
  EXPECT_EQ(ReadPixel(static_cast<std::uint8_t*>(pointer) + 5 * pitch, 11), written.back());
  EXPECT_EQ(UnlockSurfaceData(handle), 0);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(SurfaceDataTest, LockOfARectangleStartsAtItsTopLeft) {
  const int handle = Add(10, 10);
  ASSERT_NE(handle, -1);
  ASSERT_EQ(FillSurfaceData(handle, 0, 0, 0, 0), 0);
  // Right and bottom are exclusive, so this covers 4 by 5 pixels, from (3, 4) to (6, 8).
  const RECT rect{3, 4, 7, 9};
  std::int32_t pitch = 0;
  void* pointer = nullptr;
  ASSERT_EQ(LockSurfaceData(handle, &pitch, &pointer, 1, &rect), 0);
  const std::uint32_t red = ScreenPixel(255, 0, 0);
  const std::uint32_t blue = ScreenPixel(0, 0, 255);
  WritePixel(pointer, 0, red);
  // Offsets count from the rectangle's corner but rows still step by the pitch of the whole
  // surface: 3 across and 4 down from (3, 4) is (6, 8), the last pixel inside.
  WritePixel(static_cast<std::uint8_t*>(pointer) + 4 * pitch, 3, blue);
  EXPECT_EQ(UnlockSurfaceData(handle), 0);

  const std::vector<std::uint32_t> pixels = ReadSurface(GetSurfaceData(handle)->surface);
  ASSERT_EQ(pixels.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(testing::Message() << "pixel " << i % 10 << ", " << i / 10);
    // Elements 43 and 86 are the two written pixels. A pointer that began at the surface's own
    // corner would have put them at 0 and 43 instead.
    if (i == 4 * 10 + 3)
      EXPECT_EQ(pixels[i], red);
    else if (i == 8 * 10 + 6)
      EXPECT_EQ(pixels[i], blue);
    else
      EXPECT_EQ(Channels(pixels[i]), 0u);
  }
}

TEST_F(SurfaceDataTest, FillWritesThePackedScreenColourToEveryPixel) {
  struct Fill {
    // The alpha values differ from fill to fill, yet the expected pixel is built from red, green
    // and blue alone: alpha has no effect on the result.
    int red, green, blue, alpha;
  } const fills[] = {
      {0, 0, 0, 0},     {255, 255, 255, 255}, {255, 0, 0, 128},      {0, 255, 0, 0},
      {0, 0, 255, 255}, {7, 3, 7, 255},       {0x12, 0x34, 0x56, 9},
  };
  const int handle = Add(13, 7);
  ASSERT_NE(handle, -1);
  IDirectDrawSurface7* surface = GetSurfaceData(handle)->surface;
  for (const Fill& f : fills) {
    SCOPED_TRACE(testing::Message() << f.red << ", " << f.green << ", " << f.blue);
    EXPECT_EQ(FillSurfaceData(handle, f.red, f.green, f.blue, f.alpha), 0);
    std::vector<std::uint32_t> pixels = ReadSurface(surface);
    // Spare bits are masked off on both sides of the comparison, since the fill decides for itself
    // what it puts there.
    for (std::uint32_t& pixel : pixels) pixel = Channels(pixel);
    EXPECT_EQ(pixels,
              std::vector<std::uint32_t>(13 * 7, Channels(ScreenPixel(f.red, f.green, f.blue))));
  }
}

TEST_F(SurfaceDataTest, ReleasedSurfaceIsMadeAgainForTheSameRecord) {
  const int handle = Add(9, 5, 0xFF00FF, kStandard, 2);
  ASSERT_NE(handle, -1);
  SurfaceData* data = GetSurfaceData(handle);
  // Both output pointers may be null when the caller wants only the lock.
  ASSERT_EQ(LockSurfaceData(handle, nullptr, nullptr, 0, nullptr), 0);

  // Releasing ends the lock, so the new surface starts unlocked.
  EXPECT_EQ(ReleaseSurfaceDataSurface(handle), 0);
  EXPECT_EQ(data->surface, nullptr);
  EXPECT_EQ(data->lockCount, 0);
  EXPECT_EQ(data->lockPointer, nullptr);
  EXPECT_EQ(GetSurfaceData(handle), data);
  EXPECT_EQ(data->references, 2);
  EXPECT_EQ(g_surfaceData.header.count, 1);
  // Releasing a record that has no surface succeeds and changes nothing.
  EXPECT_EQ(ReleaseSurfaceDataSurface(handle), 0);

  // Without a surface these fail; lock and colour key say so in the log.
  EXPECT_EQ(LockSurfaceData(handle, nullptr, nullptr, 0, nullptr), -1);
  EXPECT_EQ(SetSurfaceDataColorKey(handle), -1);
  EXPECT_EQ(FillSurfaceData(handle, 0, 0, 0, 0), -1);
  EXPECT_EQ(RestoreSurfaceData(handle), -1);
  EXPECT_EQ(ReadLogLines(), (Lines{"T:グラフィックのロックに失敗しました",
                                   "T:標準サーフェスのカラーキーの設定に失敗しました"}));

  // No DirectDraw object, no surface.
  IDirectDraw7* directDraw = g_display.directDraw;
  g_display.directDraw = nullptr;
  EXPECT_EQ(CreateSurfaceDataSurface(handle), -1);
  // Put back before any further check, since the creation below needs the real object.
  g_display.directDraw = directDraw;
  EXPECT_EQ(data->surface, nullptr);

  ASSERT_EQ(CreateSurfaceDataSurface(handle), 0);
  ASSERT_NE(data->surface, nullptr);
  IDirectDrawSurface7* made = data->surface;
  // With a surface already in place the call reports success and keeps it; the pointer check shows
  // that nothing was replaced.
  EXPECT_EQ(CreateSurfaceDataSurface(handle), 0);
  EXPECT_EQ(data->surface, made);
  EXPECT_EQ(RestoreSurfaceData(handle), 0);
  EXPECT_EQ(data->references, 2);
  EXPECT_EQ(AddSurfaceDataRef(handle), 3);

  // The caller of CreateSurfaceDataSurface sets the key again.
  DDCOLORKEY read{};
  EXPECT_EQ(made->GetColorKey(DDCKEY_SRCBLT, &read), DDERR_NOCOLORKEY);
  EXPECT_EQ(SetSurfaceDataColorKey(handle), 0);
  ASSERT_EQ(made->GetColorKey(DDCKEY_SRCBLT, &read), DD_OK);
  EXPECT_EQ(read.dwColorSpaceLowValue, ScreenKey(255, 0, 255));
  EXPECT_EQ(LockSurfaceData(handle, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(UnlockSurfaceData(handle), 0);
}

TEST_F(SurfaceDataTest, SystemMemoryIsForcedByRequestWidthOrSystemMemoryScreen) {
  struct Case {
    const char* name;
    int width;
    std::uint8_t requestSystemMemory;
    int systemMemoryScreen;
  } const cases[] = {
      {"asked for", 32, 1, 0},
      {"wider than the screen", g_display.screenWidth + 1, 0, 0},
      {"SystemMemoryScreen", 32, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Raised only around Add, because the choice of memory is made while the surface is created.
    g_display.systemMemoryScreen = c.systemMemoryScreen;
    SurfaceFormatRequest request{};
    request.systemMemory = c.requestSystemMemory;
    const int handle = Add(c.width, 4, 0, request);
    g_display.systemMemoryScreen = 0;
    ASSERT_NE(handle, -1);
    const SurfaceData* data = GetSurfaceData(handle);
    const DWORD caps = Caps(data->surface);
    EXPECT_TRUE(caps & DDSCAPS_SYSTEMMEMORY);
    EXPECT_FALSE(caps & DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(data->systemMemory, 1);
    EXPECT_EQ(data->drawable, 1);
    EXPECT_EQ(DeleteSurfaceData(handle), 0);
  }

  // A surface as wide as the screen may go to video memory; the flag follows where it landed.
  const int handle = Add(g_display.screenWidth, 4);
  ASSERT_NE(handle, -1);
  const SurfaceData* data = GetSurfaceData(handle);
  // Video memory is asked for but not guaranteed, so the flag is checked against the caps
  // DirectDraw reports instead of a fixed value.
  EXPECT_EQ(data->systemMemory, (Caps(data->surface) & DDSCAPS_VIDEOMEMORY) ? 0 : 1);
}

TEST_F(SurfaceDataTest, RefusedVideoMemoryIsTriedOnceMoreInSystemMemory) {
  constexpr DWORD kVideo = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  constexpr DWORD kSystem = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  const int screen = g_display.screenWidth;
  struct Case {
    const char* name;
    int width;
    std::uint8_t systemMemory;
    int refusals;
    // Caps expected from each attempt, in order. With one refusal, the video request is noted and
    // refused, the count drops to 0 and the system-memory request goes through; two refusals use
    // up both attempts and the add fails. The second attempt is made even when the first already
    // asked for system memory.
    std::vector<DWORD> asked;
    bool made;
  } const cases[] = {
      {"video memory", 24, 0, 0, {kVideo}, true},
      {"as wide as the screen", screen, 0, 0, {kVideo}, true},
      {"wider than the screen", screen + 1, 0, 0, {kSystem}, true},
      {"video memory refused", 24, 0, 1, {kVideo, kSystem}, true},
      {"both refused", 24, 0, 2, {kVideo, kSystem}, false},
      {"system memory", 24, 1, 0, {kSystem}, true},
      {"system memory refused", 24, 1, 1, {kSystem, kSystem}, true},
      {"system memory refused twice", 24, 1, 2, {kSystem, kSystem}, false},
  };
  const char kMessage[] = "標準サーフェスの作成に失敗しました\r\n";
  CreateSurfaceFilter filter(display_.directDraw);
  // Creation goes through the filter from here on, but the surfaces handed back are real ones, so
  // their caps can be asked as usual.
  g_display.directDraw = &filter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    filter.refusals = c.refusals;
    filter.askedCaps.clear();
    const std::string logBefore = ReadLogBytes();
    SurfaceFormatRequest request{};
    request.systemMemory = c.systemMemory;
    const int handle = Add(c.width, 8, 0, request);
    EXPECT_EQ(filter.askedCaps, c.asked);
    // The log grows over the cases, so only the part added by this one is looked at.
    const std::string logged = ReadLogBytes().substr(logBefore.size());
    if (!c.made) {
      EXPECT_EQ(handle, -1);
      EXPECT_TRUE(logged.ends_with(kMessage)) << logged;
      EXPECT_EQ(g_surfaceData.header.count, 0);
      EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
      continue;
    }
    EXPECT_EQ(logged, "");
    ASSERT_NE(handle, -1);
    const SurfaceData* data = GetSurfaceData(handle);
    const DWORD caps = Caps(data->surface);
    EXPECT_EQ(data->systemMemory, (caps & DDSCAPS_VIDEOMEMORY) ? 0 : 1);
    // Reads as an implication: if the last request was for system memory, the surface must be
    // there. After a video request either place is accepted.
    EXPECT_TRUE(c.asked.back() != kSystem || (caps & DDSCAPS_SYSTEMMEMORY));
    EXPECT_EQ(DeleteSurfaceData(handle), 0);
  }
}

TEST_F(SurfaceDataTest, AlphaChannelRecordGetsAZeroedBlockOfWidthTimesHeight) {
  SurfaceFormatRequest request{};
  request.alphaChannel = 1;
  const int handle = Add(37, 11, 0, request);
  ASSERT_NE(handle, -1);
  SurfaceData* data = GetSurfaceData(handle);
  ASSERT_NE(data->alphaBlock, nullptr);
  EXPECT_EQ(data->alphaPitch, 37);
  // The tracker keeps its header directly in front of the memory it hands out, so stepping back by
  // the header's size reaches the recorded size, here 37 * 11 = 407 bytes.
  const auto* header = reinterpret_cast<const TrackedHeader*>(
      reinterpret_cast<const std::uint8_t*>(data->alphaBlock) - kTrackedHeaderSize);
  EXPECT_EQ(header->fields.size, 37u * 11u);
  EXPECT_EQ(std::vector<std::uint8_t>(data->alphaBlock, data->alphaBlock + 37 * 11),
            std::vector<std::uint8_t>(37 * 11, 0));

  // Released with the surface, and made again zeroed.
  std::memset(data->alphaBlock, 0xAB, 37 * 11);
  EXPECT_EQ(ReleaseSurfaceDataSurface(handle), 0);
  EXPECT_EQ(data->alphaBlock, nullptr);
  ASSERT_EQ(CreateSurfaceDataSurface(handle), 0);
  ASSERT_NE(data->alphaBlock, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(data->alphaBlock, data->alphaBlock + 37 * 11),
            std::vector<std::uint8_t>(37 * 11, 0));

  const int plain = Add(37, 11);
  ASSERT_NE(plain, -1);
  EXPECT_EQ(GetSurfaceData(plain)->alphaBlock, nullptr);
  EXPECT_EQ(GetSurfaceData(plain)->alphaPitch, 0);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(SurfaceDataTest, TheRecordPastCapacityIsRefusedAndNothingIsMade) {
  // The table believes it holds 65535 records: one more fits, the next does not.
  g_surfaceData.header.count = 65535;
  const int last = Add(4, 4);
  ASSERT_NE(last, -1);
  EXPECT_EQ(g_surfaceData.header.count, 65536);
  // Taken just before the refused add, to show that the refusal comes before a block is allocated
  // or a check number is used up.
  const std::int32_t blocks = g_tracker.blockCount;
  const std::int32_t check = g_surfaceData.header.checkCounter;
  EXPECT_EQ(Add(4, 4), -1);
  EXPECT_EQ(g_tracker.blockCount, blocks);
  EXPECT_EQ(g_surfaceData.header.count, 65536);
  EXPECT_EQ(g_surfaceData.header.nextSlot, 1);
  EXPECT_EQ(g_surfaceData.header.checkCounter, check);
  EXPECT_EQ(ReadLogLines(), (Lines{"T:サーフェスのデータ数が許容量を越えました。"}));
  EXPECT_EQ(DeleteSurfaceData(last), 0);
  EXPECT_EQ(g_surfaceData.header.count, 65535);
  // The table is truly empty by now, so the count is made to agree before TearDown resets it.
  g_surfaceData.header.count = 0;
}

TEST_F(SurfaceDataTest, SizesTheRecordCannotHoldAreRefused) {
  // 65536 is the first size that needs more than 16 bits; cut down to 16 it would read as 0. Each
  // refusal logs one line, five in all.
  const int sizes[][2] = {{0, 4}, {4, 0}, {-1, 4}, {65536, 1}, {1, 65536}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
    EXPECT_EQ(Add(size[0], size[1]), -1);
    EXPECT_EQ(g_surfaceData.header.count, 0);
  }
  EXPECT_EQ(ReadLogLines(), Lines(5, "T:標準サーフェスの作成に失敗しました"));
}

TEST_F(SurfaceDataTest, RefusedHandlesChangeNothing) {
  const int live = Add(8, 8, 0, kStandard, 1);
  const int gone = Add(8, 8);
  ASSERT_NE(live, -1);
  ASSERT_NE(gone, -1);
  ASSERT_EQ(DeleteSurfaceData(gone), 0);
  const SurfaceData* data = GetSurfaceData(live);
  IDirectDrawSurface7* surface = data->surface;

  // The live record is 0x38000000: slot 0, check number 0. Several entries differ from it in one
  // part alone: flipping bit 16 gives 0x38010000, the other kinds keep slot and check number, and
  // 0xB8000000 adds just bit 31. Each part of a handle therefore has to be tested by itself.
  const int refused[] = {
      -1,
      gone,
      live ^ (1 << 16),                    // wrong check number
      MakeHandle(0, 0, HANDLE_GRAPH),      // another kind's slot 0
      MakeHandle(0, 0, HANDLE_SURFACE2D),  //
      MakeHandle(0xFFFF, 0, HANDLE_SURFACEDATA),
      static_cast<int>(0xB8000000u),  // bit 31 set
  };
  for (int handle : refused) {
    SCOPED_TRACE(testing::Message() << std::hex << handle);
    std::int32_t pitch = 0;
    void* pointer = nullptr;
    // A value the calls would not write, so a refused registration that touched the flag would be
    // noticed.
    std::int32_t flag = 7;
    EXPECT_EQ(GetSurfaceData(handle), nullptr);
    EXPECT_EQ(AddSurfaceDataRef(handle), -1);
    EXPECT_EQ(ReleaseSurfaceDataRef(handle), -1);
    EXPECT_EQ(CreateSurfaceDataSurface(handle), -1);
    EXPECT_EQ(ReleaseSurfaceDataSurface(handle), -1);
    EXPECT_EQ(SetSurfaceDataColorKey(handle), -1);
    EXPECT_EQ(SetSurfaceDataZBuffer(handle, 0), -1);
    EXPECT_EQ(RestoreSurfaceData(handle), -1);
    EXPECT_EQ(LockSurfaceData(handle, &pitch, &pointer, 0, nullptr), -1);
    EXPECT_EQ(UnlockSurfaceData(handle), -1);
    EXPECT_EQ(FillSurfaceData(handle, 1, 2, 3, 4), -1);
    EXPECT_EQ(SetSurfaceDataDeletionFlag(handle, &flag), -1);
    EXPECT_EQ(DeleteSurfaceData(handle), -1);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(pointer, nullptr);
  }
  EXPECT_EQ(GetSurfaceData(live), data);
  EXPECT_EQ(data->surface, surface);
  EXPECT_EQ(data->references, 1);
  EXPECT_EQ(data->lockCount, 0);
  EXPECT_EQ(g_surfaceData.header.count, 1);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(SurfaceDataTest, ZBufferWishEqualToTheCurrentOneDoesNothing) {
  const int handle = Add(16, 16);
  ASSERT_NE(handle, -1);
  const SurfaceData* data = GetSurfaceData(handle);
  // No Z buffer is wanted yet, so asking for none is already met and returns 0. The same request
  // on a refused handle returns -1, which means the handle is checked before the wishes are
  // compared.
  EXPECT_EQ(SetSurfaceDataZBuffer(handle, 0), 0);
  EXPECT_EQ(data->zBuffer, nullptr);
  EXPECT_EQ(data->zBufferWanted, 0u);

  // A system-memory surface takes no Z buffer.
  SurfaceFormatRequest request{};
  request.systemMemory = 1;
  const int inSystemMemory = Add(16, 16, 0, request);
  ASSERT_NE(inSystemMemory, -1);
  EXPECT_EQ(SetSurfaceDataZBuffer(inSystemMemory, 1), -1);
  EXPECT_EQ(GetSurfaceData(inSystemMemory)->zBuffer, nullptr);
  // A refused wish is not remembered: the record still says that none is wanted.
  EXPECT_EQ(GetSurfaceData(inSystemMemory)->zBufferWanted, 0u);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(SurfaceDataTest, TextureRequestIsRefusedWithoutARecord) {
  SurfaceFormatRequest request{};
  request.texture = 1;
  EXPECT_EQ(Add(64, 64, 0, request), -1);
  EXPECT_EQ(g_surfaceData.header.count, 0);
  // The hint is still at the first slot, so the refusal took no slot that a later add would have
  // to skip.
  EXPECT_EQ(g_surfaceData.header.nextSlot, 0);
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
}

}  // namespace
