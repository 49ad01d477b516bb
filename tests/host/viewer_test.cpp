#include "viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fake_pelto.h"
#include "pelto.h"

namespace {

// Frames come from this loader in the tests: it logs each name and hands out the handles 1000,
// 1001, ... in the order the names are asked for.
constexpr int kFirstFrameHandle = 1000;
// A name's position is its handle minus 1000. fake::Reset does not touch this list.
std::vector<std::string> frameNames;

// Logs into the same record as the library calls, so loads can be ordered against deletions and
// drawing.
int RecordingFrameLoader(const char* fileName) {
  frameNames.push_back(fileName);
  fake::Log("LoadLzsGraph(\"" + std::string(fileName) + "\")");
  return kFirstFrameHandle + static_cast<int>(frameNames.size()) - 1;
}

// Finds the first load of the name, so after a reload it would give the old handle. A missing name
// fails the test but still returns a value, one past the last handle given out.
int HandleOfFrame(const std::string& fileName) {
  const auto name = std::find(frameNames.begin(), frameNames.end(), fileName);
  EXPECT_NE(name, frameNames.end()) << fileName << " was never loaded";
  return kFirstFrameHandle + static_cast<int>(name - frameNames.begin());
}

// Each run of frame loads becomes one line naming its length and first file, and each run of
// deletions one line naming its length and first handle.
std::vector<std::string> Summarised(const std::vector<std::string>& calls) {
  const struct {
    std::string call, summary;
  } runs[] = {{"LoadLzsGraph(", " frames from "}, {"DeleteGraph(", " deleted from "}};
  std::vector<std::string> summary;
  for (size_t i = 0; i < calls.size();) {
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    const auto run = std::find_if(std::begin(runs), std::end(runs),
                                  [&](const auto& r) { return calls[i].rfind(r.call, 0) == 0; });
    if (run == std::end(runs)) {
      summary.push_back(calls[i++]);
      continue;
    }
    // calls[i] already matched, so the run is at least one long and the outer loop always moves
    // on. Another kind of call ends the run: loads mixed with deletions would give many short
    // lines.
    size_t end = i;
    while (end < calls.size() && calls[end].rfind(run->call, 0) == 0) ++end;
    const std::string& first = calls[i];
    // Cuts the call's prefix and its closing bracket, leaving the argument: 64 deletions starting
    // with DeleteGraph(1000) become "64 deleted from 1000". The later arguments of a run are not
    // kept, so ViewerFrames checks those on the raw log.
    summary.push_back(std::to_string(end - i) + run->summary +
                      first.substr(run->call.size(), first.size() - run->call.size() - 1));
    i = end;
  }
  return summary;
}

// In the form Summarised gives; it never equals a raw log entry.
const std::string kSceneSixLoad = "64 frames from \"data\\sc6\\sc6_1.1.lzs\"";
// The colours must be defined before the text lines below, which are built from them at start-up
// in the order of definition.
const std::string kWhite = fake::Color(255, 255, 255);
const std::string kBlack = fake::Color(0, 0, 0);
const std::string kHintLine =
    "PutString(120,330,\"ウインドウ上でマウスをいろいろ動かしてください。\"," + kWhite + ",0)";
const std::string kDemoLine =
    "PutString(120,356,\"デモ版はシーン６のみになります。\"," + kWhite + ",0)";

const std::vector<std::string> kPictureLoads = {
    "LoadGraphFromFile(\"data\\Sum\\1.jpg\")",  "LoadGraphFromFile(\"data\\Sum\\2.jpg\")",
    "LoadGraphFromFile(\"data\\Sum\\3.jpg\")",  "LoadGraphFromFile(\"data\\Sum\\4.jpg\")",
    "LoadGraphFromFile(\"data\\Sum\\5.jpg\")",  "LoadGraphFromFile(\"data\\Sum\\6.jpg\")",
    "LoadGraphFromFile(\"data\\Sum\\7.jpg\")",  "LoadGraphFromFile(\"data\\Sum\\8.jpg\")",
    "LoadGraphFromFile(\"data\\Sum\\9.jpg\")",  "LoadGraphFromFile(\"data\\Sum\\10.jpg\")",
    "LoadGraphFromFile(\"data\\Sum\\11.jpg\")", "LoadGraphFromFile(\"data\\Sum\\12.jpg\")",
};

// The pass builders spell this handle out as 7 in "PutGraph(0,0,7,0)", so the two must change
// together.
constexpr int kBackground = 7;

std::string FrameDraw(int handle) { return "PutGraph(119,89," + std::to_string(handle) + ",0)"; }

std::vector<std::string> Pass(int frameHandle) {
  return {
      "PutGraph(0,0,7,0)", FrameDraw(frameHandle), kHintLine,
      kDemoLine,           "ProcessMessage()",     "FlipScreen()",
  };
}

// A pass that reloads scene 6: the frames loaded before, 64 handles from firstOld, are deleted.
std::vector<std::string> PassWithSceneSixLoad(int frameHandle, int firstOld) {
  // The first two draws still use the old table, so frameHandle lies in the 64 handles from
  // firstOld. The second background, the box, the text and the first flip are the loading screen,
  // shown before the old frames go. The pass then finishes with its texts and its own flip, which
  // makes two flips in all.
  return {"PutGraph(0,0,7,0)",
          FrameDraw(frameHandle),
          "PutGraph(0,0,7,0)",
          "PutBox(119,89,520,390," + kBlack + ",1)",
          "PutFormatString(180,260," + kWhite +
              ",\"Now Scene %d Loading...\",\"Now Scene 6 Loading...\")",
          "FlipScreen()",
          "64 deleted from " + std::to_string(firstOld),
          kSceneSixLoad,
          kHintLine,
          kDemoLine,
          "ProcessMessage()",
          "FlipScreen()"};
}

std::vector<std::string> StartUp() {
  // No deletion comes before the first scene load: the table starts out holding no graphs.
  std::vector<std::string> calls = {
      "ChangeWindowMode(1)", "SetWindowTitleText(\"Vorrel\")",
      "SetLogOutputFlag(0)", "InitSystem()",
      "SetDrawTarget(-2)",   "SetMouseCursorVisible(1)",
      kSceneSixLoad,         "LoadGraphFromFile(\"data\\Vorrelback.png\")",
  };
  calls.insert(calls.end(), kPictureLoads.begin(), kPictureLoads.end());
  return calls;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> calls;
  for (const auto& part : parts) calls.insert(calls.end(), part.begin(), part.end());
  return calls;
}

// Compares whole entries, so the arguments have to match too.
long Count(const std::vector<std::string>& calls, const std::string& call) {
  return std::count(calls.begin(), calls.end(), call);
}

class ViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    frameNames.clear();
    // The only file that loads by default; the scene pictures get -1 unless a test adds them.
    fake::script.graphFiles["data\\Vorrelback.png"] = kBackground;
  }
};

using ViewerFrames = ViewerTest;
using ViewerScene = ViewerTest;
using ViewerMain = ViewerTest;

TEST_F(ViewerFrames, LoadsRowByRowWithTheColumnFirstInTheName) {
  int frames[kSceneFrameCount];
  // -1 marks an entry without a graph. Left uninitialised, the entries would be taken for handles
  // to delete.
  std::fill(std::begin(frames), std::end(frames), -1);
  EXPECT_EQ(LoadSceneFrames(frames, 6, RecordingFrameLoader), 0);
  ASSERT_EQ(frameNames.size(), 64u);
  EXPECT_EQ(Summarised(fake::record.calls), std::vector<std::string>{kSceneSixLoad});

  struct Case {
    int column, row;
    const char* fileName;
    int loadOrder;
  };
  const Case cases[] = {
      {0, 0, "data\\sc6\\sc6_1.1.lzs", 0},  {1, 0, "data\\sc6\\sc6_2.1.lzs", 1},
      {7, 0, "data\\sc6\\sc6_8.1.lzs", 7},  {0, 1, "data\\sc6\\sc6_1.2.lzs", 8},
      {1, 1, "data\\sc6\\sc6_2.2.lzs", 9},  {5, 2, "data\\sc6\\sc6_6.3.lzs", 21},
      {2, 5, "data\\sc6\\sc6_3.6.lzs", 42}, {7, 7, "data\\sc6\\sc6_8.8.lzs", 63},
  };
  // Loading runs along the rows, but the table is indexed by column first. Column 5, row 2 is load
  // 2 * 8 + 5 = 21, named 6.3 because names count from 1, and its handle 1021 belongs in entry 5 *
  // 8 + 2 = 42.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(frameNames[c.loadOrder], c.fileName);
    EXPECT_EQ(frames[c.column * 8 + c.row], kFirstFrameHandle + c.loadOrder);
  }

  // Every entry was overwritten, each by a handle of its own.
  const std::set<int> entries(std::begin(frames), std::end(frames));
  // 64 different values from 1000 to 1063 can only be each handle once.
  EXPECT_EQ(entries.size(), 64u);
  EXPECT_EQ(*entries.begin(), kFirstFrameHandle);
  EXPECT_EQ(*entries.rbegin(), kFirstFrameHandle + 63);
}

TEST_F(ViewerFrames, ReloadingDeletesEveryFrameItReplacesBeforeLoading) {
  int frames[kSceneFrameCount];
  for (int i = 0; i < kSceneFrameCount; ++i) frames[i] = 100 + i;
  frames[5] = -1;  // a frame that failed to load holds no graph
  LoadSceneFrames(frames, 6, RecordingFrameLoader);

  std::vector<std::string> expected;
  for (int i = 0; i < kSceneFrameCount; ++i)
    if (i != 5) expected.push_back("DeleteGraph(" + std::to_string(100 + i) + ")");
  const std::vector<std::string>& calls = fake::record.calls;
  // Entry 5 is skipped, which leaves 63 deletions before the 64 loads. The size has to hold before
  // the next line takes the first 63 entries.
  ASSERT_EQ(calls.size(), 63u + 64u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 63), expected);
  // The old handles ended at 163, so a minimum of 1000 shows that neither they nor the -1 remain.
  EXPECT_EQ(*std::min_element(frames, frames + kSceneFrameCount), kFirstFrameHandle);
}

TEST_F(ViewerFrames, NamesCarryTheSceneNumberTwice) {
  const struct {
    int scene;
    const char* first;
    const char* last;
  } cases[] = {
      {0, "data\\sc0\\sc0_1.1.lzs", "data\\sc0\\sc0_8.8.lzs"},
      {11, "data\\sc11\\sc11_1.1.lzs", "data\\sc11\\sc11_8.8.lzs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    // Without this the second scene's names would follow the first's, and front() would still be
    // from scene 0.
    frameNames.clear();
    int frames[kSceneFrameCount];
    std::fill(std::begin(frames), std::end(frames), -1);
    LoadSceneFrames(frames, c.scene, RecordingFrameLoader);
    ASSERT_EQ(frameNames.size(), 64u);
    EXPECT_EQ(frameNames.front(), c.first);
    EXPECT_EQ(frameNames.back(), c.last);
  }
}

TEST_F(ViewerFrames, MouseChoosesTheFrameOnAnEightByEightGrid) {
  int frames[kSceneFrameCount];
  std::fill(std::begin(frames), std::end(frames), -1);
  LoadSceneFrames(frames, 6, RecordingFrameLoader);

  // Cells are 82 by 62 pixels: x 81 is column 0 and 82 is column 1, while 573 is column 6 and 574
  // = 7 * 82 is column 7. Positions outside are held to the nearest cell, each axis by itself:
  // (-200,130) gives column 0 and row 130 / 62 = 2, hence 1.3. Both -1 and -82 are tried because
  // integer division turns the first into 0 but the second into -1.
  const struct {
    int x, y;
    const char* fileName;
  } cases[] = {
      {0, 0, "data\\sc6\\sc6_1.1.lzs"},       {81, 61, "data\\sc6\\sc6_1.1.lzs"},
      {82, 62, "data\\sc6\\sc6_2.2.lzs"},     {164, 0, "data\\sc6\\sc6_3.1.lzs"},
      {0, 124, "data\\sc6\\sc6_1.3.lzs"},     {573, 433, "data\\sc6\\sc6_7.7.lzs"},
      {574, 434, "data\\sc6\\sc6_8.8.lzs"},   {639, 479, "data\\sc6\\sc6_8.8.lzs"},
      {2000, 3000, "data\\sc6\\sc6_8.8.lzs"}, {700, -5, "data\\sc6\\sc6_8.1.lzs"},
      {-1, -1, "data\\sc6\\sc6_1.1.lzs"},     {-82, -62, "data\\sc6\\sc6_1.1.lzs"},
      {-200, 130, "data\\sc6\\sc6_1.3.lzs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse at (" << c.x << "," << c.y << ")");
    fake::record.calls.clear();
    // One entry is enough: without a ProcessMessage call the pass number stays 0.
    fake::script.mouse = {{c.x, c.y, 0}};
    // The scene argument plays no part: the table alone decides.
    EXPECT_EQ(DrawSceneFrame(13, frames, kBackground), 0);
    EXPECT_EQ(fake::record.calls, (std::vector<std::string>{"PutGraph(0,0,7,0)",
                                                            FrameDraw(HandleOfFrame(c.fileName))}));
  }
}

TEST_F(ViewerScene, ButtonBoundsAreExclusive) {
  // The button takes x from 31 to 109 and y from 411 to 469; 13 is the answer everywhere else. The
  // last case mirrors a point inside it, so the signs must count.
  const struct {
    int x, y, scene;
  } cases[] = {
      {30, 440, 13}, {31, 440, 6},  {109, 440, 6}, {110, 440, 13}, {70, 410, 13}, {70, 411, 6},
      {70, 469, 6},  {70, 470, 13}, {31, 411, 6},  {109, 469, 6},  {0, 0, 13},    {-70, -440, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse at (" << c.x << "," << c.y << ")");
    fake::script.mouse = {{c.x, c.y, 0}};
    EXPECT_EQ(PickScene(), c.scene);
  }
}

TEST_F(ViewerScene, PicturesLoadInOrderAndMissingOnesStayMinusOne) {
  fake::script.graphFiles["data\\Sum\\1.jpg"] = 201;
  fake::script.graphFiles["data\\Sum\\10.jpg"] = 210;
  fake::script.graphFiles["data\\Sum\\12.jpg"] = 212;
  int pictures[kScenePictureCount];
  // 5 is neither a scripted handle nor -1, so an entry left unwritten would show.
  std::fill(std::begin(pictures), std::end(pictures), 5);

  EXPECT_EQ(LoadScenePictures(pictures), 0);

  EXPECT_EQ(fake::record.calls, kPictureLoads);
  // Picture n goes to entry n - 1, so 10.jpg's 210 is at index 9. A failed load neither stops the
  // later ones nor shifts them.
  EXPECT_EQ(std::vector<int>(std::begin(pictures), std::end(pictures)),
            (std::vector<int>{201, -1, -1, -1, -1, -1, -1, -1, -1, 210, -1, 212}));
}

TEST_F(ViewerScene, LoadingScreenBlanksTheFrameAndShowsBeforeReturning) {
  const int pictures[kScenePictureCount] = {};
  EXPECT_EQ(ShowLoadingScreen(3, kBackground, pictures), 0);
  // The flip comes last, so the text is already on screen while the caller loads. The format
  // string is logged next to its result, and the pictures add no call.
  EXPECT_EQ(fake::record.calls, (std::vector<std::string>{
                                    "PutGraph(0,0,7,0)", "PutBox(119,89,520,390," + kBlack + ",1)",
                                    "PutFormatString(180,260," + kWhite +
                                        ",\"Now Scene %d Loading...\",\"Now Scene 3 Loading...\")",
                                    "FlipScreen()"}));
}

TEST_F(ViewerMain, EscapeHeldAtStartEndsBeforeTheFirstPass) {
  // 0 means the key is held before any pass has run, so the single key check ends the loop.
  fake::script.escapeFromPass = 0;
  EXPECT_EQ(VorrelMain(RecordingFrameLoader), 0);
  EXPECT_EQ(Summarised(fake::record.calls), Joined({StartUp(), {"EndSystem()"}}));
  EXPECT_EQ(fake::record.keysChecked, std::vector<int>{1});
}

TEST_F(ViewerMain, FailedStartUpEndsWithMinusOneBeforeAnythingElse) {
  fake::script.initResult = -1;
  EXPECT_EQ(VorrelMain(RecordingFrameLoader), -1);
  // The log stops at InitSystem: no EndSystem follows a failed start, and no frame or picture is
  // loaded.
  EXPECT_EQ(fake::record.calls,
            (std::vector<std::string>{"ChangeWindowMode(1)", "SetWindowTitleText(\"Vorrel\")",
                                      "SetLogOutputFlag(0)", "InitSystem()"}));
  EXPECT_TRUE(frameNames.empty());
}

TEST_F(ViewerMain, EachPassDrawsTheFrameAndTextsThenProcessesMessagesAndFlips) {
  fake::script.mouse = {{82, 62, 0}, {0, 0, 0}};
  fake::script.escapeFromPass = 2;
  EXPECT_EQ(VorrelMain(RecordingFrameLoader), 0);
  // Frames of scene 6 got handles 1000 + load order; (82,62) is column 1, row 1: sc6_2.2, loaded
  // 10th.
  EXPECT_EQ(Summarised(fake::record.calls),
            Joined({StartUp(), Pass(1009), Pass(1000), {"EndSystem()"}}));
  // The key is checked before each pass, so two passes need a third check to end the loop.
  EXPECT_EQ(fake::record.keysChecked, (std::vector<int>{1, 1, 1}));
}

TEST_F(ViewerMain, HoldingTheButtonReloadsTheSceneOnEveryPass) {
  // The button is held for two passes and released for the third. Pass one draws 1000 + 56 and
  // then loads 1064 to 1127; pass two draws 1064 + 56 = 1120 and loads from 1128; pass three, at
  // (0,0), draws 1128. Holding counts as a new press on every pass.
  fake::script.mouse = {{70, 440, 1}, {70, 440, 1}, {0, 0, 0}};
  fake::script.escapeFromPass = 3;
  EXPECT_EQ(VorrelMain(RecordingFrameLoader), 0);
  // (70,440) is column 0, row 7: sc6_1.8, 57th of each load. Every load hands out 64 new handles,
  // so the frame drawn shows which load filled the table.
  EXPECT_EQ(Summarised(fake::record.calls), Joined({StartUp(),
                                                    PassWithSceneSixLoad(1056, 1000),
                                                    PassWithSceneSixLoad(1120, 1064),
                                                    Pass(1128),
                                                    {"EndSystem()"}}));
}

// Buttons are bits: 3 includes the left button's bit 1 and loads, while 2 alone does not. The last
// two cases hold the left button just outside the scene button, on its exclusive bounds.
TEST_F(ViewerMain, OnlyTheLeftButtonOverTheSceneButtonLoads) {
  const struct {
    int x, y, buttons;
    bool loads;
  } cases[] = {
      {70, 440, 1, true},  {70, 440, 3, true},  {70, 440, 0, false},
      {70, 440, 2, false}, {30, 440, 1, false}, {70, 470, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mouse at (" << c.x << "," << c.y << ") buttons " << c.buttons);
    // Drops SetUp's background entry too, so the background loads as -1 here; the checks below do
    // not depend on it.
    fake::Reset();
    frameNames.clear();
    fake::script.mouse = {{c.x, c.y, c.buttons}};
    fake::script.escapeFromPass = 1;
    EXPECT_EQ(VorrelMain(RecordingFrameLoader), 0);
    // 64 loads at start-up, and 64 more if the pass reloads. The loading screen then adds a flip
    // to the pass's own.
    EXPECT_EQ(frameNames.size(), c.loads ? 128u : 64u);
    EXPECT_EQ(Count(fake::record.calls, "FlipScreen()"), c.loads ? 2 : 1);
  }
}

TEST_F(ViewerMain, ClosedWindowEndsWithoutFlipOrEndSystem) {
  for (const int closingPass : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "window closed in pass " << closingPass);
    fake::Reset();
    frameNames.clear();
    // Far beyond the passes run, so only the ProcessMessage result can end the loop.
    fake::script.escapeFromPass = 100;
    // closingPass successes and then -1: for 2 the results are 0, 0, -1, which gives three
    // ProcessMessage calls and two flips. The mouse rests at (0,0) with no button down, so no
    // loading screen adds to the flips.
    fake::script.processResults.assign(closingPass, 0);
    fake::script.processResults.push_back(-1);
    EXPECT_EQ(VorrelMain(RecordingFrameLoader), 0);
    EXPECT_EQ(fake::record.calls.back(), "ProcessMessage()");
    EXPECT_EQ(Count(fake::record.calls, "ProcessMessage()"), closingPass + 1);
    EXPECT_EQ(Count(fake::record.calls, "FlipScreen()"), closingPass);
    EXPECT_EQ(Count(fake::record.calls, "EndSystem()"), 0);
  }
}

}  // namespace
