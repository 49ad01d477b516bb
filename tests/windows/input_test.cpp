#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "fake_direct_input.h"
#include "input/input.h"
#include "input/input_state.h"
#include "input/key_tables.h"
#include "input/pad_directinput.h"
#include "input/pad_slots.h"
#include "input/press_counts.h"
#include "log_fixture.h"
#include "pelto.h"
#include "test_window.h"
#include "wait_for.h"
#include "window.h"
#include "window_state.h"

// The tables carry the platform's numbers.
static_assert(kDikEscape == DIK_ESCAPE && kDikReturn == DIK_RETURN &&
              kDikNumpadEnter == DIK_NUMPADENTER && kDikYen == DIK_YEN && kDikAt == DIK_AT &&
              kDikColon == DIK_COLON && kDikSemicolon == DIK_SEMICOLON &&
              kDikBackslash == DIK_BACKSLASH && kDikPause == DIK_PAUSE &&
              kDikDivide == DIK_DIVIDE && kDikRMenu == DIK_RMENU && kDikDelete == DIK_DELETE &&
              kDikF11 == DIK_F11 && kDikF12 == DIK_F12 && kDikZ == DIK_Z && kDik0 == DIK_0 &&
              kDikNumpad0 == DIK_NUMPAD0 && kDikDecimal == DIK_DECIMAL && kDikNext == DIK_NEXT);
// A wrong constant stops the build, so no test has to run to find it. kDikRo is set against
// DIK_ABNT_C1, the platform's name for the same code.
static_assert(kDikEquals == DIK_EQUALS && kDikApostrophe == DIK_APOSTROPHE &&
              kDikGrave == DIK_GRAVE && kDikNumLock == DIK_NUMLOCK && kDikOem102 == DIK_OEM_102 &&
              kDikF13 == DIK_F13 && kDikF15 == DIK_F15 && kDikKana == DIK_KANA &&
              kDikRo == DIK_ABNT_C1 && kDikConvert == DIK_CONVERT &&
              kDikNoConvert == DIK_NOCONVERT && kDikNumpadEquals == DIK_NUMPADEQUALS &&
              kDikCircumflex == DIK_CIRCUMFLEX && kDikUnderline == DIK_UNDERLINE &&
              kDikKanji == DIK_KANJI && kDikNumpadComma == DIK_NUMPADCOMMA &&
              kDikSysRq == DIK_SYSRQ && kDikLWin == DIK_LWIN && kDikRWin == DIK_RWIN &&
              kDikApps == DIK_APPS);
static_assert(kVkOemMinus == VK_OEM_MINUS && kVkOem5 == VK_OEM_5 && kVkOemPlus == VK_OEM_PLUS &&
              kVkOem1 == VK_OEM_1 && kVkOem3 == VK_OEM_3 && kVkOem102 == VK_OEM_102 &&
              kVkRMenu == VK_RMENU && kVkScroll == VK_SCROLL && kVkDivide == VK_DIVIDE &&
              kVkF1 == VK_F1 && kVkNumpad0 == VK_NUMPAD0 && kVkDelete == VK_DELETE &&
              kVkMButton == VK_MBUTTON);
// VK_F1 is 0x70 and VK_F13 is 0x7C, twelve further on, so counting up from kVkF1 reaches F13
// without a gap.
static_assert(kVkConvert == VK_CONVERT && kVkNonConvert == VK_NONCONVERT &&
              kVkSnapshot == VK_SNAPSHOT && kVkLWin == VK_LWIN && kVkRWin == VK_RWIN &&
              kVkApps == VK_APPS && kVkNumLock == VK_NUMLOCK && kVkF1 + 12 == VK_F13);

namespace {

using Lines = std::vector<std::string>;

class InputTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    CoInitialize(nullptr);
    window_ = CreateTestWindow(320, 240);
    ASSERT_NE(window_, nullptr);
    // The code under test finds its window through g_window, so the fields are filled by hand
    // here: window mode, scale 1, active, no close request and the cursor shown. Tests change
    // single fields from this base.
    g_window.mainWindow = window_;
    g_window.windowMode = 1;
    g_window.windowScale = 1.0;
    g_window.active = 1;
    g_window.closeRequested = 0;
    g_window.cursorApplied = 1;
    // Takes away the messages left by creating the window, so that a test meets those it caused
    // itself.
    PumpTestMessages();
  }
  void TearDown() override {
    // Stand-ins are not released through EndInput: they live on the test's stack.
    if (!usesStandIns_) EndInput();
    g_input = InputState{};
    g_directPads = DirectPadState{};
    StopPads();
    g_window.mainWindow = nullptr;
    g_window.closeRequested = 0;
    DestroyWindow(window_);
    PumpTestMessages();
    CoUninitialize();
    LogFileTest::TearDown();
  }

  // A keyboard stand-in in place of the device, with a change event.
  void UseKeyboard(FakeInputDevice* keyboard) {
    usesStandIns_ = true;
    // Replaces the whole state, so lastPollTime, keyState and keyboardBuffered have to be set
    // after this call and not before it.
    g_input = InputState{};
    g_input.directInput = reinterpret_cast<IDirectInput7A*>(1);  // only tested for null
    g_input.keyboard = keyboard;
    g_input.keyboardEvent = event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }

  // Runs RefreshKeyState with the last poll at the current millisecond, until a run starts and
  // ends within that millisecond; the result of that run. Before each run the device's read
  // count is cleared and, with `signalled`, the change event set again, so a run that crossed a
  // millisecond leaves nothing behind.
  int RefreshWithinTheSameMillisecond(FakeInputDevice* device, bool signalled) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      device->stateReads = 0;
      if (signalled) SetEvent(event_);
      const DWORD before = timeGetTime();
      g_input.lastPollTime = before;
      const int result = RefreshKeyState();
      // The clock reads the same before and after, so RefreshKeyState saw that same millisecond in
      // between and its result counts. Otherwise the poll may have been due by time, and the run
      // is repeated from a fresh start.
      if (timeGetTime() == before) return result;
    }
    // Reached after 1000 runs that each crossed a millisecond. The -1 matches neither result the
    // callers expect, so their own check fails as well.
    ADD_FAILURE() << "the clock never stood still for one read";
    return -1;
  }

  HWND window_ = nullptr;
  // The test's own copy of the handle in g_input, still at hand for SetEvent, the wait and
  // CloseHandle.
  HANDLE event_ = nullptr;
  bool usesStandIns_ = false;
};

// The event goes through the system to the window with the focus, so the caller brings the test
// window to the foreground first and pumps messages afterwards. The scan code is sent along with
// the virtual key, since DirectInput's key codes follow scan codes.
void SendKey(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

// A button event goes to the window under the cursor, so the caller first puts the cursor over the
// test window.
void SendMouseButton(DWORD flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof input);
}

// The cursor's display count, left as it was.
int CursorCount() {
  // ShowCursor changes the count and returns the new value, so the old one is the result less 1,
  // and the second call undoes the change. With the count at -1, the first call returns 0 and the
  // answer is -1.
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

TEST_F(InputTest, SetUpLogsEachStepAndShutDownReleasesOnce) {
  ASSERT_EQ(InitInput(), 0);
  EXPECT_NE(g_input.directInput, nullptr);
  EXPECT_NE(g_input.keyboard, nullptr);
  EXPECT_NE(g_input.keyboardEvent, nullptr);
  EXPECT_EQ(CountPads(), 0);  // no joystick under the test display
  EXPECT_EQ(InitInput(), 0);       // already up: nothing is done or logged again
  const Lines setUp = {
      "T:DirectInput関係初期化処理",
      "T:\tDirectInputオブジェクトの取得中... 成功",
      "T:\t\t引き続き初期化処理... 初期化成功",
      "T:\tジョイパッドの初期化... ",
      "T:\tジョイパッドの初期化は正常に終了しました",
      "T:\tキーボードデバイスの初期化... 初期化成功",
      "T:DirectInput 関連の初期化は正常に終了しました",
  };
  // The whole log is compared, so a second set of lines from the repeated InitInput would fail
  // here.
  EXPECT_EQ(ReadLogLines(), setUp);

  EXPECT_EQ(EndInput(), 0);
  EXPECT_EQ(g_input.directInput, nullptr);
  EXPECT_EQ(g_input.keyboard, nullptr);
  EXPECT_EQ(g_input.keyboardEvent, nullptr);
  // Ending again also returns 0 but finds nothing to release: the log gains a single closing line
  // from the two calls.
  EXPECT_EQ(EndInput(), 0);
  Lines expected = setUp;
  expected.push_back("T:DirectInput 関連の終了処理... 完了");
  EXPECT_EQ(ReadLogLines(), expected);
}

TEST_F(InputTest, CheckKeyDownSetsInputUpOnFirstUseThenFollowsEscape) {
  // The first call brings DirectInput up and answers with the set-up's result.
  EXPECT_EQ(CheckKeyDownBody(kDikEscape), 0);
  ASSERT_NE(g_input.keyboard, nullptr);
  // SendInput reaches the foreground window, so this has to come before the key is sent.
  SetForegroundWindow(window_);
  SendKey(VK_ESCAPE, false);
  // A sent key arrives some time later, so the state is asked again and again, with messages
  // pumped before each try, until it turns or the wait runs out.
  EXPECT_TRUE(WaitFor([] {
    PumpTestMessages();
    return CheckKeyDownBody(kDikEscape) == 1;
  }, 5000)) << "Escape held";
  EXPECT_EQ(CheckKeyDownBody(kDikReturn), 0);
  SendKey(VK_ESCAPE, true);
  EXPECT_TRUE(WaitFor([] {
    PumpTestMessages();
    return CheckKeyDownBody(kDikEscape) == 0;
  }, 5000)) << "Escape released";
}

TEST_F(InputTest, WithoutADeviceTheSystemKeyStateAnswers) {
  // After a close request nothing brings DirectInput up again.
  g_window.closeRequested = 1;
  // The table is indexed by virtual-key code, and bit 0x80 means down. SetKeyboardState changes
  // the calling thread's table only, so no real key is pressed.
  BYTE keys[256] = {};
  keys[VK_RETURN] = 0x80;
  keys['Q'] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  struct Case {
    int code;
    int down;
  };
  // Both Enter keys share VK_RETURN, so setting that one entry makes both codes read as down.
  // Codes -1 and 256 lie just outside the 256 keys and read as up.
  const Case cases[] = {{kDikReturn, 1}, {kDikNumpadEnter, 1}, {kDikQ, 1},
                        {kDikEscape, 0}, {kDikW, 0},           {-1, 0},
                        {256, 0}};
  for (const Case& c : cases) EXPECT_EQ(CheckKeyDownBody(c.code), c.down) << "code " << c.code;
  EXPECT_EQ(g_input.directInput, nullptr);
  // With the shared entry cleared, the keypad's Enter has to read as up too.
  keys[VK_RETURN] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(CheckKeyDownBody(kDikNumpadEnter), 0);
}

TEST_F(InputTest, DeviceIsReadOncePerMillisecondUnlessItSignalsAChange) {
  FakeInputDevice keyboard;
  keyboard.state[kDikEscape] = 0x80;
  UseKeyboard(&keyboard);

  // Five milliseconds in the past, so the read is due by time alone, without the event being set.
  g_input.lastPollTime = timeGetTime() - 5;
  EXPECT_EQ(RefreshKeyState(), 1);
  EXPECT_EQ(keyboard.stateReads, 1);
  EXPECT_EQ(g_input.keyState[kDikEscape], 0x80);

  // Result 0 means that the device was not asked and the state read before stands.
  EXPECT_EQ(RefreshWithinTheSameMillisecond(&keyboard, false), 0);
  EXPECT_EQ(keyboard.stateReads, 0);

  // A change signalled within the millisecond is read, and the signal taken back.
  EXPECT_EQ(RefreshWithinTheSameMillisecond(&keyboard, true), 1);
  EXPECT_EQ(keyboard.stateReads, 1);
  // A wait of zero returns at once. On a manual-reset event WAIT_TIMEOUT proves that
  // RefreshKeyState reset it; otherwise the same change would look new at the next call.
  EXPECT_EQ(WaitForSingleObject(event_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event_);
}

// The two lists are handed out one result per call to GetDeviceState and Acquire; the three
// numbers are the expected return value and how often each call was made.
struct ReadFailureCase {
  const char* name;
  std::vector<HRESULT> stateResults, acquireResults;
  int refreshed, reads, acquires;
};

TEST_F(InputTest, FailedReadReacquiresOnceOrKeepsTheOldState) {
  // In the first row the read fails, acquiring works and the second read succeeds: 2 reads, 1
  // acquire, result 1. In the second, acquiring fails, so there is no second read. In the third,
  // the second read fails as well and there is no further try.
  const ReadFailureCase cases[] = {
      {"read again after acquiring", {DIERR_NOTACQUIRED, DI_OK}, {DI_OK}, 1, 2, 1},
      {"acquiring fails", {DIERR_NOTACQUIRED}, {DIERR_OTHERAPPHASPRIO}, 0, 1, 1},
      {"second read fails", {DIERR_INPUTLOST, DIERR_INPUTLOST}, {DI_OK}, 0, 2, 1},
  };
  for (const ReadFailureCase& c : cases) {
    FakeInputDevice keyboard;
    keyboard.state[kDikSpace] = 0x80;
    keyboard.stateResults.assign(c.stateResults.begin(), c.stateResults.end());
    keyboard.acquireResults.assign(c.acquireResults.begin(), c.acquireResults.end());
    UseKeyboard(&keyboard);
    // The old state holds Escape and the device holds Space, so the key found afterwards tells
    // which of the two states is in place.
    g_input.keyState[kDikEscape] = 0x80;  // the state before the read
    const DWORD before = timeGetTime() - 5;
    g_input.lastPollTime = before;
    EXPECT_EQ(RefreshKeyState(), c.refreshed) << c.name;
    EXPECT_EQ(keyboard.stateReads, c.reads) << c.name;
    EXPECT_EQ(keyboard.acquires, c.acquires) << c.name;
    EXPECT_EQ(g_input.keyState[kDikSpace] == 0x80, c.refreshed == 1) << c.name;
    if (!c.refreshed) {
      EXPECT_EQ(g_input.keyState[kDikEscape], 0x80) << c.name;
      // A failed read must not count as a poll: the time stays as it was, so the next call finds
      // the read still due.
      EXPECT_EQ(g_input.lastPollTime, before) << c.name;
    }
    CloseHandle(event_);
  }
}

TEST_F(InputTest, DrainTakesFiveEventsAtATimeWhileFiveCome) {
  struct Case {
    std::vector<DWORD> counts;
    std::vector<HRESULT> results;
    int calls;
  };
  // A full batch of 5 asks for another, and a shorter one ends the loop: 5, 5, 5, 2 takes 4 calls.
  // In the third row the second call fails, so its count of 5 does not lead to a third.
  // DI_BUFFEROVERFLOW is a success code, so that row goes on until the 0.
  const Case cases[] = {
      {{5, 5, 5, 2}, {}, 4},
      {{0}, {}, 1},
      {{5, 5}, {DI_OK, DIERR_NOTACQUIRED}, 2},
      {{5, 5, 0}, {DI_BUFFEROVERFLOW}, 3},  // an overflow still hands out events
  };
  for (const Case& c : cases) {
    FakeInputDevice keyboard;
    keyboard.dataCounts.assign(c.counts.begin(), c.counts.end());
    keyboard.dataResults.assign(c.results.begin(), c.results.end());
    UseKeyboard(&keyboard);
    DrainKeyboardEvents();
    EXPECT_EQ(keyboard.dataCalls, c.calls);
    // 16 bytes are the four DWORDs of DIDEVICEOBJECTDATA_DX3, the form KeyEvent builds. The later
    // structure is longer, and a wrong size would misplace the events after the first.
    for (DWORD size : keyboard.dataSizes) EXPECT_EQ(size, 16u);
    CloseHandle(event_);
  }
  g_input = InputState{};
  DrainKeyboardEvents();  // no device: nothing to do
}

// A key's event as the buffered keyboard hands it out.
DIDEVICEOBJECTDATA_DX3 KeyEvent(DWORD code, bool down) {
  DIDEVICEOBJECTDATA_DX3 event{};
  event.dwOfs = code;
  event.dwData = down ? 0x80 : 0;
  return event;
}

TEST_F(InputTest, EveryBufferedKeyEventDrainedCountsForTheNextFrame) {
  FakeInputDevice keyboard;
  UseKeyboard(&keyboard);
  g_input.keyboardBuffered = 1;
  ClearPresses(g_presses);
  // Eight events: more than one batch. Space tapped twice, A held with a repeat.
  keyboard.events = {KeyEvent(kDikSpace, true),    KeyEvent(kDikSpace, false),
                     KeyEvent(kDikA, true),        KeyEvent(kDikSpace, true),
                     KeyEvent(kDikA, true),        KeyEvent(kDikSpace, false),
                     KeyEvent(kDikRControl, true), KeyEvent(kDikRControl, false)};
  DrainKeyboardEvents();
  // Eight events come as 5 and then 3, and the short second batch ends the loop.
  EXPECT_EQ(keyboard.dataCalls, 2);
  EXPECT_EQ(CheckKeyPressedBody(kDikSpace), 0);  // not before the frame ends
  // Closes the frame: what was gathered up to here becomes the counts that the checks below read.
  StartInputFrame();
  EXPECT_EQ(CheckKeyPressedBody(kDikSpace), 1);
  // Space went down, up, down, up: two presses and two releases. A came down twice with no release
  // between them, so its second event is a repeat and the count is 1.
  EXPECT_EQ(GetKeyPressCountBody(kDikSpace), 2);
  EXPECT_EQ(GetKeyReleaseCountBody(kDikSpace), 2);
  EXPECT_EQ(GetKeyPressCountBody(kDikA), 1);
  EXPECT_EQ(CheckKeyReleasedBody(kDikA), 0);
  EXPECT_EQ(CheckKeyReleasedBody(kDikRControl), 1);
  EXPECT_EQ(CheckKeyPressedBody(kDikQ), 0);
  EXPECT_EQ(CheckKeyPressedBody(256), -1);
  EXPECT_EQ(CheckKeyReleasedBody(-1), -1);

  // While the device is away, A goes up unseen: its next down is a press all the same, and the
  // device is taken back.
  keyboard.dataResults = {DIERR_INPUTLOST};
  DrainKeyboardEvents();
  EXPECT_EQ(keyboard.acquires, 1);
  keyboard.events = {KeyEvent(kDikA, true)};
  DrainKeyboardEvents();
  StartInputFrame();
  EXPECT_EQ(GetKeyPressCountBody(kDikA), 1);
  // The two Space presses belonged to the frame before and do not carry over.
  EXPECT_EQ(GetKeyPressCountBody(kDikSpace), 0);
  CloseHandle(event_);
}

// The window's key messages count only while the keyboard keeps no buffer: with one, the same
// key would count twice.
TEST_F(InputTest, KeyMessagesCountOnlyWithoutTheKeyboardsBuffer) {
  // In a key message's lParam the low 16 bits are the repeat count and the scan code starts at bit
  // 16. Bit 30 says the key was already down, bit 31 that it is being released, and bit 24 marks
  // an extended key, which tells the right Alt from the left one with the same scan code 0x38.
  const LPARAM spaceDown = 1 | (0x39 << 16);
  const LPARAM spaceRepeat = spaceDown | (1 << 30);
  const LPARAM spaceUp = spaceRepeat | (1u << 31);
  const LPARAM rightAltDown = 1 | (0x38 << 16) | (1 << 24);
  FakeInputDevice keyboard;
  struct Case {
    IDirectInputDevice7A* keyboard;
    int buffered;
    int presses;
  };
  // The three rounds are no device, a device without a buffer and a device with one. The first two
  // must count 1 press of Space, the repeat left out, and the third must count 0.
  for (const Case& c : {Case{nullptr, 0, 1}, Case{&keyboard, 0, 1}, Case{&keyboard, 1, 0}}) {
    g_input.keyboard = c.keyboard;
    g_input.keyboardBuffered = c.buffered;
    // The right Alt goes down in each round without coming up, so the presses are cleared to let
    // its next down count as new.
    ClearPresses(g_presses);
    MainWindowProc(window_, WM_KEYDOWN, VK_SPACE, spaceDown);
    MainWindowProc(window_, WM_KEYDOWN, VK_SPACE, spaceRepeat);
    MainWindowProc(window_, WM_KEYUP, VK_SPACE, spaceUp);
    MainWindowProc(window_, WM_SYSKEYDOWN, VK_MENU, rightAltDown);
    StartInputFrame();
    EXPECT_EQ(GetKeyPressCountBody(kDikSpace), c.presses) << c.keyboard << " " << c.buffered;
    EXPECT_EQ(GetKeyReleaseCountBody(kDikSpace), c.presses);
    EXPECT_EQ(GetKeyPressCountBody(kDikRMenu), c.presses);
  }
  g_input.keyboard = nullptr;
}

TEST_F(InputTest, PadsArePreparedUpToEightAndUnfitOnesSkipped) {
  FakeDirectInput directInput(10);
  directInput.devices[1].dataFormatResult = DIERR_INVALIDPARAM;  // not a joystick
  usesStandIns_ = true;
  g_input = InputState{};
  g_input.directInput = &directInput;
  // Device 0 becomes pad 0, device 1 is refused, and devices 2 to 8 become pads 1 to 7. The eighth
  // pad is thus filled by the ninth device offered.
  EnumeratePads();
  EXPECT_EQ(CountPads(), 8);
  EXPECT_EQ(directInput.offered, 9);  // the tenth is never offered
  // The refused device is given back at once, and the pads close up over its place.
  EXPECT_EQ(directInput.devices[1].releases, 1);
  EXPECT_EQ(g_directPads.pads[1].device, &directInput.devices[2]);
  EXPECT_EQ(g_directPads.pads[7].device, &directInput.devices[8]);
  for (int i = 0; i < 8; ++i) EXPECT_NE(g_directPads.pads[i].event, nullptr);

  const Lines lines = ReadLogLines();
  const Lines firstPad = {"T:入力装置を見つけました", "T:\tデバイスの登録名:Pad",
                          "T:\tデバイスの製品登録名:Stick",
                          "T:ジョイパッドの追加は正常に終了しました"};
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4), firstPad);
  EXPECT_EQ(lines[7], "T:ジョイパッドデバイスではありませんでした、又は設定に失敗しました");

  // Shut-down releases each pad and the object.
  EXPECT_EQ(EndInput(), 0);
  EXPECT_EQ(directInput.releases, 1);
  EXPECT_EQ(directInput.devices[0].releases, 1);
  EXPECT_EQ(directInput.devices[8].releases, 1);
  EXPECT_EQ(CountPads(), 0);
}

TEST_F(InputTest, MousePositionInWindowModeIsScaledAndCutTowardZero) {
  g_window.clientRect = RECT{100, 200, 740, 680};
  struct Case {
    int windowMode;
    double scale;
    int cursorX, cursorY;
    int x, y;
  };
  // At scale 2 the cursor at 151, 301 gives 51 / 2 and 101 / 2, cut to 25 and 50. At 99, 195 it
  // gives -0.5 and -2.5, cut toward zero to 0 and -2, where rounding down would give -1 and -3. At
  // scale 1.5, 4 / 1.5 is 2.67 and reads as 2.
  const Case cases[] = {
      {1, 2.0, 151, 301, 25, 50},   {1, 2.0, 99, 195, 0, -2},  // above and left of the client
      {1, 2.0, 90, 150, -5, -25},   {1, 0.0, 130, 210, 30, 10},  // scale not set reads 1
      {1, 1.5, 104, 204, 2, 2},     {0, 2.0, 151, 301, 151, 301},  // full screen: the screen
  };
  for (const Case& c : cases) {
    g_window.windowMode = c.windowMode;
    g_window.windowScale = c.scale;
    ASSERT_TRUE(SetCursorPos(c.cursorX, c.cursorY));
    int x = -999, y = -999;
    EXPECT_EQ(GetMousePosBody(&x, &y), 0);
    EXPECT_EQ(x, c.x) << "cursor " << c.cursorX << "," << c.cursorY << " scale " << c.scale;
    EXPECT_EQ(y, c.y) << "cursor " << c.cursorX << "," << c.cursorY << " scale " << c.scale;
  }
  int x = -999;
  EXPECT_EQ(GetMousePosBody(&x, nullptr), 0);
  // The cursor and the full-screen mode are still those of the last case, so x is the screen's
  // 151. Either pointer may be null on its own or together with the other.
  EXPECT_EQ(x, 151);
  EXPECT_EQ(GetMousePosBody(nullptr, nullptr), 0);
}

TEST_F(InputTest, MouseButtonsFollowTheProcessedButtonMessages) {
  // The middle of the 320 x 240 client area, turned into screen coordinates, so that the button
  // events land on the test window.
  POINT centre{160, 120};
  ClientToScreen(window_, &centre);
  SetCursorPos(centre.x, centre.y);
  SetForegroundWindow(window_);
  PumpTestMessages();
  EXPECT_EQ(GetMouseButtonsBody(), 0);
  struct Step {
    DWORD flag;
    int buttons;
  };
  // Left is 1, right is 2 and middle is 4. Pressing them in turn gives 1, 3 and 7; letting them go
  // in the same order leaves 6, 4 and 0.
  const Step steps[] = {{MOUSEEVENTF_LEFTDOWN, 1},  {MOUSEEVENTF_RIGHTDOWN, 3},
                        {MOUSEEVENTF_MIDDLEDOWN, 7}, {MOUSEEVENTF_LEFTUP, 6},
                        {MOUSEEVENTF_RIGHTUP, 4},   {MOUSEEVENTF_MIDDLEUP, 0}};
  for (const Step& step : steps) {
    SendMouseButton(step.flag);
    EXPECT_TRUE(WaitFor([&] {
      PumpTestMessages();
      return GetMouseButtonsBody() == step.buttons;
    }, 5000)) << "after flag 0x" << std::hex << step.flag << ": " << GetMouseButtonsBody();
  }
}

TEST_F(InputTest, ButtonMessagesCountAsPressesOfTheirButton) {
  ClearPresses(g_presses);
  // Windows sends a double-click message in place of the second button-down, so it has to count as
  // a press. The right button is not released, and the mouse move must count for nothing.
  const UINT messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP,   WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                           WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONUP,     WM_MOUSEMOVE};
  for (UINT message : messages) MainWindowProc(window_, message, 0, 0);
  StartInputFrame();
  EXPECT_EQ(GetMouseButtonPressesBody(), MOUSE_LEFT | MOUSE_RIGHT | MOUSE_MIDDLE);
  EXPECT_EQ(GetMouseButtonReleasesBody(), MOUSE_LEFT | MOUSE_MIDDLE);
  EXPECT_EQ(GetMouseButtonPressCountBody(MOUSE_LEFT), 2);  // the double click's second
  EXPECT_EQ(GetMouseButtonReleaseCountBody(MOUSE_LEFT), 2);
  EXPECT_EQ(GetMouseButtonPressCountBody(MOUSE_RIGHT), 1);
  EXPECT_EQ(GetMouseButtonReleaseCountBody(MOUSE_RIGHT), 0);
  // The count calls take exactly one button: two together, or none, are refused with -1.
  EXPECT_EQ(GetMouseButtonPressCountBody(MOUSE_LEFT | MOUSE_RIGHT), -1);
  EXPECT_EQ(GetMouseButtonReleaseCountBody(0), -1);
  // No message came since the last frame, so the new one is empty.
  StartInputFrame();
  EXPECT_EQ(GetMouseButtonPressesBody(), 0);
}

// The cursor moved to a screen pixel reads back as that pixel at every scale of the window, and
// in full screen it is the desktop's own point.
TEST_F(InputTest, TheMouseMovedToAScreenPixelReadsBackAsIt) {
  g_window.clientRect = RECT{100, 200, 740, 680};
  struct Case {
    int windowMode;
    double scale;
    int x, y;
    int cursorX, cursorY;
  };
  // The expected points fit the middle of the scaled pixel. At scale 2, 25.5 x 2 is 51, so the
  // cursor goes to 151 and reads back as 25. At 1.5, 3.5 x 1.5 is 5.25, so it goes to 205, and 5 /
  // 1.5 reads as 3; from the pixel's corner, 4.5 cut to 4, it would read back as 2.
  const Case cases[] = {
      {1, 1.0, 25, 50, 125, 250},   {1, 2.0, 25, 50, 151, 301}, {1, 1.5, 2, 3, 103, 205},
      {1, 1.5, 0, 0, 100, 200},     {1, 0.0, 30, 10, 130, 210},  // scale not set reads 1
      {0, 2.0, 151, 301, 151, 301},
  };
  for (const Case& c : cases) {
    g_window.windowMode = c.windowMode;
    g_window.windowScale = c.scale;
    // The cursor is the display's: a test beside this one may move it between the two calls, so
    // a move is tried again when it reads back as neither this point nor its pixel.
    POINT cursor{};
    int x = -999, y = -999;
    for (int attempt = 0; attempt < 5; ++attempt) {
      EXPECT_EQ(SetMousePosBody(c.x, c.y), 0);
      GetCursorPos(&cursor);
      GetMousePosBody(&x, &y);
      if (cursor.x == c.cursorX && cursor.y == c.cursorY && x == c.x && y == c.y) break;
    }
    EXPECT_EQ(cursor.x, c.cursorX) << c.x << "," << c.y << " scale " << c.scale;
    EXPECT_EQ(cursor.y, c.cursorY) << c.x << "," << c.y << " scale " << c.scale;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  g_window.windowMode = 1;
  g_window.windowScale = 1.0;
  EXPECT_EQ(SetMousePosBody(INT_MAX, INT_MIN), 0);  // kept inside the desktop by the system
}

TEST_F(InputTest, OnlyOneShowsTheCursorAndEachChangeIsPostedToTheWindow) {
  struct Step {
    int visible;
    int applied;
    bool posted;
  };
  // The steps run from shown to hidden and back. 1 while shown and 0 while hidden change nothing
  // and post nothing. 2 and -1 hide the cursor like 0, since just the exact value 1 shows it, yet
  // cursorRequested keeps the number as given.
  const Step steps[] = {{1, 1, false}, {2, 0, true}, {0, 0, false}, {1, 1, true}, {-1, 0, true}};
  for (const Step& step : steps) {
    EXPECT_EQ(SetMouseCursorVisibleBody(step.visible), 0);
    EXPECT_EQ(g_window.cursorRequested, step.visible);
    EXPECT_EQ(g_window.cursorApplied, step.applied) << "visible " << step.visible;
    // Windows draws the cursor while its display count is 0 or more, so the sign of the count is
    // what matters here.
    if (step.applied)
      EXPECT_GE(CursorCount(), 0) << "visible " << step.visible;
    else
      EXPECT_LT(CursorCount(), 0) << "visible " << step.visible;
    MSG message;
    // The filter takes WM_SETCURSOR alone and removes it, so a message from one step is not found
    // by the next.
    const bool posted = PeekMessageA(&message, window_, WM_SETCURSOR, WM_SETCURSOR, PM_REMOVE);
    EXPECT_EQ(posted, step.posted) << "visible " << step.visible;
    if (posted) {
      EXPECT_EQ(message.wParam, reinterpret_cast<WPARAM>(window_));
      EXPECT_EQ(message.lParam, 0);
    }
  }
  SetMouseCursorVisibleBody(1);
}

TEST_F(InputTest, CursorMessagesHideTheCursorAgainOnlyWhileItIsToBeHidden) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  // Lifts the count to at least 1, so that a wrong lowering by KeepCursorHidden would show below.
  ShowCursor(TRUE);
  KeepCursorHidden();  // shown: nothing changes
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_GE(CursorCount(), 1);

  g_window.cursorApplied = 0;
  ShowCursor(TRUE);
  KeepCursorHidden();
  EXPECT_EQ(GetCursor(), nullptr);
  // Exactly -1: the count is brought down from above zero however often it was raised, and no
  // further than needed to hide the cursor.
  EXPECT_EQ(CursorCount(), -1);
  g_window.cursorApplied = 1;
  // ShowCursor returns the new count, so this stops as soon as the cursor is visible again and
  // does not leave it hidden for the tests that follow.
  while (ShowCursor(TRUE) < 0) {
  }
}

}  // namespace
