// The public calls given what a careless or hostile program passes: null pointers, negative and
// huge sizes, INT_MIN and INT_MAX, handles never made, deleted or of another kind. Each such call
// is refused with -1 (or does what its line in the reference says), changes nothing, writes
// nothing through the caller's pointers, and the system runs on after it. The systems start in
// window mode with the 2D side alone, on the 24-bit test screen (tests/CMakeLists.txt).
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/graph_record.h"
#include "graphics/font.h"
#include "graphics/font_cache.h"
#include "library_pair.h"
#include "log_fixture.h"
#include "loopback_peers.h"
#include "pelto.h"
#include "wait_for.h"

namespace {

// RunAll calls `run`, compares its result with `expected` and prints `what` when they differ. A
// case yields one int, so one that must also show its outputs were left alone folds that check
// into the int it returns, as the CutGraph cases do.
struct Hostile {
  const char* what;
  std::function<int()> run;
  int expected;  // what the call returns
};

// Put into outputs before a call that must not write to them. It is neither 0 nor -1, so a stray
// store of either of those shows as a change.
constexpr int kCanary = 0x5A5A5A5A;

// Brings the system up for a test and takes it down afterwards. Start comes before RunAll, because
// the cases and the closing draw act on a running system whose target is the back screen.
class HostileCallTest : public LogFileTest {
 protected:
  // The three settings are put back once the system has ended, so that what Start or a test chose
  // is not inherited by the next test in the process.
  void TearDown() override {
    // TearDown also runs after a start-up that failed, so the flag decides whether there is a
    // system to end.
    if (g_window.initialised) EndSystem();
    SetUse3DDrawing(1);
    SetRunWhileInactive(0);
    SetFullScreenKind(FULL_SCREEN_EXCLUSIVE);
    LogFileTest::TearDown();
  }

  // A setting that must be in place when InitSystem runs is made before this call, as the
  // full-screen kind is in the desktop test.
  void Start() {
    ChangeWindowMode(1);
    SetUse3DDrawing(0);
    SetRunWhileInactive(1);
    // The streamed lambda is evaluated only when the assertion fails; the failure then carries the
    // whole log, which tells how far the start-up came.
    ASSERT_EQ(InitSystem(), 0) << [&] {
      std::string log;
      for (const std::string& line : ReadLogLines()) log += line + "\n";
      return log;
    }();
    ASSERT_EQ(SetDrawTarget(SCREEN_BACK), 0);
  }

  // Runs every case, then checks the system still draws, presents and serves messages.
  static void RunAll(const std::vector<Hostile>& cases) {
    // Cases run in list order on one system, and EXPECT lets the rest run after a failure. A case
    // that changes state therefore needs a later one to put it back, as the inverted draw region
    // is followed by the 640 by 480 one.
    for (const Hostile& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
    EXPECT_EQ(PutBox(0, 0, 4, 4, MakeColor(255, 0, 0), 1), 0);
    EXPECT_EQ(FlipScreen(), 0);
    EXPECT_EQ(ProcessMessage(), 0);
  }

  // The size is asked of the back screen itself. The zeros make a query that fails without storing
  // anything fail the comparisons too.
  static void ExpectScreen(int width, int height) {
    int w = 0, h = 0;
    EXPECT_EQ(QueryGraphSize(SCREEN_BACK, &w, &h), 0);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
};

// The unknown font handle is tried with a real text, so that its refusal does not come from the
// text. The empty string marks the border: it is a valid text with nothing to draw, and the answer
// is 0 rather than -1.
TEST_F(HostileCallTest, TextCallsRefuseANullText) {
  Start();
  RunAll({
      {"PutString null", [] { return PutString(0, 0, nullptr, 1, 0); }, -1},
      {"PutFormatString null", [] { return PutFormatString(0, 0, 1, nullptr); }, -1},
      {"PutStringWithFont null", [] { return PutStringWithFont(0, 0, nullptr, 1, -1, 0, 0); }, -1},
      {"MeasureStringWidth null", [] { return MeasureStringWidth(nullptr, -1); }, -1},
      {"PutStringWithFont no font", [] { return PutStringWithFont(0, 0, "a", 1, 12345, 0, 0); },
       -1},
      {"PutString empty", [] { return PutString(0, 0, "", 1, 0); }, 0},
  });
}

// Fonts of every size and edge the reference allows are made and drawn; everything outside is
// refused before a glyph is made, so no string can cost more than the largest allowed font does.
TEST_F(HostileCallTest, FontsOutsideTheirRangesAreRefused) {
  Start();
  // Makes the function for one case. The inner lambda copies the four values, because it runs in
  // RunAll after this call has returned and its parameters are gone. Expecting 0 thus means the
  // font was both made and drawn; -1 means that the making or the drawing was refused.
  const auto font = [](int size, int thickness, int type, int edge) {
    return [=] {
      const int made = CreateFontToHandle(nullptr, size, thickness, type, -1, edge);
      if (made == -1) return -1;
      const int drawn = PutStringWithFont(0, 0, "Wg", MakeColor(255, 255, 255), made, 0, 0);
      // Deleted within the case, so that the large fonts further down the list do not add up in
      // memory.
      DeleteFontHandle(made);
      return drawn;
    };
  };
  // The ranges are tried on both sides of their ends: thickness 9 and 0 are accepted and 10 is
  // refused, size 1 is accepted and 0 refused. The last case passes -1 for all four values and
  // must succeed, which is why the refused value under the thickness and type ranges is -2.
  const int edged = FONT_EDGE | FONT_SMOOTH;
  RunAll({
      {"edge INT_MAX", font(16, -1, FONT_EDGE, INT_MAX), -1},
      {"edge INT_MIN", font(16, -1, FONT_EDGE, INT_MIN), -1},
      {"edge -5 smooth", font(16, -1, edged, -5), -1},
      {"edge 5000", font(16, -1, edged, 5000), -1},
      {"edge past the largest", font(16, -1, edged, kFontEdgeSizeMax + 1), -1},
      {"size 2000 edged", font(2000, -1, edged, 4), -1},
      {"size past the largest", font(kFontSizeMax + 1, -1, 0, -1), -1},
      {"size 0", font(0, -1, 0, -1), -1},
      {"size INT_MIN", font(INT_MIN, -1, 0, -1), -1},
      {"thickness 10", font(16, 10, 0, -1), -1},
      {"thickness -2", font(16, -2, 0, -1), -1},
      {"type 4", font(16, -1, 4, -1), -1},
      {"type -2", font(16, -1, -2, -1), -1},
      {"the largest, edged", font(kFontSizeMax, 9, edged, kFontEdgeSizeMax), 0},
      {"the largest, plain", font(kFontSizeMax, 0, 0, 0), 0},
      {"the smallest", font(1, 0, FONT_EDGE, 1), 0},
      {"defaults", font(-1, -1, -1, -1), 0},
  });
}

// The bound on a glyph's work: the edge marking of the largest allowed font's cell.
TEST_F(HostileCallTest, TheLargestAllowedFontsCellIsBounded) {
  Start();
  // Every value here is the top one that the range test above accepts: the largest size, thickness
  // 9 and the widest edge.
  const int font =
      CreateFontToHandle(nullptr, kFontSizeMax, 9, FONT_EDGE | FONT_SMOOTH, -1, kFontEdgeSizeMax);
  ASSERT_NE(font, -1);
  const FontData* data = GetFontData(font);
  ASSERT_NE(data, nullptr);
  // The two checks work as a pair. The step count below is worked out for kFontCellWidthMax and
  // not for this font, so it speaks for the font only while the font's real cell is no wider than
  // that constant.
  EXPECT_LE(data->cellWidth, kFontCellWidthMax);
  EXPECT_LE(FontEdgeMarkingSteps(kFontCellWidthMax, kFontEdgeSizeMax), kFontGlyphStepsMax);
}

// Five bytes are left waiting on the server before the bad calls run. The refused receives then
// have real data they could take, and its being whole at the end shows that they took none.
TEST_F(HostileCallTest, ConnectionsRefuseNullBuffersAndBadLengths) {
  Start();
  int client = -1, server = -1;
  ASSERT_TRUE(ConnectLibraryPair(&client, &server));
  ASSERT_EQ(NetWorkSend(client, "hello", 5), 0);
  // Each try runs ProcessMessage before it asks for the length, and the wait goes on until exactly
  // 5 bytes are there, so a part that arrives early does not end it.
  ASSERT_TRUE(WaitFor([&] {
    ProcessMessage();
    return GetNetWorkDataLength(server) == 5;
  }));
  // Static, so the lambdas name this one array. A local array would be copied into each closure by
  // [=], and the check at the end would look at a different buffer.
  static char buffer[8];
  int port = kCanary;
  // Ports -1 and 65536 are the nearest values outside the 16-bit range 0 to 65535. The last case
  // captures by reference, so a store through &port would reach the variable checked below.
  RunAll({
      {"NetWorkSend null", [=] { return NetWorkSend(client, nullptr, 5); }, -1},
      {"NetWorkSend INT_MIN", [=] { return NetWorkSend(client, "x", INT_MIN); }, -1},
      {"NetWorkRecv null", [=] { return NetWorkRecv(server, nullptr, 5); }, -1},
      {"NetWorkRecvToPeek null", [=] { return NetWorkRecvToPeek(server, nullptr, 5); }, -1},
      {"NetWorkRecv negative", [=] { return NetWorkRecv(server, buffer, -5); }, -1},
      {"NetWorkRecvToPeek INT_MIN", [=] { return NetWorkRecvToPeek(server, buffer, INT_MIN); }, -1},
      {"NetWorkRecv a sound handle",
       [=] { return NetWorkRecv(LoadSoundFromFile("none"), buffer, 5); }, -1},
      {"ConnectNetWork null", [] { return ConnectNetWork(nullptr, 9); }, -1},
      {"ConnectNetWork port -1", [] { return ConnectNetWork(kLoopback, -1); }, -1},
      {"ConnectNetWork port 65536", [] { return ConnectNetWork(kLoopback, 65536); }, -1},
      {"GetNetWorkPeer never made", [&] { return GetNetWorkPeer(0x7FFF, nullptr, &port); }, -1},
  });
  EXPECT_EQ(port, kCanary);
  // Nothing was taken by the refused calls.
  EXPECT_EQ(GetNetWorkDataLength(server), 5);
  // The same handle and buffer with a good length now succeed. No terminator was sent with the
  // five bytes, so the text is built with its length given.
  EXPECT_EQ(NetWorkRecv(server, buffer, 5), 0);
  EXPECT_EQ(std::string(buffer, 5), "hello");
}

// A mode the display and the device cannot hold is refused and the screen stays as it was.
TEST_F(HostileCallTest, ScreenModesOutsideTheRangeAreRefusedWhileRunning) {
  Start();
  // Several sizes are picked for what 32-bit arithmetic makes of them. 65536 x 65536 is 2 to the
  // 32nd and wraps to 0; 100000 x 100000 wraps to 1410065408, still positive; 32767 x 32767 at 4
  // bytes a pixel is 4294705156, which is past INT_MAX. A check on a wrapped product could let
  // these through.
  RunAll({
      {"32767 x 32767 x 32", [] { return SetScreenMode(32767, 32767, 32); }, -1},
      {"65536 x 65536 x 16", [] { return SetScreenMode(65536, 65536, 16); }, -1},
      {"INT_MAX x INT_MAX x 32", [] { return SetScreenMode(INT_MAX, INT_MAX, 32); }, -1},
      {"100000 x 100000 x 32", [] { return SetScreenMode(100000, 100000, 32); }, -1},
      {"wider than the desktop",
       [] { return SetScreenMode(GetSystemMetrics(SM_CXSCREEN) + 8, 480, 16); }, -1},
      {"INT_MIN x 480", [] { return SetScreenMode(INT_MIN, 480, 16); }, -1},
      {"640 x 480 x 24", [] { return SetScreenMode(640, 480, 24); }, -1},
  });
  ExpectScreen(640, 480);
  // An allowed mode is taken after the refusals, and the size read back changes with it. This also
  // shows that the 640 by 480 found above was not a value that stays the same whatever happens.
  EXPECT_EQ(SetScreenMode(320, 240, 16), 0);
  ExpectScreen(320, 240);
}

TEST_F(HostileCallTest, ScreenModesOutsideTheRangeAreRefusedInDesktopFullScreen) {
  // Chosen before Start so that InitSystem already finds it; TearDown goes back to the exclusive
  // kind.
  SetFullScreenKind(FULL_SCREEN_DESKTOP);
  Start();
  // The second case is one past the limit in width with an ordinary height, so the width alone
  // gives the reason to refuse.
  RunAll({
      {"100000 x 100000 x 32", [] { return SetScreenMode(100000, 100000, 32); }, -1},
      {"past the largest side", [] { return SetScreenMode(kScreenSideMax + 1, 480, 32); }, -1},
  });
  ExpectScreen(640, 480);
}

TEST_F(HostileCallTest, GraphCallsRefuseBadSizesAndWriteNothing) {
  Start();
  const int sheet = CreateBlankGraph(64, 32, 0);
  ASSERT_NE(sheet, -1);
  // A handle that was valid a moment ago: it has the form of a graph handle, but its graph is
  // gone. The cases below use it to tell a check of the handle's form from a check that the graph
  // still exists.
  const int deleted = CreateBlankGraph(8, 8, 0);
  ASSERT_EQ(DeleteGraph(deleted), 0);
  // Static for the same reason as the network test's buffer: the closures must write to and
  // inspect the same arrays. Sixteen cells are room enough for the small counts below, the largest
  // being 4 x 2.
  static int cells[16];
  static int sizes[2];
  // Run inside a case, just before its call, so that a write by one case is not blamed on a later
  // one.
  const auto canaries = [] {
    for (int& cell : cells) cell = kCanary;
    sizes[0] = sizes[1] = kCanary;
    return 0;
  };
  const auto untouched = [] {
    for (int cell : cells)
      if (cell != kCanary) return 0;
    return sizes[0] == kCanary && sizes[1] == kCanary ? 1 : 0;
  };
  // Gives -1 only if the call was refused and the arrays still hold the canary. A refusal that
  // wrote something becomes 0 and fails against the expected -1, just as an accepted call does.
  const auto cut = [&](int source, int countX, int countY, int width, int height) {
    return [=] {
      canaries();
      const int result = CutGraph(source, countX, countY, width, height, cells);
      return result == -1 && untouched() ? -1 : 0;
    };
  };
  // Taken after the set-up graphs are made and deleted, so a difference at the end can come only
  // from the cases.
  const int graphs = g_graphTable.header.count;
  // The sheet is 64 x 32. Cutting 4 x 2 cells of 32 x 32 would need 128 x 64 pixels. INT_MAX x
  // INT_MAX wraps to 1 in 32 bits and would pass for a single cell, while 2 x INT_MAX wraps to -2
  // and would seem to fit the width.
  RunAll({
      {"CutGraph the back screen", cut(SCREEN_BACK, 2, 2, 8, 8), -1},
      {"CutGraph the front screen", cut(SCREEN_FRONT, 2, 2, 8, 8), -1},
      {"CutGraph a deleted graph", cut(deleted, 1, 1, 4, 4), -1},
      {"CutGraph past the edge", cut(sheet, 4, 2, 32, 32), -1},
      {"CutGraph INT_MAX cells", cut(sheet, INT_MAX, INT_MAX, 1, 1), -1},
      {"CutGraph INT_MIN", cut(sheet, INT_MIN, 1, 8, 8), -1},
      {"CutGraph zero", cut(sheet, 0, 1, 8, 8), -1},
      {"CutGraph overflowing size", cut(sheet, 2, 1, INT_MAX, 8), -1},
      {"CutGraph null", [=] { return CutGraph(sheet, 1, 1, 8, 8, nullptr); }, -1},
      {"QueryGraphSize deleted",
       [=] {
         canaries();
         return QueryGraphSize(deleted, &sizes[0], &sizes[1]) == -1 && untouched() ? -1 : 0;
       },
       -1},
      {"CreateBlankGraph INT_MAX", [] { return CreateBlankGraph(INT_MAX, INT_MAX, 0); }, -1},
      {"CreateBlankGraph past the largest",
       [] { return CreateBlankGraph(kGraphSideMax + 1, 8, 0); }, -1},
      {"CreateBlankGraph negative", [] { return CreateBlankGraph(-8, 8, 1); }, -1},
      {"DeriveGraph negative", [=] { return DeriveGraph(0, 0, -4, 4, sheet); }, -1},
      {"DeriveGraph INT_MAX", [=] { return DeriveGraph(INT_MAX, 0, 4, 4, sheet); }, -1},
      {"DeriveGraph a font",
       [] { return DeriveGraph(0, 0, 4, 4, CreateFontToHandle(nullptr, 16, -1, 0, -1, -1)); }, -1},
      {"CreateGraphFromBuffer null",
       [] { return CreateGraphFromBuffer(nullptr, 5, nullptr, 0, 1, 0); }, -1},
      {"CreateGraphFromBuffer negative",
       [] { return CreateGraphFromBuffer("BM", -1, nullptr, 0, 1, 0); }, -1},
      {"CreateGraphFromBuffer null alpha",
       [] { return CreateGraphFromBuffer("BM", 2, nullptr, 5, 1, 0); }, -1},
      {"LoadGraphFromFile null", [] { return LoadGraphFromFile(nullptr); }, -1},
      {"SaveGraphToFile null", [=] { return SaveGraphToFile(sheet, nullptr); }, -1},
      {"ReadPixel INT_MIN",
       [=] { return ReadPixel(sheet, INT_MIN, 0, nullptr, nullptr, nullptr, nullptr); }, -1},
      {"PutGraph deleted", [=] { return PutGraph(0, 0, deleted, 0); }, -1},
      {"SetDrawTarget deleted", [=] { return SetDrawTarget(deleted); }, -1},
      {"CopyTargetToGraph deleted", [=] { return CopyTargetToGraph(0, 0, 4, 4, deleted); }, -1},
  });
  // Only the font made for the wrong-kind case is new; no graph was made.
  EXPECT_EQ(g_graphTable.header.count, graphs);
  // SetDrawTarget was refused for the deleted graph, so the target is still the one Start chose.
  EXPECT_EQ(GetDrawTarget(), SCREEN_BACK);
}

// A full graph table refuses the next graph with a line in the log; the program goes on.
TEST_F(HostileCallTest, AFullGraphTableRefusesANewGraph) {
  Start();
  const int count = g_graphTable.header.count;
  // Writing the count makes the table look full without making that many graphs. The real count
  // goes back straight after the refused call, and the next graph must then be made.
  g_graphTable.header.count = HandleSlotCount(HANDLE_GRAPH);
  EXPECT_EQ(CreateBlankGraph(4, 4, 0), -1);
  g_graphTable.header.count = count;
  EXPECT_NE(CreateBlankGraph(4, 4, 0), -1);
  EXPECT_EQ(FlipScreen(), 0);
}

TEST_F(HostileCallTest, ABlendGraphDeletedInUseIsSwitchedOff) {
  Start();
  const int wipe = CreateBlankGraph(16, 16, 0);
  ASSERT_EQ(SetBlendGraphSource(wipe, 128, 64), 0);
  ASSERT_EQ(DeleteGraph(wipe), 0);
  // Preset to something other than -1, so a getter that returns 0 without storing the handle
  // cannot pass the check below.
  int graph = kCanary, param = kCanary, range = kCanary;
  EXPECT_EQ(GetBlendGraphSource(&graph, &param, &range), 0);
  EXPECT_EQ(graph, -1);
  // The deleted handle cannot be set a second time, and the box drawn next must work with the
  // blend source gone.
  EXPECT_EQ(SetBlendGraphSource(wipe, 128, 64), -1);
  EXPECT_EQ(PutBox(0, 0, 4, 4, MakeColor(255, 0, 0), 1), 0);
}

TEST_F(HostileCallTest, LoadingAndInputCallsRefuseNullsAndBadSizes) {
  Start();
  static char face[8];
  // The expected values are not uniform. The span from INT_MIN to INT_MAX is 4294967295, more than
  // an int holds, yet PutBox and PutThickLine must answer 0 for it, while PutExtendGraph must
  // refuse it. Cases that need a graph make a real 4 x 4 one, so that the coordinates are what is
  // refused.
  RunAll({
      {"LoadFontFile null", [] { return LoadFontFile(nullptr); }, -1},
      {"LoadFontFromMemory null", [] { return LoadFontFromMemory(nullptr, 5); }, -1},
      {"LoadFontFromMemory negative", [] { return LoadFontFromMemory("abcd", -5); }, -1},
      {"QueryFontFace null", [] { return QueryFontFace(-1, nullptr, 8); }, -1},
      {"QueryFontFace negative", [] { return QueryFontFace(-1, face, -8); }, -1},
      {"QueryFontSize never made", [] { return QueryFontSize(0x12345); }, -1},
      {"DeleteFontHandle a graph", [] { return DeleteFontHandle(CreateBlankGraph(2, 2, 0)); }, -1},
      {"GetKeyStates null", [] { return GetKeyStates(nullptr); }, -1},
      {"CheckKeyDown INT_MIN", [] { return CheckKeyDown(INT_MIN); }, 0},  // never down
      {"CheckKeyPressed 256", [] { return CheckKeyPressed(256); }, -1},
      {"GetPadState INT_MAX", [] { return GetPadState(INT_MAX, nullptr, nullptr, nullptr); }, -1},
      {"GetMouseButtonPressCount INT_MIN", [] { return GetMouseButtonPressCount(INT_MIN); }, -1},
      {"WaitVerticalBlank negative", [] { return WaitVerticalBlank(-1); }, -1},
      {"WaitVerticalBlank INT_MAX", [] { return WaitVerticalBlank(INT_MAX); }, -1},
      {"WriteLogLine null", [] { return WriteLogLine(nullptr); }, -1},
      {"LoadSoundFromFile null", [] { return LoadSoundFromFile(nullptr); }, -1},
      {"LoadSoundFromMemory null", [] { return LoadSoundFromMemory(nullptr, 5); }, -1},
      {"LoadSoundFromMemory negative", [] { return LoadSoundFromMemory("RIFF", -5); }, -1},
      {"LoadMusicFromFile null", [] { return LoadMusicFromFile(nullptr); }, -1},
      {"LoadMusicFromMemory null", [] { return LoadMusicFromMemory(nullptr, 5); }, -1},
      {"LoadMusicFromMemory INT_MIN", [] { return LoadMusicFromMemory("RIFF", INT_MIN); }, -1},
      {"SetSoundVolume never made", [] { return SetSoundVolume(0x7FFF, 9); }, -1},
      {"HttpGet null", [] { return HttpGet(nullptr, nullptr); }, -1},
      {"HttpHead null", [] { return HttpHead(nullptr); }, -1},
      {"HttpPost negative", [] { return HttpPost("http://127.0.0.1:9/", "x", -1, nullptr); }, -1},
      {"GetHttpResponse never made", [] { return GetHttpResponse(77, face, 8); }, -1},
      {"SetBlendMode INT_MAX", [] { return SetBlendMode(INT_MAX, 0); }, -1},
      {"SetTargetFrameRate INT_MIN", [] { return SetTargetFrameRate(INT_MIN); }, -1},
      {"SetWindowScale negative", [] { return SetWindowScale(-2.0); }, -1},
      {"PutCircle INT_MIN", [] { return PutCircle(0, 0, INT_MIN, 1, 1); }, -1},
      {"PutCircle INT_MAX", [] { return PutCircle(0, 0, INT_MAX, 1, 0); }, 0},
      {"PutThickLine INT_MIN", [] { return PutThickLine(0, 0, 9, 9, 1, INT_MIN); }, -1},
      {"PutThickLine INT_MAX",
       [] { return PutThickLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, INT_MAX); }, 0},
      {"PutBox INT extremes", [] { return PutBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 0); }, 0},
      {"SetWindowScale NaN", [] { return SetWindowScale(std::nan("")); }, -1},
      {"SetWindowScale infinite", [] { return SetWindowScale(HUGE_VAL); }, -1},
      {"PutExtendGraphF NaN",
       [] { return PutExtendGraphF(std::nanf(""), 0, HUGE_VALF, 9, CreateBlankGraph(4, 4, 0), 0); },
       -1},
      {"PutModiGraphF infinite",
       [] {
         return PutModiGraphF(-HUGE_VALF, 0, HUGE_VALF, 0, 0, std::nanf(""), 9, 9,
                              CreateBlankGraph(4, 4, 0), 0);
       },
       -1},
      {"PutTurnGraph NaN",
       [] {
         // Both floating-point values are bad here. The case after this one passes 1e300, which is
         // finite, so a test for NaN and infinity alone would not catch it.
         return PutTurnGraph(0, 0, 0, 0, std::nan(""), HUGE_VAL, CreateBlankGraph(4, 4, 0), 0);
       },
       -1},
      {"PutTurnGraph huge scale",
       [] { return PutTurnGraph(0, 0, 0, 0, 1e300, 0, CreateBlankGraph(4, 4, 0), 0); }, -1},
      {"PutExtendGraph INT extremes",
       [] { return PutExtendGraph(INT_MIN, 0, INT_MAX, 9, CreateBlankGraph(4, 4, 0), 0); }, -1},
      {"SetWindowScale past the largest", [] { return SetWindowScale(16.5); }, -1},
      {"SetDrawRegion inverted", [] { return SetDrawRegion(INT_MAX, INT_MAX, INT_MIN, INT_MIN); },
       0},
      {"SetDrawRegion back", [] { return SetDrawRegion(0, 0, 640, 480); }, 0},
  });
}

}  // namespace
