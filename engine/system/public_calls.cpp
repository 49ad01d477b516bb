// The public call frame: take the library lock, run the body, release the lock, return the body's
// result. Settings run at any time (Locked); every other call runs only while the system is up
// (Running) and is refused before InitSystem and after EndSystem. The few calls whose public
// form differs from their body's are joined to it by the small adapters below. The surface locks
// the 2D side keeps across its software draws (draw2d/lock_hold.h) are let go at the start of
// every call but the drawing calls and the drawing state's (Drawing), whose bodies let them go
// themselves before any other use of a surface.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/clock.h"
#include "core/frame_pacer.h"
#include "core/lock.h"
#include "core/log.h"
#include "core/text_encoding.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/lock_hold.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/font.h"
#include "graphics/font_files.h"
#include "graphics/graph.h"
#include "graphics/graph_load.h"
#include "graphics/graph_pixels.h"
#include "graphics/movie.h"
#include "image/color_format.h"
#include "input/char_buffer.h"
#include "input/input.h"
#include "input/pad_calls.h"
#include "network/network.h"
#include "pelto.h"
#include "sound/music_play.h"
#include "sound/sound_play.h"
#include "sound/sound_system.h"
#include "system/message_pump.h"
#include "system/screen_mode.h"
#include "system/system.h"
#include "system/window.h"

namespace {

template <auto Body, typename... Args>
auto Locked(Args... args) {
  LockLibrary();
  ReleaseHeldLocks();
  const auto result = Body(args...);
  UnlockLibrary();
  return result;
}

// What a call of a system that is not up returns: -1, as the result's type holds it.
template <typename Result>
constexpr Result kRefused = static_cast<Result>(-1);

template <auto Body, typename... Args>
auto Drawing(Args... args) {
  using Result = decltype(Body(args...));
  LockLibrary();
  const Result result = g_window.initialised ? Body(args...) : kRefused<Result>;
  UnlockLibrary();
  return result;
}

// `Before`, when given, runs first while the system is up: the pad calls bring input up again
// with it when a rebuild of the display took it down, as CheckKeyDown does.
template <auto Body, auto Before = nullptr, typename... Args>
auto Running(Args... args) {
  using Result = decltype(Body(args...));
  LockLibrary();
  ReleaseHeldLocks();
  Result result = kRefused<Result>;
  if (g_window.initialised) {
    if constexpr (Before != nullptr) Before();
    result = Body(args...);
  }
  UnlockLibrary();
  return result;
}

// Colours cross the public boundary as three channels, and are kept as 0xRRGGBB.
std::uint32_t PackColor(int r, int g, int b) {
  // Clamps to 0..255 so that an out-of-range value cannot spill into a neighbouring channel's
  // bits: 300 becomes 255 and -5 becomes 0.
  const auto channel = [](int value) {
    return static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  };
  // Red takes bits 16 to 23, green 8 to 15 and blue 0 to 7, so (300, -5, 16) packs to 0xFF0010.
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// The reverse of PackColor: 0xFF8000 gives 255, 128 and 0. A null pointer skips its channel, so a
// caller may ask for just one of them.
int UnpackColor(std::uint32_t color, int* r, int* g, int* b) {
  if (r) *r = static_cast<int>((color >> 16) & 0xFF);
  if (g) *g = static_cast<int>((color >> 8) & 0xFF);
  if (b) *b = static_cast<int>(color & 0xFF);
  return 0;
}

int SetBrightnessChannels(int r, int g, int b) { return SetBrightnessBody(PackColor(r, g, b)); }
// The colour is fetched once and then split, so the three channels belong to the same setting.
int GetBrightnessChannels(int* r, int* g, int* b) {
  return UnpackColor(GetBrightnessBody(), r, g, b);
}
int SetTransparentChannels(int r, int g, int b) {
  return SetTransparentColorBody(PackColor(r, g, b));
}
// The colour goes out only through the pointers. The return value is UnpackColor's 0, which keeps
// it distinct from the -1 of a refused call.
int GetTransparentChannels(int* r, int* g, int* b) {
  return UnpackColor(GetTransparentColorBody(), r, g, b);
}

// The clocks and counts are handed out as non-negative ints that run round.
int ClockMs() { return static_cast<int>(GetTimeMs() & 0x7FFFFFFFu); }
// Masking off the top bit keeps -1 free to mean a refused call: a count of 0x80000000 comes out as
// 0, and 0xFFFFFFFF as 2147483647.
int PresentCount() { return static_cast<int>(GetPresentCountBody() & 0x7FFFFFFFu); }

// The body's last argument is fixed at 1 here; the public call gives no way to choose it.
int CopyTargetToGraphBody(int x1, int y1, int x2, int y2, int graph) {
  return CopyScreenToGraph(x1, y1, x2, y2, graph, 1);
}

// The face crosses the boundary in the text encoding in force, and is kept in UTF-8.
int CreateFontPublic(const char* faceName, int size, int thickness, int fontType, int charSet,
                     int edgeSize) {
  char face[256];
  if (faceName &&
      ConvertText(TextInForce(faceName), kTextUtf8, face, sizeof face) == -1)
    return WriteLog("フォント名が長すぎます\n");
  return CreateFontToHandleBody(faceName ? face : nullptr, size, thickness, fontType, charSet,
                                edgeSize, -1, -1);
}

// -1 names the default font.
int MeasureWithFont(const char* text, int font) {
  return MeasureStringWidthBody(text, FontOrDefault(font));
}
int FontSize(int font) { return QueryFontSizeBody(FontOrDefault(font)); }
int FontFace(int font, char* buffer, int size) {
  return QueryFontFaceBody(FontOrDefault(font), buffer, size);
}

int HttpGetToRequest(const char* url, const char* fileName) {
  // The public call has no counterpart for the body's last parameter and passes null.
  return HttpGetBody(url, fileName, nullptr);
}
int HttpPostToRequest(const char* url, const void* data, int length, const char* fileName) {
  return HttpPostBody(url, data, length, fileName, nullptr);
}

}  // namespace

// Start-up and shut-down.
int InitSystem() { return Locked<InitSystemBody>(); }

// Running still has to unlock after the body returns, so the lock can be destroyed only once
// Running is done with it, and the result is saved across that step. The lock is destroyed even
// when Running refused: a call while the system is not up returns -1 and still does this.
int EndSystem() {
  const int result = Running<EndSystemBody>();
  DestroyLibraryLock();
  return result;
}

// Settings.
int ChangeWindowMode(int windowed) { return Locked<ChangeWindowModeBody>(windowed); }
int SetFullScreenKind(int kind) { return Locked<SetFullScreenKindBody>(kind); }
int SetWindowTitleText(const char* text) { return Locked<SetWindowTitleTextBody>(text); }
int SetScreenMode(int width, int height, int bitDepth) {
  return Locked<SetScreenModeBody>(width, height, bitDepth);
}
int SetWaitVerticalBlank(int flag) { return Locked<SetWaitVerticalBlankSetting>(flag); }
int SetTargetFrameRate(int framesPerSecond) {
  return Locked<SetTargetFrameRateBody>(framesPerSecond);
}
int SetUse3DDrawing(int flag) { return Locked<SetUse3DDrawingBody>(flag); }
int SetWindowScale(double scale) { return Locked<SetWindowScaleBody>(scale); }
int SetUseVideoMemoryScreen(int flag) { return Locked<SetUseVideoMemoryScreenBody>(flag); }
int SetLogOutputFlag(int flag) { return Locked<SetLogOutputFlagBody>(flag); }
int SetSecondInstanceAllowed(int flag) { return Locked<SetSecondInstanceAllowedBody>(flag); }
int SetRunWhileInactive(int flag) { return Locked<SetRunWhileInactiveBody>(flag); }
int SetSoundGlobalFocus(int flag) { return Locked<SetSoundGlobalFocusBody>(flag); }
int SetTextEncoding(int encoding) { return Locked<SetTextEncodingBody>(encoding); }
int GetTextEncoding() { return Locked<GetTextEncodingBody>(); }

// Window, messages and time.
int ProcessMessage() { return Running<ProcessMessageCallBody>(); }
int GetClockMs() { return Drawing<ClockMs>(); }
int GetPresentCount() { return Running<PresentCount>(); }
int WaitVerticalBlank(int count) { return Running<WaitVerticalBlankBody>(count); }

// Log.
int WriteLogLine(const char* text) { return Running<WriteLogLineBody>(text); }
int SetOnScreenLogVisible(int visible) { return Running<SetOnScreenLogVisibleBody>(visible); }

// Colours and drawing state.
unsigned int MakeColor(int r, int g, int b) { return Drawing<MakeColorBody>(r, g, b); }
int SetDrawTarget(int target) { return Running<SetDrawTargetBody>(target); }
int GetDrawTarget() { return Drawing<GetDrawTargetBody>(); }
int SetBlendMode(int mode, int parameter) { return Drawing<SetBlendModeBody>(mode, parameter); }
int GetBlendMode(int* mode, int* parameter) { return Drawing<GetBlendModeBody>(mode, parameter); }
int SetBrightness(int r, int g, int b) { return Drawing<SetBrightnessChannels>(r, g, b); }
int GetBrightness(int* r, int* g, int* b) { return Drawing<GetBrightnessChannels>(r, g, b); }
int SetDrawRegion(int x1, int y1, int x2, int y2) {
  return Drawing<SetDrawRegionBody>(x1, y1, x2, y2);
}
int GetDrawRegion(int* x1, int* y1, int* x2, int* y2) {
  return Drawing<GetDrawRegionBody>(x1, y1, x2, y2);
}
int SetTransparentColor(int r, int g, int b) { return Running<SetTransparentChannels>(r, g, b); }
int GetTransparentColor(int* r, int* g, int* b) { return Running<GetTransparentChannels>(r, g, b); }
int SetSampleMode(int mode) { return Running<SetSampleModeBody>(mode); }
int GetSampleMode() { return Running<GetSampleModeBody>(); }
int SetBlendGraphSource(int graph, int borderParam, int borderRange) {
  return Running<SetBlendGraphSourceBody>(graph, borderParam, borderRange);
}
int GetBlendGraphSource(int* graph, int* borderParam, int* borderRange) {
  return Running<GetBlendGraphSourceBody>(graph, borderParam, borderRange);
}

// Drawing.
int ClearDrawTarget() { return Running<ClearTarget>(); }
int FlipScreen() { return Running<FlipScreenBody>(); }
int PutGraph(int x, int y, int graph, int transparent) {
  return Drawing<PutGraphBody>(x, y, graph, transparent);
}
int PutExtendGraph(int x1, int y1, int x2, int y2, int graph, int transparent) {
  return Drawing<DrawExtendGraphBody>(x1, y1, x2, y2, graph, transparent);
}
int PutExtendGraphF(float x1, float y1, float x2, float y2, int graph, int transparent) {
  return Drawing<DrawExtendGraphFBody>(x1, y1, x2, y2, graph, transparent);
}
int PutModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                 int transparent) {
  return Drawing<DrawModiGraphBody>(x1, y1, x2, y2, x3, y3, x4, y4, graph, transparent);
}
int PutModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  int graph, int transparent) {
  return Drawing<DrawModiGraphFBody>(x1, y1, x2, y2, x3, y3, x4, y4, graph, transparent);
}
int PutTurnGraph(float x, float y, float centerX, float centerY, double scale, double angle,
                 int graph, int transparent) {
  return Drawing<DrawTurnGraphBody>(x, y, centerX, centerY, scale, angle, graph, transparent);
}
int PutLine(int x1, int y1, int x2, int y2, unsigned int color) {
  return Drawing<PutLineBody>(x1, y1, x2, y2, color);
}
int PutBox(int x1, int y1, int x2, int y2, unsigned int color, int fill) {
  return Drawing<PutBoxBody>(x1, y1, x2, y2, color, fill);
}
int PutPixel(int x, int y, unsigned int color) { return Drawing<PutPixelBody>(x, y, color); }
int PutCircle(int x, int y, int radius, unsigned int color, int fill) {
  return Drawing<PutCircleBody>(x, y, radius, color, fill);
}
int PutOval(int x, int y, int radiusX, int radiusY, unsigned int color, int fill) {
  return Drawing<PutOvalBody>(x, y, radiusX, radiusY, color, fill);
}
int PutTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color, int fill) {
  return Drawing<PutTriangleBody>(x1, y1, x2, y2, x3, y3, color, fill);
}
int PutThickLine(int x1, int y1, int x2, int y2, unsigned int color, int thickness) {
  return Drawing<PutThickLineBody>(x1, y1, x2, y2, color, thickness);
}
int PutString(int x, int y, const char* text, unsigned int color, int secondColor) {
  return Running<PutStringBody>(x, y, text, color, secondColor);
}

// Formats before taking the lock, then draws as PutString with 0 as second colour.
// A null format is refused before anything is read.
int PutFormatString(int x, int y, unsigned int color, const char* format, ...) {
  if (!format) return -1;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return Running<PutStringBody>(x, y, static_cast<const char*>(text), color, 0);
}

// Graphs.
int LoadGraphFromFile(const char* fileName) { return Running<LoadGraphFromFileBody>(fileName); }
int CreateGraphFromBuffer(const void* bytes, int size, const void* secondBytes, int secondSize,
                          int allowTexture, int reversed) {
  return Running<CreateGraphFromBufferBody>(bytes, size, secondBytes, secondSize, allowTexture,
                                            reversed);
}
int CreateBlankGraph(int width, int height, int alpha) {
  return Running<CreateBlankGraphBody>(width, height, alpha);
}
int DeriveGraph(int x, int y, int width, int height, int source) {
  return Running<DeriveGraphBody>(x, y, width, height, source);
}
int CutGraph(int source, int countX, int countY, int width, int height, int* handles) {
  return Running<CutGraphBody>(source, countX, countY, width, height, handles);
}
int QueryGraphSize(int graph, int* width, int* height) {
  return Drawing<QueryGraphSizeBody>(graph, width, height);
}
int CopyTargetToGraph(int x1, int y1, int x2, int y2, int graph) {
  return Running<CopyTargetToGraphBody>(x1, y1, x2, y2, graph);
}
int IsGraphHandle(int handle) { return Running<IsGraphHandleBody>(handle); }
int ReadPixel(int graph, int x, int y, int* r, int* g, int* b, int* a) {
  return Running<ReadPixelBody>(graph, x, y, r, g, b, a);
}
int SaveGraphToFile(int graph, const char* fileName) {
  return Running<SaveGraphToFileBody>(graph, fileName);
}
int DeleteGraph(int graph) { return Running<DeleteGraphBody>(graph); }

// Text.
int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSet,
                       int edgeSize) {
  return Running<CreateFontPublic>(faceName, size, thickness, fontType, charSet, edgeSize);
}
int DeleteFontHandle(int font) { return Running<RemoveFontHandle>(font); }
int PutStringWithFont(int x, int y, const char* text, unsigned int color, int font,
                      unsigned int edgeColor, int vertical) {
  return Running<PutStringWithFontBody>(x, y, text, color, font, edgeColor, vertical);
}
int MeasureStringWidth(const char* text, int font) {
  return Running<MeasureWithFont>(text, font);
}
int QueryFontSize(int font) { return Running<FontSize>(font); }
int QueryFontFace(int font, char* buffer, int size) { return Running<FontFace>(font, buffer, size); }
int LoadFontFile(const char* fileName) { return Running<LoadFontFileBody>(fileName); }
int LoadFontFromMemory(const void* bytes, int size) {
  return Running<LoadFontFromMemoryBody>(bytes, size);
}

// Input.
int SetMouseCursorVisible(int visible) { return Running<SetMouseCursorVisibleBody>(visible); }
int GetMousePos(int* x, int* y) { return Running<GetMousePosBody>(x, y); }
int GetMouseButtons() { return Running<GetMouseButtonsBody>(); }
int GetMouseWheel() { return Running<GetMouseWheelBody>(); }
int SetMousePos(int x, int y) { return Running<SetMousePosBody>(x, y); }
int GetMouseButtonPresses() { return Running<GetMouseButtonPressesBody>(); }
int GetMouseButtonReleases() { return Running<GetMouseButtonReleasesBody>(); }
int GetMouseButtonPressCount(int button) { return Running<GetMouseButtonPressCountBody>(button); }
int GetMouseButtonReleaseCount(int button) {
  return Running<GetMouseButtonReleaseCountBody>(button);
}
int CheckKeyDown(int key) { return Running<CheckKeyDownBody>(key); }
int CheckKeyPressed(int key) { return Running<CheckKeyPressedBody>(key); }
int CheckKeyReleased(int key) { return Running<CheckKeyReleasedBody>(key); }
int GetKeyPressCount(int key) { return Running<GetKeyPressCountBody>(key); }
int GetKeyReleaseCount(int key) { return Running<GetKeyReleaseCountBody>(key); }
int GetKeyStates(unsigned char states[256]) { return Running<GetKeyStatesBody>(states); }
int GetPadCount() { return Running<GetPadCountBody, BringInputUp>(); }
int GetPadState(int pad, int* buttons, int* x, int* y) {
  return Running<GetPadStateBody, BringInputUp>(pad, buttons, x, y);
}
int GetPadButtons(int pad) { return Running<GetPadButtonsBody, BringInputUp>(pad); }
int GetPadStick(int pad, int stick, int* x, int* y) {
  return Running<GetPadStickBody, BringInputUp>(pad, stick, x, y);
}
int GetPadTrigger(int pad, int trigger) {
  return Running<GetPadTriggerBody, BringInputUp>(pad, trigger);
}
int SetPadDeadZone(int zone) { return Running<SetPadDeadZoneBody>(zone); }
int SetPadVibration(int pad, int left, int right, int milliseconds) {
  return Running<SetPadVibrationBody, BringInputUp>(pad, left, right, milliseconds);
}
int GetTypedChar() { return Running<TakeChar>(); }
int ClearTypedChars() { return Running<ClearChars>(); }

// Movies.
int StartGraphMovie(int graph) { return Running<StartGraphMovieBody>(graph); }
int HaltGraphMovie(int graph) { return Running<HaltGraphMovieBody>(graph); }
int SeekGraphMovie(int graph, int milliseconds) {
  return Running<SeekGraphMovieBody>(graph, milliseconds);
}
int GetGraphMovieState(int graph) { return Running<GetGraphMovieStateBody>(graph); }
int GetGraphMoviePosition(int graph) { return Running<GetGraphMoviePositionBody>(graph); }

// Sounds.
int LoadSoundFromFile(const char* fileName) { return Running<LoadSoundFromFileBody>(fileName); }
int LoadSoundFromMemory(const void* data, int size) {
  return Running<LoadSoundFromMemoryBody>(data, size);
}
int StartSound(int sound, int loop) { return Running<StartSoundBody>(sound, loop); }
int StopSound(int sound) { return Running<StopSoundBody>(sound); }
int GetSoundState(int sound) { return Running<GetSoundStateBody>(sound); }
int SetSoundVolume(int sound, int volume) { return Running<SetSoundVolumeBody>(sound, volume); }
int SetSoundPan(int sound, int pan) { return Running<SetSoundPanBody>(sound, pan); }
int SetSoundFrequency(int sound, int frequency) {
  return Running<SetSoundFrequencyBody>(sound, frequency);
}
int DeleteSound(int sound) { return Running<DeleteSoundBody>(sound); }
int DeleteAllSounds() { return Running<DeleteAllSoundsBody>(); }

// Music.
int LoadMusicFromFile(const char* fileName) { return Running<LoadMusicFromFileBody>(fileName); }
int LoadMusicFromMemory(const void* data, int size) {
  return Running<LoadMusicFromMemoryBody>(data, size);
}
int StartMusic(int music, int loop) { return Running<StartMusicBody>(music, loop); }
int EndMusicPlay(int music) { return Running<EndMusicPlayBody>(music); }
int PauseMusic(int music) { return Running<PauseMusicBody>(music); }
int GetMusicState(int music) { return Running<GetMusicStateBody>(music); }
int GetMusicPosition(int music) { return Running<GetMusicPositionBody>(music); }
int SeekMusic(int music, int milliseconds) { return Running<SeekMusicBody>(music, milliseconds); }
int SetMusicVolume(int music, int volume) { return Running<SetMusicVolumeBody>(music, volume); }
int DeleteMusic(int music) { return Running<DeleteMusicBody>(music); }
int DeleteAllMusic() { return Running<DeleteAllMusicBody>(); }

// Network.
int SetNetWorkPlainStream(int flag) { return Running<SetNetWorkPlainStreamBody>(flag); }
int SetNetWorkAutoClose(int flag) { return Running<SetNetWorkAutoCloseBody>(flag); }
int PreparationListenNetWork(int port, int localOnly) {
  return Running<PreparationListenNetWorkBody>(port, localOnly);
}
int GetListenNetWorkPort() { return Running<GetListenNetWorkPortBody>(); }
int StopListening() { return Running<StopListeningBody>(); }
int TakeNewConnection() { return Running<TakeNewConnectionBody>(); }
// As with the key states, the 4 is not checked by the compiler, and the caller must pass four
// readable bytes.
int ConnectNetWork(const unsigned char address[4], int port) {
  return Running<ConnectNetWorkBody>(address, port);
}
int CloseConnection(int connection) { return Running<CloseConnectionBody>(connection); }
int NetWorkSend(int connection, const void* data, int length) {
  return Running<NetWorkSendBody>(connection, data, length);
}
int NetWorkRecv(int connection, void* buffer, int size) {
  return Running<NetWorkRecvBody>(connection, buffer, size);
}
int NetWorkRecvToPeek(int connection, void* buffer, int size) {
  return Running<NetWorkRecvToPeekBody>(connection, buffer, size);
}
// This and a following NetWorkRecv are two separate holds of the lock. Another thread may receive,
// or the keeper may pump the network, in between, so the length can be out of date by then.
int GetNetWorkDataLength(int connection) { return Running<GetNetWorkDataLengthBody>(connection); }
int GetNetWorkAcceptState(int connection) { return Running<GetNetWorkAcceptStateBody>(connection); }
int GetNetWorkPeer(int connection, unsigned char address[4], int* port) {
  return Running<GetNetWorkPeerBody>(connection, address, port);
}

// HTTP.
int HttpGet(const char* url, const char* fileName) {
  return Running<HttpGetToRequest>(url, fileName);
}
int HttpPost(const char* url, const void* data, int length, const char* fileName) {
  return Running<HttpPostToRequest>(url, data, length, fileName);
}
int HttpHead(const char* url) { return Running<HttpHeadBody>(url); }
int SetHttpTimeout(int milliseconds) { return Locked<SetHttpTimeoutBody>(milliseconds); }
int GetHttpRequestResult(int request, int* detail, int* contentLength, int* received) {
  return Running<GetHttpRequestResultBody>(request, detail, contentLength, received);
}
int GetHttpResponse(int request, void* buffer, int size) {
  return Running<GetHttpResponseBody>(request, buffer, size);
}
int DeleteHttpRequest(int request) { return Running<DeleteHttpRequestBody>(request); }
