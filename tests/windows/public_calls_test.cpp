// The public calls through their frame, the way a program calls them: the rule every call keeps
// before start-up and after shut-down, handles of the wrong kind, and each family of calls on a
// started system. The systems here start in window mode with the 2D side alone, so that the back
// screen can be read back at once; they run one at a time on the 24-bit test screen
// (tests/CMakeLists.txt).
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/frame_pacer.h"
#include "core/log.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/graph_record.h"
#include "graphics/font.h"
#include "image/color_format.h"
#include "input/input.h"
#include "input/input_state.h"
#include "image_bytes.h"
#include "library_pair.h"
#include "log_fixture.h"
#include "loopback_peers.h"
#include "pelto.h"
#include "sound/music_play.h"
#include "sound/sound_system.h"
#include "sound_files.h"
#include "surface_pixels.h"
#include "tracked_memory_mark.h"
#include "wait_for.h"

namespace {

// PutTurnGraph takes its angle in radians: the quarter turn in the drawing test is kPi / 2, about
// 1.5708.
constexpr double kPi = 3.14159265358979323846;

// One public call bound to its arguments, so that a whole table of them can be run in a loop and
// held to one expected result. The name is more than a label for failure messages: the sound tests
// pick entries by searching it for "Sound" or "Music", so a new entry has to carry the library's
// own name for the call.
struct Call {
  const char* name;
  // The result is an int for the whole table; a call that returns another type is cast in its
  // lambda, as MakeColor is.
  std::function<int()> run;
};

// Takes the running program's full path and puts the movie's name in place of the part after the
// last separator: C:\build\tests.exe gives C:\build\movie.avi. The result does not depend on the
// current directory. With no separator in the path, find_last_of gives npos, the + 1 wraps it to
// 0, and the bare file name is left.
std::string TestMoviePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string file(path);
  return file.substr(0, file.find_last_of("\\/") + 1) + "movie.avi";
}

// Half a second of a 440 Hz tone as a WAV file.
const Bytes& ToneFile() {
  // Built at the first call and kept until the process ends, so the pointers and sizes that the
  // call tables take from it stay valid. 22050 / 2 is 11025 frames, which at 22050 frames a second
  // in one channel is the half second.
  static const Bytes file = PcmWave(Tone(440, 22050, 1, 22050 / 2), 1, 22050);
  return file;
}
int ToneSize() { return static_cast<int>(ToneFile().size()); }

// Every call that needs a running system, with arguments that would do something on one.
std::vector<Call> RunningCalls() {
  // Static, because the lambdas below capture nothing and are run after this function has
  // returned. They are mere places for results to go: entries share them freely, and no test reads
  // what ends up in them.
  static int ints[4];
  static unsigned char bytes[256];
  static char text[64];
  static const unsigned char loopback[4] = {127, 0, 0, 1};
  // EndSystem stands first, so running the list from end to end fits a process with no system up;
  // on a started one the first entry would shut it down. The test without an audio device
  // therefore runs entries chosen by name. A new public call that needs a running system has to be
  // added here to be held to the refusal rule.
  return {
      {"EndSystem", [] { return EndSystem(); }},
      {"ProcessMessage", [] { return ProcessMessage(); }},
      {"GetClockMs", [] { return GetClockMs(); }},
      {"GetPresentCount", [] { return GetPresentCount(); }},
      {"WaitVerticalBlank", [] { return WaitVerticalBlank(0); }},
      {"WriteLogLine", [] { return WriteLogLine("line"); }},
      {"SetOnScreenLogVisible", [] { return SetOnScreenLogVisible(1); }},
      {"MakeColor", [] { return static_cast<int>(MakeColor(1, 2, 3)); }},
      {"SetDrawTarget", [] { return SetDrawTarget(SCREEN_BACK); }},
      {"GetDrawTarget", [] { return GetDrawTarget(); }},
      {"SetBlendMode", [] { return SetBlendMode(BLEND_ALPHA, 128); }},
      {"GetBlendMode", [] { return GetBlendMode(&ints[0], &ints[1]); }},
      {"SetBrightness", [] { return SetBrightness(1, 2, 3); }},
      {"GetBrightness", [] { return GetBrightness(&ints[0], &ints[1], &ints[2]); }},
      {"SetDrawRegion", [] { return SetDrawRegion(0, 0, 10, 10); }},
      {"GetDrawRegion", [] { return GetDrawRegion(&ints[0], &ints[1], &ints[2], &ints[3]); }},
      {"SetTransparentColor", [] { return SetTransparentColor(1, 2, 3); }},
      {"GetTransparentColor", [] { return GetTransparentColor(&ints[0], &ints[1], &ints[2]); }},
      {"SetSampleMode", [] { return SetSampleMode(SAMPLE_BILINEAR); }},
      {"GetSampleMode", [] { return GetSampleMode(); }},
      {"SetBlendGraphSource", [] { return SetBlendGraphSource(-1, 0, 0); }},
      {"GetBlendGraphSource", [] { return GetBlendGraphSource(&ints[0], &ints[1], &ints[2]); }},
      {"ClearDrawTarget", [] { return ClearDrawTarget(); }},
      {"FlipScreen", [] { return FlipScreen(); }},
      {"PutGraph", [] { return PutGraph(0, 0, 0, 0); }},
      {"PutExtendGraph", [] { return PutExtendGraph(0, 0, 1, 1, 0, 0); }},
      {"PutExtendGraphF", [] { return PutExtendGraphF(0, 0, 1, 1, 0, 0); }},
      {"PutModiGraph", [] { return PutModiGraph(0, 0, 1, 0, 0, 1, 1, 1, 0, 0); }},
      {"PutModiGraphF", [] { return PutModiGraphF(0, 0, 1, 0, 0, 1, 1, 1, 0, 0); }},
      {"PutTurnGraph", [] { return PutTurnGraph(0, 0, 0, 0, 1.0, 0.0, 0, 0); }},
      {"PutLine", [] { return PutLine(0, 0, 5, 5, 1); }},
      {"PutBox", [] { return PutBox(0, 0, 5, 5, 1, 1); }},
      {"PutPixel", [] { return PutPixel(1, 1, 1); }},
      {"PutCircle", [] { return PutCircle(5, 5, 3, 1, 1); }},
      {"PutOval", [] { return PutOval(5, 5, 3, 2, 1, 0); }},
      {"PutTriangle", [] { return PutTriangle(0, 0, 5, 0, 0, 5, 1, 1); }},
      {"PutThickLine", [] { return PutThickLine(0, 0, 5, 5, 1, 2); }},
      {"PutString", [] { return PutString(0, 0, "a", 1, 0); }},
      {"PutFormatString", [] { return PutFormatString(0, 0, 1, "%d", 1); }},
      {"LoadGraphFromFile", [] { return LoadGraphFromFile("none.png"); }},
      {"CreateGraphFromBuffer", [] { return CreateGraphFromBuffer(text, 4, nullptr, 0, 1, 0); }},
      {"CreateBlankGraph", [] { return CreateBlankGraph(8, 8, 0); }},
      {"DeriveGraph", [] { return DeriveGraph(0, 0, 1, 1, 0); }},
      {"CutGraph", [] { return CutGraph(0, 1, 1, 1, 1, ints); }},
      {"QueryGraphSize", [] { return QueryGraphSize(SCREEN_BACK, &ints[0], &ints[1]); }},
      {"CopyTargetToGraph", [] { return CopyTargetToGraph(0, 0, 1, 1, 0); }},
      {"IsGraphHandle", [] { return IsGraphHandle(0); }},
      {"ReadPixel",
       [] { return ReadPixel(SCREEN_BACK, 0, 0, &ints[0], &ints[1], &ints[2], nullptr); }},
      {"SaveGraphToFile", [] { return SaveGraphToFile(SCREEN_BACK, "never.png"); }},
      {"DeleteGraph", [] { return DeleteGraph(0); }},
      {"CreateFontToHandle", [] { return CreateFontToHandle(nullptr, 16, 4, 0, -1, -1); }},
      {"DeleteFontHandle", [] { return DeleteFontHandle(0); }},
      {"PutStringWithFont", [] { return PutStringWithFont(0, 0, "a", 1, 0, 0, 0); }},
      {"MeasureStringWidth", [] { return MeasureStringWidth("a", -1); }},
      {"QueryFontSize", [] { return QueryFontSize(-1); }},
      {"QueryFontFace", [] { return QueryFontFace(-1, text, sizeof text); }},
      {"LoadFontFile", [] { return LoadFontFile("none.ttf"); }},
      {"LoadFontFromMemory", [] { return LoadFontFromMemory(text, 4); }},
      {"SetMouseCursorVisible", [] { return SetMouseCursorVisible(1); }},
      {"GetMousePos", [] { return GetMousePos(&ints[0], &ints[1]); }},
      {"GetMouseButtons", [] { return GetMouseButtons(); }},
      {"GetMouseWheel", [] { return GetMouseWheel(); }},
      {"SetMousePos", [] { return SetMousePos(10, 10); }},
      {"GetMouseButtonPresses", [] { return GetMouseButtonPresses(); }},
      {"GetMouseButtonReleases", [] { return GetMouseButtonReleases(); }},
      {"GetMouseButtonPressCount", [] { return GetMouseButtonPressCount(MOUSE_LEFT); }},
      {"GetMouseButtonReleaseCount", [] { return GetMouseButtonReleaseCount(MOUSE_LEFT); }},
      {"CheckKeyDown", [] { return CheckKeyDown(PELTO_KEY_ESCAPE); }},
      {"CheckKeyPressed", [] { return CheckKeyPressed(PELTO_KEY_ESCAPE); }},
      {"CheckKeyReleased", [] { return CheckKeyReleased(PELTO_KEY_ESCAPE); }},
      {"GetKeyPressCount", [] { return GetKeyPressCount(PELTO_KEY_ESCAPE); }},
      {"GetKeyReleaseCount", [] { return GetKeyReleaseCount(PELTO_KEY_ESCAPE); }},
      {"GetKeyStates", [] { return GetKeyStates(bytes); }},
      {"GetPadCount", [] { return GetPadCount(); }},
      {"GetPadState", [] { return GetPadState(0, &ints[0], &ints[1], &ints[2]); }},
      {"GetPadButtons", [] { return GetPadButtons(0); }},
      {"GetPadStick", [] { return GetPadStick(0, PELTO_STICK_LEFT, &ints[0], &ints[1]); }},
      {"GetPadTrigger", [] { return GetPadTrigger(0, PELTO_TRIGGER_LEFT); }},
      {"SetPadDeadZone", [] { return SetPadDeadZone(100); }},
      {"SetPadVibration", [] { return SetPadVibration(0, 10, 10, 10); }},
      {"GetTypedChar", [] { return GetTypedChar(); }},
      {"ClearTypedChars", [] { return ClearTypedChars(); }},
      {"StartGraphMovie", [] { return StartGraphMovie(0); }},
      {"HaltGraphMovie", [] { return HaltGraphMovie(0); }},
      {"SeekGraphMovie", [] { return SeekGraphMovie(0, 0); }},
      {"GetGraphMovieState", [] { return GetGraphMovieState(0); }},
      {"GetGraphMoviePosition", [] { return GetGraphMoviePosition(0); }},
      {"SetNetWorkPlainStream", [] { return SetNetWorkPlainStream(0); }},
      {"SetNetWorkAutoClose", [] { return SetNetWorkAutoClose(0); }},
      {"PreparationListenNetWork", [] { return PreparationListenNetWork(0, 1); }},
      {"GetListenNetWorkPort", [] { return GetListenNetWorkPort(); }},
      {"StopListening", [] { return StopListening(); }},
      {"TakeNewConnection", [] { return TakeNewConnection(); }},
      {"ConnectNetWork", [] { return ConnectNetWork(loopback, 9); }},
      {"CloseConnection", [] { return CloseConnection(0); }},
      {"NetWorkSend", [] { return NetWorkSend(0, text, 1); }},
      {"NetWorkRecv", [] { return NetWorkRecv(0, text, 1); }},
      {"NetWorkRecvToPeek", [] { return NetWorkRecvToPeek(0, text, 1); }},
      {"GetNetWorkDataLength", [] { return GetNetWorkDataLength(0); }},
      {"GetNetWorkAcceptState", [] { return GetNetWorkAcceptState(0); }},
      {"GetNetWorkPeer", [] { return GetNetWorkPeer(0, bytes, &ints[0]); }},
      {"HttpGet", [] { return HttpGet("http://127.0.0.1:9/", nullptr); }},
      {"HttpPost", [] { return HttpPost("http://127.0.0.1:9/", text, 1, nullptr); }},
      {"HttpHead", [] { return HttpHead("http://127.0.0.1:9/"); }},
      {"GetHttpRequestResult", [] { return GetHttpRequestResult(0, nullptr, nullptr, nullptr); }},
      {"GetHttpResponse", [] { return GetHttpResponse(0, text, sizeof text); }},
      {"DeleteHttpRequest", [] { return DeleteHttpRequest(0); }},
      {"LoadSoundFromFile", [] { return LoadSoundFromFile("tone.wav"); }},
      {"LoadSoundFromMemory", [] { return LoadSoundFromMemory(ToneFile().data(), ToneSize()); }},
      {"StartSound", [] { return StartSound(0, 0); }},
      {"StopSound", [] { return StopSound(0); }},
      {"GetSoundState", [] { return GetSoundState(0); }},
      {"SetSoundVolume", [] { return SetSoundVolume(0, 9); }},
      {"SetSoundPan", [] { return SetSoundPan(0, 9); }},
      {"SetSoundFrequency", [] { return SetSoundFrequency(0, 9000); }},
      {"DeleteSound", [] { return DeleteSound(0); }},
      {"DeleteAllSounds", [] { return DeleteAllSounds(); }},
      {"LoadMusicFromFile", [] { return LoadMusicFromFile("tone.wav"); }},
      {"LoadMusicFromMemory", [] { return LoadMusicFromMemory(ToneFile().data(), ToneSize()); }},
      {"StartMusic", [] { return StartMusic(0, 0); }},
      {"EndMusicPlay", [] { return EndMusicPlay(0); }},
      {"PauseMusic", [] { return PauseMusic(0); }},
      {"GetMusicState", [] { return GetMusicState(0); }},
      {"GetMusicPosition", [] { return GetMusicPosition(0); }},
      {"SeekMusic", [] { return SeekMusic(0, 10); }},
      {"SetMusicVolume", [] { return SetMusicVolume(0, 9); }},
      {"DeleteMusic", [] { return DeleteMusic(0); }},
      {"DeleteAllMusic", [] { return DeleteAllMusic(); }},
  };
}

// The sound and music calls that take a handle, given `handle`.
std::vector<Call> SoundCallsOn(int handle) {
  // The handle is captured by value, so the calls may be run after this function has returned.
  // Callers that pass a live sound or music handle must filter by name: the entries of the
  // handle's own kind would play it, change it and at last delete it.
  return {
      {"StartSound", [=] { return StartSound(handle, 0); }},
      {"StopSound", [=] { return StopSound(handle); }},
      {"GetSoundState", [=] { return GetSoundState(handle); }},
      {"SetSoundVolume", [=] { return SetSoundVolume(handle, 9); }},
      {"SetSoundPan", [=] { return SetSoundPan(handle, 9); }},
      {"SetSoundFrequency", [=] { return SetSoundFrequency(handle, 9000); }},
      {"DeleteSound", [=] { return DeleteSound(handle); }},
      {"StartMusic", [=] { return StartMusic(handle, 0); }},
      {"EndMusicPlay", [=] { return EndMusicPlay(handle); }},
      {"PauseMusic", [=] { return PauseMusic(handle); }},
      {"GetMusicState", [=] { return GetMusicState(handle); }},
      {"GetMusicPosition", [=] { return GetMusicPosition(handle); }},
      {"SeekMusic", [=] { return SeekMusic(handle, 10); }},
      {"SetMusicVolume", [=] { return SetMusicVolume(handle, 9); }},
      {"DeleteMusic", [=] { return DeleteMusic(handle); }},
  };
}

// The library keeps its state in globals, so the tests of this process share one system and one
// set of settings. The fixture keeps them apart: a test may leave a system running or have ended
// it, and TearDown brings both cases back to a stopped system with the listed settings at their
// usual values.
class PublicCallTest : public LogFileTest {
 protected:
  // GoogleTest runs this after a failed ASSERT has left the test body early too, so a test that
  // breaks off half way does not leave its system up for the next one.
  void TearDown() override {
    // Ending the system has to come before the settings: SetUse3DDrawing returns -1 while a system
    // runs, so in the other order 3D drawing would stay off for the next test. The flag is asked
    // first because several tests have called EndSystem themselves.
    if (g_window.initialised) EndSystem();
    // The settings the tests change are put back for the next start in this process.
    SetUse3DDrawing(1);
    // From here on the results are not checked; the calls just undo what single tests set, such as
    // the scale of 2.0, the UTF-8 encoding and the rate of 30.
    SetWaitVerticalBlank(1);
    SetWindowScale(1.0);
    SetRunWhileInactive(0);
    SetSoundGlobalFocus(0);
    SetTextEncoding(TEXT_ENCODING_SHIFT_JIS);
    SetFullScreenKind(FULL_SCREEN_EXCLUSIVE);
    SetTargetFrameRate(0);
    // The base fixture finishes last, after EndSystem, which still writes lines of its own to the
    // log.
    LogFileTest::TearDown();
  }

  // A started system in window mode, drawing with the 2D side into the back screen.
  void Start() {
    // Both settings have to precede InitSystem, since 3D drawing cannot be switched on a running
    // system. A failed ASSERT below leaves this helper and not the test that called it, so the
    // test's own checks then fail as well.
    ChangeWindowMode(1);
    SetUse3DDrawing(0);
    ASSERT_EQ(InitSystem(), 0);
    // Drawing goes to the back screen, which BackPixel reads directly; no flip is needed between a
    // draw and its check.
    ASSERT_EQ(SetDrawTarget(SCREEN_BACK), 0);
    // After the clear the colour bits of the screen are 0, which the tests take to mean that
    // nothing was drawn there.
    ASSERT_EQ(ClearDrawTarget(), 0);
  }

  // The colour bits of a pixel of the back screen (a 32-bit screen may hold anything in the
  // fourth byte).
  static std::uint32_t BackPixel(int x, int y) {
    // Starts at 0 so that a failed read gives a defined value next to its failure. The check is an
    // EXPECT because ASSERT needs a function that returns void.
    std::uint32_t value = 0;
    EXPECT_TRUE(ReadSurfacePixel(g_display.back, x, y, &value));
    // With eight bits a colour, a stored 0xFF00FF00 becomes 0x0000FF00 under the mask 0x00FFFFFF.
    // The expected colour has to be masked in the same way, or the two sides could differ in the
    // fourth byte alone.
    return value & ColorBits();
  }
  static std::uint32_t ColorBits() {
    // Taken from the format of the screen in use, so it has a meaning only after Start. Three
    // masks of eight bits, 0xFF0000, 0x00FF00 and 0x0000FF, join to 0xFFFFFF.
    return g_screenColorFormat.RedBitMask | g_screenColorFormat.GreenBitMask |
           g_screenColorFormat.BlueBitMask;
  }

  // A blank graph of one colour, made through its own draw target.
  static int SolidGraph(int width, int height, unsigned int color) {
    // Needs a started system. The box goes from 0 to width and height because its right and bottom
    // edges are not drawn themselves: for a graph of 4 x 4 it covers pixels 0 to 3 each way. A
    // failed creation is reported and the -1 is handed on to the caller.
    const int graph = CreateBlankGraph(width, height, 0);
    EXPECT_NE(graph, -1);
    EXPECT_EQ(SetDrawTarget(graph), 0);
    EXPECT_EQ(PutBox(0, 0, width, height, color, 1), 0);
    // The target is set to the back screen whatever it was before, so a caller that draws into
    // another graph has to choose it again afterwards.
    EXPECT_EQ(SetDrawTarget(SCREEN_BACK), 0);
    return graph;
  }

  // Looks for the text anywhere within a line, so whatever else the log puts on the line does not
  // matter. No lines at all give false.
  static bool LogHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// One table is run in both stopped states, so a call that relies on something left over from a
// finished system fails here just as one that never checks for a start.
TEST_F(PublicCallTest, EveryCallOfARunningSystemIsRefusedBeforeStartAndAfterEnd) {
  const std::vector<Call> calls = RunningCalls();
  for (const Call& call : calls) EXPECT_EQ(call.run(), -1) << call.name << " before InitSystem";
  Start();
  // Read while the system runs and used only as extra text in a failure message; the count that is
  // checked is the one after the refused calls.
  const int graphs = g_graphTable.header.count;
  EXPECT_EQ(EndSystem(), 0);
  // The first entry is EndSystem itself, so this loop also shows that ending the system a second
  // time is refused.
  for (const Call& call : calls) EXPECT_EQ(call.run(), -1) << call.name << " after EndSystem";
  // Nothing was made by the refused calls: the tables are as EndSystem left them.
  EXPECT_EQ(g_graphTable.header.count, 0) << graphs;
  // No window either: a refused call must not bring one up again.
  EXPECT_EQ(g_window.mainWindow, nullptr);
}

// The opposite of the table of running calls: these are accepted with no system up, and InitSystem
// has to pick them all up. Most values differ from those TearDown puts back, so a setting that
// start-up ignored would show.
TEST_F(PublicCallTest, SettingsMadeBeforeStartUpAreKeptByIt) {
  const std::vector<Call> settings = {
      {"ChangeWindowMode", [] { return ChangeWindowMode(1); }},
      {"SetWindowTitleText", [] { return SetWindowTitleText("kept"); }},
      {"SetScreenMode", [] { return SetScreenMode(320, 240, 16); }},
      {"SetWaitVerticalBlank", [] { return SetWaitVerticalBlank(0); }},
      {"SetUse3DDrawing", [] { return SetUse3DDrawing(0); }},
      {"SetWindowScale", [] { return SetWindowScale(2.0); }},
      {"SetUseVideoMemoryScreen", [] { return SetUseVideoMemoryScreen(0); }},
      {"SetLogOutputFlag", [] { return SetLogOutputFlag(1); }},
      {"SetSecondInstanceAllowed", [] { return SetSecondInstanceAllowed(0); }},
      {"SetRunWhileInactive", [] { return SetRunWhileInactive(1); }},
      {"SetSoundGlobalFocus", [] { return SetSoundGlobalFocus(1); }},
      {"SetTextEncoding", [] { return SetTextEncoding(TEXT_ENCODING_UTF8); }},
      {"SetFullScreenKind", [] { return SetFullScreenKind(FULL_SCREEN_DESKTOP); }},
      {"SetTargetFrameRate", [] { return SetTargetFrameRate(30); }},
  };
  // Each setting has to answer 0 by itself here; what it did can be seen only after start-up.
  for (const Call& call : settings) EXPECT_EQ(call.run(), 0) << call.name;
  // Values no setting takes are refused without changing anything.
  EXPECT_EQ(SetScreenMode(320, 240, 24), -1);
  // Each refused value follows an accepted one for the same setting, so the checks after
  // InitSystem also show that the earlier value survived: the screen is still 320 x 240 and the
  // rate still 30.
  EXPECT_EQ(SetScreenMode(0, 240, 16), -1);
  EXPECT_EQ(SetWindowScale(0.0), -1);
  // NaN is tried apart from zero because it compares false with everything: a check written as
  // scale <= 0 would let it pass.
  EXPECT_EQ(SetWindowScale(std::nan("")), -1);
  // 1252 is a real Windows code page, yet it is not an encoding this setting takes.
  EXPECT_EQ(SetTextEncoding(1252), -1);
  EXPECT_EQ(SetFullScreenKind(2), -1);
  EXPECT_EQ(SetTargetFrameRate(-1), -1);
  // With -1 on the line before, this tries the rate beyond both ends of what is accepted.
  EXPECT_EQ(SetTargetFrameRate(241), -1);

  // InitSystem is called directly, since Start would make two of these settings itself and hide
  // whether the calls above were kept.
  ASSERT_EQ(InitSystem(), 0);
  EXPECT_EQ(g_window.fullScreenKind, FULL_SCREEN_DESKTOP);
  EXPECT_EQ(g_framePacer.targetRate, 30);
  EXPECT_EQ(GetTextEncoding(), TEXT_ENCODING_UTF8);
  // The back screen keeps the size asked for, 320 x 240; the scale acts on the window alone, as
  // the client area shows next.
  int width = 0, height = 0;
  EXPECT_EQ(QueryGraphSize(SCREEN_BACK, &width, &height), 0);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  RECT client{};
  GetClientRect(g_window.mainWindow, &client);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height: 320 x 2.0 is
  // 640 and 240 x 2.0 is 480.
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  char title[32] = {};
  GetWindowTextA(g_window.mainWindow, title, sizeof title);
  EXPECT_STREQ(title, "kept");
  EXPECT_EQ(g_display.waitVerticalBlank, 0);
  // The flag has the opposite sense to the setting: asking for no video memory screen, 0, is kept
  // as a system memory screen, 1.
  EXPECT_EQ(g_display.systemMemoryScreen, 1);
  EXPECT_EQ(g_graphSystem.drawing3D, 0);
  // Inactive, the program goes on: the pump returns and drawing does not wait.
  g_window.active = 0;
  // This is where SetRunWhileInactive(1) counts. Without it ProcessMessage would wait in this call
  // until the application became active, so a lost setting would show as a test that hangs and not
  // as a failed check.
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(PutBox(0, 0, 4, 4, MakeColor(1, 2, 3), 1), 0);
  // Active again before the window is touched further; nothing else in the test would set it back.
  g_window.active = 1;
  EXPECT_EQ(g_sound.globalFocus, 1);
  // While running, 3D drawing can no longer be switched; the window's scale changes at once.
  EXPECT_EQ(SetUse3DDrawing(1), -1);
  EXPECT_EQ(SetWindowScale(1.0), 0);
  GetClientRect(g_window.mainWindow, &client);
  // 320 x 1.0, on the same window: the new scale needed no restart.
  EXPECT_EQ(client.right, 320);
}

// A handle has to be checked for its kind as well as for being live. Two live handles, a graph and
// a font, are enough to give each call below one that it must refuse.
TEST_F(PublicCallTest, HandlesOfAnotherKindAreRefusedAndChangeNothing) {
  Start();
  const int graph = SolidGraph(4, 4, MakeColor(255, 0, 0));
  const int font = CreateFontToHandle(nullptr, 18, 4, 0, -1, -1);
  ASSERT_NE(font, -1);
  // These are captured by reference, so the table must not outlive this scope. The graph calls are
  // given the font, and most of the font, movie, network and HTTP calls the graph.
  int ints[4];
  char bytes[8] = {};
  unsigned char address[4];
  // Each call is given a live handle of a kind it does not take.
  const std::vector<Call> calls = {
      {"SetDrawTarget", [&] { return SetDrawTarget(font); }},
      {"SetBlendGraphSource", [&] { return SetBlendGraphSource(font, 0, 0); }},
      {"PutGraph", [&] { return PutGraph(0, 0, font, 0); }},
      {"PutExtendGraph", [&] { return PutExtendGraph(0, 0, 4, 4, font, 0); }},
      {"PutExtendGraphF", [&] { return PutExtendGraphF(0, 0, 4, 4, font, 0); }},
      {"PutModiGraph", [&] { return PutModiGraph(0, 0, 4, 0, 0, 4, 4, 4, font, 0); }},
      {"PutModiGraphF", [&] { return PutModiGraphF(0, 0, 4, 0, 0, 4, 4, 4, font, 0); }},
      {"PutTurnGraph", [&] { return PutTurnGraph(9, 9, 2, 2, 1.0, 1.0, font, 0); }},
      {"DeriveGraph", [&] { return DeriveGraph(0, 0, 1, 1, font); }},
      {"CutGraph", [&] { return CutGraph(font, 1, 1, 1, 1, ints); }},
      {"QueryGraphSize", [&] { return QueryGraphSize(font, &ints[0], &ints[1]); }},
      {"CopyTargetToGraph", [&] { return CopyTargetToGraph(0, 0, 2, 2, font); }},
      {"DeleteGraph", [&] { return DeleteGraph(font); }},
      {"DeleteFontHandle", [&] { return DeleteFontHandle(graph); }},
      {"PutStringWithFont", [&] { return PutStringWithFont(0, 0, "a", 1, graph, 0, 0); }},
      {"MeasureStringWidth", [&] { return MeasureStringWidth("a", graph); }},
      {"QueryFontSize", [&] { return QueryFontSize(graph); }},
      {"StartGraphMovie", [&] { return StartGraphMovie(graph); }},
      {"HaltGraphMovie", [&] { return HaltGraphMovie(graph); }},
      {"SeekGraphMovie", [&] { return SeekGraphMovie(graph, 0); }},
      {"GetGraphMovieState", [&] { return GetGraphMovieState(graph); }},
      {"GetGraphMoviePosition", [&] { return GetGraphMoviePosition(graph); }},
      {"CloseConnection", [&] { return CloseConnection(graph); }},
      {"NetWorkSend", [&] { return NetWorkSend(graph, bytes, 1); }},
      {"NetWorkRecv", [&] { return NetWorkRecv(graph, bytes, 1); }},
      {"NetWorkRecvToPeek", [&] { return NetWorkRecvToPeek(graph, bytes, 1); }},
      {"GetNetWorkDataLength", [&] { return GetNetWorkDataLength(graph); }},
      {"GetNetWorkAcceptState", [&] { return GetNetWorkAcceptState(graph); }},
      {"GetNetWorkPeer", [&] { return GetNetWorkPeer(font, address, &ints[0]); }},
      {"GetHttpResponse", [&] { return GetHttpResponse(graph, bytes, 1); }},
      {"DeleteHttpRequest", [&] { return DeleteHttpRequest(font); }},
  };
  for (const Call& call : calls) EXPECT_EQ(call.run(), -1) << call.name;
  // Neither a sound nor a music, so the graph has to be refused by the whole of this table and
  // needs no filter by name.
  for (const Call& call : SoundCallsOn(graph)) EXPECT_EQ(call.run(), -1) << call.name;
  // A separate value is needed here: -1 from this call means that the request is still under way,
  // and a program that waits for something other than -1 would wait for ever on a bad handle.
  EXPECT_EQ(GetHttpRequestResult(graph, nullptr, nullptr, nullptr), -2);
  // This call asks a question, so on a running system the font gets the answer no, 0, and not the
  // -1 of a refusal.
  EXPECT_EQ(IsGraphHandle(font), 0);

  // Both still work, and the drawing state is as it was.
  EXPECT_EQ(IsGraphHandle(graph), 1);
  EXPECT_EQ(QueryFontSize(font), 18);
  EXPECT_EQ(GetDrawTarget(), SCREEN_BACK);
  // Starts at 0 so that the -1 read back must have been written by the call. It shows that
  // SetBlendGraphSource, given the font, left no blend graph set.
  int blendGraph = 0;
  EXPECT_EQ(GetBlendGraphSource(&blendGraph, nullptr, nullptr), 0);
  EXPECT_EQ(blendGraph, -1);
  // Several of the refused draws were aimed at the top left corner, so this pixel would show one
  // that drew all the same.
  EXPECT_EQ(BackPixel(0, 0), 0u);
}

// Each setter is followed by its getter, which shows three rules: values too large or too small
// are brought into range, refused ones leave the last good value, and an output the caller does
// not want may be null.
TEST_F(PublicCallTest, DrawingStateIsSetAndReadBack) {
  Start();
  int a = 0, b = 0, c = 0, d = 0;
  // The loop relies on the blend constants being consecutive from BLEND_NONE to BLEND_XOR. The
  // strength of 300 is accepted and cut to 255, not refused.
  for (int mode = BLEND_NONE; mode <= BLEND_XOR; ++mode) {
    EXPECT_EQ(SetBlendMode(mode, 300), 0) << mode;
    EXPECT_EQ(GetBlendMode(&a, &b), 0);
    EXPECT_EQ(a, mode);
    EXPECT_EQ(b, 255);
  }
  // The values just outside the modes are refused, unlike a strength out of range.
  for (int mode : {-1, 7}) EXPECT_EQ(SetBlendMode(mode, 1), -1) << mode;
  EXPECT_EQ(GetBlendMode(&a, nullptr), 0);
  // Still the last mode the loop set, so the two refused calls changed nothing.
  EXPECT_EQ(a, BLEND_XOR);

  // Each part is brought into 0 to 255 by itself: 300 becomes 255, -5 becomes 0 and 128 stays.
  EXPECT_EQ(SetBrightness(300, -5, 128), 0);
  EXPECT_EQ(GetBrightness(&a, &b, &c), 0);
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({255, 0, 128}));

  EXPECT_EQ(SetTransparentColor(255, 0, 255), 0);
  EXPECT_EQ(GetTransparentColor(&a, &b, &c), 0);
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({255, 0, 255}));

  // The two corners as given, then the region that should be read back.
  struct RegionCase {
    int x1, y1, x2, y2;
    int left, top, right, bottom;
  };
  // The second case gives the corners the wrong way round, and they come back ordered as left,
  // top, right, bottom. The third reaches past the screen on all sides: -5 becomes 0, and 1000
  // becomes 640 across and 480 down.
  for (const RegionCase& r :
       {RegionCase{10, 20, 50, 40, 10, 20, 50, 40}, RegionCase{50, 40, 10, 20, 10, 20, 50, 40},
        RegionCase{-5, -5, 1000, 1000, 0, 0, 640, 480}}) {
    EXPECT_EQ(SetDrawRegion(r.x1, r.y1, r.x2, r.y2), 0);
    EXPECT_EQ(GetDrawRegion(&a, &b, &c, &d), 0);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({r.left, r.top, r.right, r.bottom}));
  }

  EXPECT_EQ(SetSampleMode(SAMPLE_BILINEAR), 0);
  EXPECT_EQ(SetSampleMode(2), -1);
  // The refused mode 2 left the bilinear one in place.
  EXPECT_EQ(GetSampleMode(), SAMPLE_BILINEAR);

  // What the graph looks like is of no account here; the test needs a live graph handle to set and
  // to read back.
  const int blend = SolidGraph(8, 8, MakeColor(255, 255, 255));
  EXPECT_EQ(SetBlendGraphSource(blend, 300, 20), 0);
  EXPECT_EQ(GetBlendGraphSource(&a, &b, &c), 0);
  // The second value is cut from 300 to 255 as the blend strength was, and 20 comes back as given.
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({blend, 255, 20}));
  // -1 is not a bad handle here: it takes the blend graph away, and it is what the getter then
  // reports.
  EXPECT_EQ(SetBlendGraphSource(-1, 0, 0), 0);
  EXPECT_EQ(GetBlendGraphSource(&a, nullptr, nullptr), 0);
  EXPECT_EQ(a, -1);
}

// Checks where each call puts its pixels, by reading a few on both sides of every edge of
// interest. The graphs are plain red, so a probe has two possible answers: red or cleared.
TEST_F(PublicCallTest, ScaledCorneredTurnedGraphsLinesAndClearsLandWhereTheySay) {
  Start();
  const unsigned int red = MakeColor(255, 0, 0);
  const unsigned int green = MakeColor(0, 255, 0);
  const int graph = SolidGraph(2, 2, red);
  const int wide = SolidGraph(20, 10, red);
  // A pixel of the back screen and whether the shape should cover it.
  struct Probe {
    int x, y;
    bool drawn;
  };
  // A draw and its probes. The draws capture the graphs and the colour by reference, so the cases
  // are run within this test.
  struct DrawCase {
    const char* name;
    std::function<int()> draw;
    std::vector<Probe> probes;
  };
  // Right and bottom edges are not drawn: from 10 to 30 the last pixel is 29. The line stops
  // before its end point in the same way, and the unfilled box leaves (15, 65) clear. The corners
  // of PutModiGraph run top left, top right, bottom left, bottom right. Scaled by 2.0, the 20 x 10
  // graph is 40 x 20 about (100, 100), so it spans 80 to 120 across and 90 to 110 down. Probes of
  // the cornered and turned shapes keep a pixel or more off the edges, where rounding may decide.
  const std::vector<DrawCase> cases = {
      {"PutExtendGraph",
       [&] { return PutExtendGraph(10, 10, 30, 30, graph, 0); },
       {{10, 10, true}, {29, 29, true}, {30, 30, false}, {9, 10, false}}},
      {"PutExtendGraphF",
       [&] { return PutExtendGraphF(10.f, 10.f, 30.f, 30.f, graph, 0); },
       {{10, 10, true}, {29, 29, true}, {30, 29, false}}},
      {"PutModiGraph",
       [&] { return PutModiGraph(40, 10, 60, 10, 40, 30, 60, 30, graph, 0); },
       {{41, 11, true}, {58, 28, true}, {61, 20, false}, {50, 31, false}}},
      {"PutModiGraphF",
       [&] { return PutModiGraphF(40.f, 10.f, 60.f, 10.f, 40.f, 30.f, 60.f, 30.f, graph, 0); },
       {{41, 11, true}, {58, 28, true}, {61, 20, false}}},
      // 20 x 10 turned a quarter round about its centre: 10 wide and 20 high about (100, 100).
      {"PutTurnGraph",
       [&] { return PutTurnGraph(100.f, 100.f, 10.f, 5.f, 1.0, kPi / 2, wide, 0); },
       {{100, 92, true},
        {100, 108, true},
        {97, 100, true},
        {103, 100, true},
        {100, 88, false},
        {108, 100, false}}},
      {"PutTurnGraph scaled",
       [&] { return PutTurnGraph(100.f, 100.f, 10.f, 5.f, 2.0, 0.0, wide, 0); },
       {{81, 91, true}, {118, 108, true}, {78, 100, false}, {100, 112, false}}},
      {"PutLine",
       [&] { return PutLine(10, 50, 30, 50, red); },
       {{10, 50, true}, {29, 50, true}, {30, 50, false}, {20, 51, false}}},
      {"PutBox",
       [&] { return PutBox(10, 60, 20, 70, red, 0); },
       {{10, 60, true}, {19, 69, true}, {15, 65, false}}},
  };
  // The target is cleared before each case because the shapes overlap: the (10, 10) that one case
  // draws would otherwise still be red for the next.
  for (const DrawCase& c : cases) {
    ASSERT_EQ(ClearDrawTarget(), 0);
    EXPECT_EQ(c.draw(), 0) << c.name;
    // The expected red is masked like the pixel that was read; a pixel left alone is 0 from the
    // clear.
    for (const Probe& p : c.probes)
      EXPECT_EQ(BackPixel(p.x, p.y), p.drawn ? red & ColorBits() : 0u)
          << c.name << " at " << p.x << "," << p.y;
  }
  // The clear takes the whole target, whatever was drawn and whatever the region.
  EXPECT_EQ(PutBox(0, 0, 640, 480, green, 1), 0);
  // The region is made smaller than the green box just drawn, so the pixel at (600, 400) lies
  // outside it and can only turn 0 if the clear ignores the region.
  EXPECT_EQ(SetDrawRegion(0, 0, 10, 10), 0);
  EXPECT_EQ(ClearDrawTarget(), 0);
  EXPECT_EQ(BackPixel(5, 5), 0u);
  EXPECT_EQ(BackPixel(600, 400), 0u);
}

TEST_F(PublicCallTest, SheetsAreCutIntoDerivedGraphsAndTargetsCopiedIntoGraphs) {
  Start();
  // Eight different colours, so that a cell cut from the wrong place or stored in the wrong order
  // is seen at once.
  const unsigned int colors[8] = {MakeColor(255, 0, 0),     MakeColor(0, 255, 0),
                                  MakeColor(0, 0, 255),     MakeColor(255, 255, 0),
                                  MakeColor(255, 0, 255),   MakeColor(0, 255, 255),
                                  MakeColor(255, 255, 255), MakeColor(128, 128, 128)};
  // 32 x 16 holds exactly four columns and two rows of 8 x 8 cells.
  const int sheet = CreateBlankGraph(32, 16, 0);
  ASSERT_NE(sheet, -1);
  ASSERT_EQ(SetDrawTarget(sheet), 0);
  // Cell i lies in column i % 4 and row i / 4, the order CutGraph is expected to follow. Cell 5 is
  // column 1, row 1, so its box runs from (8, 8) to (16, 16) and it takes colors[5].
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(PutBox((i % 4) * 8, (i / 4) * 8, (i % 4) * 8 + 8, (i / 4) * 8 + 8, colors[i], 1), 0);
  ASSERT_EQ(SetDrawTarget(SCREEN_BACK), 0);

  int cells[8];
  // Taken before the refused cuts. Some of their cells would fit the sheet, and the count shows
  // that not even those are left behind.
  const int before = g_graphTable.header.count;
  // A cell past the sheet's edge: none is made.
  EXPECT_EQ(CutGraph(sheet, 5, 2, 8, 8, cells), -1);
  // Three rows of 8 need 24 lines and the sheet has 16; in the line above, five columns need 40
  // and it has 32. Then come no columns at all and no place for the handles.
  EXPECT_EQ(CutGraph(sheet, 4, 3, 8, 8, cells), -1);
  EXPECT_EQ(CutGraph(sheet, 0, 2, 8, 8, cells), -1);
  EXPECT_EQ(CutGraph(sheet, 4, 2, 8, 8, nullptr), -1);
  EXPECT_EQ(g_graphTable.header.count, before);

  ASSERT_EQ(CutGraph(sheet, 4, 2, 8, 8, cells), 0);
  for (int i = 0; i < 8; ++i) {
    int width = 0, height = 0;
    EXPECT_EQ(QueryGraphSize(cells[i], &width, &height), 0);
    // Width and height in one number: 8 x 100 + 8 is 808.
    EXPECT_EQ(width * 100 + height, 808);
    // The cells are drawn ten pixels apart, which leaves a gap of two between them. The checks
    // read a cell's first pixel, its last at offset 7, and the first of the gap at offset 8.
    EXPECT_EQ(PutGraph(i * 10, 100, cells[i], 0), 0);
    EXPECT_EQ(BackPixel(i * 10, 100), colors[i] & ColorBits()) << i;
    EXPECT_EQ(BackPixel(i * 10 + 7, 107), colors[i] & ColorBits()) << i;
    EXPECT_EQ(BackPixel(i * 10 + 8, 100), 0u) << i;
  }
  // A derived graph of its own, cut to the sheet; one with no pixel in it is refused.
  const int corner = DeriveGraph(28, 12, 8, 8, sheet);
  int width = 0, height = 0;
  EXPECT_EQ(QueryGraphSize(corner, &width, &height), 0);
  // From (28, 12) the sheet has four columns and four rows left, so the 8 x 8 asked for becomes 4
  // x 4: 4 x 100 + 4 is 404.
  EXPECT_EQ(width * 100 + height, 404);
  // Column 32 is the first one past the sheet, so nothing is left of this rectangle after cutting.
  EXPECT_EQ(DeriveGraph(32, 0, 8, 8, sheet), -1);
  // The cells keep their pixels when the sheet goes.
  EXPECT_EQ(DeleteGraph(sheet), 0);
  EXPECT_EQ(IsGraphHandle(sheet), 0);
  // A deleted handle is refused like one that never existed.
  EXPECT_EQ(DeleteGraph(sheet), -1);
  ASSERT_EQ(ClearDrawTarget(), 0);
  EXPECT_EQ(PutGraph(0, 0, cells[5], 0), 0);
  EXPECT_EQ(BackPixel(3, 3), colors[5] & ColorBits());

  // The back screen's rectangle into a graph, drawn again elsewhere.
  EXPECT_EQ(PutBox(0, 0, 4, 4, colors[2], 1), 0);
  // At this point the top left 8 x 8 of the screen holds colors[5] with a 4 x 4 box of colors[2]
  // in its corner, so the copy has two colours to tell its places apart.
  const int copy = CreateBlankGraph(8, 8, 0);
  EXPECT_EQ(CopyTargetToGraph(0, 0, 8, 8, copy), 0);
  EXPECT_EQ(CopyTargetToGraph(0, 0, 9, 9, copy), -1);  // larger than the graph
  // Drawn after the refused copy of 9 x 9, so it also shows that the refusal left the graph's
  // pixels alone. Offset 3 falls in the small box and offset 5 in the cell around it.
  EXPECT_EQ(PutGraph(200, 200, copy, 0), 0);
  EXPECT_EQ(BackPixel(203, 203), colors[2] & ColorBits());
  EXPECT_EQ(BackPixel(205, 205), colors[5] & ColorBits());
  EXPECT_EQ(QueryGraphSize(SCREEN_BACK, &width, &height), 0);
  // 640 x 1000 + 480, the whole back screen in one number.
  EXPECT_EQ(width * 1000 + height, 640480);
  EXPECT_EQ(CreateBlankGraph(0, 8, 0), -1);
}

TEST_F(PublicCallTest, FontsAreMadeMeasuredDrawnAndDeleted) {
  Start();
  // -1 stands for the default font, here and in MeasureStringWidth.
  EXPECT_EQ(QueryFontSize(-1), 16);
  // No face is named, so which one is used can depend on the machine. The checks below compare
  // widths with each other and do not expect fixed numbers.
  const int font = CreateFontToHandle(nullptr, 24, 5, FONT_EDGE, -1, 2);
  ASSERT_NE(font, -1);
  EXPECT_EQ(QueryFontSize(font), 24);
  const int one = MeasureStringWidth("W", font);
  EXPECT_GT(one, 0);
  EXPECT_GT(MeasureStringWidth("WW", font), one);
  EXPECT_GT(MeasureStringWidth("W", -1), 0);
  // An empty string has a width, 0, while a null one is an error, -1.
  EXPECT_EQ(MeasureStringWidth("", font), 0);
  EXPECT_EQ(MeasureStringWidth(nullptr, font), -1);

  const unsigned int white = MakeColor(255, 255, 255);
  // Counts the pixels that are not black in a rectangle without its right and bottom edges. It
  // reads the whole back screen at each call, and it means something only if the screen was
  // cleared before the text was drawn.
  const auto inked = [](int left, int top, int right, int bottom) {
    const SurfacePixels pixels = ReadSurface(g_display.back);
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += (pixels(x, y) & ColorBits()) != 0;
    return count;
  };
  EXPECT_EQ(PutStringWithFont(100, 100, "WW", white, font, MakeColor(255, 0, 0), 0), 0);
  // The rectangle allows for two letters and four pixels more, as the font has an edge around its
  // letters.
  EXPECT_GT(inked(100, 100, 100 + 2 * one + 4, 130), 0);
  // The whole strip to the left of the text stays black; column 99 is not looked at.
  EXPECT_EQ(inked(0, 0, 99, 480), 0);
  // Vertical text runs down from the point.
  ASSERT_EQ(ClearDrawTarget(), 0);
  EXPECT_EQ(PutStringWithFont(300, 100, "WW", white, font, 0, 1), 0);
  // Looks below the first letter, from one letter's width under the starting point, where a second
  // letter has to be when the text runs downwards.
  EXPECT_GT(inked(296, 100 + one, 340, 100 + 2 * one), 0);

  // Once deleted, the handle is refused by the second delete, by measuring and by drawing; none of
  // them falls back to the default font.
  EXPECT_EQ(DeleteFontHandle(font), 0);
  EXPECT_EQ(DeleteFontHandle(font), -1);
  EXPECT_EQ(MeasureStringWidth("W", font), -1);
  EXPECT_EQ(PutStringWithFont(0, 0, "W", white, font, 0, 0), -1);
}

// A rebuild of the display takes input down; a program that reads only its pads brings it up
// again with its next pad call, as CheckKeyDown does.
TEST_F(PublicCallTest, APadCallBringsInputUpAgainAfterARebuildTookItDown) {
  // Each pad call gets its own turn with input taken down, because the first to bring it up would
  // hide one that does not.
  Start();
  ASSERT_NE(g_input.directInput, nullptr);
  using PadCall = int (*)();
  // Lambdas without captures turn into plain function pointers, which is all this table needs.
  const PadCall calls[] = {
      [] { return GetPadCount(); },
      [] { return GetPadState(0, nullptr, nullptr, nullptr); },
      [] { return GetPadButtons(0); },
      [] { return GetPadTrigger(0, PELTO_TRIGGER_LEFT); },
      [] { return GetPadStick(0, PELTO_STICK_LEFT, nullptr, nullptr); },
      [] { return SetPadVibration(0, 0, 0, 0); },
  };
  for (PadCall call : calls) {
    // Calling EndInput directly leaves input as a rebuild would, without rebuilding the display.
    // The check after it makes sure the call under test begins with DirectInput really gone.
    EndInput();
    ASSERT_EQ(g_input.directInput, nullptr);
    // The result is left aside: it depends on whether a pad is attached, while input has to come
    // up either way.
    call();
    EXPECT_NE(g_input.directInput, nullptr);
  }
}

TEST_F(PublicCallTest, KeysPadsTypedCharactersAndTheWheel) {
  Start();
  unsigned char keys[256];
  // 7 is neither up nor down, so a byte that GetKeyStates leaves unwritten fails the check for 0
  // or 1.
  std::memset(keys, 7, sizeof keys);
  EXPECT_EQ(GetKeyStates(keys), 0);
  for (int key = 0; key < 256; ++key) EXPECT_LE(keys[key], 1) << key;
  EXPECT_EQ(GetKeyStates(nullptr), -1);

  // Works with any number of pads attached: the count itself is the first index with no pad behind
  // it.
  const int pads = GetPadCount();
  EXPECT_GE(pads, 0);
  EXPECT_EQ(GetPadState(pads, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(GetPadState(-1, nullptr, nullptr, nullptr), -1);

  HWND window = g_window.mainWindow;
  // Posted messages wait in the queue until ProcessMessage takes them, so what follows does not
  // need a person at the keyboard.
  for (char c : std::string("hi")) PostMessageA(window, WM_CHAR, static_cast<WPARAM>(c), 0);
  // The high word carries the turn, with 120 to a notch. 240 and 60 make 300, which is two notches
  // and 60 left over.
  PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(GetTypedChar(), 'h');
  EXPECT_EQ(GetTypedChar(), 'i');
  // 0 says that no typed character is waiting.
  EXPECT_EQ(GetTypedChar(), 0);
  // Two whole notches, then the half notch waits for the other half.
  EXPECT_EQ(GetMouseWheel(), 2);
  // Reading the wheel takes the whole notches away; the 60 left over are kept for later messages
  // and are not reported here.
  EXPECT_EQ(GetMouseWheel(), 0);
  PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  // The 60 kept from before and the 60 just posted make 120; less 360 that is -240, or -2 notches.
  // The cast puts the negative turn into the unsigned high word, where it is read back as signed.
  PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), 0);
  PostMessageA(window, WM_CHAR, 'x', 0);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(GetMouseWheel(), -2);
  // The x posted above is waiting at this point, so the 0 that follows comes from the clearing.
  EXPECT_EQ(ClearTypedChars(), 0);
  EXPECT_EQ(GetTypedChar(), 0);
}

// A frame of presses runs from one of the program's ProcessMessage calls to the next: the
// library's own message pumping (the vertical-blank wait of FlipScreen, the keeper thread) in
// between neither ends it nor loses what comes in it.
TEST_F(PublicCallTest, PressesBelongToTheFrameBetweenTheProgramsProcessMessageCalls) {
  Start();
  // Turned on so that FlipScreen waits for the vertical blank and pumps messages meanwhile, which
  // is the disturbance this test needs.
  ASSERT_EQ(SetWaitVerticalBlank(1), 0);
  HWND window = g_window.mainWindow;
  // Press and release arrive within one frame. The button is already up when the program asks, and
  // the press must be counted all the same.
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageA(window, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(GetMouseButtonPressCount(MOUSE_LEFT), 1);
  // Posted after the program's call, so it belongs to the next frame even if the library itself
  // takes it from the queue during the flip or the sleep.
  PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, 0);
  EXPECT_EQ(FlipScreen(), 0);
  Sleep(60);  // the keeper thread's turns
  // Still the left button alone: the right press may have been received by now, but it is held
  // back until the program's own ProcessMessage.
  EXPECT_EQ(GetMouseButtonPresses(), MOUSE_LEFT);
  EXPECT_EQ(GetMouseButtonReleases(), MOUSE_LEFT);
  EXPECT_EQ(ProcessMessage(), 0);
  // The new frame shows the right press, not lost on the way, and the left one has gone from both
  // the set and the count.
  EXPECT_EQ(GetMouseButtonPresses(), MOUSE_RIGHT);
  EXPECT_EQ(GetMouseButtonPressCount(MOUSE_LEFT), 0);
  // 7 names no single button, and below -1 and 256 lie outside the 256 keys; each gives -1, while
  // a key that was merely not pressed gives 0.
  EXPECT_EQ(GetMouseButtonPressCount(7), -1);
  EXPECT_EQ(CheckKeyPressed(PELTO_KEY_ESCAPE), 0);
  EXPECT_EQ(CheckKeyPressed(-1), -1);
  EXPECT_EQ(GetKeyReleaseCount(256), -1);
}

// Characters typed into the window come back as the bytes of the encoding in force, one at a
// time; one past U+FFFF arrives as the two halves of its pair and leaves as one character.
// Run twice: with Wine's own XInput libraries, and in pads_without_xinput with none of them
// (tests/CMakeLists.txt), where the program must still start: the library is taken at run time.
TEST_F(PublicCallTest, PadsOnAMachineWithNoneReadReleasedAndRefuseBadValues) {
  // This test takes it that the machine has no controllers; with one attached the first check
  // already fails.
  Start();
  EXPECT_EQ(GetPadCount(), 0);
  for (int pad = 0; pad < PELTO_MAX_PADS; ++pad) {
    // Filled with 9 so that the zeros read back must have been written by the calls.
    int buttons = 9, x = 9, y = 9;
    // The call fails and still writes zeros, so a program that ignores the result sees a pad at
    // rest and not stale values.
    EXPECT_EQ(GetPadState(pad, &buttons, &x, &y), -1) << pad;
    EXPECT_EQ(buttons + x + y, 0) << pad;
    // An absent pad within the limit reads as released, 0, in these calls. An index at
    // PELTO_MAX_PADS or beyond is a mistake of the caller and gives -1, as checked after the loop.
    EXPECT_EQ(GetPadButtons(pad), 0) << pad;
    x = y = 9;
    EXPECT_EQ(GetPadStick(pad, PELTO_STICK_RIGHT, &x, &y), 0) << pad;
    EXPECT_EQ(x + y, 0) << pad;
    EXPECT_EQ(GetPadTrigger(pad, PELTO_TRIGGER_RIGHT), 0) << pad;
    // Vibration has nothing to act on, so here an absent pad is a failure.
    EXPECT_EQ(SetPadVibration(pad, 255, 255, 100), -1) << pad;
  }
  EXPECT_EQ(GetPadButtons(PELTO_MAX_PADS), -1);
  EXPECT_EQ(GetPadStick(0, 2, nullptr, nullptr), -1);
  EXPECT_EQ(GetPadTrigger(0, -1), -1);
  // The dead zone is refused just above 1000, while 0, no dead zone at all, is a good value.
  EXPECT_EQ(SetPadDeadZone(1001), -1);
  EXPECT_EQ(SetPadDeadZone(0), 0);
  EXPECT_EQ(SetPadDeadZone(250), 0);
  // A device change asks every controller at once; none comes.
  PostMessageA(g_window.mainWindow, WM_DEVICECHANGE, 0x0007, 0);  // DBT_DEVNODES_CHANGED
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(GetPadCount(), 0);
  // Wine reads the libraries it is to replace or leave out from this variable. When it names
  // xinput1_4, this is the run without XInput.
  const char* overrides = std::getenv("WINEDLLOVERRIDES");
  const bool withoutXInput = overrides && std::strstr(overrides, "xinput1_4");
  // The log has to say that no XInput library was found in that run, and must not say so in the
  // other; comparing the two truth values checks both.
  EXPECT_EQ(LogHas(ReadLogLines(), "XInput のライブラリが見つからないため"), withoutXInput);
  // Shut-down has to succeed with no XInput library loaded too.
  EXPECT_EQ(EndSystem(), 0);
}

TEST_F(PublicCallTest, TypedCharactersComeAsTheBytesOfTheEncodingInForce) {
  Start();
  HWND window = g_window.mainWindow;
  // Posts each UTF-16 unit as its own message, pumps once, then collects bytes until GetTypedChar
  // gives 0. Each call therefore empties the queue and starts the next one clean.
  const auto typed = [&](std::initializer_list<wchar_t> units) {
    for (wchar_t unit : units) PostMessageW(window, WM_CHAR, unit, 0);
    EXPECT_EQ(ProcessMessage(), 0);
    std::string bytes;
    for (int c; (c = GetTypedChar()) != 0;) bytes += static_cast<char>(c);
    return bytes;
  };
  ASSERT_EQ(SetTextEncoding(TEXT_ENCODING_UTF8), 0);
  // Two bytes for U+00E9 and three for U+65E5. The pair 0xD83D, 0xDE00 is 0x10000 + 0x3D x 0x400 +
  // 0x200, which is U+1F600 and takes four bytes.
  EXPECT_EQ(typed({L'\u00E9', L'\u65E5', 0xD83D, 0xDE00}), "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  // A character an input method made comes as its own message, and arrives whole all the same.
  PostMessageW(window, WM_IME_CHAR, L'\u8A9E', 0);
  // No units are posted by this call: it pumps and collects what the input method message above
  // brought.
  EXPECT_EQ(typed({}), "\xE8\xAA\x9E");
  // The encoding may change while the system runs, and the characters typed from then on follow
  // it.
  ASSERT_EQ(SetTextEncoding(TEXT_ENCODING_SHIFT_JIS), 0);
  // U+65E5 is 93 FA in Shift JIS. U+00E9 has no place in that encoding and comes as a question
  // mark.
  EXPECT_EQ(typed({L'a', L'\u65E5', L'\u00E9'}), "a\x93\xFA?");
}

// Under UTF-8 every file name may hold any character: a picture with its alpha file, a sound, a
// music and a download in a folder and under names in two languages.
TEST_F(PublicCallTest, FilesNamedInAnyLanguageOpenUnderUtf8) {
  // Makes the files through the wide Windows calls, so their names are right whatever the library
  // does with its own.
  const auto write = [](const wchar_t* name, const Bytes& bytes) {
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  };
  // A white picture of 4 x 2 whose alpha file leaves its left half out.
  const auto bmp = [](std::uint8_t left, std::uint8_t right) {
    // A row is 4 pixels of 3 equal bytes, 12 in all. BMP rows are filled up to a multiple of four,
    // so this width needs no filling.
    BmpFields fields;
    fields.width = 4;
    fields.height = 2;
    fields.bitCount = 24;
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < 4; ++x) fields.pixels.insert(fields.pixels.end(), 3, x < 2 ? left : right);
    return MakeBmp(fields);
  };
  // Relative to the current directory, like the names the library is given below.
  ASSERT_TRUE(CreateDirectoryW(L"\u30B2\u30FC\u30E0", nullptr));  // ゲーム
  write(L"\u30B2\u30FC\u30E0\\\u00E9.bmp", bmp(255, 255));
  // The alpha file has the picture's name with _a before the extension: black, 0, for the two left
  // columns and white, 255, for the two right ones.
  write(L"\u30B2\u30FC\u30E0\\\u00E9_a.bmp", bmp(0, 255));
  write(L"\u30B2\u30FC\u30E0\\\u00E9.wav", ToneFile());
  const std::string moviePath = TestMoviePath();  // the build tree's: ASCII
  // Widens each byte to one unit, which gives the right path only while the path is ASCII.
  const std::wstring movie(moviePath.begin(), moviePath.end());
  ASSERT_TRUE(CopyFileW(movie.c_str(), L"\u30B2\u30FC\u30E0\\\u00E9.avi", FALSE));

  SetTextEncoding(TEXT_ENCODING_UTF8);
  Start();
  // The u8 literals are UTF-8 however the compiler encodes plain strings. The lambda below copies
  // the same bytes into a std::string, the kind of text the public calls take.
  const std::u8string folder = u8"ゲーム/";
  const auto name = [&](const char8_t* file) {
    const std::u8string whole = folder + file;
    return std::string(whole.begin(), whole.end());
  };
  const int picture = LoadGraphFromFile(name(u8"é.bmp").c_str());
  ASSERT_NE(picture, -1);
  // A blue ground, so that the part left out by the alpha file shows blue and the drawn part
  // white.
  EXPECT_EQ(PutBox(0, 0, 8, 8, MakeColor(0, 0, 255), 1), 0);
  EXPECT_EQ(PutGraph(0, 0, picture, 1), 0);
  EXPECT_EQ(BackPixel(0, 0), MakeColor(0, 0, 255) & ColorBits());  // alpha 0: left out
  EXPECT_EQ(BackPixel(3, 0), MakeColor(255, 255, 255) & ColorBits());
  const std::string sound = name(u8"é.wav");
  // Loading sound needs a device. On a machine without one these two checks are passed over and
  // the rest of the test goes on.
  if (g_sound.object) {
    EXPECT_NE(LoadSoundFromFile(sound.c_str()), -1);
    EXPECT_NE(LoadMusicFromFile(sound.c_str()), -1);
  }
  const int played = LoadGraphFromFile(name(u8"é.avi").c_str());
  ASSERT_NE(played, -1);
  EXPECT_EQ(StartGraphMovie(played), 0);
  EXPECT_EQ(GetGraphMovieState(played), 1);
  // The same name without its accent is another file.
  EXPECT_EQ(LoadGraphFromFile(name(u8"e.bmp").c_str()), -1);

  // A server within the test answers with a two-byte body; its port is known only at run time, so
  // the address is put together from it.
  HttpServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  // The second argument names the file the body is written to.
  const int request = HttpGet(url.c_str(), name(u8"日本.txt").c_str());
  ASSERT_NE(request, -1);
  EXPECT_TRUE(WaitFor([&] {
    ProcessMessage();
    // -1 means still under way. ProcessMessage is called at each turn, as a program would do while
    // it waits.
    return GetHttpRequestResult(request, nullptr, nullptr, nullptr) != -1;
  }));
  EXPECT_EQ(GetHttpRequestResult(request, nullptr, nullptr, nullptr), 0);
  // Opened by its wide name: it exists only if the library turned the UTF-8 bytes into these very
  // characters.
  HANDLE file = CreateFileW(L"\u30B2\u30FC\u30E0\\\u65E5\u672C.txt", GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  // A screenshot saved under such a name loads back as the screen it was.
  ASSERT_EQ(SaveGraphToFile(SCREEN_BACK, name(u8"画面.png").c_str()), 0);
  // The same name goes through the library twice, once to write and once to read, and the size
  // shows that the whole screen was saved.
  const int shot = LoadGraphFromFile(name(u8"画面.png").c_str());
  ASSERT_NE(shot, -1);
  int width = 0, height = 0;
  EXPECT_EQ(QueryGraphSize(shot, &width, &height), 0);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

// Called by EnumFontFamiliesEx for a family that matches. One is enough, so it sets the caller's
// flag through the pointer passed as LPARAM and returns 0 to end the enumeration; with no match it
// is not called and the flag stays false.
int CALLBACK NoteFontFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM seen) {
  *reinterpret_cast<bool*>(seen) = true;
  return 0;
}

// A face nothing installed is there for this program once its file is loaded, for no other
// program, and no longer once the system has ended.
TEST_F(PublicCallTest, FontFilesServeThisProgramAloneUntilEndSystem) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The program's own folder with its last separator, where the font file and font_probe.exe are
  // expected.
  const std::string folder = std::string(path).substr(0, std::string(path).find_last_of("\\/") + 1);
  // What another program answers, "found" or "absent", when asked for a family.
  const auto othersSee = [&](const char* family) {
    // cmd takes the outer quotes away: the program's own quotes stay.
    const std::string command =
        "\"\"" + folder + "font_probe.exe\" \"" + std::string(family) + "\"\"";
    // The probe runs as a process of its own, so it answers for what other programs can see, not
    // for fonts loaded into this one.
    std::FILE* probe = _popen(command.c_str(), "r");
    // Zeroed, so if the probe cannot be started the answer is an empty string, which matches
    // neither "found" nor "absent" and fails the check.
    char answer[16] = {};
    if (probe) {
      std::fgets(answer, sizeof answer, probe);
      _pclose(probe);
    }
    // The line end the probe prints is cut off, be it one character or two.
    return std::string(answer, std::strcspn(answer, "\r\n"));
  };
  const auto weSee = [] {
    LOGFONTA family{};
    // Asks for the family in whatever character set it has; a set named here could hide a font
    // that is there.
    family.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(family.lfFaceName, "Comic Neue");
    // A memory device context is enough to list fonts, so this question can be asked without a
    // running system, as is done after EndSystem.
    HDC dc = CreateCompatibleDC(nullptr);
    bool found = false;
    EnumFontFamiliesExA(dc, &family, NoteFontFamily, reinterpret_cast<LPARAM>(&found), 0);
    DeleteDC(dc);
    return found;
  };

  Start();
  // A face that is not there is refused and not quietly replaced; without this the later success
  // would prove nothing about the file.
  EXPECT_EQ(CreateFontToHandle("Comic Neue", 20, -1, 0, -1, -1), -1);
  ASSERT_EQ(LoadFontFile((folder + "ComicNeue-Regular.otf").c_str()), 1);
  const int font = CreateFontToHandle("Comic Neue", 20, -1, FONT_SMOOTH, -1, -1);
  ASSERT_NE(font, -1);
  char face[32] = {};
  // The result is the length of the name without its closing zero: "Comic Neue" has 10 characters.
  EXPECT_EQ(QueryFontFace(font, face, sizeof face), 10);
  EXPECT_STREQ(face, "Comic Neue");
  EXPECT_EQ(PutStringWithFont(0, 0, "Comic", MakeColor(255, 255, 255), font, 0, 0), 0);
  EXPECT_TRUE(weSee());
  EXPECT_EQ(othersSee("Comic Neue"), "absent");
  // Shows that the probe works: if it always said "absent", the check above would pass for the
  // wrong reason.
  EXPECT_EQ(othersSee("DejaVu Sans"), "found");  // it sees what the system has
  // Ended here and not left to TearDown, because the last check is about what shut-down takes
  // away.
  ASSERT_EQ(EndSystem(), 0);
  EXPECT_FALSE(weSee());
}

TEST_F(PublicCallTest, ClocksPresentsAndTheProgramsLogLines) {
  Start();
  const int start = GetClockMs();
  EXPECT_GE(start, 0);
  Sleep(30);
  // The limit lies 5 ms below the sleep, as the clock and the sleep may each be off by a tick.
  EXPECT_GE(GetClockMs() - start, 25);
  const int presents = GetPresentCount();
  EXPECT_EQ(FlipScreen(), 0);
  // A flip adds exactly one to the count.
  EXPECT_EQ(GetPresentCount(), presents + 1);
  EXPECT_EQ(WaitVerticalBlank(0), 0);

  EXPECT_EQ(WriteLogLine("the program's own line"), 0);
  EXPECT_EQ(WriteLogLine(nullptr), -1);
  EXPECT_TRUE(LogHas(ReadLogLines(), "the program's own line"));
  // The cursor stands just past the line written last. The call with null came in between, so this
  // also shows that it left no line of its own.
  EXPECT_STREQ(g_onScreenLog.lines[g_onScreenLog.cursor - 1], "the program's own line");
  EXPECT_EQ(SetOnScreenLogVisible(1), 0);
  EXPECT_EQ(g_onScreenLog.visible, 1);
  // A flip while the log is shown has to succeed as well.
  EXPECT_EQ(FlipScreen(), 0);
  EXPECT_EQ(SetOnScreenLogVisible(0), 0);
}

TEST_F(PublicCallTest, MoviesPauseSeekAndPlayThroughTheirGraph) {
  Start();
  const int movie = LoadGraphFromFile(TestMoviePath().c_str());
  ASSERT_NE(movie, -1);
  // Loading alone does not start a movie: 0 is halted, 1 is playing.
  EXPECT_EQ(GetGraphMovieState(movie), 0);
  EXPECT_EQ(StartGraphMovie(movie), 0);
  EXPECT_EQ(GetGraphMovieState(movie), 1);
  // A movie moves on as its graph is drawn, frame after frame.
  const auto play = [&](int milliseconds) {
    // Draws and pumps for the given time by the library's clock. The short sleep keeps the loop
    // from taking a whole processor, at no more than about a hundred draws a second.
    const int start = GetClockMs();
    while (GetClockMs() - start < milliseconds) {
      EXPECT_EQ(PutGraph(0, 0, movie, 0), 0);
      EXPECT_EQ(ProcessMessage(), 0);
      Sleep(10);
    }
  };
  play(500);
  EXPECT_EQ(HaltGraphMovie(movie), 0);
  EXPECT_EQ(GetGraphMovieState(movie), 0);
  const int paused = GetGraphMoviePosition(movie);
  // Far below the 500 ms played, which leaves room for a slow start; it shows only that the movie
  // did move.
  EXPECT_GT(paused, 100);
  // The graph is drawn just as before, so the position standing still is due to the halt and not
  // to a lack of draws.
  play(200);
  EXPECT_EQ(GetGraphMoviePosition(movie), paused);
  EXPECT_EQ(SeekGraphMovie(movie, 1000), 0);
  // Exact, since the movie is halted and nothing moves it after the seek.
  EXPECT_EQ(GetGraphMoviePosition(movie), 1000);
  EXPECT_EQ(SeekGraphMovie(movie, -1), -1);
  // Played again from the place sought, and on from there.
  EXPECT_EQ(StartGraphMovie(movie), 0);
  EXPECT_EQ(GetGraphMovieState(movie), 1);
  play(400);
  // From 1000 another 400 ms should lead to about 1400. The two limits catch a start from the
  // beginning or from the old place, and one that runs far ahead.
  EXPECT_GT(GetGraphMoviePosition(movie), 1000);
  EXPECT_LT(GetGraphMoviePosition(movie), 1800);
  const int picture = CreateBlankGraph(4, 4, 0);
  // An ordinary graph is a good handle but has no movie, so it gets -1, the same answer as the
  // deleted movie below.
  EXPECT_EQ(GetGraphMovieState(picture), -1);
  EXPECT_EQ(DeleteGraph(movie), 0);
  EXPECT_EQ(GetGraphMovieState(movie), -1);
}

// Sounds and music through the frame: the pump (and the keeper thread) refill the music, a sound
// handle is refused where a music one is asked for and the other way round, and shut-down
// stops and releases everything, leaving no tracked block behind.
TEST_F(PublicCallTest, SoundsAndMusicPlayThroughTheFrameAndEndWithTheSystem) {
  // Taken before Start, so that what the system allocates in starting up is counted too and has to
  // be given back by EndSystem.
  const TrackedMemoryMark mark;
  Start();
  const int sound = LoadSoundFromMemory(ToneFile().data(), ToneSize());
  ASSERT_NE(sound, -1);
  // Four seconds, twice the length of the music's buffer, so it cannot play to its end without
  // being refilled.
  const Bytes longTone = PcmWave(Tone(440, 22050, 2, 22050 * 4), 2, 22050);
  const int music = LoadMusicFromMemory(longTone.data(), static_cast<int>(longTone.size()));
  ASSERT_NE(music, -1);
  for (const Call& call : SoundCallsOn(sound)) {
    // Only the calls of the other kind are run; DeleteSound and its family would act on this
    // handle, which is still needed.
    if (std::strstr(call.name, "Music")) {
      EXPECT_EQ(call.run(), -1) << call.name;
    }
  }
  for (const Call& call : SoundCallsOn(music)) {
    if (std::strstr(call.name, "Sound")) {
      EXPECT_EQ(call.run(), -1) << call.name;
    }
  }

  // Started looped, since the half-second tone would otherwise be over long before it is asked for
  // again.
  EXPECT_EQ(StartSound(sound, 1), 0);
  EXPECT_EQ(GetSoundState(sound), 1);
  EXPECT_EQ(StartMusic(music, 0), 0);
  const int start = GetClockMs();
  // Longer than the buffer holds. The loop pumps as a program's main loop does, and the refilling
  // happens along the way.
  while (GetClockMs() - start < 2500) {
    EXPECT_EQ(ProcessMessage(), 0);
    Sleep(5);
  }
  // Past its 2-second buffer: the pump refilled it.
  EXPECT_EQ(GetMusicState(music), 1);
  // Within 300 ms: the device and the clock are read at different moments and the position moves
  // in steps.
  EXPECT_NEAR(GetMusicPosition(music), 2500, 300);
  EXPECT_EQ(PauseMusic(music), 0);
  EXPECT_EQ(GetMusicState(music), 0);
  EXPECT_EQ(SeekMusic(music, 100), 0);
  // Exact, since the music is paused.
  EXPECT_EQ(GetMusicPosition(music), 100);
  // Both are playing again when EndSystem comes, which is the case the end of the test is about.
  EXPECT_EQ(StartMusic(music, 1), 0);
  EXPECT_EQ(GetSoundState(sound), 1) << "a looped sound plays on";
  EXPECT_EQ(LoadSoundFromFile("no such file.wav"), -1);
  EXPECT_TRUE(LogHas(ReadLogLines(), "音声ファイル no such file.wav を開けませんでした"));
  // 30 bytes are fewer than the 44 that the headers of a plain PCM WAV file take, so there is a
  // beginning but no sound data.
  const int broken = LoadSoundFromMemory(longTone.data(), 30);
  EXPECT_EQ(broken, -1);

  // Everything still playing is stopped and released by shut-down.
  EXPECT_EQ(EndSystem(), 0);
  // Checked straight after shut-down; neither the sound nor the music was deleted by the test.
  mark.ExpectReturned();
  const std::vector<std::string> lines = ReadLogLines();
  EXPECT_TRUE(LogHas(lines, "DirectSound の終了処理は正常に終了しました"));
}

// While the application is inactive the program waits in the pump, which goes on refilling the
// music: after an inactive spell longer than its 2-second buffer it still plays, at the place the
// time says, and the device never ran past what was written.
TEST_F(PublicCallTest, MusicPlaysOnWhileTheProgramWaitsInactive) {
  Start();
  // Six seconds, so the music cannot reach its end during the wait of three.
  const Bytes longTone = PcmWave(Tone(440, 22050, 2, 22050 * 6), 2, 22050);
  const int music = LoadMusicFromMemory(longTone.data(), static_cast<int>(longTone.size()));
  ASSERT_NE(music, -1);
  ASSERT_EQ(StartMusic(music, 0), 0);
  const int start = GetClockMs();
  // Set directly in place of a real loss of focus. The program is not set to run while inactive,
  // so the next ProcessMessage will not return by itself.
  g_window.active = 0;
  // The wake-up has to come from another thread, because this one is held in the pump. It is
  // posted to the thread's queue and not to a window.
  std::thread activate([] {
    Sleep(3000);
    PostThreadMessageA(g_window.mainThreadId, WM_ACTIVATEAPP, TRUE, 0);
  });
  EXPECT_EQ(ProcessMessage(), 0);  // back when the application is active again
  activate.join();
  const int waited = GetClockMs() - start;
  // Shows that the call really waited: a pump that returned at once would leave the checks below
  // with nothing to prove. The 100 ms allow for the clock.
  EXPECT_GE(waited, 2900);
  EXPECT_EQ(GetMusicState(music), 1);
  // The time was taken just after the music started, so the time waited is also the place it
  // should have reached.
  EXPECT_NEAR(GetMusicPosition(music), waited, 300);
  // Counts the times the device found nothing new to play. The position alone would not show this,
  // as it could be right after a gap.
  EXPECT_EQ(GetHandleRecord(&g_sound.music, music)->ring.starved, 0u);
}

// Without an audio device the system starts and runs on; every sound call says -1. Runs in the
// ctest entry public_calls_without_audio (PELTO_NO_AUDIO=1).
TEST_F(PublicCallTest, WithoutAnAudioDeviceEverySoundCallFailsAndTheProgramGoesOn) {
  // Skipped elsewhere: with a device present these calls would succeed.
  const char* noAudio = std::getenv("PELTO_NO_AUDIO");
  if (!noAudio || std::strcmp(noAudio, "1") != 0) GTEST_SKIP() << "runs with PELTO_NO_AUDIO=1";
  Start();
  EXPECT_EQ(g_sound.object, nullptr);
  // The table of running calls, used here on a started system and therefore by name: EndSystem and
  // the other families are left out. Loading a good WAV from memory is among the entries, so the
  // refusal is due to the device and not to bad data.
  const std::vector<Call> calls = RunningCalls();
  for (const Call& call : calls) {
    if (std::strstr(call.name, "Sound") || std::strstr(call.name, "Music")) {
      EXPECT_EQ(call.run(), -1) << call.name;
    }
  }
  // The other families go on working after all those failures.
  EXPECT_EQ(PutBox(0, 0, 8, 8, MakeColor(0, 255, 0), 1), 0);
  EXPECT_EQ(BackPixel(2, 2), MakeColor(0, 255, 0) & ColorBits());
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(EndSystem(), 0);
}

TEST_F(PublicCallTest, ConnectionsOfThisLibraryTalkOverLoopback) {
  Start();
  int client = -1, server = -1;
  // Both ends belong to this library, and the listening socket is still open afterwards, as the
  // next line asks for its port.
  ASSERT_TRUE(ConnectLibraryPair(&client, &server));
  const int port = GetListenNetWorkPort();
  EXPECT_EQ(NetWorkSend(client, "hello", 5), 0);
  // A negative length is refused. The wait for exactly five bytes below shows that it sent nothing
  // either.
  EXPECT_EQ(NetWorkSend(client, "x", -1), -1);
  // The data arrives some time after the send returns, so the test pumps until all five bytes are
  // there before it reads.
  ASSERT_TRUE(WaitFor([&] {
    ProcessMessage();
    return GetNetWorkDataLength(server) == 5;
  }));
  // Zeroed and longer than the five bytes received, since the library delivers bytes and the
  // comparison below needs a closing zero.
  char text[8] = {};
  EXPECT_EQ(NetWorkRecvToPeek(server, text, 5), 0);
  // Peeking left all five bytes waiting.
  EXPECT_EQ(GetNetWorkDataLength(server), 5);
  // All or nothing: the refused read takes none of the bytes, and the one after it still gets the
  // whole word.
  EXPECT_EQ(NetWorkRecv(server, text, 6), -1);  // more than is waiting
  EXPECT_EQ(NetWorkRecv(server, text, 5), 0);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(GetNetWorkDataLength(server), 0);

  unsigned char address[4] = {};
  int peerPort = 0;
  EXPECT_EQ(GetNetWorkPeer(client, address, &peerPort), 0);
  EXPECT_EQ(std::vector<int>(address, address + 4), std::vector<int>({127, 0, 0, 1}));
  // The client's other end is the port this library listens on.
  EXPECT_EQ(peerPort, port);
  EXPECT_EQ(GetNetWorkPeer(server, nullptr, &peerPort), 0);
  // The system chose the client's port when it connected, so only its being there can be checked.
  EXPECT_GT(peerPort, 0);

  EXPECT_EQ(CloseConnection(client), 0);
  // A closed connection's handle is no longer valid, for asking or for closing again.
  EXPECT_EQ(GetNetWorkAcceptState(client), -1);
  EXPECT_EQ(CloseConnection(client), -1);
  EXPECT_EQ(StopListening(), 0);
  // No port to give once listening has stopped.
  EXPECT_EQ(GetListenNetWorkPort(), -1);
}

TEST_F(PublicCallTest, HttpRequestsKeepTheirBodyUntilDeleted) {
  Start();
  // Two prepared answers, used in the order of the requests: one with a body, then one that
  // reports a missing page.
  HttpServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nhello world"},
                     {"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"}});
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  // Taken after Start, unlike in the sound test: the system is still running at the check, so only
  // what the requests allocate may count.
  const TrackedMemoryMark mark;
  // Waits while the result is -1. A handle that is refused gives -2 and ends the wait too, so it
  // shows up in the check of the result and does not use up the time.
  const auto finish = [](int request) {
    EXPECT_NE(request, -1);
    EXPECT_TRUE(WaitFor([&] {
      ProcessMessage();
      return GetHttpRequestResult(request, nullptr, nullptr, nullptr) != -1;
    }));
  };
  const int request = HttpGet((url + "/hello").c_str(), nullptr);
  finish(request);
  int detail = 0, length = 0, received = 0;
  EXPECT_EQ(GetHttpRequestResult(request, &detail, &length, &received), 0);
  EXPECT_EQ(length, 11);
  EXPECT_EQ(received, 11);
  char text[16] = {};
  // The result is the length of the whole body, 11, even though five bytes were asked for; a
  // program can tell from it that there is more. No closing zero fits in five bytes, so the zeros
  // text began with end the string.
  EXPECT_EQ(GetHttpResponse(request, text, 5), 11);
  EXPECT_STREQ(text, "hello");
  // The body can be read again from its beginning; the first read used nothing up.
  EXPECT_EQ(GetHttpResponse(request, text, sizeof text), 11);
  EXPECT_STREQ(text, "hello world");
  EXPECT_EQ(GetHttpResponse(request, nullptr, 4), -1);
  EXPECT_EQ(DeleteHttpRequest(request), 0);
  EXPECT_EQ(DeleteHttpRequest(request), -1);
  // With the request gone the answer changes to -2, which sets it apart from one still running.
  EXPECT_EQ(GetHttpRequestResult(request, nullptr, nullptr, nullptr), -2);

  const int missing = HttpGet((url + "/missing").c_str(), nullptr);
  finish(missing);
  // The request has ended, but as a failure: 2 here, with the reason in detail. The outputs that
  // are not wanted may be null.
  EXPECT_EQ(GetHttpRequestResult(missing, &detail, nullptr, nullptr), 2);
  EXPECT_EQ(detail, 1);
  // A failed request has no body to give, yet its handle stays valid until it is deleted.
  EXPECT_EQ(GetHttpResponse(missing, text, sizeof text), -1);
  EXPECT_EQ(DeleteHttpRequest(missing), 0);
  // Both requests are deleted by now, so the blocks they held must have been given back while the
  // system goes on.
  mark.ExpectReturned();

  // Refused at once with -1, so no request is made that would need deleting: another scheme, no
  // address, and a body of four bytes with no pointer to it.
  EXPECT_EQ(HttpGet("ftp://127.0.0.1/", nullptr), -1);
  EXPECT_EQ(HttpGet(nullptr, nullptr), -1);
  EXPECT_EQ(HttpPost((url + "/").c_str(), nullptr, 4, nullptr), -1);
}

}  // namespace
